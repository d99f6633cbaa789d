#pragma once

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTransform>

namespace platform {

// Puts back what drawing a cell changed on the painter, like save() and restore() but at a
// fraction of their cost, which matters over the hundreds of cells of a table page. A painter
// that already clips is saved and restored as usual: a changed clip could not be told apart
// cheaply from the one before.
class CellPainterState {
public:
    explicit CellPainterState(QPainter& painter)
        : m_painter(painter), m_saved(painter.hasClipping()), m_pen(painter.pen()), m_brush(painter.brush()),
          m_font(painter.font()), m_transform(painter.worldTransform()), m_brushOrigin(painter.brushOrigin()),
          m_background(painter.background()), m_opacity(painter.opacity()), m_hints(painter.renderHints()),
          m_mode(painter.compositionMode()), m_backgroundMode(painter.backgroundMode()),
          m_direction(painter.layoutDirection())
    {
        if (m_saved)
            painter.save();
    }
    ~CellPainterState()
    {
        if (m_saved) {
            m_painter.restore();
            return;
        }
        if (m_painter.hasClipping())
            m_painter.setClipRegion(QRegion(), Qt::NoClip); // unlike setClipping(false), forgets the clip
        if (m_painter.pen() != m_pen)
            m_painter.setPen(m_pen);
        if (m_painter.brush() != m_brush)
            m_painter.setBrush(m_brush);
        if (m_painter.font() != m_font)
            m_painter.setFont(m_font);
        if (m_painter.worldTransform() != m_transform)
            m_painter.setWorldTransform(m_transform);
        if (m_painter.brushOrigin() != m_brushOrigin)
            m_painter.setBrushOrigin(m_brushOrigin);
        if (m_painter.background() != m_background)
            m_painter.setBackground(m_background);
        if (m_painter.opacity() != m_opacity)
            m_painter.setOpacity(m_opacity);
        if (m_painter.renderHints() != m_hints) {
            m_painter.setRenderHints(~m_hints, false);
            m_painter.setRenderHints(m_hints, true);
        }
        if (m_painter.compositionMode() != m_mode)
            m_painter.setCompositionMode(m_mode);
        if (m_painter.backgroundMode() != m_backgroundMode)
            m_painter.setBackgroundMode(m_backgroundMode);
        if (m_painter.layoutDirection() != m_direction)
            m_painter.setLayoutDirection(m_direction);
    }
    CellPainterState(const CellPainterState&) = delete;
    CellPainterState& operator=(const CellPainterState&) = delete;

private:
    QPainter& m_painter;
    const bool m_saved;
    const QPen m_pen;
    const QBrush m_brush;
    const QFont m_font;
    const QTransform m_transform;
    const QPointF m_brushOrigin;
    const QBrush m_background;
    const double m_opacity;
    const QPainter::RenderHints m_hints;
    const QPainter::CompositionMode m_mode;
    const Qt::BGMode m_backgroundMode;
    const Qt::LayoutDirection m_direction;
};

} // namespace platform
