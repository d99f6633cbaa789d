#pragma once

#include "framework/map/QZMapDragableMultilineMetricMarker.h"

#include <limits>
#include <map>

// A draggable metric bubble showing one of several pages under a coloured heading, with a
// selector strip ("2/5" between two arrows) when there is more than one page. The owner sets
// the pages and colours and reads the page the user chose with the arrows.
class QZMapPagingMultilineMetricMarker : public QZMapDragableMultilineMetricMarker {
public:
    static constexpr qint64 kNoHighlightPage = std::numeric_limits<qint64>::max();
    static constexpr double kArrowSide = 10.0;

    QZMapPagingMultilineMetricMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                                     Ref<QZMapExtents> trackExtents, std::shared_ptr<QZMapPreferences> preferences,
                                     platform::Layer* parentLayer, double zPosition);

    const QString& heading() const { return m_heading; }
    void setHeading(const QString& heading) { m_heading = heading; }
    const platform::Color& headingBackgroundColor() const { return m_headingBackgroundColor; }
    void setHeadingBackgroundColor(const platform::Color& color) { m_headingBackgroundColor = color; }
    // Heading colours of particular pages.
    const std::map<qint64, platform::Color>& indexHighlights() const { return m_indexHighlights; }
    void setIndexHighlights(std::map<qint64, platform::Color> highlights) { m_indexHighlights = std::move(highlights); }
    // Takes the page number and the page count for its two "%ld"; a null string is "%ld/%ld".
    const QString& pagingFormatString() const { return m_pagingFormatString; }
    void setPagingFormatString(const QString& format) { m_pagingFormatString = format; }
    qint64 currentPageIndex() const { return m_currentPageIndex; }
    void setCurrentPageIndex(qint64 index) { m_currentPageIndex = index; }
    qint64 maxPages() const { return m_maxPages; }
    void setMaxPages(qint64 pages) { m_maxPages = pages; }
    // Kept for the owner.
    qint64 highlightPageIndex() const { return m_highlightPageIndex; }
    void setHighlightPageIndex(qint64 index) { m_highlightPageIndex = index; }
    QSizeF headingSize() const { return m_headingSize; }
    QSizeF pagingSize() const { return m_pagingSize; }
    bool leftArrowHighlit() const { return m_leftArrowHighlit; }
    bool rightArrowHighlit() const { return m_rightArrowHighlit; }

    QString pagingText() const;
    platform::TextAttributes headingTextAttr() const;
    QSizeF sizeOfHeading() const;
    QSizeF sizeOfPaging() const;
    QSizeF sizeOfContent() override;
    QRectF metricsContentRectForRect(const QRectF& rect) const;
    void drawGlossyContentInRect(QPainter& painter, const QRectF& rect) override;
    void drawPageHeadingInRect(QPainter& painter, const QRectF& rect, double border, const platform::Color& color);
    static void arrowRectsForPagingRect(const QRectF& rect, QRectF* leftRect, QRectF* rightRect);
    void drawPageSelectorInRect(QPainter& painter, const QRectF& rect, double border, const platform::Color& color);

    // Highlights the arrow under the mouse.
    void respondToMoveToPoint(QPointF point) override;
    // A drag first; else a highlighted arrow turns the page, wrapping round at either end.
    bool respondToClickOrTapEndAtPoint(QPointF point) override;

private:
    // The selector strip in map layer coordinates; none without a selector.
    std::optional<QRectF> pagingStripInLayerCoordinates() const;
    void drawArrow(QPainter& painter, const QString& imageName, const QRectF& rect, bool highlit, bool towardsLeft,
                   double border);

    QString m_heading;
    platform::Color m_headingBackgroundColor;
    std::map<qint64, platform::Color> m_indexHighlights;
    QString m_pagingFormatString = QStringLiteral("%ld/%ld");
    qint64 m_currentPageIndex = 0;
    qint64 m_maxPages = 0;
    qint64 m_highlightPageIndex = kNoHighlightPage;
    QSizeF m_headingSize{0.0, 0.0};
    QSizeF m_pagingSize{0.0, 0.0};
    bool m_leftArrowHighlit = false;
    bool m_rightArrowHighlit = false;
};
