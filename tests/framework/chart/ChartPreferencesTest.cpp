/*
 * Checks QZChartPreferences: the defaults of a new instance, the text attribute sets it hands out,
 * and that its setters tell key-value observers of every call. It also checks that a QZChartObject
 * keeps the very preferences object it is given.
 */
#include "framework/chart/QZChartObject.h"
#include "framework/chart/QZChartPreferences.h"
#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Color;

TEST(ChartPreferences, DefaultsOfAFreshInstance)
{
    QZChartPreferences preferences;
    EXPECT_EQ(preferences.horizontalZoom(), 1.0);
    EXPECT_EQ(preferences.horizontalZoomMinimum(), 1.0);
    EXPECT_EQ(preferences.horizontalZoomMaximum(), 10.0);
    EXPECT_EQ(preferences.autoLayoutGroupByNumber(), 2);
    EXPECT_EQ(preferences.autoLayoutPreferOneCurveGroupThreshold(), 3);
    EXPECT_EQ(preferences.autoLayoutCarouselRows(), 0);
    EXPECT_TRUE(preferences.glassScopebar());
    EXPECT_FALSE(preferences.transparentBackground());
    EXPECT_TRUE(preferences.fillSelectedLine());
    EXPECT_TRUE(preferences.showMinorGridLines());
    EXPECT_EQ(preferences.verticalZoom(), 1.0);
    EXPECT_EQ(preferences.areaDividerWidth(), 1.0);
    EXPECT_EQ(preferences.verticalAxisOverhang(), 5.0);
    EXPECT_EQ(preferences.horizontalAxisOverhang(), 10.0);
    EXPECT_EQ(preferences.chartContentTopSpacing(), 12.0);
    EXPECT_EQ(preferences.chartContentRightSpacing(), 20.0);
    // The marker font size follows the platform's small system size, so it is compared as a
    // product, not a fixed number.
    EXPECT_DOUBLE_EQ(preferences.valueMarkerFontsize(), platform::Font::smallSystemFontSize() * 0.9);
    ASSERT_TRUE(preferences.numberFormatter());
    // The formatter comes with its time-interval transformer already made.
    EXPECT_TRUE(preferences.numberFormatter()->timeIntervalTransformer());

    auto shared = std::make_shared<QZChartPreferences>();
    const QZChartObject object(shared);
    // Pointer equality: the object holds the shared instance itself.
    EXPECT_EQ(object.preferences(), shared);
}

TEST(ChartPreferences, TextAttributes)
{
    QZChartPreferences preferences;
    EXPECT_EQ(preferences.horizontalAxisUnitLabelTextAttributes(), preferences.verticalAxisUnitLabelTextAttributes());
    EXPECT_EQ(preferences.horizontalAxisUnitLabelTextShadowAttributes(),
              preferences.verticalAxisUnitLabelTextShadowAttributes());
    EXPECT_EQ(preferences.verticalAxisUnitLabelTextAttributes().font->pointSize(), 7.0);
    EXPECT_EQ(preferences.verticalAxisLabelTextAttributes().font->pointSize(), 9.5);
    EXPECT_EQ(preferences.verticalAxisLabelTextShadowAttributes().foregroundColor, Color::white());

    // A default-constructed Color yields a dark grey of 0.23 and the value marker's font size,
    // with no paragraph style.
    const platform::TextAttributes bubble = preferences.bubbleTextAttributes(Color());
    EXPECT_EQ(bubble.foregroundColor, Color::calibratedWhite(0.23));
    EXPECT_EQ(bubble.font->pointSize(), preferences.valueMarkerFontsize());
    EXPECT_FALSE(bubble.paragraphStyle);
    // The normal marker bubble is expected to equal the bubble built from a default Color.
    EXPECT_EQ(preferences.markerBubbleNormalTextAttributes(), bubble);
    EXPECT_EQ(preferences.markerBubbleAttentionTextAttributes().foregroundColor, Color::calibratedWhite(0.14));

    // The two message sets carry the builder's relief and no kerning.
    const platform::TextAttributes message = preferences.emptyChartMessageTextAttributes();
    ASSERT_TRUE(message.shadow);
    EXPECT_EQ(message.shadow->blurRadius, 1.0);
    EXPECT_EQ(message.shadow->offset, QPointF(0, -1));
    EXPECT_EQ(message.kern, 0.0);
    EXPECT_EQ(message.paragraphStyle->alignment, platform::TextAlignment::Center);
    // The add-curve button shares the message's attributes exactly, shadow and centred alignment
    // included.
    EXPECT_EQ(preferences.emptyChartAddCurveButtonTextAttributes(), message);
    EXPECT_EQ(preferences.dropCancelMessageTextAttributes().paragraphStyle->lineBreakMode,
              platform::LineBreakMode::WordWrap);

    const platform::TextAttributes scopeBar = preferences.scopeBarTextAttributes();
    // The scope bar attributes are expected to read back unchanged after this setter is handed
    // another set.
    preferences.setScopeBarTextAttributes(preferences.debugText());
    EXPECT_EQ(preferences.scopeBarTextAttributes(), scopeBar);
}

TEST(ChartPreferences, ObservedKeysHearOneChangePerSetterCall)
{
    QZChartPreferences preferences;
    // Each key is paired with a lambda that calls its setter; the loop subscribes to the key and
    // then calls that setter twice.
    const std::pair<QString, std::function<void()>> keys[] = {
        {QStringLiteral("showGridLines"), [&] { preferences.setShowGridLines(false); }},
        {QStringLiteral("lineEpsilon"), [&] { preferences.setLineEpsilon(0.5); }},
        {QStringLiteral("horizontalZoom"), [&] { preferences.setHorizontalZoom(2.0); }},
        {QStringLiteral("horizontalScrollOffsetFactor"), [&] { preferences.setHorizontalScrollOffsetFactor(0.3); }},
        {QStringLiteral("showSelectionMetrics"), [&] { preferences.setShowSelectionMetrics(true); }},
        {QStringLiteral("showEmptyChartAddCurveButton"), [&] { preferences.setShowEmptyChartAddCurveButton(true); }},
    };
    for (const auto& [key, set] : keys) {
        int heard = 0;
        const platform::KeyValueObservation observation =
            preferences.observe(key, platform::ObservingOptionNew, [&](const platform::KeyValueChange&) { ++heard; });
        set();
        set();
        EXPECT_EQ(heard, 2) << key.toStdString();
    }
    // The value set through setHorizontalZoom can also be read back by its key name.
    EXPECT_EQ(preferences.valueForKey(QStringLiteral("horizontalZoom")).toDouble(), 2.0);
}

} // namespace
