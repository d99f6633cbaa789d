/*
 * Implements a controller over a single content object: selectedObjects is that object or nothing,
 * and a SelectionProxy answers selection.<key> by forwarding to selectionValueForKey and
 * setSelectionValueForKey. The proxy observes each key it has been asked for on the selected
 * objects and re-raises their changes as its own, and changeSelection re-targets those
 * observations whenever the content changes. Editors register while editing so that commitEditing
 * and discardEditing can reach them.
 */
#include "platform/ui/ObjectController.h"

#include "platform/core/Exception.h"

#include <QSet>
#include <algorithm>

namespace platform {

// Reads and writes the selected objects' values. Observes the selected objects for every
// key read through it, so that "selection.<key>" observers hear their changes.
class ObjectController::SelectionProxy : public Object {
public:
    explicit SelectionProxy(ObjectController& owner) : m_owner(owner) {}

    QVariant valueForUndefinedKey(const QString& key) const override
    {
        // The const read path still records the key, hence the cast; the first read of a key
        // starts observing it.
        const_cast<SelectionProxy*>(this)->watch(key);
        return m_owner.selectionValueForKey(key);
    }
    void setValueForUndefinedKey(const QVariant& value, const QString& key) override { m_owner.setSelectionValueForKey(value, key); }
    void setNilValueForKey(const QString& key) override { m_owner.setSelectionValueForKey(QVariant(), key); }

    // The selection changed: watch the new selected objects.
    void selectionChanged()
    {
        // Observations of the previous selection are dropped and each key read so far is observed
        // again on the new one.
        m_observations.clear();
        for (const QString& key : std::as_const(m_keys))
            observeSelected(key);
    }

private:
    void watch(const QString& key)
    {
        // A key is observed once; later reads only return the value.
        if (m_keys.contains(key))
            return;
        m_keys.insert(key);
        observeSelected(key);
    }

    void observeSelected(const QString& key)
    {
        for (const ObjectRef& object : m_owner.selectedObjects())
            if (object)
                m_observations.push_back(object->observe(key, ObservingOptionPrior, [this, key](const KeyValueChange& change) {
                    // With ObservingOptionPrior each change arrives twice, before and after,
                    // mapped onto the proxy's will and did notifications for the same key.
                    if (change.isPrior)
                        willChangeValueForKey(key);
                    else
                        didChangeValueForKey(key);
                }));
    }

    ObjectController& m_owner;
    QSet<QString> m_keys;
    std::vector<KeyValueObservation> m_observations;
};

const KeyTable& ObjectController::staticKeyTable()
{
    static const KeyTable table = KeyTableBuilder<ObjectController>(&Object::staticKeyTable())
                                      .property("content", &ObjectController::contentObject, &ObjectController::setContentObject)
                                      .readOnly("selectedObjects", &ObjectController::selectedObjects)
                                      .readOnly("selection", &ObjectController::selection)
                                      .property("editable", &ObjectController::isEditable, &ObjectController::setEditable)
                                      .build();
    return table;
}

ObjectController::ObjectController() : m_selection(std::make_shared<SelectionProxy>(*this)) {}

ObjectController::~ObjectController() = default;

void ObjectController::setContentObject(const ObjectRef& content)
{
    willChangeValueForKey(QStringLiteral("content"));
    changeSelection([&] { m_contentObject = content; });
    didChangeValueForKey(QStringLiteral("content"));
}

QList<ObjectRef> ObjectController::selectedObjects() const
{
    return m_contentObject ? QList<ObjectRef>{m_contentObject} : QList<ObjectRef>{};
}

ObjectRef ObjectController::selection() const
{
    return m_selection;
}

QStringList ObjectController::selectionKeys() const
{
    return {QStringLiteral("selectedObjects"), QStringLiteral("selection")};
}

void ObjectController::changeSelection(const std::function<void()>& apply)
{
    const QStringList keys = selectionKeys();
    // Notifications nest: with the base keys the order is will selectedObjects, will selection,
    // the change, did selection, did selectedObjects.
    for (const QString& key : keys)
        willChangeValueForKey(key);
    apply();
    // The proxy re-targets its observations between the will and the did, so observers that
    // re-read on did see the new objects.
    m_selection->selectionChanged();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        didChangeValueForKey(*key);
}

void ObjectController::add()
{
    if (ObjectRef object = newObject())
        addObject(object);
}

void ObjectController::remove()
{
    if (m_contentObject)
        removeObject(m_contentObject);
}

void ObjectController::addObject(const ObjectRef& object)
{
    setContentObject(object);
}

void ObjectController::removeObject(const ObjectRef& object)
{
    // Any object other than the content is ignored.
    if (object == m_contentObject)
        setContentObject(nullptr);
}

void ObjectController::objectDidBeginEditing(Editor* editor)
{
    if (editor && std::find(m_editors.begin(), m_editors.end(), editor) == m_editors.end())
        m_editors.push_back(editor);
}

void ObjectController::objectDidEndEditing(Editor* editor)
{
    std::erase(m_editors, editor);
}

bool ObjectController::commitEditing()
{
    // Iterates a copy, since an editor may unregister itself while committing; stops at the first
    // editor that fails, leaving later ones uncommitted.
    const std::vector<Editor*> editors = m_editors;
    for (Editor* editor : editors)
        if (!editor->commitEditing())
            return false;
    return true;
}

void ObjectController::discardEditing()
{
    const std::vector<Editor*> editors = m_editors;
    for (Editor* editor : editors)
        editor->discardEditing();
}

QStringList ObjectController::exposedBindings() const
{
    return {QStringLiteral("contentObject"), BindingName::Editable};
}

void ObjectController::boundValueChanged(const QString& binding)
{
    const Binding* bound = bindingNamed(binding);
    if (!bound)
        return;
    if (binding == QLatin1String("contentObject"))
        setContentObject(kvc::toObject(bound->modelValue()));
    else if (binding == BindingName::Editable)
        setEditable(bound->modelValue().toBool());
}

QVariant ObjectController::selectionValueForKey(const QString& key) const
{
    const QList<ObjectRef> selected = selectedObjects();
    // Markers tell the bound controls why there is no single value.
    if (selected.isEmpty())
        return NoSelectionMarker;
    QVariant shared;
    for (qsizetype i = 0; i < selected.size(); ++i) {
        QVariant value;
        try {
            value = selected.at(i)->valueForKeyPath(key);
        } catch (const Exception&) {
            // A key that any selected object cannot answer makes the whole selection not
            // applicable.
            return NotApplicableMarker;
        }
        if (i == 0)
            shared = value;
        else if (!(value == shared))
            return MultipleValuesMarker;
    }
    return shared;
}

void ObjectController::setSelectionValueForKey(const QVariant& value, const QString& key)
{
    // Writes the same value to each selected object, in order.
    for (const ObjectRef& object : selectedObjects())
        object->setValueForKeyPath(value, key);
}

} // namespace platform
