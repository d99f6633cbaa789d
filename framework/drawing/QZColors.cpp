/*
 * Defines the application's palette as static QZColors functions that build each colour anew on
 * every call, mostly from fixed HSB, white or RGB components. Many colours are derived from a few
 * base colours through withAlpha, shadow, highlight or blended. Changing a base such as aquaColor,
 * greenColor or selectionBlueColor therefore also changes the chart, timeline, zone, badge and
 * athlete colours built on it. The functions at the end choose colours by index or flag:
 * zoneColorWithIndex gives ten steps from six zone colours, chartBarColorForIndex cycles six
 * colours, and outlineBadgeColorWithBaseColor scales the RGB components.
 */
#include "framework/drawing/QZColors.h"

#include <cmath>

using platform::Color;

// Greens and yellows

Color QZColors::greenColor() { return Color::calibratedHSB(0.2, 1, 0.9); }
// The light greens share hue 0.22 and full brightness, and differ only in saturation: 0.8 here,
// 0.5 for the faded green and 1 for the strong one.
Color QZColors::lightGreenColor() { return Color::calibratedHSB(0.22, 0.8, 1); }
Color QZColors::lightGreenFadedColor() { return Color::calibratedHSB(0.22, 0.5, 1); }
Color QZColors::stronglightGreenColor() { return Color::calibratedHSB(0.22, 1, 1); }
// This has greenColor's hue and saturation, with brightness lowered from 0.9 to 0.6.
Color QZColors::darkGreenColor() { return Color::calibratedHSB(0.2, 1, 0.6); }
// The hue moves to 0.252; this variant and the third differ only in brightness, 0.6 and 0.4.
Color QZColors::darkGreenColor2() { return Color::calibratedHSB(0.252, 1, 0.6); }
Color QZColors::darkGreenColor3() { return Color::calibratedHSB(0.252, 1, 0.4); }
Color QZColors::yellowishGreenColor() { return Color::calibratedHSB(0.182, 1, 1); }
Color QZColors::yellowColor() { return Color::calibratedHSB(0.166, 0.9, 1); }
// This has yellowColor's hue, at full saturation and a brightness of 0.85.
Color QZColors::darkYellowColor() { return Color::calibratedHSB(0.166, 1, 0.85); }

// Browns and oranges

Color QZColors::brownColor() { return Color::calibratedHSB(0.152, 1, 0.6); }
// This has brownColor's hue and saturation, with brightness raised from 0.6 to 0.85.
Color QZColors::lightBrownColor() { return Color::calibratedHSB(0.152, 1, 0.85); }
Color QZColors::orangeColor() { return Color::calibratedHSB(0.0888, 0.96, 0.91); }
// This is orangeColor with brightness lowered from 0.91 to 0.81.
Color QZColors::darkOrangeColor() { return Color::calibratedHSB(0.0888, 0.96, 0.81); }
Color QZColors::lightOrangeColor() { return Color::calibratedHSB(0.1166, 1, 1); }
// The hue is given as degrees over 360: 52 / 360 ≈ 0.144.
Color QZColors::orangeYellowColor() { return Color::calibratedHSB(52.0 / 360.0, 0.7, 1); }

// Purples and pinks

Color QZColors::purpleColor() { return Color::calibratedHSB(0.816, 1, 0.75); }
// This has purpleColor's hue at brightness 0.16, so it is nearly black.
Color QZColors::purpleGrayColor() { return Color::calibratedHSB(0.816, 1, 0.16); }
Color QZColors::lightPurpleColor() { return Color::calibratedHSB(0.816, 1, 0.95); }
Color QZColors::ultraLightPurpleColor() { return Color::calibratedHSB(0.816, 0.26, 0.95); }
// The purples keep hue 0.816 and saturation 1 and step through brightness: 0.09, 0.41, 0.75 and
// 0.95.
Color QZColors::darkPurpleColor() { return Color::calibratedHSB(0.816, 1, 0.41); }
Color QZColors::superDarkPurpleColor() { return Color::calibratedHSB(0.816, 1, 0.09); }
Color QZColors::purpleBlueColor() { return Color::calibratedHSB(0.727, 0.78, 0.85); }
Color QZColors::pinkColor() { return Color::calibratedHSB(0.8, 0.5, 1); }
// This is pinkColor with brightness lowered from 1 to 0.7.
Color QZColors::darkPinkColor() { return Color::calibratedHSB(0.8, 0.5, 0.7); }

// Blues

Color QZColors::blueColor() { return Color::calibratedHSB(0.62, 0.8, 0.9); }
// This has blueColor's components with the caller's alpha.
Color QZColors::blueColorWithAlpha(double alpha) { return Color::calibratedHSB(0.62, 0.8, 0.9, alpha); }
// The blues keep hue 0.62; the dark one lowers brightness to 0.5, while the light ones lower
// saturation to 0.56 and 0.36 at full brightness.
Color QZColors::darkBlueColor() { return Color::calibratedHSB(0.62, 0.8, 0.5); }
Color QZColors::lightBlueColor() { return Color::calibratedHSB(0.62, 0.56, 1); }
Color QZColors::ultraLightBlueColor() { return Color::calibratedHSB(0.62, 0.36, 1); }
Color QZColors::lightBlueGrayColor() { return Color::calibratedHSB(0.66, 0.3, 0.7); }
Color QZColors::selectionBlueColor() { return Color::calibratedHSB(0.61, 0.8, 1); }
Color QZColors::selectionDarkBlueColor() { return Color::calibratedHSB(0.66, 1, 0.8); }

// Reds

Color QZColors::redColor() { return Color::calibratedHSB(1, 0.8, 0.8); }
// Hue 1 is the same point on the HSB hue circle as hue 0, so all the reds here are pure-hue reds
// that differ in saturation and brightness.
Color QZColors::midRedColor() { return Color::calibratedHSB(1, 0.8, 1); }
Color QZColors::lightRedColor() { return Color::calibratedHSB(1, 1, 1); }
Color QZColors::darkRedColor() { return Color::calibratedHSB(1, 0.81, 0.38); }
Color QZColors::darkRedColor2() { return Color::calibratedHSB(1, 0.85, 0.35); }

// Aquas

Color QZColors::aquaColor() { return Color::calibratedHSB(0.55, 0.8, 1); }
Color QZColors::aqua2Color() { return Color::calibratedHSB(0.55, 1, 0.9); }
// This gives the same components as aqua2Color.
Color QZColors::aquaColor3() { return Color::calibratedHSB(0.55, 1, 0.9); }
Color QZColors::lightAqua2Color() { return Color::calibratedHSB(0.55, 0.5, 0.9); }
Color QZColors::darkAquaColor() { return Color::calibratedHSB(0.55, 1, 0.6); }
Color QZColors::lightAquaColor() { return Color::calibratedHSB(0.55, 0.35, 1); }
Color QZColors::ultraLightAquaColor() { return Color::calibratedHSB(0.55, 0.08, 1); }
// A saturation of 0.004 makes this almost white.
Color QZColors::extremeLightAquaColor() { return Color::calibratedHSB(0.55, 0.004, 1); }
// The hue is written as degrees over 359: 203 / 359 ≈ 0.5655, a little above 203 / 360.
Color QZColors::aquaColor4() { return Color::calibratedHSB(203.0 / 359.0, 0.85, 0.9); }
Color QZColors::lightAquaColor4() { return Color::calibratedHSB(203.0 / 359.0, 0.3, 0.96); }
Color QZColors::aquaColor5() { return Color::calibratedHSB(205.0 / 359.0, 0.66, 0.92); }
Color QZColors::lightAquaColor5() { return Color::calibratedHSB(205.0 / 359.0, 0.3, 0.96); }
// The hue-205 family (aquaColor5 and its variants) is built on 205 / 359 ≈ 0.571 and varies only
// saturation, brightness and alpha.
Color QZColors::darkAquaColor5() { return Color::calibratedHSB(205.0 / 359.0, 1, 0.6); }
Color QZColors::aquaWhiteColor() { return Color::calibratedHSB(205.0 / 359.0, 0.02, 0.96); }
Color QZColors::lightAquaGrayColor() { return Color::calibratedHSB(205.0 / 359.0, 0.08, 0.85); }
Color QZColors::ultraLightAquaGrayColorWithAlpha(double alpha)
{
    return Color::calibratedHSB(205.0 / 359.0, 0.1, 1, alpha);
}
// This gives the same colour as ultraLightAquaGrayColorWithAlpha(0.85).
Color QZColors::ultraLightTransparentAquaGrayColor() { return Color::calibratedHSB(205.0 / 359.0, 0.1, 1, 0.85); }

// Grays

Color QZColors::almostBlack() { return Color::calibratedWhite(0.1); }
// The gray steps are calibrated white levels with the alpha left to Color's default.
Color QZColors::gray20() { return Color::calibratedWhite(0.2); }
Color QZColors::gray30() { return Color::calibratedWhite(0.3); }
Color QZColors::gray40() { return Color::calibratedWhite(0.4); }
Color QZColors::gray50() { return Color::calibratedWhite(0.5); }
Color QZColors::gray60() { return Color::calibratedWhite(0.6); }
Color QZColors::gray70() { return Color::calibratedWhite(0.7); }
Color QZColors::gray80() { return Color::calibratedWhite(0.8); }
Color QZColors::gray90() { return Color::calibratedWhite(0.9); }
// These take Color's named colours rather than fixed components.
Color QZColors::grayColor() { return Color::gray(); }
Color QZColors::lightGrayColor() { return Color::lightGray(); }
Color QZColors::darkGrayColor() { return Color::darkGray(); }
Color QZColors::labelColor() { return Color::label(); }
Color QZColors::controlBackgroundColor() { return Color::controlBackground(); }

// Tags

Color QZColors::tagBlue() { return Color::calibratedRGB(222 / 255.0, 231 / 255.0, 247 / 255.0); }
// The tag colours are written as 0–255 byte values divided by 255.
Color QZColors::darkTagBlue() { return Color::calibratedRGB(145 / 255.0, 171 / 255.0, 218 / 255.0); }
Color QZColors::textTagBlue() { return Color::calibratedRGB(45 / 255.0, 71 / 255.0, 118 / 255.0); }

// Selection

Color QZColors::selectionBlueTransparentColor() { return selectionBlueColor().withAlpha(0.7); }
Color QZColors::lightSelectionBlueTransparentColor() { return selectionBlueColor().withAlpha(0.35); }
Color QZColors::selectionDarkBlueTransparentColor() { return selectionDarkBlueColor().withAlpha(0.8); }
Color QZColors::lightSelectionDarkBlueTransparentColor() { return selectionDarkBlueColor().withAlpha(0.4); }

// Background gradient

Color QZColors::backgroundGradientStartColor() { return controlBackgroundColor(); }
// The background gradient darkens the control background in steps: unchanged at the start,
// shadow(0.05) in the middle and shadow(0.15) at the end.
Color QZColors::backgroundGradientIntermediateColor() { return controlBackgroundColor().shadow(0.05); }
Color QZColors::backgroundGradientEndColor() { return controlBackgroundColor().shadow(0.15); }

// Views and windows

Color QZColors::viewBackgroundColor() { return gray30(); }
Color QZColors::lightViewBackgroundGradientStartColor() { return Color::calibratedWhite(1); }
Color QZColors::lightViewBackgroundGradientEndColor() { return Color::calibratedWhite(0.92); }
// This is an almost opaque white with alpha 0.98.
Color QZColors::shapeWindowBackgroundColor() { return Color::genericGray(1.0, 0.98); }
// These components are divided by 256, not 255, so 153 gives about 0.598.
Color QZColors::multiSplitViewDividerColor() { return Color::calibratedRGB(153 / 256.0, 150 / 256.0, 148 / 256.0); }

// Zones

Color QZColors::zoneColor0() { return extremeLightAquaColor().withAlpha(0.5); }
// Zones 1 to 5 are base colours at alpha 0.85; zone 0 is the near-white aqua at alpha 0.5.
Color QZColors::zoneColor1() { return lightAquaColor().withAlpha(0.85); }
Color QZColors::zoneColor2() { return blueColor().withAlpha(0.85); }
Color QZColors::zoneColor3() { return greenColor().withAlpha(0.85); }
Color QZColors::zoneColor4() { return orangeColor().withAlpha(0.85); }
Color QZColors::zoneColor5() { return redColor().withAlpha(0.85); }
// This is ten because zoneColorWithIndex has ten steps, 0 to 9, made from the six zone colours and
// the blends between them.
int QZColors::numberOfZoneColors() { return 10; }

// Fireworks

int QZColors::numberOfFireworkRocketColors() { return numberOfZoneColors(); }
// The firework rockets reuse the zone colours, and their count follows numberOfZoneColors.
Color QZColors::fireworkRocketColorWithIndex(int index) { return zoneColorWithIndex(index); }
Color QZColors::fireworksHeadingColor() { return ultraLightAquaColor(); }
Color QZColors::fireworksButtonColor() { return ultraLightAquaColor(); }
Color QZColors::fireworksSubtextColor() { return lightAquaColor(); }
Color QZColors::fireworksButtonHighlightColor() { return aquaColor(); }

// Timeline

Color QZColors::timelineOutsideColor() { return gray30().withAlpha(0.7); }
// This is a clear colour, unlike timelinePrimarySelectionMarkerColor below, which returns a
// default Color.
Color QZColors::timelineSelectionColor() { return Color::clear(); }
Color QZColors::timelinePrimarySelectionBaseColor() { return aquaColor(); }
Color QZColors::timelineSecondarySelectionBaseColor() { return greenColor(); }
// The selection fills are their base colours at alpha 0.3, so changing a base changes both the
// fill and the base colour.
Color QZColors::timelinePrimarySelectionColor() { return timelinePrimarySelectionBaseColor().withAlpha(0.3); }
Color QZColors::timelineSecondarySelectionColor() { return timelineSecondarySelectionBaseColor().withAlpha(0.3); }
Color QZColors::timelineSecondarySelectionMarkerColor() { return gray40(); }
Color QZColors::timelineEndMarkerColor() { return gray30(); }
Color QZColors::timelineAuxiliaryMarkerColor() { return gray30().withAlpha(0.2); }
// This returns the default Color, which this code treats as no colour.
Color QZColors::timelinePrimarySelectionMarkerColor() { return Color(); }

// Tracks

Color QZColors::trackColor() { return aquaColor5(); }
Color QZColors::trackSelectionColor() { return midRedColor(); }
// The segment and overlapping-segment colours differ only in alpha, 0.95 against 1.0.
Color QZColors::trackSegmentColor() { return yellowColor().withAlpha(0.95); }
Color QZColors::trackOverlappingSegmentColor() { return yellowColor().withAlpha(1.0); }
Color QZColors::trackSegmentHeadingBackgroundColor() { return lightAquaColor(); }
Color QZColors::trackSegmentHighlightFastestBackgroundColor() { return greenColor(); }
Color QZColors::trackSegmentHighlightSlowestBackgroundColor() { return lightRedColor(); }
Color QZColors::trackPeak() { return purpleColor(); }
Color QZColors::trackSplitMarkerStart() { return Color::gray(); }
Color QZColors::trackSplitMarkerFinish() { return Color::black(); }
// This is redColor passed through highlight(0.2).
Color QZColors::trackStop() { return redColor().highlight(0.2); }
Color QZColors::thumbnailTrackColor() { return Color::calibratedWhite(0.5); }
Color QZColors::trackSegmentMarkerColor() { return Color(); }
Color QZColors::pagingMapMarkerPagingBackgroundWithHeadingColor(const Color& color)
{
    // This blends half-way between the given colour and white.
    return color.blended(0.5, Color::white());
}

// Badges and outline

Color QZColors::badgeColor() { return blueColor(); }
Color QZColors::activityOutlineStickyColor() { return redColor(); }
// The dark border is the colour darkened by shadow(0.35). The light border on the next line
// ignores its argument and is always white at alpha 0.4.
Color QZColors::borderColorForColor(const Color& color) { return color.shadow(0.35); }
Color QZColors::borderLightColorForColor(const Color& /*color*/) { return Color::calibratedWhite(1.0, 0.4); }

// Plastic gradients

Color QZColors::collectionItemPlasticGradientStart() { return Color::calibratedWhite(1.0, 0.2); }
Color QZColors::collectionItemPlasticGradientEnd() { return Color::calibratedWhite(1.0, 0.5); }
Color QZColors::commonPlasticGradientStart() { return Color::calibratedWhite(1.0, 0.1); }
Color QZColors::commonPlasticGradientEnd() { return Color::calibratedWhite(1.0, 0.4); }

// Tile grid

Color QZColors::collectionItemBackgroundMain(bool main)
{
    // With saturation 0 the hue has no effect, so the main background is plain white at brightness
    // 1.
    return main ? Color::calibratedHSB(205.0 / 359.0, 0.0, 1.0) : Color::calibratedHSB(205.0 / 359.0, 0.03, 0.95);
}
Color QZColors::collectionItemBackgroundNonMain(bool /*main*/)
{
    // The flag is ignored, and the same colour is returned for both values.
    return Color::calibratedHSB(205.0 / 359.0, 0.03, 0.86);
}
Color QZColors::collectionItemOuterBorderColor() { return Color::calibratedWhite(0.35); }
Color QZColors::collectionSelectionGradientStartMain() { return lightAquaColor5(); }
Color QZColors::collectionSelectionGradientEndMain() { return aquaColor5(); }
Color QZColors::collectionSelectionGradientStartNonMain() { return lightAquaGrayColor(); }
// The non-main selection gradient runs from lightAquaGrayColor to a plain 0.7 white.
Color QZColors::collectionSelectionGradientEndNonMain() { return Color::calibratedWhite(0.7); }
Color QZColors::collectionSelectionBorderMain() { return darkAquaColor5(); }
Color QZColors::collectionSelectionBorderNonMain() { return Color::calibratedWhite(0.2); }
Color QZColors::collectionItemContentText() { return Color::calibratedWhite(0.2); }
Color QZColors::collectionItemContentTextRelief() { return Color::calibratedWhite(1); }
Color QZColors::collectionItemTagBackground() { return tagBlue(); }
Color QZColors::collectionItemTagBorder() { return darkTagBlue(); }
Color QZColors::collectionItemTagText() { return textTagBlue(); }

// Activity tiles

Color QZColors::activityCollectionItemButtonGradientBegin() { return Color::deviceRGB(1, 1, 1, 1); }
// The default Color is returned for both button gradient ends, plain and pressed.
Color QZColors::activityCollectionItemButtonGradientEnd() { return Color(); }
Color QZColors::activityCollectionItemButtonPressedGradientEnd() { return Color(); }
Color QZColors::activityCollectionItemButtonPressedGradientBegin() { return Color::calibratedWhite(0.86); }
Color QZColors::activityCollectionItemButtonBorder() { return Color::calibratedWhite(0.5); }
Color QZColors::activityCollectionItemButtonText() { return Color::calibratedWhite(0); }
// The section background is 0.3 white at alpha 0.2, and the section border is 0.4 white at alpha
// 0.7.
Color QZColors::activityCollectionSectionBackground() { return Color::calibratedWhite(0.3, 0.2); }
Color QZColors::activityCollectionSectionBorder() { return Color::calibratedWhite(0.4, 0.7); }
Color QZColors::activityCollectionSectionLabelText() { return Color::calibratedWhite(0.05); }
Color QZColors::activityCollectionSectionLabelTextShadow() { return Color::calibratedWhite(1); }
Color QZColors::activityCollectionSectionStatusText() { return Color::calibratedWhite(0.25); }
Color QZColors::activityCollectionSectionStatusTextShadow() { return Color::calibratedWhite(1); }
Color QZColors::activityCollectionScratchAreaBackground() { return Color::calibratedWhite(0.35, 0.95); }
Color QZColors::activityCollectionScratchAreaBorder() { return Color::calibratedWhite(0.25); }
Color QZColors::activityCollectionScratchAreaText() { return Color::calibratedWhite(1); }

// Athlete log measures

Color QZColors::athleteWeight() { return greenColor(); }
// The athlete measure colours reuse the base palette, several of them darkened by shadow or
// lightened by highlight.
Color QZColors::athleteRestingHeartrate() { return lightRedColor(); }
// This is redColor darkened by shadow(0.3).
Color QZColors::athleteMaximumHeartrate() { return redColor().shadow(0.3); }
Color QZColors::athleteRecoveryHeartrate() { return redColor(); }
Color QZColors::athleteVO2max() { return blueColor(); }
Color QZColors::athleteBMI() { return darkGrayColor(); }
Color QZColors::athleteBasalMetabolicRate() { return purpleBlueColor(); }
Color QZColors::athleteActiveMetabolicRate() { return darkPurpleColor(); }
Color QZColors::athleteCalorieIntake() { return lightPurpleColor(); }
Color QZColors::athleteCalorieDelta() { return lightGreenColor().highlight(0.3); }
Color QZColors::athleteBodyFatMass() { return brownColor(); }
// The brown measures step through shadow amounts of brownColor: 0.15, 0.25 and 0.35.
Color QZColors::athleteBodyFatPercent() { return brownColor().shadow(0.15); }
Color QZColors::athleteTotalBodyWater() { return aquaColor(); }
Color QZColors::athleteMetabolicAge() { return purpleGrayColor(); }
Color QZColors::athleteBoneMass() { return lightGrayColor(); }
Color QZColors::athleteMuscleMass() { return lightBlueGrayColor(); }
Color QZColors::athleteVisceralFatMass() { return brownColor().shadow(0.25); }
Color QZColors::athleteVisceralFatRating() { return brownColor().shadow(0.35); }
Color QZColors::athleteSkinfold() { return orangeColor(); }
Color QZColors::athleteBloodPressureSystolic() { return darkRedColor().highlight(0.3); }
Color QZColors::athleteBloodPressureDiastolic() { return darkRedColor(); }
Color QZColors::athleteSleepHours() { return almostBlack(); }
Color QZColors::athleteLactateThresholdPace() { return greenColor(); }
// This is the same green as the running lactate threshold pace.
Color QZColors::athleteLactateThresholdSwimPace() { return greenColor(); }
Color QZColors::athleteLactateThresholdPower() { return lightBlueColor(); }
Color QZColors::athleteLactateThresholdTrimp() { return redColor().shadow(0.15); }
Color QZColors::athleteCholesterolLowDensity() { return greenColor().shadow(0.1); }
Color QZColors::athleteCholesterolHighDensity() { return greenColor().shadow(0.3); }
// This is identical to athleteCholesterolHighDensity: greenColor darkened by shadow(0.3).
Color QZColors::athleteCholesterolTriglyceride() { return greenColor().shadow(0.3); }
Color QZColors::athleteBloodSugarFastening() { return pinkColor(); }
Color QZColors::athleteBloodSugarTolerance() { return pinkColor().shadow(0.15); }
Color QZColors::athleteHemoglobinA1c() { return darkRedColor2(); }
Color QZColors::athleteBoneDensity() { return Color::gray(); }

// Calendar

Color QZColors::calendarButtonWeek() { return greenColor(); }
// Week, month and year take green, purple and blue.
Color QZColors::calendarButtonMonth() { return purpleColor(); }
Color QZColors::calendarButtonYear() { return blueColor(); }
Color QZColors::calendarBackgroundColor() { return Color::calibratedWhite(1); }
// The flag picks the lighter value; for example, main units are white 1.0 and others 0.92, and
// their grid gradients run 0.92 to 0.82 or 0.82 to 0.72.
Color QZColors::calendarUnitBackgroundColor(bool main) { return Color::calibratedWhite(main ? 1.0 : 0.92); }
Color QZColors::calendarUnitGridGradientStart(bool main) { return Color::calibratedWhite(main ? 0.92 : 0.82); }
Color QZColors::calendarUnitGridGradientEnd(bool main) { return Color::calibratedWhite(main ? 0.82 : 0.72); }
// Both header gradient ends return the default Color whatever the flag.
Color QZColors::calendarUnitHeaderBackgroundGradientStart(bool /*main*/) { return Color(); }
Color QZColors::calendarUnitHeaderBackgroundGradientEnd(bool /*main*/) { return Color(); }
Color QZColors::calendarDayFillGradientStart(bool inRange, bool today)
{
    // The day fill runs from white 1.0 to 0.95, both at alpha 0.75; see
    // calendarDayFillGradientWithWhite for the range and today cases.
    return calendarDayFillGradientWithWhite(1.0, 0.75, inRange, today);
}
Color QZColors::calendarDayFillGradientEnd(bool inRange, bool today)
{
    return calendarDayFillGradientWithWhite(0.95, 0.75, inRange, today);
}
// Only today gets a border, dark orange; `inRange` is ignored.
Color QZColors::calendarDayBorder(bool /*inRange*/, bool today) { return today ? darkOrangeColor() : Color(); }
Color QZColors::calendarPlainStyleWeekdaysHeaderText() { return Color::calibratedWhite(0.2); }
Color QZColors::calendarPlainStyleWeekdaysHeaderTextShadow() { return Color::calibratedWhite(1); }
Color QZColors::calendarPlainStyleDayNumberText() { return Color::calibratedWhite(0.2); }
Color QZColors::calendarPlainStyleDayNumberTextNoItems() { return Color::calibratedWhite(0.2); }
Color QZColors::calendarPlainStyleDayNumberTextShadow() { return Color::calibratedWhite(1); }
Color QZColors::calendarPlainStyleDayNumberTextNegative() { return Color::calibratedWhite(1); }
Color QZColors::calendarPlainStyleDayNumberFadedText() { return Color::calibratedWhite(0.2, 0.3); }
Color QZColors::calendarDeepPurpleWeekdaysHeaderText() { return Color::calibratedWhite(1); }
Color QZColors::calendarDeepPurpleWeekdaysHeaderTextShadow() { return Color::calibratedWhite(0.2); }
Color QZColors::calendarDeepPurpleDayNumberText() { return Color::calibratedWhite(0); }
Color QZColors::calendarDeepPurpleDayNumberTextNoItems() { return Color::calibratedWhite(0.2); }
Color QZColors::calendarDeepPurpleDayNumberTextShadow() { return Color::calibratedWhite(1); }
Color QZColors::calendarDeepPurpleDayNumberTextNegative() { return Color::calibratedWhite(1); }
Color QZColors::calendarDeepPurpleDayNumberFadedText() { return Color::calibratedWhite(1, 0.3); }

// Phone-style colours

Color QZColors::iOSWindowTintColor() { return darkAquaColor5(); }
// This is lightBlueColor at alpha 0.7.
Color QZColors::iOSSplitPaneVisibleIndicatorColor() { return lightBlueColor().withAlpha(0.7); }
Color QZColors::iOSTableBackgroundColor() { return aquaWhiteColor(); }
Color QZColors::iOSTableCellNormalSelectedBackgroundColor() { return aquaWhiteColor(); }
// A selected cell is yellowish green when highlighted, and the table's aqua white otherwise.
Color QZColors::iOSTableCellHighlightSelectedBackgroundColor() { return yellowishGreenColor(); }

// Chart colours

Color QZColors::chartAxisColor() { return Color::calibratedWhite(0); }
// The average line is black at alpha 0.6, and its relief is white at alpha 0.6.
Color QZColors::chartAxisAverageColor() { return Color::calibratedWhite(0, 0.6); }
Color QZColors::chartAxisAverageReliefColor() { return Color::calibratedWhite(1, 0.6); }
Color QZColors::chartSelectedTextColor() { return Color::calibratedWhite(1); }
Color QZColors::chartTickColor() { return Color::calibratedWhite(0); }
Color QZColors::chartLineReliefColor() { return Color::calibratedWhite(1, 0.9); }
Color QZColors::chartSinglePointSelectionBorderColor() { return Color::calibratedWhite(0, 0.8); }
Color QZColors::chartBubbleBorderColor() { return Color::calibratedWhite(0); }
Color QZColors::chartBubbleContentGradientBegin() { return Color::calibratedWhite(0.99); }
Color QZColors::chartBubbleContentGradientEnd() { return Color::calibratedWhite(0.66); }
Color QZColors::chartBubbleContentSelectionGradientBegin() { return Color::calibratedWhite(0.55); }
Color QZColors::chartBubbleContentSelectionGradientEnd() { return Color::calibratedWhite(0.12); }
Color QZColors::chartLegendBorder() { return Color::calibratedWhite(0.27); }
Color QZColors::chartLegendBorderOuter() { return Color::calibratedWhite(0.76); }
Color QZColors::chartLegendBackgroundGradientBegin() { return Color::calibratedWhite(0.99); }
Color QZColors::chartLegendBackgroundGradientEnd() { return Color::calibratedWhite(0.66); }
// The legend shadow runs from fully transparent to opaque 0.15 white.
Color QZColors::chartLegendShadowGradientBegin() { return Color::calibratedWhite(0.15, 0); }
Color QZColors::chartLegendShadowGradientEnd() { return Color::calibratedWhite(0.15); }
Color QZColors::chartLegendBackgroundSelected() { return Color::calibratedWhite(0.36); }
Color QZColors::chartLegendSwatchBorderSelected() { return Color::calibratedWhite(1); }
Color QZColors::chartSectionBackgroundEvenColor() { return Color::calibratedWhite(0.65); }
Color QZColors::chartSectionBackgroundOddColor() { return Color::calibratedWhite(0.75); }
Color QZColors::chartSectionBackgroundBorderColor() { return Color::calibratedWhite(0.35); }
Color QZColors::chartScrollbarBackgroundColor() { return Color::calibratedWhite(0, 0.15); }
Color QZColors::chartScrollbarThumbGradientStartColor() { return Color::calibratedWhite(0, 0.2); }
// Both scrollbar thumb gradient ends are black at alpha 0.2.
Color QZColors::chartScrollbarThumbGradientEndColor() { return Color::calibratedWhite(0, 0.2); }
Color QZColors::chartScrollbarThumbGradientActiveStartColor() { return Color::calibratedWhite(0.45); }
Color QZColors::chartScrollbarThumbGradientActiveEndColor() { return Color::calibratedWhite(0.3); }
Color QZColors::chartScrollbarThumbGradientHighlitStartColor() { return Color::calibratedWhite(0.6); }
Color QZColors::chartScrollbarThumbGradientHighlitEndColor() { return Color::calibratedWhite(0.45); }
Color QZColors::chartTransparentBackgroundDividerColor() { return Color::calibratedWhite(0.3, 0.4); }
Color QZColors::chartDragImageBackgroundColor() { return Color::calibratedWhite(1, 0.8); }
Color QZColors::chartDragFeedbackBackgroundColor() { return Color::calibratedWhite(0.7, 0.22); }
Color QZColors::chartDragFeedbackDropBorderStrokeColor() { return Color::calibratedWhite(0.2); }
Color QZColors::chartDragFeedbackDropBorderFillColor() { return Color::calibratedWhite(0, 0.25); }
// The flag picks 0.3 white, otherwise 0.8; the major lines, minor lines and grid text return the
// same values.
Color QZColors::chartGridLineMajor(bool flag) { return Color::calibratedWhite(flag ? 0.3 : 0.8); }
Color QZColors::chartGridLineMinor(bool flag) { return Color::calibratedWhite(flag ? 0.3 : 0.8); }
Color QZColors::chartGridTextColor(bool flag) { return Color::calibratedWhite(flag ? 0.3 : 0.8); }
Color QZColors::colorSwatchBorderNormal(bool normal, bool inner)
{
    // There are four cases: inner and normal 0.5, inner otherwise 0.7, outer and normal 0.2, outer
    // otherwise 0.4.
    return Color::calibratedWhite(inner ? (normal ? 0.5 : 0.7) : (normal ? 0.2 : 0.4));
}
Color QZColors::chartBarHighlightLineColor() { return Color::calibratedRGB(1, 1, 1, 0.15); }
Color QZColors::charBarHighlightBorderColor() { return Color::calibratedRGB(1, 1, 1, 0.35); }
Color QZColors::chartAreaHighlightLineColor() { return Color::calibratedRGB(1, 1, 1, 0.1); }
Color QZColors::chartBarSelectionColor() { return selectionBlueColor(); }
Color QZColors::chartLineSelectionReliefColor()
{
    // This blends 0.7 of the way towards white, then sets alpha 0.9.
    return selectionBlueColor().blended(0.7, Color::white()).withAlpha(0.9);
}
Color QZColors::chartHighlightColor() { return redColor(); }
// The colour argument is ignored; every series gets the same translucent selection blue.
Color QZColors::chartSelectionColorForColor(const Color& /*color*/) { return selectionBlueTransparentColor(); }
Color QZColors::chartLightSelectionColorForColor(const Color& /*color*/)
{
    return lightSelectionBlueTransparentColor();
}
Color QZColors::chartSelectionBorderColor() { return selectionDarkBlueTransparentColor(); }
Color QZColors::chartLightSelectionBorderColor() { return lightSelectionDarkBlueTransparentColor(); }
// This is the given colour passed through highlight(0.25).
Color QZColors::chartHighlightColorForColor(const Color& color) { return color.highlight(0.25); }
Color QZColors::chartTranslucentBarColorForColor(const Color& color, bool selectedChart)
{
    // A selected chart shows its bars at alpha 0.5, and the others at 0.3.
    return color.withAlpha(selectedChart ? 0.5 : 0.3);
}
// The area fill starts from a fully transparent version of the series colour.
Color QZColors::chartAreaFillStartColorForColor(const Color& color) { return color.withAlpha(0.0); }
Color QZColors::chartAreaFillEndColorForColor(const Color& color)
{
    // The series colour is blended 0.3 towards dark grey, then set to alpha 0.43.
    return color.blended(0.3, Color::calibratedWhite(0.2)).withAlpha(0.43);
}
Color QZColors::chartBorderColorForColor(const Color& color, bool darkBorder)
{
    // This picks the darkened border or the fixed translucent white; the colour matters only in
    // the dark case.
    return darkBorder ? borderColorForColor(color) : borderLightColorForColor(color);
}
Color QZColors::chartDragFeedbackDropBorderHotStrokeColor() { return aquaColor5(); }
Color QZColors::chartDragFeedbackDropBorderHotFillColor() { return lightAquaColor(); }
Color QZColors::chartDragFeedbackDropAreaHotFillColor() { return lightAquaColor().withAlpha(0.65); }

// Algorithms --------------------------------------------------------------------------

Color QZColors::zoneColorWithIndex(int index)
{
    // Ten steps: each zone colour, and between two neighbours their half-way blend.
    switch (index) {
    // Odd indexes return zone colours 1 to 5.
    case 1: return zoneColor1();
    // Even indexes from 2 to 8 return the half-way blend of the two neighbouring zone colours; for
    // example, 4 lies between blue (zone 2) and green (zone 3).
    case 2: return zoneColor2().blended(0.5, zoneColor1());
    case 3: return zoneColor2();
    case 4: return zoneColor3().blended(0.5, zoneColor2());
    case 5: return zoneColor3();
    case 6: return zoneColor4().blended(0.5, zoneColor3());
    case 7: return zoneColor4();
    case 8: return zoneColor5().blended(0.5, zoneColor4());
    case 9: return zoneColor5();
    // Index 0 and any index outside 1 to 9, negative ones included, give zoneColor0.
    default: return zoneColor0();
    }
}

Color QZColors::chartBarColorForIndex(long index)
{
    switch (index % 6) { // truncating: negative indexes give negative remainders
    // Example: 7 % 6 = 1, so index 7 is red. Negative indexes give remainders from −5 to 0, which
    // all fall to the default green.
    case 1: return redColor();
    case 2: return blueColor();
    case 3: return aquaColor();
    case 4: return purpleColor();
    case 5: return almostBlack();
    default: return greenColor();
    }
}

Color QZColors::outlineBadgeColorWithBaseColor(const Color& color)
{
    // Only four-component colours are scaled; a grey with two components is returned unchanged.
    if (color.numberOfComponents() != 4)
        return color;
    const double r = color.component(0), g = color.component(1), b = color.component(2), a = color.alphaComponent();
    // Equal channels keep their grey balance by scaling all three by 0.663; for example, 0.6 gives
    // about 0.398 each.
    if (r == g && g == b)
        return Color::calibratedRGB(0.663 * r, 0.663 * g, 0.663 * b, a);
    // Other colours keep more blue than red. For example, (1, 0.5, 0) becomes (0.62, 0.34, 0),
    // with the alpha kept.
    return Color::calibratedRGB(0.62 * r, 0.68 * g, 0.82 * b, a);
}

Color QZColors::calendarDayFillGradientWithWhite(double white, double alpha, bool inRange, bool today)
{
    // Days outside the range are 0.08 darker. For example, the gradient start 1.0 becomes 0.92 and
    // the end 0.95 becomes 0.87.
    const Color fill = Color::calibratedWhite(inRange ? white : white - 0.08, alpha);
    // Today's fill is a half-way blend of orange with the grey fill.
    return today ? orangeColor().blended(0.5, fill) : fill;
}
