/*
 * Lays out and draws a paged metric bubble and handles its arrows. sizeOfContent measures the
 * heading and selector strips and caches their sizes. Drawing and hit testing then read those
 * cached sizes. drawGlossyContentInRect places the metrics, the heading at the rect's max-y edge,
 * and the selector strip just before it. pagingStripInLayerCoordinates rebuilds the same strip in
 * layer coordinates, so that mouse moves can highlight an arrow and a click can turn the page. The
 * two layouts must change together.
 */
#include "framework/map/QZMapPagingMultilineMetricMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/BezierPathAdditions.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::TextAttributes;

namespace {

// Used when no format is set; the member's own default is the same string.
const QString kDefaultPagingFormat = QStringLiteral("%ld/%ld");
const QString kGoLeftImage = QStringLiteral("QZGoLeftTemplate");
const QString kGoRightImage = QStringLiteral("QZGoRightTemplate");
// Lower bound for a strip's text height, and for the heading's width, before the padding is added.
constexpr double kMinimumStripSide = 10.0;
// Added to each strip's height; the text is then drawn 3 points in, so it sits with equal room on
// both sides.
constexpr double kStripTextPadding = 6.0;
constexpr double kArrowInset = 4.0;
// How far a highlighted arrow's dark box reaches past the arrow on every side.
constexpr double kArrowHighlightGrowth = 4.5;

// Puts the numbers in place of the format's "%ld" in turn ("%%" is a percent sign); any other
// directive stays as it is written, so a wrong format shows up instead of reading garbage.
QString formattedPagingText(const QString& format, qint64 page, qint64 pages)
{
    // The first "%ld" takes the page and the second takes the count. For example, "%ld of %ld"
    // with 2 and 5 gives "2 of 5". A third "%ld" falls through and is copied character by
    // character.
    const qint64 numbers[] = {page, pages};
    int next = 0;
    QString text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // mid(i, 3) may return fewer characters near the end of the string, so a trailing "%l"
        // does not match and is copied as it stands.
        if (format.at(i) == u'%' && format.mid(i, 3) == QStringLiteral("%ld") && next < 2) {
            text += QString::number(numbers[next++]);
            i += 2;
        } else if (format.at(i) == u'%' && format.mid(i, 2) == QStringLiteral("%%")) {
            text += u'%';
            i += 1;
        } else {
            text += format.at(i);
        }
    }
    return text;
}

} // namespace

QZMapPagingMultilineMetricMarker::QZMapPagingMultilineMetricMarker(Ref<QZMapCoordinate> coordinate,
                                                                   Ref<QZMapCoordinate> previousCoordinate,
                                                                   Ref<QZMapExtents> trackExtents,
                                                                   std::shared_ptr<QZMapPreferences> preferences,
                                                                   platform::Layer* parentLayer, double zPosition)
    : QZMapDragableMultilineMetricMarker(std::move(coordinate), std::move(previousCoordinate),
                                         std::move(trackExtents), std::move(preferences), parentLayer, zPosition)
{
    // Repeats the member initialiser, so a new marker never starts with a page highlighted.
    m_highlightPageIndex = kNoHighlightPage;
}

QString QZMapPagingMultilineMetricMarker::pagingText() const
{
    // A null format falls back to the default, but an empty one that is not null is used as it is
    // and gives empty text.
    const QString& format = m_pagingFormatString.isNull() ? kDefaultPagingFormat : m_pagingFormatString;
    // The index is zero-based and the text is one-based: index 1 of 5 pages reads "2/5".
    return formattedPagingText(format, m_currentPageIndex + 1, m_maxPages);
}

TextAttributes QZMapPagingMultilineMetricMarker::headingTextAttr() const
{
    // Falls back to default attributes when no preferences can be had, so measuring and drawing
    // still work.
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    return preferences ? preferences->markerBubbleTruncatingTextAttributes() : TextAttributes();
}

QSizeF QZMapPagingMultilineMetricMarker::sizeOfHeading() const
{
    QSizeF text(0.0, 0.0);
    // An empty heading is not measured, so its strip gets the minimum size: 10 points wide and 16
    // high.
    if (!m_heading.isEmpty())
        text = platform::textBoundingRect(m_heading, QSizeF(0.0, 0.0), platform::UsesLineFragmentOrigin,
                                          headingTextAttr())
                   .size();
    // The width is rounded up before the floor is applied, and the height after it; either way the
    // result is a whole number at least 10, plus the padding on the height.
    return QSizeF(std::max(kMinimumStripSide, std::ceil(text.width())),
                  std::ceil(std::max(kMinimumStripSide, text.height())) + kStripTextPadding);
}

QSizeF QZMapPagingMultilineMetricMarker::sizeOfPaging() const
{
    // With fewer than two pages the strip has zero height. That zero is what turns off drawing the
    // selector and hit testing its arrows.
    if (m_maxPages < 2)
        return QSizeF(0.0, 0.0);
    const QSizeF text = platform::textBoundingRect(pagingText(), QSizeF(0.0, 0.0), platform::UsesLineFragmentOrigin,
                                                   bubbleTextAttr().value_or(TextAttributes()))
                            .size();
    return QSizeF(std::ceil(text.width()), std::max(kMinimumStripSide, std::ceil(text.height())) + kStripTextPadding);
}

QSizeF QZMapPagingMultilineMetricMarker::sizeOfContent()
{
    // The rows' own size from the base class; the two strips are stacked onto it.
    const QSizeF metrics = QZMapDragableMultilineMetricMarker::sizeOfContent();
    // No rows: nothing to show, heading or not.
    if (metrics.isEmpty())
        return QSizeF(0.0, 0.0);
    // Cached for drawGlossyContentInRect, metricsContentRectForRect and
    // pagingStripInLayerCoordinates, which all read these rather than measuring again.
    m_headingSize = sizeOfHeading();
    m_pagingSize = sizeOfPaging();
    // The heading widens the bubble by at most a fifth.
    const double headingWidth = m_headingSize.width() + 2.0 * margin() + 2.0 * metricMarkerBorderSize();
    // For example, rows 100 wide and a heading needing 150 give min(120, 150) = 120. A heading
    // needing 80 gives 80, and then the max below keeps 100.
    const double widened = std::min(std::trunc(1.2 * metrics.width()), headingWidth);
    return QSizeF(std::max(widened, metrics.width()),
                  metrics.height() + m_headingSize.height() + m_pagingSize.height());
}

QRectF QZMapPagingMultilineMetricMarker::metricsContentRectForRect(const QRectF& rect) const
{
    const double border = metricMarkerBorderSize();
    // The border is taken off every side first, and then the height loses both strips. The origin
    // stays put, so the metrics fill the low-y part of the rect.
    QRectF content = rect.adjusted(border, border, -border, -border);
    content.setHeight(content.height() - m_headingSize.height() - m_pagingSize.height());
    return content;
}

void QZMapPagingMultilineMetricMarker::drawGlossyContentInRect(QPainter& painter, const QRectF& rect)
{
    drawer().drawMetricsInRectTryFit(painter, metricsContentRectForRect(rect), false);
    // A page listed in the highlights uses its own heading colour; every other page uses the
    // general heading colour.
    const auto highlight = m_indexHighlights.find(m_currentPageIndex);
    const Color headingColor = highlight != m_indexHighlights.end() ? highlight->second : m_headingBackgroundColor;
    const double border = metricMarkerBorderSize();
    const double headingHeight = m_headingSize.height();
    // The max-y edge of the rect. The heading is drawn against it and the selector strip just
    // before it, matching pagingStripInLayerCoordinates.
    const double top = rect.y() + rect.height();
    drawPageHeadingInRect(painter, QRectF(rect.x(), top - headingHeight, rect.width(), headingHeight), border,
                          headingColor);
    // Zero height means fewer than two pages, so no selector is drawn.
    if (m_pagingSize.height() > 0.0)
        drawPageSelectorInRect(painter,
                               QRectF(rect.x(), top - headingHeight - m_pagingSize.height(), rect.width(),
                                      m_pagingSize.height()),
                               border, QZColors::pagingMapMarkerPagingBackgroundWithHeadingColor(headingColor));
}

void QZMapPagingMultilineMetricMarker::drawPageHeadingInRect(QPainter& painter, const QRectF& rect, double border,
                                                             const Color& color)
{
    const BezierPath shape =
        bezierPathWithOpenRoundRectCurve(QRectF(rect.x() + 0.5, rect.y() - 0.5, rect.width() - 1.0, rect.height()),
                                         metricMarkerCornerRadius(), 0.0, 0.0, false);
    shape.fill(painter, color);
    if (m_heading.isEmpty())
        return;
    drawText(painter, m_heading,
             QRectF(rect.x() + border, rect.y() + 3.0, rect.width() - 2.0 * border, rect.height() - kStripTextPadding),
             headingTextAttr(), std::nullopt);
}

void QZMapPagingMultilineMetricMarker::arrowRectsForPagingRect(const QRectF& rect, QRectF* leftRect, QRectF* rightRect)
{
    // The left arrow sits kArrowInset in from the left and is centred vertically, truncated to a
    // whole point.
    const QRectF left(rect.x() + kArrowInset, rect.y() + std::trunc((rect.height() - kArrowSide) / 2.0), kArrowSide,
                      kArrowSide);
    if (leftRect)
        *leftRect = left;
    if (rightRect)
        *rightRect = left.translated(rect.width() - 2.0 * kArrowInset - kArrowSide, 0.0);
}

void QZMapPagingMultilineMetricMarker::drawPageSelectorInRect(QPainter& painter, const QRectF& rect, double border,
                                                              const Color& color)
{
    BezierPath::rect(QRectF(rect.x() + 0.5, rect.y() - 0.5, rect.width() - 1.0, rect.height())).fill(painter, color);
    const double textWidth = m_pagingSize.width();
    // The text width comes from the cached paging size, so the text is centred horizontally using
    // the size measured in sizeOfContent.
    drawText(painter, pagingText(),
             QRectF(rect.x() + std::trunc((rect.width() - textWidth) / 2.0), rect.y() + 3.0, textWidth,
                    rect.height() - kStripTextPadding),
             bubbleTextAttr(), std::nullopt);
    QRectF left, right;
    // The arrows are placed within the strip less the border on each side, the same inset
    // pagingStripInLayerCoordinates applies, so hit testing lines up with what is drawn.
    arrowRectsForPagingRect(QRectF(rect.x() + border, rect.y(), rect.width() - 2.0 * border, rect.height()), &left,
                            &right);
    drawArrow(painter, kGoLeftImage, left, m_leftArrowHighlit, true, border);
    drawArrow(painter, kGoRightImage, right, m_rightArrowHighlit, false, border);
}

void QZMapPagingMultilineMetricMarker::drawArrow(QPainter& painter, const QString& imageName, const QRectF& rect,
                                                 bool highlit, bool towardsLeft, double border)
{
    QZImageCache::ImageRef image;
    if (highlit) {
        QRectF box = rect.adjusted(-kArrowHighlightGrowth, -kArrowHighlightGrowth, kArrowHighlightGrowth,
                                   kArrowHighlightGrowth);
        // The box is also stretched by the border on the arrow's outer side, the left for the left
        // arrow, so it reaches the bubble's edge.
        box.adjust(towardsLeft ? -border : 0.0, 0.0, towardsLeft ? 0.0 : border, 0.0);
        BezierPath::rect(box).fill(painter, Color::calibratedWhite(0.0, 0.2));
        // A highlighted arrow is tinted white over the dark box; otherwise it is black.
        image = QZImageCache::sharedCache().tintedScaledImageNamed(imageName, Color::white(), rect.size());
    } else {
        image = QZImageCache::sharedCache().tintedScaledImageNamed(imageName, Color::black(), rect.size());
    }
    // If the cache returns no image, the arrow is left out while its highlight box may still be
    // drawn.
    if (image)
        image->drawInRect(painter, rect);
}

std::optional<QRectF> QZMapPagingMultilineMetricMarker::pagingStripInLayerCoordinates() const
{
    // No strip when its height is zero (fewer than two pages) or not a number.
    if (!(m_pagingSize.height() > 0.0))
        return std::nullopt;
    const double m = margin(), border = metricMarkerBorderSize();
    // The layer frame less the margin stands for the rect drawGlossyContentInRect receives.
    const QRectF box = transformedLayerFrame().adjusted(m, m, -m, -m);
    return QRectF(box.x() + border, box.y() + box.height() - m_headingSize.height() - m_pagingSize.height(),
                  box.width() - 2.0 * border, m_pagingSize.height());
}

void QZMapPagingMultilineMetricMarker::respondToMoveToPoint(QPointF point)
{
    const std::optional<QRectF> strip = pagingStripInLayerCoordinates();
    if (!strip)
        return;
    QRectF left, right;
    arrowRectsForPagingRect(*strip, &left, &right);
    // Both flags are recomputed on each move, so leaving an arrow clears its highlight.
    const bool leftHighlit = platform::rectContainsPoint(left, point);
    const bool rightHighlit = platform::rectContainsPoint(right, point);
    // Repaints only when a highlight actually changes, not on every mouse move.
    if (leftHighlit == m_leftArrowHighlit && rightHighlit == m_rightArrowHighlit)
        return;
    m_leftArrowHighlit = leftHighlit;
    m_rightArrowHighlit = rightHighlit;
    setLayerNeedsDisplay();
}

bool QZMapPagingMultilineMetricMarker::respondToClickOrTapEndAtPoint(QPointF point)
{
    // The base class's own handling comes first; if it consumes the click, the arrows are ignored.
    if (QZMapDragableMultilineMetricMarker::respondToClickOrTapEndAtPoint(point))
        return true;
    // A click only turns the page when an arrow was highlighted by the last move, so no separate
    // hit test is done here.
    if (m_maxPages < 1 || (!m_leftArrowHighlit && !m_rightArrowHighlit))
        return false;
    const qint64 previous = m_currentPageIndex;
    // The left arrow wins if both flags were set. With 5 pages, left from index 0 wraps to 4 and
    // right from index 4 wraps to 0.
    if (m_leftArrowHighlit)
        m_currentPageIndex = m_currentPageIndex <= 0 ? m_maxPages - 1 : m_currentPageIndex - 1;
    else
        m_currentPageIndex = m_currentPageIndex >= m_maxPages - 1 ? 0 : m_currentPageIndex + 1;
    // With a single page, both directions land on the same index, so nothing changes and the click
    // is not consumed.
    if (m_currentPageIndex == previous)
        return false;
    setNeedsUpdate();
    // The page's content may have a different size, so the marker is laid out again as well as
    // redrawn.
    moveIntoPlaceWithAnimation(false);
    return true;
}
