/*
 * Lays out and paints the controller's chrome: the root layer, the scope bar layer and two fade
 * layers around the area that holds the calendar units. setFrame and setTopBorder lead to
 * updateComponentsWithBounds, which ends any hover, computes the scope bar and units frames, lays
 * the units out again against the stored reference date and moves the day marker. Frames treat the
 * high-y edge as the top: the scope bar and top fade sit at the high end and the bottom fade
 * starts at y 0. drawLayer paints each of these layers, and actionForLayer chooses their implicit
 * actions.
 */
#include "framework/calendar/QZCalendarController.h"

#include "platform/graphics/Gradient.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr double kFadeShadowHeight = 4;

} // namespace

void QZCalendarController::setFrame(const QRectF& frame)
{
    m_currentFrameRect = frame;
    updateComponentsWithBounds(frame, false);
    // Asks for the selection to be brought into view with a 0.25 delay, after the relayout above
    // has already run.
    makeSelectionVisibleWithDelay(0.25);
}

void QZCalendarController::setTopBorder(double border, bool willLayoutLater)
{
    // An unchanged border skips the relayout. Pass willLayoutLater when a later call will lay out
    // anyway, so the work is not done twice.
    if (border == m_currentTopBorder)
        return;
    m_currentTopBorder = border;
    if (!willLayoutLater)
        updateComponentsWithBounds(m_currentFrameRect, false);
}

void QZCalendarController::updateComponentsWithBounds(const QRectF& bounds, bool animated)
{
    // Hover, drag capture and scratch layers refer to units that the relayout may replace, so they
    // are ended first.
    respondToMouseExit(nullptr, animated);
    // Groups every layer change below into one scoped transaction, so the layout, the unit rebuild
    // and the marker move land together.
    platform::ScopedTransaction noActions(true);
    layoutComponentsWithBounds(bounds);
    // Without a reference date there are no units to rebuild. With one, nullopt keeps the stored
    // date and false avoids a nested transaction, since one is already open.
    if (m_calendarReferenceDate)
        updateUnitsWithNewReferenceDate(std::nullopt, false);
    updateDayMarkerFrame();
}

void QZCalendarController::layoutComponentsWithBounds(const QRectF& bounds)
{
    {
        platform::ScopedTransaction noActions(true);
        // Only the size is copied from bounds; the origin is forced to 0,0, and an unchanged size
        // leaves the root alone.
        if (m_rootLayer->bounds().size() != bounds.size())
            m_rootLayer->setBounds(QRectF(QPointF(0, 0), bounds.size()));
    }
    const QZCalendarVisualConfigurationValues& v = values();
    const double b = v.border, m = v.unitMargin, c = v.scopebarContentSpacing, T = m_currentTopBorder;
    const QZCalendarPreferences& prefs = *preferences();
    const QRectF B(QPointF(0, 0), bounds.size());
    // Insets by the border on every side and also takes the top border T off the high-y end.
    // Example: bounds 300x200, b 2 and T 10 give an inset of (2, 2, 296, 186).
    const QRectF inset(B.x() + b, B.y() + b, B.width() - 2 * b, B.height() - 2 * b - T);

    QRectF scopeFrame;
    if (prefs.usesScopebar()) {
        const QSizeF size = m_scopeBar->sizeInFrame(inset);
        // A zero-sized answer hides the scope bar. Otherwise the bar spans the inset's width along
        // its high-y edge.
        if (size.width() > 0 && size.height() > 0)
            scopeFrame = QRectF(inset.x(), inset.y() + inset.height() - size.height(), inset.width(), size.height());
    }
    const bool scopeShown = !scopeFrame.isEmpty();
    const double S = scopeShown ? scopeFrame.height() : 0;
    m_scopeBarFrame = scopeFrame;
    // Units get what is left below the scope bar, minus the content spacing. In the example, a bar
    // 20 high with c 4 sits at y 168, and the units frame is (2, 2, 296, 162), which leaves a
    // 4-point gap below the bar.
    m_currentUnitsFrame = QRectF(inset.x(), inset.y(), inset.width(), inset.height() - S - (scopeShown ? c : 0));

    setBoundsOfLayer(m_scopeLayer, scopeFrame);
    if (scopeShown)
        m_scopeBar->setItemFrames();
    // With the scope bar, the top fade is the border plus the larger of margin and spacing, plus
    // the bar's height. Without it, the fade is the larger of margin and border. A zero result
    // removes the layer through setBoundsOfLayer.
    const double v0 = scopeShown ? b + std::max(m, c) : std::max(m, b);
    const double topHeight = v0 > 0 ? v0 + S : 0;
    setBoundsOfLayer(m_topFadeLayer, QRectF(0, B.height() - topHeight, B.width(), topHeight));
    const double bottomHeight = std::max(m, b);
    setBoundsOfLayer(m_bottomFadeLayer, bottomHeight > 0 ? QRectF(0, 0, B.width(), bottomHeight) : QRectF());
}

void QZCalendarController::setBoundsOfLayer(const platform::LayerRef& layer, const QRectF& frame)
{
    // An empty or negative frame detaches the layer instead of sizing it; this is how a hidden
    // scope bar or a zero-height fade disappears.
    if (frame.width() <= 0 || frame.height() <= 0) {
        layer->removeFromSuperlayer();
        return;
    }
    layer->setPosition(frame.topLeft());
    layer->setBounds(QRectF(QPointF(0, 0), frame.size()));
    layer->setNeedsDisplay();
    // The layer is attached again when needed, so one removed by an earlier empty frame returns
    // once it has room.
    if (!layer->superlayer())
        m_rootLayer->addSublayer(layer);
}

QRectF QZCalendarController::currentVisibleUnitsFrame() const
{
    const QZCalendarVisualConfigurationValues& v = values();
    const double b = v.border;
    double d = b;
    if (preferences()->usesScopebar()) {
        d = v.scopebarContentSpacing;
        if (preferences()->transparentBackground())
            d += m_scopeBarFrame.height();
    }
    const QRectF& units = m_currentUnitsFrame;
    // Extends the units frame down by the border and up by the border, the top border and d, so
    // units that reach into the chrome still count as visible. With a transparent background, the
    // scope bar's height is included as well.
    return QRectF(units.x(), units.y() - b, units.width(), units.height() + b + b + m_currentTopBorder + d);
}

// Drawing --------------------------------------------------------------------------------------

void QZCalendarController::drawLayer(platform::Layer& layer, QPainter& painter)
{
    const QZCalendarPreferences& prefs = *preferences();
    const QRectF bounds = layer.bounds();
    painter.save();
    // Background fill shared by the root and by fade layers that are turned off; a transparent
    // background paints nothing.
    const auto fillAsRoot = [&] {
        if (prefs.transparentBackground())
            return;
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        prefs.backgroundTexture().fillRect(painter, bounds);
    };
    if (&layer == m_scopeLayer.get()) {
        m_scopeBar->drawInRect(painter, bounds);
    } else if (&layer == m_rootLayer.get()) {
        fillAsRoot();
    } else if ((&layer == m_topFadeLayer.get() || &layer == m_bottomFadeLayer.get()) && !prefs.usesFadeLayers()) {
        fillAsRoot();
    } else if (&layer == m_topFadeLayer.get()) {
        const QZCalendarVisualConfigurationValues& v = values();
        // The top fade is split into two parts. A band of height g from bounds.y() carries the
        // shadow, and the rest of the layer is filled with the background colour. If g is 0 but
        // there is a border, the whole layer is the band; with neither, the layer is only filled.
        // Example: g 4 in a 26-high layer fills 22 and leaves a 4-high band.
        const double g = std::max(v.unitMargin, prefs.usesScopebar() ? v.scopebarContentSpacing : v.border);
        QRectF band;
        if (g > 0) {
            band = QRectF(bounds.x(), bounds.y(), bounds.width(), std::min(g, bounds.height()));
            painter.fillRect(QRectF(bounds.x(), band.y() + band.height(), bounds.width(), bounds.height() - band.height()),
                             prefs.backgroundColor().toQColor());
        } else if (v.border > 0) {
            band = bounds;
        } else {
            painter.fillRect(bounds, prefs.backgroundColor().toQColor());
        }
        if (band.height() > 0) {
            // The gradient is at most kFadeShadowHeight tall and sits at the end of the band away
            // from bounds.y().
            const double shadow = std::min(kFadeShadowHeight, band.height());
            drawFadeLayerInRect(painter, QRectF(band.x(), band.y() + band.height() - shadow, band.width(), shadow), 270);
        }
    } else if (&layer == m_bottomFadeLayer.get()) {
        // The bottom fade gets no fill, only a gradient at most kFadeShadowHeight tall from
        // bounds.y(), at the angle opposite to the top fade's.
        drawFadeLayerInRect(painter, QRectF(bounds.x(), bounds.y(), bounds.width(), std::min(kFadeShadowHeight, bounds.height())), 90);
    }
    painter.restore();
}

void QZCalendarController::drawFadeLayerInRect(QPainter& painter, const QRectF& rect, double angle) const
{
    const platform::Color& colour = preferences()->fadeShadowColor();
    // Runs from the shadow colour at half alpha to fully clear along the given angle.
    platform::Gradient(colour.withAlpha(0.5), colour.withAlpha(0)).drawInRect(painter, rect, angle);
}

std::optional<platform::ActionRef> QZCalendarController::actionForLayer(platform::Layer& layer, const QString& key)
{
    // New contents of the root and scope layers appear at once.
    if ((&layer == m_rootLayer.get() || &layer == m_scopeLayer.get()) && key == QStringLiteral("contents"))
        return platform::ActionRef();
    // Other layers and keys get no answer here.
    return std::nullopt;
}
