#pragma once

#include "framework/map/QZMapDirectionMarker.h"
#include "platform/core/Object.h"
#include "platform/graphics/ShapeLayer.h"

class QZMap;

// The user's current location: an arrow along the last move (a dot before there is one),
// filled while the signal is good and greyer as it weakens, with a pulse that can ring out
// from it on request. Made once by the map controller, without coordinates.
class QZMapCurrentLocationBeacon : public QZMapDirectionMarker {
public:
    static constexpr double kContentSide = 28.0;
    static constexpr double kPulseDiameter = 20.0;
    static constexpr double kPulseLineWidth = 2.0;

    QZMapCurrentLocationBeacon(std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer);
    ~QZMapCurrentLocationBeacon() override;

    // The old location becomes the previous one, so the arrow points along the last move.
    void setCurrentLocation(const QZMapCoordinate& coordinate);
    // Puts both locations at their device points and the marker (and a running pulse) there.
    void updateWithMap(const QZMap& map);

    // Starts a pulse unless one is running.
    void pulseWithColor(const platform::Color& color);
    void expandPulseWithColor(const platform::Color& color);
    void bumpPulseWithColor(const platform::Color& color);
    void setupPulseShape();
    bool pulseInProgress() const { return m_pulseInProgress; }
    const std::shared_ptr<platform::ShapeLayer>& pulseLayer() const { return m_pulseLayer; }

    QSizeF sizeOfContent() override;
    void markerDrawDiameter(double* diameter, double* arrowLength, bool* fill, bool* stroke) const override;
    platform::Color bubbleContentColor() const override;

private:
    double signalQuality() const;
    // Step one of either pulse: shown at the marker in the colour, at `scale`.
    void showPulse(const platform::Color& color, double scale);
    void endPulse();
    std::weak_ptr<QZMapCurrentLocationBeacon> weakBeacon();

    std::shared_ptr<platform::ShapeLayer> m_pulseLayer;
    bool m_pulseInProgress = false;
    platform::KeyValueObservation m_signalQualityObservation;
};
