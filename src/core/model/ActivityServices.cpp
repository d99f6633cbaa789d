#include "src/core/model/ActivityServices.h"

#include <atomic>
#include <mutex>

namespace {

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
    std::shared_ptr<ActivityCalculations> calculations = std::make_shared<NoCalculations>();
    // Counts installations of calculations, so that threads see when theirs is outdated.
    std::atomic<quint64> calculationsGeneration = 1;
    std::shared_ptr<ActivityThumbnailRenderer> renderer;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

std::shared_ptr<ActivityCalculations> ActivityServices::calculations()
{
    // Asked for many times per activity by every thread of an import's calculations: each thread
    // keeps the installed ones until others are installed, rather than queueing on the lock.
    thread_local quint64 seenGeneration = 0;
    thread_local std::shared_ptr<ActivityCalculations> seen;
    Registry& services = registry();
    if (services.calculationsGeneration.load(std::memory_order_acquire) != seenGeneration) {
        std::lock_guard lock(services.mutex);
        seen = services.calculations;
        seenGeneration = services.calculationsGeneration.load(std::memory_order_relaxed);
    }
    return seen;
}

void ActivityServices::installCalculations(std::shared_ptr<ActivityCalculations> calculations)
{
    std::lock_guard lock(registry().mutex);
    registry().calculations = calculations ? std::move(calculations) : std::make_shared<NoCalculations>();
    registry().calculationsGeneration.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<ActivityThumbnailRenderer> ActivityServices::thumbnailRenderer()
{
    std::lock_guard lock(registry().mutex);
    return registry().renderer;
}

void ActivityServices::installThumbnailRenderer(std::shared_ptr<ActivityThumbnailRenderer> renderer)
{
    std::lock_guard lock(registry().mutex);
    registry().renderer = std::move(renderer);
}
