/*
 * Looks up action handlers along a chain of tables, from a class's own table to the tables of its
 * bases, and calls the handler on the target.
 */
#include "platform/ui/Action.h"

namespace platform {

const ActionHandler* ActionTable::find(const QString& action) const
{
    // The first table with the name wins, so a class's own handler hides its base's.
    for (const ActionTable* table = this; table; table = table->m_parent) {
        auto found = table->m_handlers.constFind(action);
        if (found != table->m_handlers.constEnd())
            return &found.value();
    }
    return nullptr;
}

const ActionTable& ActionTarget::staticActionTable()
{
    static const ActionTable table;
    return table;
}

bool ActionTarget::respondsToAction(const QString& action) const
{
    // An empty name answers false without a lookup.
    return !action.isEmpty() && actionTable().find(action) != nullptr;
}

bool ActionTarget::performAction(const QString& action, const ActionArgument& argument)
{
    const ActionHandler* handler = actionTable().find(action);
    if (!handler)
        return false;
    (*handler)(*this, argument);
    return true;
}

bool ActionTarget::tryToPerform(const QString& action, const ActionArgument& argument)
{
    return respondsToAction(action) && performAction(action, argument);
}

} // namespace platform
