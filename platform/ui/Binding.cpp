/*
 * Connects one named property of an owner to a key path on an observed object. modelValue reads
 * through the key path, and displayForModelValue turns that value into what to show, using
 * placeholders and an optional transformer. setDisplayValue goes the other way, through
 * allowsEditing and setModelValue. Bindable owns its bindings by name and calls boundValueChanged
 * when one is made and after each observed change.
 */
#include "platform/ui/Binding.h"

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/ValueTransformer.h"

namespace platform {

namespace {

bool isNilValue(const QVariant& value) { return !value.isValid() || value.isNull(); }

bool isEmptyInput(const QVariant& value)
{
    // An empty string counts as no input, so clearing a field may write nil even when the
    // transformer reads nothing from it.
    return isNilValue(value) || (value.metaType() == QMetaType::fromType<QString>() && value.toString().isEmpty());
}

const QString& placeholderOption(SelectionMarkerKind kind)
{
    switch (kind) {
    case SelectionMarkerKind::MultipleValues:
        return BindingOption::MultipleValuesPlaceholder;
    case SelectionMarkerKind::NoSelection:
        return BindingOption::NoSelectionPlaceholder;
    case SelectionMarkerKind::NotApplicable:
        break;
    }
    // NotApplicable, and any kind not listed, uses the not-applicable placeholder.
    return BindingOption::NotApplicablePlaceholder;
}

} // namespace

Binding::Binding(QString name, ObjectRef object, QString keyPath, QVariantMap options, std::function<void()> changed)
    : m_name(std::move(name)), m_object(std::move(object)), m_keyPath(std::move(keyPath)), m_options(std::move(options)),
      m_changed(std::move(changed))
{
    if (m_object)
        // The change only prompts a fresh read, so no value is made for it: a column bound to
        // "arrangedObjects.<key>" would otherwise collect the key of every row at each change.
        m_observation = m_object->observe(m_keyPath, 0, [this](const KeyValueChange& change) {
            // Skipping notifications while m_writing is set keeps a binding's own write from
            // calling back into its owner.
            if (!change.isPrior && !m_writing && m_changed)
                m_changed();
        });
}

Binding::~Binding() = default;

QVariantMap Binding::info() const
{
    return {{ObservedObjectKey, QVariant::fromValue(m_object)}, {ObservedKeyPathKey, m_keyPath}, {OptionsKey, m_options}};
}

bool Binding::boolOption(const QString& option, bool fallback) const
{
    const QVariant value = m_options.value(option);
    // An absent option gives the fallback, so multiple-value editing is allowed by default.
    return value.isValid() ? value.toBool() : fallback;
}

void Binding::noteMissingKey() const
{
    // Logs once per binding; from then on the flag also makes allowsEditing refuse edits for
    // values that carry no marker.
    if (m_missingKey)
        return;
    m_missingKey = true;
    logLine(QStringLiteral("Binding \"%1\": the observed object has no value for the key path \"%2\"; showing the placeholder.")
                .arg(m_name, m_keyPath));
}

QVariant Binding::modelValue() const
{
    if (!m_object)
        return {};
    try {
        QVariant value = m_object->valueForKeyPath(m_keyPath);
        if (selectionMarkerKind(value) == SelectionMarkerKind::NotApplicable)
            noteMissingKey();
        return value;
    } catch (const Exception&) {
        noteMissingKey();
        return {};
    }
}

const ValueTransformer* Binding::transformer() const
{
    // Resolved on first use and cached, including a missing or unknown transformer, so an unknown
    // name is logged only once.
    if (m_transformerResolved)
        return m_transformer.get();
    m_transformerResolved = true;
    const QVariant given = m_options.value(BindingOption::ValueTransformer);
    // A transformer object given in the options wins over a transformer name.
    if (given.canConvert<std::shared_ptr<ValueTransformer>>()) {
        m_transformer = given.value<std::shared_ptr<ValueTransformer>>();
    } else if (const QString name = m_options.value(BindingOption::ValueTransformerName).toString(); !name.isEmpty()) {
        m_transformer = ValueTransformer::create(name);
        if (!m_transformer)
            logLine(QStringLiteral("Binding \"%1\": no value transformer named \"%2\".").arg(m_name, name));
    }
    return m_transformer.get();
}

Binding::Display Binding::displayValue() const
{
    return displayForModelValue(modelValue());
}

Binding::Display Binding::displayForModelValue(const QVariant& value) const
{
    Display display;
    if (const auto marker = selectionMarkerKind(value)) {
        display.marker = marker;
        display.isPlaceholder = true;
        // Markers show the matching placeholder option, which is an invalid value when that option
        // is absent.
        display.value = m_options.value(placeholderOption(*marker));
        return display;
    }
    display.value = value;
    if (const ValueTransformer* valueTransformer = transformer()) {
        try {
            display.value = valueTransformer->transformedValue(value);
        } catch (const Exception& error) {
            logLine(QStringLiteral("Binding \"%1\": the transformer refused a value: %2").arg(m_name, error.reason()));
            // A refused value becomes nil and so falls through to the null placeholder below.
            display.value = QVariant();
        }
    }
    if (isNilValue(display.value)) {
        display.value = m_options.value(BindingOption::NullPlaceholder);
        display.isPlaceholder = true;
    }
    return display;
}

bool Binding::allowsEditing() const
{
    if (!m_object)
        return false;
    const auto marker = selectionMarkerKind(modelValue());
    if (!marker)
        return !m_missingKey;
    // With a marker, only multiple values can be edited, and only unless the option turns that
    // off; no selection and not applicable never can.
    return *marker == SelectionMarkerKind::MultipleValues && boolOption(BindingOption::AllowsEditingMultipleValuesSelection, true);
}

std::optional<QVariant> Binding::modelValueForDisplayValue(const QVariant& value) const
{
    if (isSelectionMarker(value))
        return std::nullopt;
    const ValueTransformer* valueTransformer = transformer();
    if (!valueTransformer)
        return value;
    if (!valueTransformer->allowsReverseTransformation())
        return std::nullopt;
    QVariant model;
    try {
        model = valueTransformer->reverseTransformedValue(value);
    } catch (const Exception&) {
        return std::nullopt;
    }
    // Example: a transformer that gives nil for the text abc refuses the edit, while an empty
    // string passes and writes nil.
    if (isNilValue(model) && !isEmptyInput(value))
        return std::nullopt; // text the transformer cannot read
    return model;
}

bool Binding::setDisplayValue(const QVariant& value)
{
    if (!allowsEditing())
        return false;
    const std::optional<QVariant> model = modelValueForDisplayValue(value);
    return model && setModelValue(*model);
}

bool Binding::setModelValue(const QVariant& value)
{
    if (!m_object)
        return false;
    // Held for the whole write so the observation callback ignores the change that this write
    // causes.
    m_writing = true;
    bool written = true;
    try {
        m_object->setValueForKeyPath(value, m_keyPath);
    } catch (const Exception& error) {
        logLine(QStringLiteral("Binding \"%1\": could not write \"%2\": %3").arg(m_name, m_keyPath, error.reason()));
        written = false;
    }
    m_writing = false;
    return written;
}

// Bindable ---------------------------------------------------------------------------------

Bindable::~Bindable() = default;

void Bindable::bind(const QString& binding, const ObjectRef& object, const QString& keyPath, const QVariantMap& options)
{
    // Names not exposed and null objects are ignored. Erasing first destroys any old binding
    // before the new one is built.
    if (!exposedBindings().contains(binding) || !object)
        return;
    m_bindings.erase(binding);
    m_bindings[binding] = std::make_unique<Binding>(binding, object, keyPath, options, [this, binding] { boundValueChanged(binding); });
    // Called at once so the owner picks up the initial value.
    boundValueChanged(binding);
}

void Bindable::unbind(const QString& binding)
{
    m_bindings.erase(binding);
}

QVariantMap Bindable::infoForBinding(const QString& binding) const
{
    const Binding* bound = bindingNamed(binding);
    return bound ? bound->info() : QVariantMap();
}

Binding* Bindable::bindingNamed(const QString& binding) const
{
    const auto found = m_bindings.find(binding);
    return found == m_bindings.end() ? nullptr : found->second.get();
}

} // namespace platform
