#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Posted on the default notification center with the undo manager as object.
inline const QString UndoManagerDidOpenUndoGroupNotification = QStringLiteral("UndoManagerDidOpenUndoGroupNotification");
inline const QString UndoManagerDidCloseUndoGroupNotification = QStringLiteral("UndoManagerDidCloseUndoGroupNotification");
inline const QString UndoManagerWillUndoChangeNotification = QStringLiteral("UndoManagerWillUndoChangeNotification");
inline const QString UndoManagerDidUndoChangeNotification = QStringLiteral("UndoManagerDidUndoChangeNotification");
inline const QString UndoManagerWillRedoChangeNotification = QStringLiteral("UndoManagerWillRedoChangeNotification");
inline const QString UndoManagerDidRedoChangeNotification = QStringLiteral("UndoManagerDidRedoChangeNotification");

// Undo and redo stacks of groups of actions. By default the first registration of an
// event-loop turn opens a group that closes at the end of that turn, so a plain edit runs
// at grouping level 1 and the edits of one turn undo together. Actions registered while
// undoing go to the redo stack and vice versa. Main thread only.
class UndoManager {
public:
    using Action = std::function<void()>;

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Records how to undo a change of `target`; removeAllActionsWithTarget forgets it.
    void registerUndo(const void* target, Action action);
    // Records `operation` on `target` with an argument record (a dictionary).
    template <class T>
    void registerUndo(T* target, void (T::*operation)(const QVariantMap&), QVariantMap record)
    {
        registerUndo(static_cast<const void*>(target), [target, operation, record = std::move(record)] { (target->*operation)(record); });
    }

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const;
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }

    // Names the outermost open group, or the last closed one when none is open.
    void setActionName(const QString& actionName);
    QString undoActionName() const;
    QString redoActionName() const;

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    // Counted: registration resumes after as many enables as disables.
    void disableUndoRegistration() { ++m_disabled; }
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    void removeAllActions();
    void removeAllActionsWithTarget(const void* target);

    // Zero keeps every level.
    int levelsOfUndo() const { return m_levelsOfUndo; }
    void setLevelsOfUndo(int levels);

    // Net number of changes since creation: +1 per closed top-level group or redo, -1 per undo.
    qint64 changeCount() const { return m_changeCount; }

private:
    struct Entry {
        const void* target;
        Action action;
    };
    struct Group {
        QString actionName;
        std::vector<Entry> actions;
    };

    void closeTopGroup(Group group);
    void scheduleEventGroupEnd();
    void endEventGroup();
    void trim(std::vector<Group>& stack) const;
    void replay(std::vector<Group>& from, bool undoing);
    void closeReplayGroup(bool undoing, const QString& actionName);

    std::vector<Group> m_open;
    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    bool m_groupsByEvent = true;
    bool m_eventGroupOpen = false;
    bool m_eventGroupEndScheduled = false;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_disabled = 0;
    int m_levelsOfUndo = 0;
    qint64 m_changeCount = 0;
    std::shared_ptr<UndoManager*> m_self; // lets a pending end-of-turn call see that we are gone
};

} // namespace platform
