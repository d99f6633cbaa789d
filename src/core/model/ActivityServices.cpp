#include "src/core/model/ActivityServices.h"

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
    std::lock_guard lock(registry().mutex);
    return registry().calculations;
}

void ActivityServices::installCalculations(std::shared_ptr<ActivityCalculations> calculations)
{
    std::lock_guard lock(registry().mutex);
    registry().calculations = calculations ? std::move(calculations) : std::make_shared<NoCalculations>();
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
