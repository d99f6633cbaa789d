/*
 * Holds the process-wide calculations and thumbnail renderer in one function-local static
 * registry. The calculations live in a ThreadCopied holder that starts with an implementation
 * doing nothing, and installing null puts that one back, so callers can use calculations() without
 * a null check. The renderer sits behind a mutex and stays null until one is installed.
 */
#include "src/core/model/ActivityServices.h"

#include "platform/core/ThreadCopied.h"

#include <mutex>

namespace {

// The default calculations: every override returns without touching its arguments.
class NoCalculations final : public ActivityCalculations {
public:
    void calculateProperties(Activity&, TarvikAthlete*, TarvikDocumentPreferences*, bool) override {}
    void calculateSimplifiedPropertiesUsingTrackData(Activity&, TarvikAthlete*, TarvikDocumentPreferences*,
                                                     bool) override
    {
    }
    void updatePropertiesForLap(Activity&, LapMetrics&, TarvikAthlete*) override {}
    void calculatePower(Activity&) override {}
    void resetPower(Activity&) override {}
    void addPowerSegments(Activity&) override {}
    void removePowerSegments(Activity&) override {}
};

struct Registry {
    std::mutex mutex;
    // Asked for many times per activity by every thread of an import's calculations: each
    // thread keeps the installed ones until others are installed.
    platform::ThreadCopied<std::shared_ptr<ActivityCalculations>> calculations{std::make_shared<NoCalculations>()};
    std::shared_ptr<ActivityThumbnailRenderer> renderer;
};

Registry& registry()
{
    // A function-local static is initialised thread-safely on first use, independent of static
    // initialisation order.
    static Registry instance;
    return instance;
}

} // namespace

std::shared_ptr<ActivityCalculations> ActivityServices::calculations()
{
    return registry().calculations.read();
}

void ActivityServices::installCalculations(std::shared_ptr<ActivityCalculations> calculations)
{
    registry().calculations.change([&](std::shared_ptr<ActivityCalculations>& installed) {
        // Installing null restores the do-nothing calculations instead of storing a null pointer.
        installed = calculations ? std::move(calculations) : std::make_shared<NoCalculations>();
    });
}

std::shared_ptr<ActivityThumbnailRenderer> ActivityServices::thumbnailRenderer()
{
    // The lock covers only copying the shared pointer; the caller keeps its reference after the
    // lock is released.
    std::lock_guard lock(registry().mutex);
    return registry().renderer;
}

void ActivityServices::installThumbnailRenderer(std::shared_ptr<ActivityThumbnailRenderer> renderer)
{
    std::lock_guard lock(registry().mutex);
    registry().renderer = std::move(renderer);
}
