/*
 * Declares a palette that cannot be instantiated and is made only of static functions, each
 * returning a platform::Color by value, grouped first by hue and then by the part of the interface
 * that draws with them. Most functions take no arguments and name one fixed colour. The rest shape
 * their result from caller input: an opacity, an index into a numbered set, boolean state flags,
 * or a base colour received by const reference. The class has no data members, so calls share no
 * state through it and can be made in any order. Because each result is returned by value, a
 * caller may adjust the colour it receives without changing what the next call returns.
 */
#pragma once

#include "platform/graphics/Color.h"

// The framework's fixed palette. Every call builds its colour anew from fixed values,
// the platform's standard colours or another palette colour; "no colour" is a null Color.
class QZColors {
public:
    // Deleting the default constructor rules out default construction, so every member is reached
    // as QZColors::name() with nothing to set up first.
    QZColors() = delete;

    // Greens and yellows
    static platform::Color greenColor();
    static platform::Color lightGreenColor();
    static platform::Color lightGreenFadedColor();
    static platform::Color stronglightGreenColor();
    static platform::Color darkGreenColor();
    static platform::Color darkGreenColor2();
    static platform::Color darkGreenColor3();
    static platform::Color yellowishGreenColor();
    static platform::Color yellowColor();
    static platform::Color darkYellowColor();

    // Browns and oranges
    static platform::Color brownColor();
    static platform::Color lightBrownColor();
    static platform::Color orangeColor();
    static platform::Color darkOrangeColor();
    static platform::Color lightOrangeColor();
    static platform::Color orangeYellowColor();

    // Purples and pinks
    static platform::Color purpleColor();
    static platform::Color purpleGrayColor();
    static platform::Color lightPurpleColor();
    static platform::Color ultraLightPurpleColor();
    static platform::Color darkPurpleColor();
    static platform::Color superDarkPurpleColor();
    static platform::Color purpleBlueColor();
    static platform::Color pinkColor();
    static platform::Color darkPinkColor();

    // Blues
    static platform::Color blueColor();
    // Unlike the other blues, this one takes its opacity from the caller as alpha; the double type
    // places no bound on the value passed, so the caller must keep it within what platform::Color
    // accepts.
    static platform::Color blueColorWithAlpha(double alpha);
    static platform::Color darkBlueColor();
    static platform::Color lightBlueColor();
    static platform::Color ultraLightBlueColor();
    static platform::Color lightBlueGrayColor();
    static platform::Color selectionBlueColor();
    static platform::Color selectionDarkBlueColor();

    // Reds
    static platform::Color redColor();
    static platform::Color midRedColor();
    static platform::Color lightRedColor();
    static platform::Color darkRedColor();
    static platform::Color darkRedColor2();

    // Aquas
    static platform::Color aquaColor();
    static platform::Color aqua2Color();
    static platform::Color aquaColor3();
    static platform::Color lightAqua2Color();
    static platform::Color darkAquaColor();
    static platform::Color lightAquaColor();
    static platform::Color ultraLightAquaColor();
    static platform::Color extremeLightAquaColor();
    static platform::Color aquaColor4();
    static platform::Color lightAquaColor4();
    static platform::Color aquaColor5();
    static platform::Color lightAquaColor5();
    static platform::Color darkAquaColor5();
    static platform::Color aquaWhiteColor();
    static platform::Color lightAquaGrayColor();
    // Takes its opacity as alpha, while the transparent aqua-grey below takes none; use this one
    // when the transparency has to vary at the call site.
    static platform::Color ultraLightAquaGrayColorWithAlpha(double alpha);
    static platform::Color ultraLightTransparentAquaGrayColor();

    // Grays
    static platform::Color almostBlack();
    static platform::Color gray20();
    static platform::Color gray30();
    static platform::Color gray40();
    static platform::Color gray50();
    static platform::Color gray60();
    static platform::Color gray70();
    static platform::Color gray80();
    static platform::Color gray90();
    static platform::Color grayColor();
    static platform::Color lightGrayColor();
    static platform::Color darkGrayColor();
    static platform::Color labelColor();
    static platform::Color controlBackgroundColor();

    // Tags
    static platform::Color tagBlue();
    static platform::Color darkTagBlue();
    static platform::Color textTagBlue();

    // Selection
    static platform::Color selectionBlueTransparentColor();
    static platform::Color lightSelectionBlueTransparentColor();
    static platform::Color selectionDarkBlueTransparentColor();
    static platform::Color lightSelectionDarkBlueTransparentColor();

    // Background gradient
    static platform::Color backgroundGradientStartColor();
    static platform::Color backgroundGradientIntermediateColor();
    static platform::Color backgroundGradientEndColor();

    // Views and windows
    static platform::Color viewBackgroundColor();
    static platform::Color lightViewBackgroundGradientStartColor();
    static platform::Color lightViewBackgroundGradientEndColor();
    static platform::Color shapeWindowBackgroundColor();
    static platform::Color multiSplitViewDividerColor();

    // Zones
    static platform::Color zoneColor0();
    static platform::Color zoneColor1();
    static platform::Color zoneColor2();
    static platform::Color zoneColor3();
    static platform::Color zoneColor4();
    static platform::Color zoneColor5();
    // Returns an int count for the indexed zone set, declared beside the six fixed members
    // zoneColor0 to zoneColor5; a caller stepping through zones by number can use it as the loop
    // bound, e.g. i from 0 while i < numberOfZoneColors().
    static int numberOfZoneColors();
    // The index is a signed int, so a negative value still compiles; callers that walk the set
    // should start at 0 and stay below numberOfZoneColors().
    static platform::Color zoneColorWithIndex(int index);

    // Fireworks
    static int numberOfFireworkRocketColors();
    // Takes a signed int index, like the zone lookup; numberOfFireworkRocketColors, declared just
    // above, gives the count to loop to, e.g. i from 0 while i < numberOfFireworkRocketColors().
    static platform::Color fireworkRocketColorWithIndex(int index);
    static platform::Color fireworksHeadingColor();
    static platform::Color fireworksButtonColor();
    static platform::Color fireworksSubtextColor();
    static platform::Color fireworksButtonHighlightColor();

    // Timeline
    static platform::Color timelineOutsideColor();
    static platform::Color timelineSelectionColor();
    static platform::Color timelinePrimarySelectionBaseColor();
    static platform::Color timelineSecondarySelectionBaseColor();
    static platform::Color timelinePrimarySelectionColor();
    static platform::Color timelineSecondarySelectionColor();
    static platform::Color timelineSecondarySelectionMarkerColor();
    static platform::Color timelineEndMarkerColor();
    static platform::Color timelineAuxiliaryMarkerColor();
    static platform::Color timelinePrimarySelectionMarkerColor();

    // Tracks
    static platform::Color trackColor();
    static platform::Color trackSelectionColor();
    static platform::Color trackSegmentColor();
    static platform::Color trackOverlappingSegmentColor();
    static platform::Color trackSegmentHeadingBackgroundColor();
    static platform::Color trackSegmentHighlightFastestBackgroundColor();
    static platform::Color trackSegmentHighlightSlowestBackgroundColor();
    static platform::Color trackPeak();
    static platform::Color trackSplitMarkerStart();
    static platform::Color trackSplitMarkerFinish();
    static platform::Color trackStop();
    static platform::Color thumbnailTrackColor();
    static platform::Color trackSegmentMarkerColor();
    // Builds its result from the colour passed in; the const reference lets a temporary, such as
    // the value of another palette call, be passed directly, and it leaves the caller's Color
    // unmodified.
    static platform::Color pagingMapMarkerPagingBackgroundWithHeadingColor(const platform::Color& color);

    // Badges and outline
    static platform::Color badgeColor();
    static platform::Color activityOutlineStickyColor();
    // The outline badge colour is derived from a caller-supplied base rather than fixed, so the
    // same call gives different results for different bases.
    static platform::Color outlineBadgeColorWithBaseColor(const platform::Color& color);
    // borderColorForColor and borderLightColorForColor take the same kind of argument, so a fill
    // and both of its border shades can be produced from one base value.
    static platform::Color borderColorForColor(const platform::Color& color);
    static platform::Color borderLightColorForColor(const platform::Color& color);

    // Plastic gradients
    static platform::Color collectionItemPlasticGradientStart();
    static platform::Color collectionItemPlasticGradientEnd();
    static platform::Color commonPlasticGradientStart();
    static platform::Color commonPlasticGradientEnd();

    // Tile grid
    static platform::Color collectionItemBackgroundMain(bool main);
    // Like collectionItemBackgroundMain above, this takes its own bool main flag, so the member
    // chosen and the flag passed are separate inputs that the caller sets independently.
    static platform::Color collectionItemBackgroundNonMain(bool main);
    static platform::Color collectionItemOuterBorderColor();
    static platform::Color collectionSelectionGradientStartMain();
    static platform::Color collectionSelectionGradientEndMain();
    static platform::Color collectionSelectionGradientStartNonMain();
    static platform::Color collectionSelectionGradientEndNonMain();
    static platform::Color collectionSelectionBorderMain();
    static platform::Color collectionSelectionBorderNonMain();
    static platform::Color collectionItemContentText();
    static platform::Color collectionItemContentTextRelief();
    static platform::Color collectionItemTagBackground();
    static platform::Color collectionItemTagBorder();
    static platform::Color collectionItemTagText();

    // Activity tiles
    static platform::Color activityCollectionItemButtonGradientBegin();
    static platform::Color activityCollectionItemButtonGradientEnd();
    static platform::Color activityCollectionItemButtonPressedGradientEnd();
    static platform::Color activityCollectionItemButtonPressedGradientBegin();
    static platform::Color activityCollectionItemButtonBorder();
    static platform::Color activityCollectionItemButtonText();
    static platform::Color activityCollectionSectionBackground();
    static platform::Color activityCollectionSectionBorder();
    static platform::Color activityCollectionSectionLabelText();
    static platform::Color activityCollectionSectionLabelTextShadow();
    static platform::Color activityCollectionSectionStatusText();
    static platform::Color activityCollectionSectionStatusTextShadow();
    static platform::Color activityCollectionScratchAreaBackground();
    static platform::Color activityCollectionScratchAreaBorder();
    static platform::Color activityCollectionScratchAreaText();

    // Athlete log measures
    static platform::Color athleteWeight();
    static platform::Color athleteRestingHeartrate();
    static platform::Color athleteMaximumHeartrate();
    static platform::Color athleteRecoveryHeartrate();
    static platform::Color athleteVO2max();
    static platform::Color athleteBMI();
    static platform::Color athleteBasalMetabolicRate();
    static platform::Color athleteActiveMetabolicRate();
    static platform::Color athleteCalorieIntake();
    static platform::Color athleteCalorieDelta();
    static platform::Color athleteBodyFatMass();
    static platform::Color athleteBodyFatPercent();
    static platform::Color athleteTotalBodyWater();
    static platform::Color athleteMetabolicAge();
    static platform::Color athleteBoneMass();
    static platform::Color athleteMuscleMass();
    static platform::Color athleteVisceralFatMass();
    static platform::Color athleteVisceralFatRating();
    static platform::Color athleteSkinfold();
    static platform::Color athleteBloodPressureSystolic();
    static platform::Color athleteBloodPressureDiastolic();
    static platform::Color athleteSleepHours();
    static platform::Color athleteLactateThresholdPace();
    static platform::Color athleteLactateThresholdSwimPace();
    static platform::Color athleteLactateThresholdPower();
    static platform::Color athleteLactateThresholdTrimp();
    static platform::Color athleteCholesterolLowDensity();
    static platform::Color athleteCholesterolHighDensity();
    static platform::Color athleteCholesterolTriglyceride();
    static platform::Color athleteBloodSugarFastening();
    static platform::Color athleteBloodSugarTolerance();
    static platform::Color athleteHemoglobinA1c();
    static platform::Color athleteBoneDensity();

    // Calendar
    static platform::Color calendarButtonWeek();
    static platform::Color calendarButtonMonth();
    static platform::Color calendarButtonYear();
    static platform::Color calendarBackgroundColor();
    // The calendar unit members from here to calendarUnitHeaderBackgroundGradientEnd each take the
    // same bool main flag, so one drawing routine can pass a single value to all five.
    static platform::Color calendarUnitBackgroundColor(bool main);
    static platform::Color calendarUnitGridGradientStart(bool main);
    static platform::Color calendarUnitGridGradientEnd(bool main);
    static platform::Color calendarUnitHeaderBackgroundGradientStart(bool main);
    static platform::Color calendarUnitHeaderBackgroundGradientEnd(bool main);
    // Two booleans give four cases: in range or not, and today or not; passing the same pair to
    // the fill start, fill end and border members keeps a day's fill and edge in step.
    static platform::Color calendarDayFillGradientStart(bool inRange, bool today);
    static platform::Color calendarDayFillGradientEnd(bool inRange, bool today);
    // Adds a caller-chosen grey level and alpha to the same inRange and today flags; both are
    // plain doubles whose bounds the signature does not fix.
    static platform::Color calendarDayFillGradientWithWhite(double white, double alpha, bool inRange, bool today);
    static platform::Color calendarDayBorder(bool inRange, bool today);
    static platform::Color calendarPlainStyleWeekdaysHeaderText();
    static platform::Color calendarPlainStyleWeekdaysHeaderTextShadow();
    static platform::Color calendarPlainStyleDayNumberText();
    static platform::Color calendarPlainStyleDayNumberTextNoItems();
    static platform::Color calendarPlainStyleDayNumberTextShadow();
    static platform::Color calendarPlainStyleDayNumberTextNegative();
    static platform::Color calendarPlainStyleDayNumberFadedText();
    static platform::Color calendarDeepPurpleWeekdaysHeaderText();
    static platform::Color calendarDeepPurpleWeekdaysHeaderTextShadow();
    static platform::Color calendarDeepPurpleDayNumberText();
    static platform::Color calendarDeepPurpleDayNumberTextNoItems();
    static platform::Color calendarDeepPurpleDayNumberTextShadow();
    static platform::Color calendarDeepPurpleDayNumberTextNegative();
    static platform::Color calendarDeepPurpleDayNumberFadedText();

    // Phone-style colours
    static platform::Color iOSWindowTintColor();
    static platform::Color iOSSplitPaneVisibleIndicatorColor();
    static platform::Color iOSTableBackgroundColor();
    static platform::Color iOSTableCellNormalSelectedBackgroundColor();
    static platform::Color iOSTableCellHighlightSelectedBackgroundColor();

    // Chart colours
    static platform::Color chartAxisColor();
    static platform::Color chartAxisAverageColor();
    static platform::Color chartAxisAverageReliefColor();
    static platform::Color chartSelectedTextColor();
    static platform::Color chartTickColor();
    static platform::Color chartLineReliefColor();
    static platform::Color chartSinglePointSelectionBorderColor();
    static platform::Color chartBubbleBorderColor();
    static platform::Color chartBubbleContentGradientBegin();
    static platform::Color chartBubbleContentGradientEnd();
    static platform::Color chartBubbleContentSelectionGradientBegin();
    static platform::Color chartBubbleContentSelectionGradientEnd();
    static platform::Color chartLegendBorder();
    static platform::Color chartLegendBorderOuter();
    static platform::Color chartLegendBackgroundGradientBegin();
    static platform::Color chartLegendBackgroundGradientEnd();
    static platform::Color chartLegendShadowGradientBegin();
    static platform::Color chartLegendShadowGradientEnd();
    static platform::Color chartLegendBackgroundSelected();
    static platform::Color chartLegendSwatchBorderSelected();
    static platform::Color chartSectionBackgroundEvenColor();
    static platform::Color chartSectionBackgroundOddColor();
    static platform::Color chartSectionBackgroundBorderColor();
    static platform::Color chartScrollbarBackgroundColor();
    static platform::Color chartScrollbarThumbGradientStartColor();
    static platform::Color chartScrollbarThumbGradientEndColor();
    static platform::Color chartScrollbarThumbGradientActiveStartColor();
    static platform::Color chartScrollbarThumbGradientActiveEndColor();
    static platform::Color chartScrollbarThumbGradientHighlitStartColor();
    static platform::Color chartScrollbarThumbGradientHighlitEndColor();
    static platform::Color chartTransparentBackgroundDividerColor();
    static platform::Color chartDragImageBackgroundColor();
    static platform::Color chartDragFeedbackBackgroundColor();
    static platform::Color chartDragFeedbackDropBorderStrokeColor();
    static platform::Color chartDragFeedbackDropBorderFillColor();
    // Major grid lines, minor grid lines and grid text each take a bool named flag; passing one
    // value to all three keeps lines and labels consistent within one chart.
    static platform::Color chartGridLineMajor(bool flag);
    static platform::Color chartGridLineMinor(bool flag);
    static platform::Color chartGridTextColor(bool flag);
    // Takes two flags, normal and inner, so this one member covers four combinations of swatch
    // border.
    static platform::Color colorSwatchBorderNormal(bool normal, bool inner);
    static platform::Color chartBarHighlightLineColor();
    static platform::Color charBarHighlightBorderColor();
    static platform::Color chartAreaHighlightLineColor();
    static platform::Color chartBarSelectionColor();
    static platform::Color chartLineSelectionReliefColor();
    static platform::Color chartHighlightColor();
    // The ForColor members from here down derive a selection, highlight, translucent, fill or
    // border shade from a colour passed by const reference, so a chart series can get all its
    // variants from its own base colour.
    static platform::Color chartSelectionColorForColor(const platform::Color& color);
    static platform::Color chartLightSelectionColorForColor(const platform::Color& color);
    static platform::Color chartSelectionBorderColor();
    static platform::Color chartLightSelectionBorderColor();
    static platform::Color chartHighlightColorForColor(const platform::Color& color);
    // selectedChart is a second input besides the base colour, so one series colour yields two
    // translucent bar variants, one for each value of the flag.
    static platform::Color chartTranslucentBarColorForColor(const platform::Color& color, bool selectedChart);
    // The start and end fill colours are both derived from the same base, so a gradient area fill
    // for a series needs only that series' colour passed to each member.
    static platform::Color chartAreaFillStartColorForColor(const platform::Color& color);
    static platform::Color chartAreaFillEndColorForColor(const platform::Color& color);
    // darkBorder chooses between two border variants for the same base colour.
    static platform::Color chartBorderColorForColor(const platform::Color& color, bool darkBorder);
    static platform::Color chartDragFeedbackDropBorderHotStrokeColor();
    static platform::Color chartDragFeedbackDropBorderHotFillColor();
    static platform::Color chartDragFeedbackDropAreaHotFillColor();
    // Takes a long index, unlike the int used by the zone and firework lookups, so a long position
    // can be passed without narrowing at the call site; unlike zones and fireworks, no count
    // member is declared for bar colours.
    static platform::Color chartBarColorForIndex(long index);
};
