#pragma once

#include "platform/ui/Weak.h"

// The base of the coordinators that keep chart, map and table selections in step: while
// blocked they ignore the selection callbacks, and they lock around changes they make.
class TarvikBaseSelectionCoordinator : public virtual platform::Weakable {
public:
    virtual ~TarvikBaseSelectionCoordinator() = default;

    bool isBlockedTemporarily() const { return m_blockedTemporarily; }
    void lockSelections() { m_blockedTemporarily = true; }
    void unlockSelections() { m_blockedTemporarily = false; }
    TarvikBaseSelectionCoordinator* companionCoordinator() const { return m_companionCoordinator.get(); }
    void setCompanionCoordinator(TarvikBaseSelectionCoordinator* companion) { m_companionCoordinator = companion; }

private:
    bool m_blockedTemporarily = false;
    platform::WeakPtr<TarvikBaseSelectionCoordinator> m_companionCoordinator;
};

// Holds a companion coordinator off while this one changes selections; a null companion is
// fine.
class CompanionSelectionLock {
public:
    explicit CompanionSelectionLock(TarvikBaseSelectionCoordinator* companion) : m_companion(companion)
    {
        if (m_companion)
            m_companion->lockSelections();
    }
    ~CompanionSelectionLock()
    {
        if (m_companion)
            m_companion->unlockSelections();
    }
    CompanionSelectionLock(const CompanionSelectionLock&) = delete;
    CompanionSelectionLock& operator=(const CompanionSelectionLock&) = delete;

private:
    TarvikBaseSelectionCoordinator* m_companion;
};
