#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/EmitterLayer.h"
#include "platform/graphics/Image.h"

#include <limits>
#include <memory>
#include <vector>

namespace platform {
class Timer;
} // namespace platform

// A particle fireworks display in a given layer: one emitter at the bottom centre, to which
// coloured rockets are added one every 0.5 s. Each rocket climbs with a trail and bursts into
// coloured sparks and white glitter; launch and burst speeds follow the layer's height.
// Random choices (rocket rates, the emitter's seed) come from one seedable generator, so a
// fixed seed gives the same display. Main thread only.
class QZFireworksController {
public:
    static constexpr double kLaunchInterval = 0.5;
    static constexpr long long kAllCells = std::numeric_limits<long long>::max();

    QZFireworksController(platform::Layer* rootLayer, double scale, long long numberOfLaunchers,
                          long long numberOfColors, long long zPosition);
    ~QZFireworksController();
    QZFireworksController(const QZFireworksController&) = delete;
    QZFireworksController& operator=(const QZFireworksController&) = delete;

    // The generator behind the rockets' rates and the emitter's seed.
    static void seedRandom(unsigned seed);
    static int random(); // 0 … 2147483647

    // The particle images ("QZFireworksSpark", "QZFireworksFlare"): drawn here when the
    // resources hold none, so they are never missing.
    static platform::Image particleImageNamed(const QString& name);

    void setupMortor(double scale, long long numberOfLaunchers, long long numberOfColors, long long zPosition);
    static std::vector<platform::Color> availablFireworkColorsWithNumberOfColors(long long numberOfColors);
    platform::EmitterCellRef makeRocketWithColor(const platform::Color& color, long long index,
                                                 const platform::Image& spark, const platform::Image& flare);

    void startRockets();
    void launchTimerFired();
    void updateEmitter(long long index);
    void updateEmitters() { updateEmitter(kAllCells); }
    void setRocketVelocity(double rocketVelocity, double fireworksVelocity, long long index);
    void stop();
    void invalidateRocketTimer();
    bool rocketLauncherActive() const;
    platform::Color randomColor() const;

    const std::shared_ptr<platform::EmitterLayer>& mortor() const { return m_mortor; }
    const std::vector<platform::EmitterCellRef>& availableRockets() const { return m_availableRockets; }

private:
    platform::Layer* m_rootLayer;
    std::shared_ptr<platform::EmitterLayer> m_mortor;
    std::vector<platform::EmitterCellRef> m_availableRockets;
    std::unique_ptr<platform::Timer> m_rocketTimer;
};
