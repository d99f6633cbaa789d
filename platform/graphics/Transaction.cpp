/*
 * Keeps one static stack of frames: begin() pushes an explicit frame, each setter writes into the
 * innermost frame, and each getter walks outward to the first frame that set the value. A setter
 * called while the stack is empty pushes an implicit frame and queues flush() for the next
 * main-queue turn; flush() then removes that frame. Each frame owns a TransactionGroup. When
 * commit() or flush() removes a frame, it commits that frame's group, and the group's completion
 * then waits for the animations that layers counted into it.
 */
#include "platform/graphics/Transaction.h"

#include "platform/core/MainQueue.h"
#include "platform/graphics/TransactionGroup.h"

#include <vector>

namespace platform {
namespace {

// An unset optional means the frame takes the value from the frames around it.
struct Frame {
    std::optional<double> duration;
    // Two levels: an unset outer optional means inherit, while a set but empty inner one means
    // this frame chose no timing function and hides any an outer frame set.
    std::optional<std::optional<TimingFunction>> timingFunction;
    std::optional<bool> disableActions;
    std::shared_ptr<TransactionGroup> group = std::make_shared<TransactionGroup>();
    bool implicit = false;
};

std::vector<Frame>& stack()
{
    static std::vector<Frame> frames;
    return frames;
}

// The frame that setters change: the innermost, or a new implicit one.
Frame& currentFrame()
{
    auto& frames = stack();
    if (frames.empty()) {
        // The stack was empty, so the implicit frame sits at the bottom; explicit frames begun
        // after it stack above it.
        Frame frame;
        frame.implicit = true;
        frames.push_back(std::move(frame));
        MainQueue::async([] { Transaction::flush(); });
    }
    return frames.back();
}

template <typename T, typename Member>
std::optional<T> inherited(Member member)
{
    const auto& frames = stack();
    // Innermost first, so the nearest frame that set the value wins; outer duration 0.5 with an
    // inner frame that set none reads 0.5.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if ((*it).*member)
            return *((*it).*member);
    return std::nullopt;
}

} // namespace

void TransactionGroup::animationEnded(bool fromAnimationFrame)
{
    // The m_pending check keeps an unmatched end from going below zero; the completion needs both
    // the commit and the last end.
    if (m_pending > 0 && --m_pending == 0 && m_committed)
        runCompletion(fromAnimationFrame);
}

void TransactionGroup::commit()
{
    m_committed = true;
    if (m_pending == 0)
        runCompletion(false);
}

void TransactionGroup::runCompletion(bool now)
{
    if (m_ran || !m_completion)
        return;
    // Marked and moved out before it runs, so the completion runs at most once even if it
    // re-enters this group.
    m_ran = true;
    auto completion = std::move(m_completion);
    if (now)
        completion();
    else
        MainQueue::async(std::move(completion));
}

std::vector<std::shared_ptr<TransactionGroup>> TransactionGroup::openGroups()
{
    std::vector<std::shared_ptr<TransactionGroup>> groups;
    for (const Frame& frame : stack())
        groups.push_back(frame.group);
    return groups;
}

void Transaction::begin()
{
    stack().push_back(Frame{});
}

void Transaction::commit()
{
    auto& frames = stack();
    // An implicit frame on top means no explicit begin is open, so a commit without begin changes
    // nothing.
    if (frames.empty() || frames.back().implicit)
        return; // unbalanced commit: nothing of ours to end
    auto group = frames.back().group;
    frames.pop_back();
    group->commit();
}

void Transaction::flush()
{
    auto& frames = stack();
    if (frames.empty() || !frames.front().implicit)
        return;
    // Explicit transactions still open stay open; the implicit one ends under them.
    auto group = frames.front().group;
    // Once this frame is erased, the values it set no longer reach the explicit frames still open
    // above it.
    frames.erase(frames.begin());
    group->commit();
}

double Transaction::animationDuration()
{
    return inherited<double>(&Frame::duration).value_or(kDefaultAnimationDuration);
}

void Transaction::setAnimationDuration(double seconds)
{
    currentFrame().duration = seconds;
}

std::optional<TimingFunction> Transaction::animationTimingFunction()
{
    return inherited<std::optional<TimingFunction>>(&Frame::timingFunction).value_or(std::nullopt);
}

void Transaction::setAnimationTimingFunction(std::optional<TimingFunction> function)
{
    currentFrame().timingFunction = function;
}

bool Transaction::disableActions()
{
    return inherited<bool>(&Frame::disableActions).value_or(false);
}

void Transaction::setDisableActions(bool disable)
{
    currentFrame().disableActions = disable;
}

void Transaction::setCompletionBlock(std::function<void()> completion)
{
    currentFrame().group->setCompletion(std::move(completion));
}

} // namespace platform
