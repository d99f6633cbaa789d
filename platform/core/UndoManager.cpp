/*
 * Keeps closed groups of undo actions on an undo and a redo stack, plus a stack of open groups.
 * registerUndo adds to the innermost open group, and opens a per-turn event group when none is
 * open and grouping by event is on. Closing the outermost group pushes it onto the undo stack, or
 * onto the redo stack while undoing. undo and redo pop a group and run its actions backwards
 * inside a fresh group, so the inverses those actions register land on the opposite stack.
 */
#include "platform/core/UndoManager.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

namespace platform {
namespace {

// Sets a flag for a scope, also when the scope is left by an exception.
class Flag {
public:
    explicit Flag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Flag() { m_flag = false; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& m_flag;
};

} // namespace

// m_self holds the only strong reference to this pointer cell; a queued end-of-turn call holds a
// weak one, which expires once this manager is destroyed.
UndoManager::UndoManager() : m_self(std::make_shared<UndoManager*>(this)) {}

UndoManager::~UndoManager()
{
    removeAllActions();
}

void UndoManager::registerUndo(const void* target, Action action)
{
    if (!isUndoRegistrationEnabled())
        return;
    // With no open group the action is logged and dropped when grouping by event is off; otherwise
    // a group for this turn is opened and its close is queued on the main queue.
    if (m_open.empty()) {
        if (!m_groupsByEvent) {
            logLine(QStringLiteral("UndoManager: registration without an open group is ignored"));
            return;
        }
        beginUndoGrouping();
        m_eventGroupOpen = true;
        scheduleEventGroupEnd();
    }
    // A fresh change makes redo meaningless, but registrations made while undo or redo replays are
    // their inverses and must keep the redo stack.
    if (!m_undoing && !m_redoing)
        m_redoStack.clear();
    m_open.back().actions.push_back({target, std::move(action)});
}

void UndoManager::beginUndoGrouping()
{
    m_open.emplace_back();
    NotificationCenter::defaultCenter().post(UndoManagerDidOpenUndoGroupNotification, this);
}

void UndoManager::endUndoGrouping()
{
    if (m_open.empty()) {
        logLine(QStringLiteral("UndoManager: endUndoGrouping without a matching begin"));
        return;
    }
    Group group = std::move(m_open.back());
    m_open.pop_back();
    if (!m_open.empty()) {
        // Nested groups undo as part of their parent, in order.
        Group& parent = m_open.back();
        for (Entry& entry : group.actions)
            parent.actions.push_back(std::move(entry));
    } else {
        // Closing the outermost group also ends any event group, whichever call opened it.
        m_eventGroupOpen = false;
        closeTopGroup(std::move(group));
    }
    NotificationCenter::defaultCenter().post(UndoManagerDidCloseUndoGroupNotification, this);
}

void UndoManager::closeTopGroup(Group group)
{
    // An empty group adds no step to either stack and leaves the change count alone.
    if (group.actions.empty())
        return;
    if (m_undoing) {
        m_redoStack.push_back(std::move(group));
        trim(m_redoStack);
        return;
    }
    m_undoStack.push_back(std::move(group));
    trim(m_undoStack);
    // Groups closed while redoing are not counted here, because redo() counts its step itself.
    if (!m_redoing)
        ++m_changeCount;
}

int UndoManager::groupingLevel() const
{
    return static_cast<int>(m_open.size());
}

void UndoManager::scheduleEventGroupEnd()
{
    // At most one end-of-turn call is queued at a time.
    if (m_eventGroupEndScheduled)
        return;
    m_eventGroupEndScheduled = true;
    std::weak_ptr<UndoManager*> self = m_self;
    MainQueue::async([self] {
        if (auto alive = self.lock())
            (*alive)->endEventGroup();
    });
}

void UndoManager::endEventGroup()
{
    m_eventGroupEndScheduled = false;
    if (!m_eventGroupOpen)
        return;
    // With the event group plus one explicit group still open, the check repeats on each later
    // turn until only the event group remains.
    if (m_open.size() > 1) {
        // Explicit groups are still open inside the event's group: close it on a later turn.
        scheduleEventGroupEnd();
        return;
    }
    endUndoGrouping();
}

void UndoManager::setActionName(const QString& actionName)
{
    // While groups are open the outermost is named, since nested ones merge into it; while undoing
    // with none open, the group most recently pushed to redo gets the name.
    if (!m_open.empty())
        m_open.front().actionName = actionName;
    else if (m_undoing && !m_redoStack.empty())
        m_redoStack.back().actionName = actionName;
    else if (!m_undoStack.empty())
        m_undoStack.back().actionName = actionName;
}

QString UndoManager::undoActionName() const
{
    // A still-open event group that holds actions counts as undoable and gives the name, because
    // undo() closes it first.
    if (m_eventGroupOpen && m_open.size() == 1 && !m_open.front().actions.empty())
        return m_open.front().actionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

bool UndoManager::canUndo() const
{
    return !m_undoStack.empty() || (m_eventGroupOpen && m_open.size() == 1 && !m_open.front().actions.empty());
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void UndoManager::undo()
{
    // Closing the pending event group first makes the edits of the current turn undoable at once.
    if (m_eventGroupOpen && m_open.size() == 1)
        endUndoGrouping();
    if (!m_open.empty()) {
        logLine(QStringLiteral("UndoManager: undo with %1 open groups is ignored").arg(m_open.size()));
        return;
    }
    if (m_undoStack.empty())
        return;
    NotificationCenter::defaultCenter().post(UndoManagerWillUndoChangeNotification, this);
    {
        // Flag clears m_undoing even when an action throws; replay then rethrows, so the count and
        // the Did notification are skipped.
        Flag undoing(m_undoing);
        replay(m_undoStack, true);
    }
    --m_changeCount;
    NotificationCenter::defaultCenter().post(UndoManagerDidUndoChangeNotification, this);
}

void UndoManager::redo()
{
    if (!m_open.empty() || m_redoStack.empty())
        return;
    NotificationCenter::defaultCenter().post(UndoManagerWillRedoChangeNotification, this);
    {
        Flag redoing(m_redoing);
        replay(m_redoStack, false);
    }
    ++m_changeCount;
    NotificationCenter::defaultCenter().post(UndoManagerDidRedoChangeNotification, this);
}

// Runs the top group of `from` backwards inside a fresh group, which lands on the other
// stack under the same name.
void UndoManager::replay(std::vector<Group>& from, bool undoing)
{
    Group group = std::move(from.back());
    from.pop_back();
    m_open.emplace_back();
    m_open.back().actionName = group.actionName;
    // replayLevel is the depth with the replay group on top; groups that actions open above it are
    // closed into it on failure.
    const size_t replayLevel = m_open.size();
    try {
        for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it)
            it->action();
    } catch (...) {
        // A failing action must not leave the manager inside a group it can never close;
        // the inverse recorded so far is kept so that what did run can be taken back.
        while (m_open.size() > replayLevel)
            endUndoGrouping();
        closeReplayGroup(undoing, group.actionName);
        throw;
    }
    closeReplayGroup(undoing, group.actionName);
}

void UndoManager::closeReplayGroup(bool undoing, const QString& actionName)
{
    Group inverse = std::move(m_open.back());
    m_open.pop_back();
    // Actions that register nothing leave no step on the other stack. The original name is set
    // again, overriding any setActionName made during replay.
    if (inverse.actions.empty())
        return;
    inverse.actionName = actionName;
    if (undoing) {
        m_redoStack.push_back(std::move(inverse));
        trim(m_redoStack);
    } else {
        m_undoStack.push_back(std::move(inverse));
        trim(m_undoStack);
    }
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabled == 0) {
        logLine(QStringLiteral("UndoManager: enableUndoRegistration without a matching disable"));
        return;
    }
    --m_disabled;
}

// An action may own the last reference to an object that, as it dies, calls back into this
// manager (removeAllActionsWithTarget). Dropped actions are therefore moved out first and die
// only once the stacks are consistent again.
void UndoManager::removeAllActions()
{
    std::vector<Group> dropped = std::exchange(m_undoStack, {});
    for (Group& group : std::exchange(m_redoStack, {}))
        dropped.push_back(std::move(group));
    // Open groups keep their place but lose their actions, so groupingLevel is unchanged.
    for (Group& group : m_open)
        dropped.push_back(Group{QString(), std::exchange(group.actions, {})});
}

void UndoManager::removeAllActionsWithTarget(const void* target)
{
    // Removed entries gather in dropped and die only on return, after every stack has been purged.
    std::vector<Entry> dropped;
    auto purge = [target, &dropped](Group& group) {
        // stable_partition keeps the remaining actions in order, which replay relies on when it
        // runs them in reverse.
        auto kept = std::stable_partition(group.actions.begin(), group.actions.end(),
                                          [target](const Entry& entry) { return entry.target != target; });
        std::move(kept, group.actions.end(), std::back_inserter(dropped));
        group.actions.erase(kept, group.actions.end());
    };
    for (auto* stack : {&m_undoStack, &m_redoStack}) {
        for (Group& group : *stack)
            purge(group);
        // Closed groups left empty are removed so that canUndo and canRedo never report a step
        // that does nothing; open groups stay even when empty.
        std::erase_if(*stack, [](const Group& group) { return group.actions.empty(); });
    }
    for (Group& group : m_open)
        purge(group);
}

void UndoManager::setLevelsOfUndo(int levels)
{
    // A negative limit becomes 0, meaning no limit, and both stacks are cut to the new limit at
    // once.
    m_levelsOfUndo = std::max(0, levels);
    trim(m_undoStack);
    trim(m_redoStack);
}

void UndoManager::trim(std::vector<Group>& stack) const
{
    // Example: a limit of 3 with 5 groups gives oldest = begin + 2, so the two oldest groups go
    // and the three newest stay; they are destroyed with dropped after the erase.
    if (m_levelsOfUndo <= 0 || stack.size() <= static_cast<size_t>(m_levelsOfUndo))
        return;
    const auto oldest = stack.end() - m_levelsOfUndo;
    std::vector<Group> dropped(std::make_move_iterator(stack.begin()), std::make_move_iterator(oldest));
    stack.erase(stack.begin(), oldest);
}

} // namespace platform
