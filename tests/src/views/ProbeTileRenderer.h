/*
 * Gives view tests a complete activity-like tile without the activity model. ProbeTileRenderer
 * answers the controller's hooks from public fields that a test can change before drawing. It also
 * records calls in counters and graphRect, so a test can see which hooks the base controller used.
 * visit wraps one drawing or hit test: it sets the layer and selection, activates state storage
 * for an item, runs the work, then clears the layer and storage. mouseEvent builds an event with a
 * given click count.
 */
#pragma once

#include "src/views/CollectionItemController.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/Event.h"

#include <QPainter>
#include <cmath>

namespace tarvik::test {

// A tile renderer that answers the hooks as an activity tile does, with fixed content, so
// that tests draw and hit complete tiles without the activity model.
class ProbeTileRenderer : public CollectionItemController {
public:
    // The parent is null; condensed and textSize go straight to the base controller.
    explicit ProbeTileRenderer(bool condensed = false, int textSize = 0)
        : CollectionItemController(nullptr, condensed, textSize)
    {
    }

    QString header = QStringLiteral("Lakeside loop");
    platform::Color flapColor = platform::Color::calibratedRGB(0.95, 0.75, 0.2);
    QString weatherText = QStringLiteral("18°");
    bool hasWeather = true;
    QString lapsText = QStringLiteral("5 laps");
    QString equipmentText = QStringLiteral("Road bike");
    QStringList tagList{QStringLiteral("race"), QStringLiteral("hills")};
    // rating() returns this value; setRating overwrites it and bumps setRatingCalls, so tests can
    // tell a rating change from a plain redraw.
    double currentRating = 3;
    // The badge starts with empty text and a default colour, so no badge content is supplied until
    // a test sets one.
    QString badge;
    platform::Color badgeTint;
    // Off by default, so the fixed topItemLabelText date matters only in tests that turn this on.
    bool topLabel = false;
    int setRatingCalls = 0;
    int doubleClicks = 0;

    std::optional<double> rating() const override { return currentRating; }
    void setRating(double value) override
    {
        currentRating = value;
        ++setRatingCalls;
    }
    QStringList tags() const override { return tagList; }
    bool hasContent() const override { return true; }
    QString headerText() const override { return header; }
    platform::Color primaryIconFlapColor() const override { return flapColor; }
    // Clearing hasWeather empties both this text and secondaryIconWithColor, removing all
    // secondary content together.
    QString secondaryIconText() const override { return hasWeather ? weatherText : QString(); }
    QString textForButton(int button) const override
    {
        // Only the first two text buttons have text; any other button id gets an empty string.
        return button == FirstTextButton ? lapsText : button == SecondTextButton ? equipmentText : QString();
    }
    QString badgeText() const override { return badge; }
    platform::Color badgeColor() const override { return badgeTint; }
    bool supportsTopItemLabelText() const override { return topLabel; }
    QString topItemLabelText() const override { return QStringLiteral("Sat 14 June"); }
    void routeDoubleClickEvent(const platform::Event&) override { ++doubleClicks; }

    // A filled diamond (type) and a filled circle (weather) in the colour asked for.
    platform::Image primaryIconWithColor(const platform::Color& color, QSizeF size) const override
    {
        return shape(color, size, false);
    }
    platform::Image secondaryIconWithColor(const platform::Color& color, QSizeF size) const override
    {
        return hasWeather ? shape(color, size, true) : platform::Image();
    }
    void setupMetrics() override
    {
        // Adds five metrics in this fixed order, each with preformatted text, so tests can compare
        // drawn rows to known strings.
        addMetric(QStringLiteral("distance"), QStringLiteral("42.20 km"));
        addMetric(QStringLiteral("duration"), QStringLiteral("3:12:45"));
        addMetric(QStringLiteral("speed"), QStringLiteral("13.2 km/h"));
        addMetric(QStringLiteral("heartrate"), QStringLiteral("148 bpm"));
        addMetric(QStringLiteral("noSuchMetric"), QStringLiteral("7"));
    }
    void drawGraphs(QPainter& painter, const QRectF& rect) override
    {
        // Saves the rect the base controller chose, so tests can check the graph area's placement.
        graphRect = rect;
        platform::BezierPath line;
        line.moveTo(rect.topLeft());
        // Draws 13 points across the full width. Because |sin i| ≤ 1, each point's y stays between
        // 10 % and 90 % of the height; for example, i = 1 gives 0.5 + 0.4 × 0.841 ≈ 0.84.
        for (int i = 1; i <= 12; ++i)
            line.lineTo(QPointF(rect.x() + rect.width() * i / 12, rect.y() + rect.height() * (0.5 + 0.4 * std::sin(i))));
        line.setLineWidth(1.5);
        line.stroke(painter, platform::Color::calibratedRGB(0.8, 0.2, 0.2));
    }
    QRectF graphRect;

private:
    static platform::Image shape(const platform::Color& color, QSizeF size, bool round)
    {
        // Drawn at scale 2.0, with the shape inset 2 points from every edge.
        return platform::Image::drawn(size, 2.0, [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF r(2, 2, size.width() - 4, size.height() - 4);
            platform::BezierPath path;
            if (round) {
                path.appendOvalInRect(r);
            } else {
                // The diamond's four corners sit at the midpoints of r's edges, starting at the
                // centre of the top edge.
                path.moveTo(QPointF(r.center().x(), r.y()));
                path.lineTo(QPointF(r.right(), r.center().y()));
                path.lineTo(QPointF(r.center().x(), r.bottom()));
                path.lineTo(QPointF(r.x(), r.center().y()));
                path.closePath();
            }
            path.fill(painter, color);
        });
    }
};

// One visit of the host: activate the item, run the work, reset.
template <typename Work>
void visit(CollectionItemController& renderer, const platform::ObjectRef& item, platform::Layer* layer, bool selected,
           Work&& work)
{
    // The layer and selection are set before state storage is activated for the item, so the work
    // runs with all three in place.
    renderer.setLayer(layer);
    renderer.setSelected(selected);
    renderer.activateStateStorageForObject(item);
    work();
    // Only the layer and the state storage are cleared afterwards; the selected flag stays as set
    // until the next visit.
    renderer.setLayer(nullptr);
    renderer.deactivateStateStorage();
}

inline platform::Event mouseEvent(platform::EventType type, int clicks)
{
    // The click count is set separately from the type, for example 2 for a double click.
    platform::Event event(type);
    event.setClickCount(clicks);
    return event;
}

} // namespace tarvik::test
