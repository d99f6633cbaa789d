#pragma once

#include "platform/core/Object.h"
#include "platform/ui/Binding.h"

#include <QList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// A control editing a bound value: asked by its controller to push or drop its pending edit.
class Editor {
public:
    virtual ~Editor() = default;
    // Pushes the edit to the model; false when the value does not validate (the edit stays).
    virtual bool commitEditing() = 0;
    virtual void discardEditing() = 0;
};

// Mediates between controls and one model object (its content): answers the selection
// through the `selection` proxy, whose keys read the selected objects' values (or a selection
// marker) and write to all of them. Model-side: used without windows. Main thread only.
class ObjectController : public Object, public Bindable {
    PLATFORM_KEY_TABLE
public:
    ObjectController();
    ~ObjectController() override;

    ObjectRef contentObject() const { return m_contentObject; }
    virtual void setContentObject(const ObjectRef& content);
    virtual QList<ObjectRef> selectedObjects() const;
    // The proxy behind "selection.<key>".
    ObjectRef selection() const;

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { setAndNotify(m_editable, editable, QStringLiteral("editable")); }

    // New objects for add: made by the factory; without one add does nothing.
    void setObjectFactory(std::function<ObjectRef()> factory) { m_factory = std::move(factory); }
    ObjectRef newObject() const { return m_factory ? m_factory() : nullptr; }
    virtual void add();
    virtual void remove();
    virtual void addObject(const ObjectRef& object);
    virtual void removeObject(const ObjectRef& object);

    // Controls that begin editing a value bound through this controller register here.
    void objectDidBeginEditing(Editor* editor);
    void objectDidEndEditing(Editor* editor);
    // Every registered editor pushes its value; false at the first that does not validate.
    bool commitEditing();
    void discardEditing();

    QStringList exposedBindings() const override;

    // The selection proxy's answers.
    QVariant selectionValueForKey(const QString& key) const;
    void setSelectionValueForKey(const QVariant& value, const QString& key);

protected:
    // Runs `apply` between the will-change and did-change of the selection keys.
    void changeSelection(const std::function<void()>& apply);
    virtual QStringList selectionKeys() const;
    void boundValueChanged(const QString& binding) override;

private:
    class SelectionProxy;
    ObjectRef m_contentObject;
    std::shared_ptr<SelectionProxy> m_selection;
    bool m_editable = true;
    std::function<ObjectRef()> m_factory;
    std::vector<Editor*> m_editors;
};

} // namespace platform
