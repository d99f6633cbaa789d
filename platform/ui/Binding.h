#pragma once

#include "platform/core/IndexSet.h"
#include "platform/core/Object.h"
#include "platform/core/SortDescriptor.h"
#include "platform/ui/SelectionMarker.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

class ValueTransformer;

// Names of the standard bindings.
namespace BindingName {
inline const QString Value = QStringLiteral("value");
inline const QString Enabled = QStringLiteral("enabled");
inline const QString Hidden = QStringLiteral("hidden");
inline const QString Editable = QStringLiteral("editable");
inline const QString Content = QStringLiteral("content");
inline const QString ContentArray = QStringLiteral("contentArray");
inline const QString ContentValues = QStringLiteral("contentValues");
inline const QString SelectedIndex = QStringLiteral("selectedIndex");
inline const QString SelectedObject = QStringLiteral("selectedObject");
inline const QString SelectedTag = QStringLiteral("selectedTag");
inline const QString SelectedValue = QStringLiteral("selectedValue");
inline const QString SelectionIndexes = QStringLiteral("selectionIndexes");
inline const QString SortDescriptors = QStringLiteral("sortDescriptors");
inline const QString FilterPredicate = QStringLiteral("filterPredicate");
} // namespace BindingName

// Options of a binding, under the platform's keys.
namespace BindingOption {
inline const QString ValueTransformerName = QStringLiteral("NSValueTransformerName");
// A ValueTransformer shared through std::shared_ptr<ValueTransformer> in the variant.
inline const QString ValueTransformer = QStringLiteral("NSValueTransformer");
inline const QString NullPlaceholder = QStringLiteral("NSNullPlaceholder");
inline const QString MultipleValuesPlaceholder = QStringLiteral("NSMultipleValuesPlaceholder");
inline const QString NoSelectionPlaceholder = QStringLiteral("NSNoSelectionPlaceholder");
inline const QString NotApplicablePlaceholder = QStringLiteral("NSNotApplicablePlaceholder");
inline const QString ConditionallySetsEditable = QStringLiteral("NSConditionallySetsEditable");
inline const QString ConditionallySetsEnabled = QStringLiteral("NSConditionallySetsEnabled");
inline const QString ContinuouslyUpdatesValue = QStringLiteral("NSContinuouslyUpdatesValue");
inline const QString ValidatesImmediately = QStringLiteral("NSValidatesImmediately");
inline const QString AllowsEditingMultipleValuesSelection = QStringLiteral("NSAllowsEditingMultipleValuesSelection");
inline const QString RaisesForNotApplicableKeys = QStringLiteral("NSRaisesForNotApplicableKeys");
} // namespace BindingOption

// The keys of infoForBinding's record.
inline const QString ObservedObjectKey = QStringLiteral("NSObservedObject");
inline const QString ObservedKeyPathKey = QStringLiteral("NSObservedKeyPath");
inline const QString OptionsKey = QStringLiteral("NSOptions");

// One attribute of a control or controller tied to a model object's key path: observes it,
// reads it for display (transformed, with placeholders for nil and the selection markers)
// and writes edits back. A key path that the object does not know reads as nil and is
// logged once; nothing throws.
class Binding {
public:
    Binding(QString name, ObjectRef object, QString keyPath, QVariantMap options, std::function<void()> changed);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    const QString& name() const { return m_name; }
    const ObjectRef& observedObject() const { return m_object; }
    const QString& keyPath() const { return m_keyPath; }
    const QVariantMap& options() const { return m_options; }
    QVariantMap info() const;
    bool boolOption(const QString& option, bool fallback) const;

    // The value at the key path: a model value, a selection marker, or nil.
    QVariant modelValue() const;
    // What a control shows: the transformed value, or the placeholder of nil or a marker.
    struct Display {
        QVariant value;
        std::optional<SelectionMarkerKind> marker; // the model answered a marker
        bool isPlaceholder = false;
    };
    Display displayValue() const;
    // The same for a value read elsewhere (a row of a column bound to "arrangedObjects.<key>").
    Display displayForModelValue(const QVariant& value) const;
    // A control's value turned back into a model value; nothing when the transformer refuses it.
    std::optional<QVariant> modelValueForDisplayValue(const QVariant& value) const;
    // Writes a control's value back through the reverse transformation. False, writing
    // nothing, for a selection marker, a value the transformer refuses, or a failed write.
    bool setDisplayValue(const QVariant& value);
    // Writes a model value as it is (selection indexes, sort descriptors).
    bool setModelValue(const QVariant& value);

    // Whether edits may be written: not while it shows a marker (unless multiple values may be edited).
    bool allowsEditing() const;
    bool keyIsMissing() const { return m_missingKey; }

private:
    const platform::ValueTransformer* transformer() const;
    void noteMissingKey() const;

    QString m_name;
    ObjectRef m_object;
    QString m_keyPath;
    QVariantMap m_options;
    std::function<void()> m_changed;
    KeyValueObservation m_observation;
    mutable std::shared_ptr<platform::ValueTransformer> m_transformer;
    mutable bool m_transformerResolved = false;
    mutable bool m_missingKey = false;
    bool m_writing = false;
};

// Bindings kept by name. Controls, controllers and views with bindings of their own answer
// bind, unbind and infoForBinding through it; names outside exposedBindings are ignored.
class Bindable {
public:
    virtual ~Bindable();

    virtual QStringList exposedBindings() const = 0;
    virtual void bind(const QString& binding, const ObjectRef& object, const QString& keyPath, const QVariantMap& options = {});
    virtual void unbind(const QString& binding);
    // The observed object, key path and options under ObservedObjectKey, ObservedKeyPathKey
    // and OptionsKey; empty when not bound.
    virtual QVariantMap infoForBinding(const QString& binding) const;
    Binding* bindingNamed(const QString& binding) const;

protected:
    // After binding and after each change of a bound value.
    virtual void boundValueChanged(const QString& binding) = 0;

private:
    std::map<QString, std::unique_ptr<Binding>> m_bindings;
};

} // namespace platform

Q_DECLARE_METATYPE(std::shared_ptr<platform::ValueTransformer>)
// Values that bindings carry between controllers and views.
Q_DECLARE_METATYPE(platform::IndexSet)
Q_DECLARE_METATYPE(platform::SortDescriptorRef)
Q_DECLARE_METATYPE(QList<platform::SortDescriptorRef>)
