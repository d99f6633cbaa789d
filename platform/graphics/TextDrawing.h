#pragma once

#include "platform/graphics/AttributedString.h"

#include <QRectF>
#include <QSizeF>
#include <initializer_list>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

class QPainter;

namespace platform {

// Options of measuring and drawing text.
enum TextDrawingOption {
    // Lay out lines from the top of the rectangle (multi-line). Without it the text is one
    // line whose baseline starts at the rectangle's origin.
    UsesLineFragmentOrigin = 1 << 0,
    UsesFontLeading = 1 << 1,
};

// The rectangle the text needs within `size` (a non-positive width is unbounded).
// With UsesLineFragmentOrigin: origin (0, 0) and the laid-out width and height.
// Without: one line in y-up terms around its baseline, origin.y being the descent below it.
QRectF textBoundingRect(const AttributedString& text, QSizeF size, int options = UsesLineFragmentOrigin);
QRectF textBoundingRect(const QString& text, QSizeF size, int options, const TextAttributes& attributes);
// Size of the text on one line per paragraph.
QSizeF textSize(const QString& text, const TextAttributes& attributes);
QSizeF textSize(const AttributedString& text);

// Draws the text within `rect`, lines from its top, wrapped or truncated by the paragraph
// style's line-break mode; upright in y-up and y-down painters alike.
void drawText(QPainter& painter, const AttributedString& text, const QRectF& rect, int options = UsesLineFragmentOrigin);
void drawText(QPainter& painter, const QString& text, const QRectF& rect, const TextAttributes& attributes);
// Draws `text` as drawText does once per copy, each in its own rectangle and colour (a relief
// under the text), laid out once when the copies share a width.
void drawTextCopies(QPainter& painter, const QString& text, const TextAttributes& attributes,
                    std::initializer_list<std::pair<QRectF, Color>> copies);
// Draws `text` with `relief` in `reliefRect` and then with `attributes` in `rect`, as two
// drawText calls do; laid out once when the two sets differ in colour alone.
void drawTextWithRelief(QPainter& painter, const QString& text, const QRectF& rect, const TextAttributes& attributes,
                        const QRectF& reliefRect, const TextAttributes& relief);
// A text laid out once, unbounded, to be measured and then drawn: drawing reuses the layout
// where laying it out again for the rectangle would give the same lines (left-aligned text
// that fits), and lays it out anew otherwise. Results equal the free functions'.
class MeasuredText {
public:
    MeasuredText(const QString& text, const TextAttributes& attributes);
    ~MeasuredText();
    MeasuredText(const MeasuredText&) = delete;
    MeasuredText& operator=(const MeasuredText&) = delete;

    // textSize(text, attributes)
    QSizeF size() const { return m_size; }
    // textBoundingRect(text, QSizeF(), 0, attributes)
    QRectF lineBoundingRect() const;
    // drawText(painter, text, rect, attributes)
    void draw(QPainter& painter, const QRectF& rect) const;
    // drawTextWithRelief(painter, text, rect, attributes, reliefRect, relief)
    void drawWithRelief(QPainter& painter, const QRectF& rect, const TextAttributes& attributes, const QRectF& reliefRect,
                        const TextAttributes& relief) const;

private:
    struct Layout;
    bool reusableFor(const QRectF& rect, const TextAttributes& attributes) const;
    void drawCopy(QPainter& painter, const QRectF& rect, const Color& color) const;

    QString m_text;
    TextAttributes m_attributes;
    std::unique_ptr<Layout> m_layout;
    QSizeF m_size;
};

// Draws one line per paragraph with its line box's lower-left corner (y-up) at `point`.
void drawTextAtPoint(QPainter& painter, const AttributedString& text, QPointF point);
void drawTextAtPoint(QPainter& painter, const QString& text, QPointF point, const TextAttributes& attributes);

// Geometry of text laid out as drawText lays it out in `rect` (lines from its top, wrapped to
// its width), in the same y-up space: one rectangle per line that a character range covers,
// and the character under a point (none beside, above or below the text).
std::vector<QRectF> textRectsForRange(const AttributedString& text, const QRectF& rect, int start, int length);
std::optional<int> textCharacterIndexAtPoint(const AttributedString& text, const QRectF& rect, QPointF point);

} // namespace platform
