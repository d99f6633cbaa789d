#pragma once

#include "src/core/library/TarvikDocumentBaseChartPreferences.h"

#include <array>

// What the activity charts of the main window offer, and how they are laid out: the
// split values of bar series, grid lines, selection metrics, subdivision and basis.
class TarvikDocumentChartPreferences : public TarvikDocumentBaseChartPreferences {
    PLATFORM_KEY_TABLE
public:
    // One split value of bar series: by distance (display distance unit) and by time
    // (seconds); -4, -2 and -1 split by quarter, half and whole laps.
    using SplitValuePair = std::array<double, 2>;

    TarvikDocumentChartPreferences();

    const QList<SplitValuePair>& possibleSplitValues() const { return m_possibleSplitValues; }
    // The split value by distance (basis 0) or time (basis 1) at the index; -1 for an index
    // outside the split values or another basis.
    double chartSplitValueForBasis(int basis, qint64 index) const;
    qint64 minimumBarSplitIndex() const { return 0; }
    qint64 maximumBarSplitIndex() const { return m_possibleSplitValues.size() - 1; }
    qint64 chartSplitValueIndexMin() const { return minimumBarSplitIndex(); }
    qint64 chartSplitValueIndexMax() const { return maximumBarSplitIndex(); }

    // The x axis: 0 distance, 1 time.
    int chartBasis() const { return m_chartBasis; }
    void setChartBasis(int value) { setAndNotify(m_chartBasis, value, QStringLiteral("chartBasis")); }
    bool showGridLines() const { return m_showGridLines; }
    void setShowGridLines(bool value) { setAndNotify(m_showGridLines, value, QStringLiteral("showGridLines")); }
    bool selectionMetricsHidden() const { return m_selectionMetricsHidden; }
    void setSelectionMetricsHidden(bool value)
    {
        setAndNotify(m_selectionMetricsHidden, value, QStringLiteral("selectionMetricsHidden"));
    }
    // 0 none, 1 sections, 2 segments.
    int subdivision() const { return m_subdivision; }
    void setSubdivision(int value) { setAndNotify(m_subdivision, value, QStringLiteral("subdivision")); }
    // Sections or none: YES when the subdivision is sections.
    bool subdivisionSimple() const { return m_subdivision == 1; }
    void setSubdivisionSimple(bool value) { setSubdivision(value ? 1 : 0); }

    // Archive class "TarvikDocumentChartPreferences", plain keyed coding.
    static void registerCoding();
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentChartPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void decodeKeys(platform::KeyedUnarchiver& coder) override;

private:
    QList<SplitValuePair> m_possibleSplitValues;
    int m_chartBasis = 0;
    bool m_showGridLines = true;
    bool m_selectionMetricsHidden = false;
    int m_subdivision = 0;
};
