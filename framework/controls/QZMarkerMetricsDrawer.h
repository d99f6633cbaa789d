#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <optional>

class QPainter;

// Keys of a metric row; each key's value is its own name.
inline const QString QZMarkerMetricTextInfoKey = QStringLiteral("QZMarkerMetricTextInfoKey");
inline const QString kQZMarkerMetricSymbolInfoKey = QStringLiteral("kQZMarkerMetricSymbolInfoKey");
inline const QString QZMarkerMetricImageInfoKey = QStringLiteral("QZMarkerMetricImageInfoKey"); // platform::Image
inline const QString QZMarkerMetricSeparatorKey = QStringLiteral("QZMarkerMetricSeparatorKey");

// One metric row: a formatted value with a symbol or an image in front, or a separator.
using QZMarkerMetric = QVariantMap;
using QZMarkerMetrics = QList<QZMarkerMetric>;

// The separator row.
QZMarkerMetric QZMarkerMetricSeparator();

// Measures and draws rows of metrics (text after a symbol or image, dashed separators), each
// text over a relief, in one column or several. Painters are y-up: a rectangle is filled from
// its top (maximum y) down.
class QZMarkerMetricsDrawer {
public:
    // Symbols sit in a slot at least this wide; the text starts this far after it.
    static constexpr double kSymbolSlotWidth = 12.0;
    static constexpr double kSymbolGap = 4.0;
    // The symbol font is this much larger than the text's.
    static constexpr double kSymbolFontScale = 1.3;

    QZMarkerMetricsDrawer();
    QZMarkerMetricsDrawer(const platform::TextAttributes& textAttributes,
                          const std::optional<platform::TextAttributes>& reliefTextAttributes, double reliefOffset);

    const QZMarkerMetrics& metrics() const { return m_metrics; }
    void setMetrics(QZMarkerMetrics metrics) { m_metrics = std::move(metrics); }
    const platform::TextAttributes& textAttributes() const { return m_textAttributes; }
    void setTextAttributes(const platform::TextAttributes& attributes);
    const std::optional<platform::TextAttributes>& reliefTextAttributes() const { return m_reliefTextAttributes; }
    void setReliefTextAttributes(const std::optional<platform::TextAttributes>& attributes);
    const platform::TextAttributes& symbolTextAttributes() const { return m_symbolTextAttributes; }
    const std::optional<platform::TextAttributes>& symbolReliefTextAttributes() const { return m_symbolReliefTextAttributes; }
    double reliefOffset() const { return m_reliefOffset; }
    void setReliefOffset(double offset) { m_reliefOffset = offset; }
    bool condensedMode() const { return m_condensedMode; }
    void setCondensedMode(bool condensed) { m_condensedMode = condensed; }

    // The symbol font: DejaVu Sans, which carries the symbol glyphs, 1.3 times the base size.
    static platform::Font symbolFontWithBaseAttributes(const platform::TextAttributes& attributes);

    // Over a background darker than 0.5 the text and relief attributes (and their symbol
    // variants) trade places, so the text stays legible; every such call trades again.
    void setTextBackgroundColor(const platform::Color& color);

    // Draws (or measures, in the zero rectangle) one row in `rect`; answers the rectangle
    // left below it (when measuring, the row's box) and sets `itemWidth` to the row's width.
    QRectF drawOrMeasureMetric(QPainter* painter, const QZMarkerMetric& metric, bool measureOnly, bool printSymbols,
                               const QRectF& rect, double& itemWidth) const;
    QRectF drawMetric(QPainter& painter, const QZMarkerMetric& metric, const QRectF& rect) const;
    QSizeF sizeOfContent() const;

    void drawMetricsInRect(QPainter& painter, const QRectF& rect, bool printSymbols, bool multiColumn,
                           qsizetype rowsPerColumn) const;
    void drawMetricsInRect(QPainter& painter, const QRectF& rect, bool printSymbols) const;
    // With try-fit: symbols are shown when they fit (see the source), and columns hold as many
    // rows as the first one can.
    void drawMetricsInRectTryFit(QPainter& painter, const QRectF& rect, bool tryFit, bool multiColumn) const;
    void drawMetricsInRectTryFit(QPainter& painter, const QRectF& rect, bool tryFit) const;

private:
    void deriveSymbolAttributes();
    void drawSeparator(QPainter& painter, const QRectF& rect) const;

    QZMarkerMetrics m_metrics;
    platform::TextAttributes m_textAttributes;
    std::optional<platform::TextAttributes> m_reliefTextAttributes;
    platform::TextAttributes m_symbolTextAttributes;
    std::optional<platform::TextAttributes> m_symbolReliefTextAttributes;
    double m_reliefOffset = 0.0;
    bool m_condensedMode = false;
};
