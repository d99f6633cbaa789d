#pragma once

#include "platform/ui/Weak.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

// What an action is sent with. As a rule its sender (a control, menu item, toolbar item or
// view), held weakly; a change action sends a value instead, such as the selected model
// object boxed the way key-value coding boxes it.
class ActionArgument {
public:
    ActionArgument() = default;
    ActionArgument(std::nullptr_t) {} // NOLINT: "no sender"
    ActionArgument(Weakable* sender) : m_sender(sender) {} // NOLINT: senders convert implicitly
    static ActionArgument value(QVariant value)
    {
        ActionArgument argument;
        argument.m_value = std::move(value);
        return argument;
    }

    Weakable* sender() const { return m_sender.get(); }
    template <class T>
    T* senderAs() const
    {
        return dynamic_cast<T*>(sender());
    }
    const QVariant& value() const { return m_value; }

private:
    WeakPtr<Weakable> m_sender;
    QVariant m_value;
};

class ActionTarget;
using ActionHandler = std::function<void(ActionTarget& target, const ActionArgument& argument)>;

// The actions one class answers, by name, chained to its base class's table. An action's
// name is spelled like the selector it stands for, colon included: "delete:",
// "toggleFocusMode:", "insertTab:".
class ActionTable {
public:
    explicit ActionTable(const ActionTable* parent = nullptr) : m_parent(parent) {}
    const ActionHandler* find(const QString& action) const;
    void add(const QString& action, ActionHandler handler) { m_handlers.insert(action, std::move(handler)); }

private:
    const ActionTable* m_parent;
    QHash<QString, ActionHandler> m_handlers;
};

// Builds the table of class T from its member functions:
//   ActionTableBuilder<Editor>(&View::staticActionTable()).action("delete:", &Editor::deleteSelection).build();
template <class T>
class ActionTableBuilder {
public:
    explicit ActionTableBuilder(const ActionTable* parent) : m_table(parent) {}

    ActionTableBuilder& action(const QString& name, void (T::*method)(const ActionArgument&))
    {
        m_table.add(name, [method](ActionTarget& target, const ActionArgument& argument) {
            (static_cast<T&>(target).*method)(argument);
        });
        return *this;
    }
    // An action whose handler ignores what it was sent with.
    ActionTableBuilder& action(const QString& name, void (T::*method)())
    {
        m_table.add(name, [method](ActionTarget& target, const ActionArgument&) { (static_cast<T&>(target).*method)(); });
        return *this;
    }

    ActionTable build() { return std::move(m_table); }

private:
    ActionTable m_table;
};

// An object that answers actions through its class's table. Responders, and delegates that
// take part in the search for an action's target, derive from it.
class ActionTarget : public virtual Weakable {
public:
    ~ActionTarget() override = default;

    static const ActionTable& staticActionTable();
    virtual const ActionTable& actionTable() const { return staticActionTable(); }

    // Whether this object itself answers the action; a class that forwards actions to
    // another object overrides it together with performAction.
    virtual bool respondsToAction(const QString& action) const;
    // Runs this object's handler; false when it has none.
    virtual bool performAction(const QString& action, const ActionArgument& argument);
    // Performs the action here or, for a responder, at the first of its next responders that
    // answers it; false when nobody did.
    virtual bool tryToPerform(const QString& action, const ActionArgument& argument);
};

// A target/action pair as controls, menu items, toolbar items and stored change actions
// keep it: a weak target (null or destroyed means "the first responder that answers") and
// an action name.
struct TargetAction {
    WeakPtr<ActionTarget> target;
    QString action;
    bool isEmpty() const { return action.isEmpty(); }
};

} // namespace platform

// Declares the action table of a class derived from ActionTarget; define staticActionTable()
// in the .cpp with an ActionTableBuilder chained to the base class's table.
#define PLATFORM_ACTION_TABLE                                                                \
public:                                                                                      \
    static const ::platform::ActionTable& staticActionTable();                               \
    const ::platform::ActionTable& actionTable() const override { return staticActionTable(); } \
                                                                                             \
private:
