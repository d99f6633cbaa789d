#pragma once

#include "platform/graphics/TimingFunction.h"

#include <functional>
#include <optional>

namespace platform {

// Groups layer changes. Nested transactions take unset values from the one around them;
// changes made outside any begin/commit belong to an implicit transaction that ends with
// the current turn of the main event loop. Main thread only.
class Transaction {
public:
    static constexpr double kDefaultAnimationDuration = 0.25;

    static void begin();
    static void commit();
    // Commits the implicit transaction now, if there is one.
    static void flush();

    static double animationDuration();
    static void setAnimationDuration(double seconds);
    // Unset unless a transaction (or one around it) set it.
    static std::optional<TimingFunction> animationTimingFunction();
    static void setAnimationTimingFunction(std::optional<TimingFunction> function);
    // True: property changes take effect at once instead of animating.
    static bool disableActions();
    static void setDisableActions(bool disable);
    // Runs on the main thread once every animation added during this transaction has
    // finished or been removed; at the next turn when it added none.
    static void setCompletionBlock(std::function<void()> completion);
};

// begin() in the constructor, commit() in the destructor.
class ScopedTransaction {
public:
    ScopedTransaction() { Transaction::begin(); }
    explicit ScopedTransaction(bool disableActions)
    {
        Transaction::begin();
        Transaction::setDisableActions(disableActions);
    }
    ~ScopedTransaction() { Transaction::commit(); }
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;
};

} // namespace platform
