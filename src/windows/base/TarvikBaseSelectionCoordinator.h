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
