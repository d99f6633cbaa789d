/*
 * Declares a chart's preferences as two things: a platform object whose key table lets six
 * properties notify observers, and the marker preferences from which markers read their bubble
 * text styles. Most properties are a getter and a plain setter over a field with an in-class
 * default. The observed ones go through setAndNotify with their key name instead. The constructor
 * runs setup, which overwrites the text attribute fields, the spacings and the formatter, so the
 * in-class values of those fields hold only until setup returns.
 */
#pragma once

#include "framework/chart/QZChartNumberFormatter.h"
#include "framework/controls/QZMarkerPreferences.h"
#include "platform/core/Object.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"

#include <QString>

#include <memory>

// The settings of one chart: text attributes of axes, markers, scope bars and messages, zoom
// state and limits, automatic layout rules, selection and display switches, the messages of an
// empty chart and of a cancelled drop, and the number formatter. One instance per chart view,
// never shared between views; it also answers the chart markers' text styles.
// Observed keys: "showGridLines", "lineEpsilon", "horizontalZoom", "horizontalScrollOffsetFactor",
// "showSelectionMetrics" and "showEmptyChartAddCurveButton"; each setter call notifies once.
class QZChartPreferences : public platform::Object, public QZMarkerPreferences {
    // Declares the key table that staticKeyTable in the source fills with the six observed keys.
    PLATFORM_KEY_TABLE
public:
    using TextAttributes = platform::TextAttributes;

    // Sets the bubble font size from the small system font, then calls setup.
    QZChartPreferences();
    // Builds the text attributes, sets the four spacings and makes a new number formatter.
    void setup();

    // Regular system font of the size; the colour, else the default 0.23 grey; a paragraph
    // style only for truncation or centring; with shadow a white 0.4 relief below the text.
    static TextAttributes textAttributesWithSize(double size, bool lineBreak, bool centered,
                                                 const platform::Color& textColor, bool shadow);
    // 7 pt with small label text, else 9.5 pt; relief takes the white colour.
    static TextAttributes axisTextAttributes(bool lineBreak, bool centered, bool relief, bool shadow,
                                             bool smallLabelText = false);
    // The marker bubble size, no paragraph style, no shadow.
    TextAttributes bubbleTextAttributes(const platform::Color& color) const;
    // Truncates at the tail and uses the colour as given, with no fallback to the default grey.
    static TextAttributes legendItemTextAttributes(const platform::Color& textColor, double textSize);
    // White 0.23 at full alpha; the fallback of the helpers above for a colour that tests false.
    static platform::Color defaultTextColor();

    // Built on every call: white legend text of the small control size.
    TextAttributes scopeBarTextAttributes() const;
    // Stored only; the getter above does not read it.
    void setScopeBarTextAttributes(const TextAttributes& attributes) { m_scopeBarTextAttributes = attributes; }
    // Built on each call in the chart's selected text colour at the small control size.
    TextAttributes selectedLegendItemTextAttributes() const;
    // Built on each call, like the selected legend style but in the chart axis colour.
    TextAttributes pieTextAttributes() const;

    // The horizontal unit label uses the vertical one's attributes.
    const TextAttributes& horizontalAxisUnitLabelTextAttributes() const { return m_verticalAxisUnitLabelTextAttributes; }
    // The horizontal unit label has no setter or field of its own.
    const TextAttributes& horizontalAxisUnitLabelTextShadowAttributes() const
    {
        return m_verticalAxisUnitLabelTextShadowAttributes;
    }
    const TextAttributes& verticalAxisLabelTextAttributes() const { return m_verticalAxisLabelTextAttributes; }
    // Setters copy the attributes; the reference getters return the stored fields and stay valid
    // while this object lives.
    void setVerticalAxisLabelTextAttributes(const TextAttributes& attributes) { m_verticalAxisLabelTextAttributes = attributes; }
    const TextAttributes& verticalAxisLabelTextShadowAttributes() const { return m_verticalAxisLabelTextShadowAttributes; }
    void setVerticalAxisLabelTextShadowAttributes(const TextAttributes& attributes) { m_verticalAxisLabelTextShadowAttributes = attributes; }
    const TextAttributes& verticalAxisUnitLabelTextAttributes() const { return m_verticalAxisUnitLabelTextAttributes; }
    // This also changes what the horizontal unit label getter returns, since both read this field.
    void setVerticalAxisUnitLabelTextAttributes(const TextAttributes& attributes) { m_verticalAxisUnitLabelTextAttributes = attributes; }
    const TextAttributes& verticalAxisUnitLabelTextShadowAttributes() const { return m_verticalAxisUnitLabelTextShadowAttributes; }
    void setVerticalAxisUnitLabelTextShadowAttributes(const TextAttributes& attributes) { m_verticalAxisUnitLabelTextShadowAttributes = attributes; }
    const TextAttributes& horizontalAxisLabelTextAttributes() const { return m_horizontalAxisLabelTextAttributes; }
    void setHorizontalAxisLabelTextAttributes(const TextAttributes& attributes) { m_horizontalAxisLabelTextAttributes = attributes; }
    const TextAttributes& horizontalAxisLabelTextShadowAttributes() const { return m_horizontalAxisLabelTextShadowAttributes; }
    void setHorizontalAxisLabelTextShadowAttributes(const TextAttributes& attributes) { m_horizontalAxisLabelTextShadowAttributes = attributes; }
    // setup makes it 7 pt, truncating, centred and mid grey.
    const TextAttributes& horizontalAxisHintTextAttributes() const { return m_horizontalAxisHintTextAttributes; }
    void setHorizontalAxisHintTextAttributes(const TextAttributes& attributes) { m_horizontalAxisHintTextAttributes = attributes; }
    const TextAttributes& verticalAxisBubbleTextAttributes() const { return m_verticalAxisBubbleTextAttributes; }
    void setVerticalAxisBubbleTextAttributes(const TextAttributes& attributes) { m_verticalAxisBubbleTextAttributes = attributes; }
    const TextAttributes& horizontalAxisBubbleTextAttributes() const { return m_horizontalAxisBubbleTextAttributes; }
    void setHorizontalAxisBubbleTextAttributes(const TextAttributes& attributes) { m_horizontalAxisBubbleTextAttributes = attributes; }
    // These overrides of the marker preferences return copies rather than references.
    TextAttributes markerBubbleNormalTextAttributes() const override { return m_markerBubbleNormalTextAttributes; }
    void setMarkerBubbleNormalTextAttributes(const TextAttributes& attributes) { m_markerBubbleNormalTextAttributes = attributes; }
    TextAttributes markerBubbleNormalTextShadowAttributes() const override { return m_markerBubbleNormalTextShadowAttributes; }
    void setMarkerBubbleNormalTextShadowAttributes(const TextAttributes& attributes) { m_markerBubbleNormalTextShadowAttributes = attributes; }
    TextAttributes markerBubbleAttentionTextAttributes() const override { return m_markerBubbleAttentionTextAttributes; }
    // setup makes the attention text a darker grey than the normal default.
    void setMarkerBubbleAttentionTextAttributes(const TextAttributes& attributes) { m_markerBubbleAttentionTextAttributes = attributes; }
    TextAttributes markerBubbleAttentionTextShadowAttributes() const override { return m_markerBubbleAttentionTextShadowAttributes; }
    void setMarkerBubbleAttentionTextShadowAttributes(const TextAttributes& attributes) { m_markerBubbleAttentionTextShadowAttributes = attributes; }
    TextAttributes markerBubbleSelectedTextAttributes() const override { return m_markerBubbleSelectedTextAttributes; }
    // setup makes selected text near white with a black shadow attribute.
    void setMarkerBubbleSelectedTextAttributes(const TextAttributes& attributes) { m_markerBubbleSelectedTextAttributes = attributes; }
    TextAttributes markerBubbleSelectedTextShadowAttributes() const override { return m_markerBubbleSelectedTextShadowAttributes; }
    void setMarkerBubbleSelectedTextShadowAttributes(const TextAttributes& attributes) { m_markerBubbleSelectedTextShadowAttributes = attributes; }
    TextAttributes markerBubbleBackgroundTextAttributes() const override { return m_markerBubbleBackgroundTextAttributes; }
    // setup makes background text 0.4 grey.
    void setMarkerBubbleBackgroundTextAttributes(const TextAttributes& attributes) { m_markerBubbleBackgroundTextAttributes = attributes; }
    TextAttributes markerBubbleBackgroundTextShadowAttributes() const override { return m_markerBubbleBackgroundTextShadowAttributes; }
    void setMarkerBubbleBackgroundTextShadowAttributes(const TextAttributes& attributes) { m_markerBubbleBackgroundTextShadowAttributes = attributes; }
    const TextAttributes& emptyChartMessageTextAttributes() const { return m_emptyChartMessageTextAttributes; }
    // setup makes it 12 pt, centred and truncating at the tail.
    void setEmptyChartMessageTextAttributes(const TextAttributes& attributes) { m_emptyChartMessageTextAttributes = attributes; }
    const TextAttributes& emptyChartAddCurveButtonTextAttributes() const { return m_emptyChartAddCurveButtonTextAttributes; }
    // setup starts it as a copy of the empty chart message's attributes; later changes to either
    // one stay separate.
    void setEmptyChartAddCurveButtonTextAttributes(const TextAttributes& attributes) { m_emptyChartAddCurveButtonTextAttributes = attributes; }
    const TextAttributes& dropCancelMessageTextAttributes() const { return m_dropCancelMessageTextAttributes; }
    // setup makes it 14 pt, centred and word wrapping.
    void setDropCancelMessageTextAttributes(const TextAttributes& attributes) { m_dropCancelMessageTextAttributes = attributes; }
    const TextAttributes& debugText() const { return m_debugText; }
    // setup makes debug text 9.5 pt in the default grey, and the relief variant white.
    void setDebugText(const TextAttributes& attributes) { m_debugText = attributes; }
    const TextAttributes& debugTextRelief() const { return m_debugTextRelief; }
    void setDebugTextRelief(const TextAttributes& attributes) { m_debugTextRelief = attributes; }

    // The small system font size × 0.9: the size of bubble texts.
    double valueMarkerFontsize() const { return m_valueMarkerFontsize; }
    // Replaced by each setup call; anyone holding the old pointer keeps the old formatter.
    const std::shared_ptr<QZChartNumberFormatter>& numberFormatter() const { return m_numberFormatter; }

    // No opaque background: areas, grid and scope bars draw for a backdrop.
    bool transparentBackground() const { return m_transparentBackground; }
    // Plain assignment: unlike the six observed properties, this setter notifies no one.
    void setTransparentBackground(bool value) { m_transparentBackground = value; }
    bool transparentScopebar() const { return m_transparentScopebar; }
    void setTransparentScopebar(bool value) { m_transparentScopebar = value; }
    bool glassScopebar() const { return m_glassScopebar; }
    // On by default.
    void setGlassScopebar(bool value) { m_glassScopebar = value; }
    // The scope bar lies over the content instead of above it.
    bool showScopebarFloating() const { return m_showScopebarFloating; }
    void setShowScopebarFloating(bool value) { m_showScopebarFloating = value; }
    // Areas lay out no scope bar.
    bool hidesLegend() const { return m_hidesLegend; }
    void setHidesLegend(bool value) { m_hidesLegend = value; }
    bool showFullviewButton() const { return m_showFullviewButton; }
    // Off by default.
    void setShowFullviewButton(bool value) { m_showFullviewButton = value; }
    // Points.
    double areaDividerWidth() const { return m_areaDividerWidth; }
    // 1 by default.
    void setAreaDividerWidth(double value) { m_areaDividerWidth = value; }
    const platform::Color& areaBackgroundColor() const { return m_areaBackgroundColor; }
    // Starts as a default-constructed colour.
    void setAreaBackgroundColor(const platform::Color& value) { m_areaBackgroundColor = value; }
    bool showGridLines() const { return m_showGridLines; }
    // Observed: setAndNotify uses the same key string as the key table in the source.
    void setShowGridLines(bool value) { setAndNotify(m_showGridLines, value, QStringLiteral("showGridLines")); }
    // A filled line or dot series gets the fill colours below the line.
    bool fillSelectedLine() const { return m_fillSelectedLine; }
    void setFillSelectedLine(bool value) { m_fillSelectedLine = value; }
    // Without the fill, such a line is drawn twice as wide.
    bool thickSelectedLine() const { return m_thickSelectedLine; }
    // Off by default, while the fill is on by default.
    void setThickSelectedLine(bool value) { m_thickSelectedLine = value; }
    // A selection is one point, not a range.
    bool singlePointSelection() const { return m_singlePointSelection; }
    void setSinglePointSelection(bool value) { m_singlePointSelection = value; }
    bool clearBubbleOnClick() const { return m_clearBubbleOnClick; }
    // Both on by default.
    void setClearBubbleOnClick(bool value) { m_clearBubbleOnClick = value; }
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool value) { m_allowsSelection = value; }
    // Pixels; 0 or less lets each series choose from its density.
    double lineEpsilon() const { return m_lineEpsilon; }
    // Observed under the key "lineEpsilon".
    void setLineEpsilon(double value) { setAndNotify(m_lineEpsilon, value, QStringLiteral("lineEpsilon")); }
    // 1 shows the whole series.
    double horizontalZoom() const { return m_horizontalZoom; }
    // Observed. The value is stored as given; the minimum and maximum below are separate fields, 1
    // and 10 by default.
    void setHorizontalZoom(double value) { setAndNotify(m_horizontalZoom, value, QStringLiteral("horizontalZoom")); }
    double horizontalZoomMinimum() const { return m_horizontalZoomMinimum; }
    void setHorizontalZoomMinimum(double value) { m_horizontalZoomMinimum = value; }
    double horizontalZoomMaximum() const { return m_horizontalZoomMaximum; }
    void setHorizontalZoomMaximum(double value) { m_horizontalZoomMaximum = value; }
    // Fixed point of the last zoom.
    double horizontalZoomCenter() const { return m_horizontalZoomCenter; }
    // 0 by default.
    void setHorizontalZoomCenter(double value) { m_horizontalZoomCenter = value; }
    bool usesSynchronizedScrolling() const { return m_usesSynchronizedScrolling; }
    // On by default.
    void setUsesSynchronizedScrolling(bool value) { m_usesSynchronizedScrolling = value; }
    // The scroll position the display controllers share.
    double horizontalScrollOffsetFactor() const { return m_horizontalScrollOffsetFactor; }
    // Observed under the key "horizontalScrollOffsetFactor"; 0 by default.
    void setHorizontalScrollOffsetFactor(double value) { setAndNotify(m_horizontalScrollOffsetFactor, value, QStringLiteral("horizontalScrollOffsetFactor")); }
    double verticalAxisOverhang() const { return m_verticalAxisOverhang; }
    // The two overhangs default to 5 and 10, and setup writes the same values again.
    void setVerticalAxisOverhang(double value) { m_verticalAxisOverhang = value; }
    double horizontalAxisOverhang() const { return m_horizontalAxisOverhang; }
    void setHorizontalAxisOverhang(double value) { m_horizontalAxisOverhang = value; }
    double chartContentTopSpacing() const { return m_chartContentTopSpacing; }
    // The two spacings default to 12 and 20, and setup writes the same values again.
    void setChartContentTopSpacing(double value) { m_chartContentTopSpacing = value; }
    double chartContentRightSpacing() const { return m_chartContentRightSpacing; }
    void setChartContentRightSpacing(double value) { m_chartContentRightSpacing = value; }
    bool drawVerticalAxisUnitLabelBackground() const { return m_drawVerticalAxisUnitLabelBackground; }
    void setDrawVerticalAxisUnitLabelBackground(bool value) { m_drawVerticalAxisUnitLabelBackground = value; }
    bool showPieLegend() const { return m_showPieLegend; }
    void setShowPieLegend(bool value) { m_showPieLegend = value; }
    bool showVerticalAxisNumbers() const { return m_showVerticalAxisNumbers; }
    void setShowVerticalAxisNumbers(bool value) { m_showVerticalAxisNumbers = value; }
    bool showTimelineSections() const { return m_showTimelineSections; }
    // The pie legend, axis numbers, timeline sections and markers all default to shown.
    void setShowTimelineSections(bool value) { m_showTimelineSections = value; }
    bool showMarkers() const { return m_showMarkers; }
    void setShowMarkers(bool value) { m_showMarkers = value; }
    bool showSelectionMetrics() const { return m_showSelectionMetrics; }
    // Observed; on by default.
    void setShowSelectionMetrics(bool value) { setAndNotify(m_showSelectionMetrics, value, QStringLiteral("showSelectionMetrics")); }
    bool autoLayoutCreatesAreasForSeries() const { return m_autoLayoutCreatesAreasForSeries; }
    void setAutoLayoutCreatesAreasForSeries(bool value) { m_autoLayoutCreatesAreasForSeries = value; }
    // Series per top-level area when the automatic layout groups them.
    qint64 autoLayoutGroupByNumber() const { return m_autoLayoutGroupByNumber; }
    // 2 by default.
    void setAutoLayoutGroupByNumber(qint64 value) { m_autoLayoutGroupByNumber = value; }
    // Up to this many series, each gets a top-level area.
    qint64 autoLayoutPreferOneCurveGroupThreshold() const { return m_autoLayoutPreferOneCurveGroupThreshold; }
    // 3 by default.
    void setAutoLayoutPreferOneCurveGroupThreshold(qint64 value) { m_autoLayoutPreferOneCurveGroupThreshold = value; }
    qint64 autoLayoutCarouselRows() const { return m_autoLayoutCarouselRows; }
    // 0 by default, as is carousel mode off.
    void setAutoLayoutCarouselRows(qint64 value) { m_autoLayoutCarouselRows = value; }
    bool usesCarouselMode() const { return m_usesCarouselMode; }
    void setUsesCarouselMode(bool value) { m_usesCarouselMode = value; }
    bool allowsLayoutChanges() const { return m_allowsLayoutChanges; }
    void setAllowsLayoutChanges(bool value) { m_allowsLayoutChanges = value; }
    // Image output bits: 4 for the area image, 8 makes the main area's image grey.
    quint64 printOptions() const { return m_printOptions; }
    // 0 by default, so neither bit is set.
    void setPrintOptions(quint64 value) { m_printOptions = value; }
    const QString& emptyChartMessage() const { return m_emptyChartMessage; }
    // All three message texts start empty.
    void setEmptyChartMessage(const QString& value) { m_emptyChartMessage = value; }
    bool showEmptyChartAddCurveButton() const { return m_showEmptyChartAddCurveButton; }
    // Observed; off by default.
    void setShowEmptyChartAddCurveButton(bool value) { setAndNotify(m_showEmptyChartAddCurveButton, value, QStringLiteral("showEmptyChartAddCurveButton")); }
    const QString& emptyChartAddCurveButtonText() const { return m_emptyChartAddCurveButtonText; }
    void setEmptyChartAddCurveButtonText(const QString& value) { m_emptyChartAddCurveButtonText = value; }
    const QString& dropCancelMessage() const { return m_dropCancelMessage; }
    void setDropCancelMessage(const QString& value) { m_dropCancelMessage = value; }
    // Stored only, like the five below.
    bool drawFrameBorder() const { return m_drawFrameBorder; }
    void setDrawFrameBorder(bool value) { m_drawFrameBorder = value; }
    bool showMinorGridLines() const { return m_showMinorGridLines; }
    void setShowMinorGridLines(bool value) { m_showMinorGridLines = value; }
    bool dontOptimizeLines() const { return m_dontOptimizeLines; }
    // Minor grid lines default on, the other three off.
    void setDontOptimizeLines(bool value) { m_dontOptimizeLines = value; }
    bool drawingPrintableOutput() const { return m_drawingPrintableOutput; }
    void setDrawingPrintableOutput(bool value) { m_drawingPrintableOutput = value; }
    qint64 maximumNumberOfVisibleYAxes() const { return m_maximumNumberOfVisibleYAxes; }
    // 0 by default.
    void setMaximumNumberOfVisibleYAxes(qint64 value) { m_maximumNumberOfVisibleYAxes = value; }
    double verticalZoom() const { return m_verticalZoom; }
    // 1 by default.
    void setVerticalZoom(double value) { m_verticalZoom = value; }
    // Written by the main area's zoom gestures only.
    bool incrementalZoomInProgress() const { return m_incrementalZoomInProgress; }
    void setIncrementalZoomInProgress(bool value) { m_incrementalZoomInProgress = value; }

private:
    TextAttributes m_verticalAxisLabelTextAttributes;
    TextAttributes m_verticalAxisLabelTextShadowAttributes;
    TextAttributes m_verticalAxisUnitLabelTextAttributes;
    TextAttributes m_verticalAxisUnitLabelTextShadowAttributes;
    TextAttributes m_horizontalAxisLabelTextAttributes;
    TextAttributes m_horizontalAxisLabelTextShadowAttributes;
    TextAttributes m_horizontalAxisHintTextAttributes;
    TextAttributes m_verticalAxisBubbleTextAttributes;
    TextAttributes m_horizontalAxisBubbleTextAttributes;
    TextAttributes m_markerBubbleNormalTextAttributes;
    TextAttributes m_markerBubbleNormalTextShadowAttributes;
    TextAttributes m_markerBubbleAttentionTextAttributes;
    TextAttributes m_markerBubbleAttentionTextShadowAttributes;
    TextAttributes m_markerBubbleSelectedTextAttributes;
    TextAttributes m_markerBubbleSelectedTextShadowAttributes;
    TextAttributes m_markerBubbleBackgroundTextAttributes;
    TextAttributes m_markerBubbleBackgroundTextShadowAttributes;
    TextAttributes m_emptyChartMessageTextAttributes;
    TextAttributes m_emptyChartAddCurveButtonTextAttributes;
    TextAttributes m_dropCancelMessageTextAttributes;
    TextAttributes m_debugText;
    TextAttributes m_debugTextRelief;
    TextAttributes m_scopeBarTextAttributes;
    // Zero only until the constructor sets it from the system font.
    double m_valueMarkerFontsize = 0.0;
    // Null until setup makes the formatter.
    std::shared_ptr<QZChartNumberFormatter> m_numberFormatter;
    bool m_transparentBackground = false;
    bool m_transparentScopebar = false;
    // Glass is the one scope bar look on by default.
    bool m_glassScopebar = true;
    bool m_showScopebarFloating = false;
    bool m_hidesLegend = false;
    bool m_showFullviewButton = false;
    double m_areaDividerWidth = 1.0;
    platform::Color m_areaBackgroundColor;
    bool m_showGridLines = false;
    // Fill on and thick line off by default, so a selected filled line keeps its normal width.
    bool m_fillSelectedLine = true;
    bool m_thickSelectedLine = false;
    bool m_singlePointSelection = false;
    // Clearing the bubble on click and allowing selection are both on by default.
    bool m_clearBubbleOnClick = true;
    bool m_allowsSelection = true;
    // The default of 0 leaves the choice to each series.
    double m_lineEpsilon = 0.0;
    double m_horizontalZoom = 1.0;
    // The default zoom range is 1 to 10, with zoom starting at the minimum.
    double m_horizontalZoomMinimum = 1.0;
    double m_horizontalZoomMaximum = 10.0;
    // 0 until a zoom records its fixed point.
    double m_horizontalZoomCenter = 0.0;
    bool m_usesSynchronizedScrolling = true;
    // 0 until a scroll happens.
    double m_horizontalScrollOffsetFactor = 0.0;
    double m_verticalAxisOverhang = 5.0;
    double m_horizontalAxisOverhang = 10.0;
    double m_chartContentTopSpacing = 12.0;
    double m_chartContentRightSpacing = 20.0;
    bool m_drawVerticalAxisUnitLabelBackground = false;
    bool m_showPieLegend = true;
    bool m_showVerticalAxisNumbers = true;
    bool m_showTimelineSections = true;
    bool m_showMarkers = true;
    bool m_showSelectionMetrics = true;
    bool m_autoLayoutCreatesAreasForSeries = true;
    // Two series per top-level area when the automatic layout groups them.
    qint64 m_autoLayoutGroupByNumber = 2;
    // With three series or fewer, each gets its own top-level area.
    qint64 m_autoLayoutPreferOneCurveGroupThreshold = 3;
    qint64 m_autoLayoutCarouselRows = 0;
    bool m_usesCarouselMode = false;
    bool m_allowsLayoutChanges = true;
    // No output bits set by default.
    quint64 m_printOptions = 0;
    QString m_emptyChartMessage;
    bool m_showEmptyChartAddCurveButton = false;
    QString m_emptyChartAddCurveButtonText;
    QString m_dropCancelMessage;
    bool m_drawFrameBorder = false;
    bool m_showMinorGridLines = true;
    bool m_dontOptimizeLines = false;
    bool m_drawingPrintableOutput = false;
    // 0 by default.
    qint64 m_maximumNumberOfVisibleYAxes = 0;
    // 1 by default, like the horizontal zoom.
    double m_verticalZoom = 1.0;
    // False until the main area's zoom gestures set it.
    bool m_incrementalZoomInProgress = false;
};
