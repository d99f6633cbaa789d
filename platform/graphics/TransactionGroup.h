#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// The animations that one transaction added, counted until its completion block may run.
// Used by layers; other code uses Transaction.
class TransactionGroup {
public:
    void setCompletion(std::function<void()> completion) { m_completion = std::move(completion); }
    void animationAdded() { ++m_pending; }
    // `fromAnimationFrame`: an animation frame reached the end, so the completion runs at once;
    // otherwise (a removal inside other code) it runs at the next turn.
    void animationEnded(bool fromAnimationFrame);
    void commit();

    // The groups of every open transaction, innermost last.
    static std::vector<std::shared_ptr<TransactionGroup>> openGroups();

private:
    void runCompletion(bool now);
    std::function<void()> m_completion;
    int m_pending = 0;
    bool m_committed = false;
    bool m_ran = false;
};

} // namespace platform
