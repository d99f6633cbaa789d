#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Cell.h"

#include <QHash>
#include <QVariantList>

// The swatch text a colour badge measures as; it is never drawn.
inline const QString kQZImageBadgeColorSwatchText = QStringLiteral("P");

// The text cell of source lists and outlines: an image (over an optional relief image), an
// optional spinner, the title and a run of rounded badges at the right edge. Badges are texts
// or colours (QColor: a text-less pill); when the run is wider than half the width left, the
// short forms are drawn, and when those do not fit either, no badges. Draws flipped (y down).
class QZImageBadgeTextCell : public platform::Cell {
public:
    QZImageBadgeTextCell();
    // The copy keeps the settings; the spinner phase and the last-draw rectangles start empty.
    std::unique_ptr<Cell> copy() const override;

    const platform::Image& image() const { return m_image; }
    void setImage(const platform::Image& image) { m_image = image; }
    const platform::Image& reliefImage() const { return m_reliefImage; }
    void setReliefImage(const platform::Image& image) { m_reliefImage = image; }
    const QVariantList& badges() const { return m_badges; }
    void setBadges(const QVariantList& badges) { m_badges = badges; }
    const QStringList& shortBadges() const { return m_shortBadges; }
    void setShortBadges(const QStringList& badges) { m_shortBadges = badges; }
    // Fill colours (QColor) by badge index; anything else there takes the default fill.
    const QVariantList& badgeColors() const { return m_badgeColors; }
    void setBadgeColors(const QVariantList& colors) { m_badgeColors = colors; }
    const platform::Color& badgeTextColor() const { return m_badgeTextColor; }
    void setBadgeTextColor(const platform::Color& color) { m_badgeTextColor = color; }
    bool showProgress() const { return m_showProgress; }
    void setShowProgress(bool show) { m_showProgress = show; }
    bool skipDefaultDrawing() const { return m_skipDefaultDrawing; }
    void setSkipDefaultDrawing(bool skip) { m_skipDefaultDrawing = skip; }
    bool drawBadgesOnTop() const { return m_drawBadgesOnTop; }
    void setDrawBadgesOnTop(bool onTop) { m_drawBadgesOnTop = onTop; }
    // 0: the system font size of the control size.
    double badgeFontSize() const { return m_badgeFontSize; }
    void setBadgeFontSize(double size) { m_badgeFontSize = size; }
    // 0 top, 1 centre, 2 bottom: where the title sits.
    int verticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(int alignment) { m_verticalAlignment = alignment; }

    double progressValue() const { return m_progressValue; }
    void setProgressValue(double value) { m_progressValue = value; }
    // One twelfth on; a full turn comes back to 0.
    void nextProgressStep();
    const QRectF& lastBadgeRect() const { return m_lastBadgeRect; }
    const QRectF& remainingCellFrameAfterDrawingParts() const { return m_remainingFrame; }

    platform::TextAttributes badgeTextAttributes(const platform::Color& color) const;
    static QString shortenBadge(const QString& text);
    QString badgeAtIndex(int index, bool shorten) const;
    // Null: the caller's default fill.
    platform::Color badgeColorAtIndex(int index) const;
    QRectF badgeRectInFrame(const QRectF& frame, bool shorten) const;
    QRectF badgeRectInFrameNeedsToShorten(const QRectF& frame, bool* needsToShorten) const;
    QRectF badgeRectInFrame(const QRectF& frame) const { return badgeRectInFrameNeedsToShorten(frame, nullptr); }

    QRectF imageRectForBounds(const QRectF& bounds) const override;
    QRectF titleRectForBounds(const QRectF& bounds) const override;
    QRectF drawingRectForBounds(const QRectF& bounds) const override;
    // The field editor's frame.
    QRectF textFrameWithRect(const QRectF& rect) const;
    // Edits (and selects) in textFrameWithRect of the frame.
    QLineEdit* editWithFrame(const QRectF& frame, QWidget* host, EditingDone done) override;
    // Widened for image, spinner and badges at full length.
    QSizeF cellSize() const;
    // Whether a point of the frame lies in the image square.
    bool hitTestImage(QPointF point, const QRectF& frame) const;
    QRectF expansionFrameWithFrame(const QRectF& frame, platform::View* view) const override;

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, platform::View* view) override;
    void drawProgressInRect(QPainter& painter, const QRectF& rect) const;
    void drawBadgesInRect(QPainter& painter, const QRectF& rect, bool shortened, const platform::Color& fill,
                          const platform::Color& textColor) const;

private:
    QSizeF badgeTextSize(const QString& text, QSizeF bound) const;
    QRectF titleTextRect(const QRectF& remaining) const;

    platform::Image m_image;
    platform::Image m_reliefImage;
    QVariantList m_badges;
    QStringList m_shortBadges;
    QVariantList m_badgeColors;
    platform::Color m_badgeTextColor;
    bool m_showProgress = false;
    bool m_skipDefaultDrawing = false;
    bool m_drawBadgesOnTop = false;
    double m_badgeFontSize = 0;
    int m_verticalAlignment = 0;
    double m_progressValue = 0;
    QRectF m_lastBadgeRect;
    QRectF m_remainingFrame;
    // Badge texts measured at a font size: the heartbeat redraws every row 15 times a second.
    mutable QHash<QString, QSizeF> m_badgeSizes;
    mutable double m_badgeSizesFontSize = -1;
};
