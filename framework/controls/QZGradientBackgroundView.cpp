/*
 * Fills the view with a two-colour gradient built on first use from the overridable colour
 * methods. The base class draws it at 270 degrees and the reverse subclass at 90, which flips the
 * end the start colour lands on.
 */
#include "framework/controls/QZGradientBackgroundView.h"

#include "framework/drawing/QZColors.h"

platform::Color QZGradientBackgroundView::backgroundStartColor() const { return QZColors::backgroundGradientStartColor(); }
platform::Color QZGradientBackgroundView::backgroundEndColor() const { return QZColors::backgroundGradientEndColor(); }

const platform::Gradient& QZGradientBackgroundView::background()
{
    // Made lazily because a subclass's colours are not answered while the base constructs.
    if (!m_background)
        m_background.emplace(backgroundStartColor(), backgroundEndColor());
    return *m_background;
}

void QZGradientBackgroundView::drawRect(QPainter& painter, const QRectF&)
{
    // Fills the whole bounds rather than just the dirty rect, so the gradient keeps its full span
    // when only part of the view is redrawn.
    drawGradientBackground(painter, bounds());
}

void QZGradientBackgroundView::drawGradientBackground(QPainter& painter, const QRectF& rect)
{
    background().drawInRect(painter, rect, 270);
}

void QZReverseGradientBackgroundView::drawGradientBackground(QPainter& painter, const QRectF& rect)
{
    background().drawInRect(painter, rect, 90);
}
