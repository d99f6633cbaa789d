/*
 * Builds the preference panes in code. makePreferencesPane picks a builder by index, and every
 * builder lays out rows through one PreferencesPaneBuilder. The builder holds a cursor measured
 * from the top (m_top, m_left and the column count) and turns it into bottom-up frames. Checkboxes
 * and pop-ups are bound to preference keys, labels can bind to the controller, and the advanced
 * pane hands its reset button and colour well back to the controller.
 */
#include "src/app/TarvikPreferencesPanes.h"

#include "framework/common/LocalizedNameMap.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/Localization.h"
#include "platform/core/ValueTransformer.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "src/app/TarvikPreferencesWindowController.h"

#include <QLocale>
#include <QPainter>

using namespace platform;

namespace {

// In points: the outer margin, the advance of a checkbox row, the gap between two columns and the
// width of each pop-up.
constexpr double kPaneMargin = 20.0;
constexpr double kPaneRow = 24.0;
constexpr double kPaneColumnGap = 16.0;
constexpr double kPanePopUpWidth = 220.0;

// The sidebar keys store what is hidden; their boxes say what is shown.
class PreferencesNegatedBoolean : public ValueTransformer {
public:
    // Reverse transformation lets a click on a box write back the negated value, so a ticked box
    // stores false.
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override { return !value.toBool(); }
    QVariant reverseTransformedValue(const QVariant& value) const override { return !value.toBool(); }
};

// The panel colour as a swatch over a checkerboard (its opacity shows); a click opens the
// colour panel.
class PreferencesColorWell : public View {
public:
    PreferencesColorWell(const QRectF& frame, TarvikPreferencesWindowController& controller)
        : View(frame), m_controller(controller)
    {
    }
    void drawRect(QPainter& painter, const QRectF&) override
    {
        // A 6-point checkerboard is drawn first: each row of squares steps by 12, every other row
        // is shifted by 6, and each square is clipped to the area.
        const QRectF area = bounds().adjusted(1, 1, -1, -1);
        painter.fillRect(area, Qt::white);
        for (double y = area.top(); y < area.bottom(); y += 6)
            for (double x = area.left() + (static_cast<int>((y - area.top()) / 6) % 2) * 6; x < area.right(); x += 12)
                painter.fillRect(QRectF(x, y, 6, 6).intersected(area), QColor(204, 204, 204));
        // The colour is painted over the checks, so a translucent colour lets them show through.
        painter.fillRect(area, m_controller.effectViewBackgroundColor().toQColor());
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(area);
    }
    // Any click on the well asks the controller to bring up the colour panel.
    void mouseDown(const Event&) override { m_controller.orderFrontEffectViewColorPanel(); }

private:
    TarvikPreferencesWindowController& m_controller;
};

// A preference key with the localization key of its box's title.
struct PreferencesCheck {
    const char* key;
    const char* titleKey;
};

// The bindings of a pane live in the controller's window, which goes before the controller and
// the preferences do: they need not own what they observe (owning the controller would keep it
// alive through its own window), hence unownedObjectRef.

// Lays out a pane from the top in one or two columns of rows.
class PreferencesPaneBuilder {
public:
    PreferencesPaneBuilder(TarvikPreferencesWindowController& controller, QSizeF size)
        : m_controller(controller), m_size(size), m_pane(new View(QRectF(QPointF(0, 0), size))),
          m_preferences(unownedObjectRef(controller.preferences())), m_self(unownedObjectRef(controller))
    {
    }
    View* pane() const { return m_pane; }
    const ObjectRef& preferences() const { return m_preferences; }
    const ObjectRef& self() const { return m_self; }
    // With a width of 600, one column is 560 wide and two columns are (560 − 16) / 2 = 272 each.
    double columnWidth() const { return m_columns == 1 ? m_size.width() - 2 * kPaneMargin : (m_size.width() - 2 * kPaneMargin - kPaneColumnGap) / 2; }

    void splitIntoColumns()
    {
        m_columns = 2;
        // The current top is remembered so that nextColumn can start the second column at the same
        // height.
        m_splitTop = m_top;
    }
    void nextColumn()
    {
        // With a 600-wide pane the second column starts at x 20 + 272 + 16 = 308.
        m_left = kPaneMargin + columnWidth() + kPaneColumnGap;
        m_top = m_splitTop;
    }
    // Neither column's height is tracked, so the caller passes the top at which the single column
    // goes on, usually the first column's bottom plus a gap.
    void joinColumns(double belowTop)
    {
        m_columns = 1;
        m_left = kPaneMargin;
        m_top = belowTop;
    }
    double top() const { return m_top; }
    void skip(double height) { m_top += height; }

    Button* check(const char* key, const char* titleKey, bool negated = false)
    {
        // A box is 20 high but the row advances by 24, which leaves 4 points between rows.
        auto* box = new Button(Button::Type::CheckBox, rowFrame(20));
        box->setTitle(localized(QString::fromLatin1(titleKey)));
        QVariantMap options;
        // When negated is set, each box gets its own negating transformer.
        if (negated)
            options.insert(BindingOption::ValueTransformer, QVariant::fromValue(std::shared_ptr<ValueTransformer>(std::make_shared<PreferencesNegatedBoolean>())));
        box->bind(BindingName::Value, m_preferences, QString::fromLatin1(key), options);
        m_pane->addSubview(box);
        m_top += kPaneRow;
        return box;
    }
    // Two boxes on one row: the second starts 4 points right of the first one's text.
    void checkPair(PreferencesCheck first, PreferencesCheck second, double indent, bool negated)
    {
        // The indent moves both boxes. Moving m_top back one row puts the second box on the first
        // one's row, so the pair advances only a single row.
        m_left += indent;
        Button* left = check(first.key, first.titleKey, negated);
        m_top -= kPaneRow;
        Button* right = check(second.key, second.titleKey, negated);
        m_left -= indent;
        // Both boxes shrink to their text before the second is moved to 4 points past the first
        // one's right edge.
        left->sizeToFit();
        right->sizeToFit();
        const QRectF frame = right->frame();
        right->setFrame(QRectF(left->frame().right() + 4.0, frame.y(), frame.width(), frame.height()));
    }
    TextField* label(const QString& text, bool bold = false, double height = 17)
    {
        TextField* field = TextField::labelWithString(text);
        field->setFrame(rowFrame(height));
        if (bold)
            field->setFont(Font::boldSystemFont(Font::systemFontSize()));
        m_pane->addSubview(field);
        // A label advances its height plus 6, so a default 17-point label takes 23.
        m_top += height + 6;
        return field;
    }
    // A titled pop-up whose selected index is the integer at `key`.
    PopUpButton* popUp(const char* key, const char* titleKey, const QStringList& titles)
    {
        TextField* title = TextField::labelWithString(localized(QString::fromLatin1(titleKey)));
        // The title takes what the 220-point pop-up and an 8-point gap leave; in a 560 column it
        // is 332 wide. The +3 centres the 17-point title against the 22-point pop-up.
        const double titleWidth = columnWidth() - kPanePopUpWidth - 8;
        title->setFrame(QRectF(m_left, y(22) + 3, titleWidth, 17));
        m_pane->addSubview(title);
        auto* popUp = new PopUpButton(QRectF(m_left + titleWidth + 8, y(22), kPanePopUpWidth, 22));
        popUp->addItemsWithTitles(titles);
        popUp->bind(BindingName::SelectedIndex, m_preferences, QString::fromLatin1(key));
        m_pane->addSubview(popUp);
        // A pop-up row takes 30 points: 22 for the pop-up and 8 of space.
        m_top += 30;
        return popUp;
    }
    Button* button(const char* titleKey, const QString& action, double width)
    {
        auto* button = new Button(Button::Type::Push, QRectF(m_left, y(28), width, 28));
        button->setTitle(localized(QString::fromLatin1(titleKey)));
        button->setTarget(&m_controller);
        button->setAction(action);
        m_pane->addSubview(button);
        // A button row takes 34 points: 28 for the button and 6 of space.
        m_top += 34;
        return button;
    }
    // The frame of the next row (y grows upwards).
    QRectF rowFrame(double height) const { return QRectF(m_left, y(height), columnWidth(), height); }
    // Flips the top-down cursor into y-up coordinates: in a 380-high pane with m_top 20, a 20-high
    // row gets y 340.
    double y(double height) const { return m_size.height() - m_top - height; }
    double left() const { return m_left; }

private:
    TarvikPreferencesWindowController& m_controller;
    QSizeF m_size;
    View* m_pane;
    ObjectRef m_preferences;
    ObjectRef m_self;
    double m_top = kPaneMargin;
    double m_left = kPaneMargin;
    int m_columns = 1;
    double m_splitTop = 0;
};

void addChecks(PreferencesPaneBuilder& pane, std::initializer_list<PreferencesCheck> checks, bool negated = false)
{
    // Every box in the list shares the same negation setting.
    for (const PreferencesCheck& check : checks)
        pane.check(check.key, check.titleKey, negated);
}

QStringList localizedNames(const QList<Ref<LocalizedNameMap>>& list)
{
    QStringList names;
    // Names keep the list's order, so pop-up indices match the list's indices.
    for (const auto& entry : list)
        names << entry->localizedName();
    return names;
}

void buildGeneralPane(PreferencesPaneBuilder& pane)
{
    addChecks(pane, {{"restoreOpenDocuments", "UI-PREFS:Reopen documents that were open at quit"},
                     {"restoreMostRecentlyClosedDocument", "UI-PREFS:Otherwise reopen the most recently closed document"},
                     {"autosaveDocumentsAndDrafts", "UI-PREFS:Save documents automatically"},
                     {"selectMostRecentActivityAfterLaunch", "UI-PREFS:Select the most recent activity when a document opens"},
                     {"selectMostRecentActivityAfterImport", "UI-PREFS:Select the most recent activity after an import"},
                     {"showAchievements", "UI-PREFS:Celebrate achievements after an import"}});
    pane.skip(10);
    // 0 (or any value outside 1 to 7) follows the system; 1 is Sunday.
    QStringList days{localized(QStringLiteral("UI-PREFS:System Setting"))};
    // A default-constructed QLocale is the application's current default locale.
    const QLocale locale;
    // Qt numbers Monday 1 through Sunday 7, so starting with 7 puts Sunday at index 1 and Saturday
    // at index 7.
    for (int day : {7, 1, 2, 3, 4, 5, 6})
        days << locale.standaloneDayName(day);
    pane.popUp("firstWeekDay", "UI-PREFS:First day of the week:", days);
    pane.label(localized(QStringLiteral("UI-PREFS:The calendars take the first day of the week at the next launch.")));
}

void buildBehaviorsPane(PreferencesPaneBuilder& pane)
{
    pane.label(localized(QStringLiteral("UI-PREFS:Main window")), true);
    addChecks(pane, {{"hideChartAutomatically", "UI-PREFS:Hide the chart when it has nothing to show"},
                     {"autoDismissSyncManagerSheet", "UI-PREFS:Close the sync sheet when a sync has finished"},
                     {"trackPathZonesOnLeftHandSide", "UI-PREFS:Draw the zones of a track on its left-hand side"}});
    pane.skip(6);
    pane.label(localized(QStringLiteral("UI-PREFS:Map")), true);
    addChecks(pane, {{"mapZoomToSelectedActivity", "UI-PREFS:Zoom to the selected activities"},
                     {"mapZoomToSelectedSegments", "UI-PREFS:Zoom to the selected segments"},
                     {"mapZoomToPaces", "UI-PREFS:Zoom to the places shown"},
                     {"mapZoomToPlacesSlightly", "UI-PREFS:Zoom to places only slightly"},
                     {"mapAnimateZoomToTrack", "UI-PREFS:Animate zooming to a track"},
                     {"mapAnimateZoomToPlaces", "UI-PREFS:Animate zooming to places"},
                     {"mapInitiallyShowFastestSegment", "UI-PREFS:Show the fastest segment when a track is shown"}});
}

void buildUnitsPane(PreferencesPaneBuilder& pane)
{
    pane.label(localized(QStringLiteral("UI-PREFS:Metric units for:")), true);
    // The split comes after the bold label, so both columns start under it.
    pane.splitIntoColumns();
    addChecks(pane, {{"metricUnitsForDistance", "UI-PREFS:Units:Distance"},
                     {"metricUnitsForSpeed", "UI-PREFS:Units:Speed"},
                     {"metricUnitsForElevation", "UI-PREFS:Units:Elevation"},
                     {"metricUnitsForTemperature", "UI-PREFS:Units:Temperature"},
                     {"metricUnitsForWeight", "UI-PREFS:Units:Weight"}});
    // The left column has five boxes and the right only four, so the left's bottom is where the
    // single column goes on.
    const double bottom = pane.top();
    pane.nextColumn();
    addChecks(pane, {{"metricUnitsForBodySize", "UI-PREFS:Units:Body size"},
                     {"metricUnitsForSwimDistance", "UI-PREFS:Units:Swim distance"},
                     {"metricUnitsForCholesterol", "UI-PREFS:Units:Cholesterol"},
                     {"metricUnitsForBloodSugar", "UI-PREFS:Units:Blood sugar"}});
    pane.joinColumns(bottom + 10);
    pane.check("dhmsUnitsForTimeIntervals", "UI-PREFS:Units:Show long durations in days, hours and minutes");
}

void buildSidebarPane(PreferencesPaneBuilder& pane)
{
    // The large-sidebar box spans the full width above the two columns.
    pane.check("largeSidebar", "UI-PREFS:Large sidebar");
    pane.skip(6);
    pane.splitIntoColumns();
    pane.label(localized(QStringLiteral("UI-PREFS:Activity groups:")), true);
    // Every sidebar key stores whether a group is hidden, so each box is negated and shows the
    // group when ticked.
    addChecks(pane, {{"activityGroupsHiddenRootNodesRegion", "UI-PREFS:Sidebar:Regions"}}, true);
    // Locations and routes refine the regions: one row, indented, each box as wide as its text.
    pane.checkPair({"activityGroupsHiddenRootNodesRegionLocation", "UI-PREFS:Sidebar:Locations"},
                   {"activityGroupsHiddenRootNodesRegionRoute", "UI-PREFS:Sidebar:Routes"}, 18, true);
    addChecks(pane, {{"activityGroupsHiddenRootNodesDate", "UI-PREFS:Sidebar:Dates"},
                     {"activityGroupsHiddenRootNodesDistance", "UI-PREFS:Sidebar:Distances"},
                     {"activityGroupsHiddenRootNodesDuration", "UI-PREFS:Sidebar:Durations"},
                     {"activityGroupsHiddenRootNodesRating", "UI-PREFS:Sidebar:Ratings"},
                     {"activityGroupsHiddenRootNodesTag", "UI-PREFS:Sidebar:Tags"},
                     {"activityGroupsHiddenRootNodesEquipment", "UI-PREFS:Sidebar:Equipment"}},
              true);
    // The second column is never joined, because nothing follows it.
    pane.nextColumn();
    pane.label(localized(QStringLiteral("UI-PREFS:Equipment groups:")), true);
    addChecks(pane, {{"equipmentGroupsHiddenRootNodesMileage", "UI-PREFS:Sidebar:Mileage"},
                     {"equipmentGroupsHiddenRootNodesRating", "UI-PREFS:Sidebar:Ratings"},
                     {"equipmentGroupsHiddenRootNodesTag", "UI-PREFS:Sidebar:Tags"},
                     {"equipmentGroupsHiddenRootNodesBrand", "UI-PREFS:Sidebar:Brands"},
                     {"equipmentGroupsHiddenRootNodesUsage", "UI-PREFS:Sidebar:Usage"}},
              true);
}

void buildWiFiSyncPane(PreferencesPaneBuilder& pane)
{
    // The pop-up titles come from the shared preferences' limit lists; the selected indices are
    // bound through the controller's preferences.
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    pane.label(localized(QStringLiteral("UI-PREFS:Phone sync")), true);
    addChecks(pane, {{"WiFiSyncAutomatic", "UI-PREFS:Sync with paired phones automatically"},
                     {"WiFiSyncSyncDeletions", "UI-PREFS:Delete on the phone what was deleted here"}});
    pane.popUp("currentIPhoneSyncLimitIndex", "UI-PREFS:Activities shared with phones:", localizedNames(preferences.IPhoneSyncLimits()));
    // Sends forgetIPhoneSyncPreferences: to the preferences controller from a button 160 points
    // wide.
    pane.button("UI-PREFS:Forget Pairings", QStringLiteral("forgetIPhoneSyncPreferences:"), 160);
    pane.label(localized(QStringLiteral("UI-PREFS:Every phone must pair again with the open documents.")));
    pane.skip(10);
    pane.label(localized(QStringLiteral("UI-PREFS:Online services")), true);
    pane.popUp("cloudSyncLimitIndex", "UI-PREFS:Activities downloaded from online services:", localizedNames(preferences.cloudSyncLimits()));
}

void buildImportPane(PreferencesPaneBuilder& pane, TarvikPreferencesWindowController& controller)
{
    pane.splitIntoColumns();
    addChecks(pane, {{"setRegionInfoDuringImport", "UI-PREFS:Import:Set the region"},
                     {"setRegionInfoForGPSLessActivitiesDuringImport", "UI-PREFS:Import:Also without positions"},
                     {"findLocationsDuringImport", "UI-PREFS:Import:Find locations"},
                     {"obtainWeatherInformationDuringImport", "UI-PREFS:Import:Look up the weather"},
                     {"alwaysObtainPastWeather", "UI-PREFS:Import:Also for past activities"},
                     {"detectStopsDuringImport", "UI-PREFS:Import:Detect stops"},
                     {"correctElevationDuringImport", "UI-PREFS:Import:Correct elevations"},
                     {"preferBarometricElevationReading", "UI-PREFS:Import:Prefer barometric elevation"},
                     {"mergeActivitiesDuringImport", "UI-PREFS:Import:Merge activities that belong together"}});
    // Both columns hold nine boxes, so the left one's bottom serves for the join.
    const double bottom = pane.top();
    pane.nextColumn();
    addChecks(pane, {{"useOriginalLapDataForNewActivities", "UI-PREFS:Import:Keep the laps as recorded"},
                     {"importAutoLapsDuringImport", "UI-PREFS:Import:Import automatic laps"},
                     {"useSpeedSensorDataForNewActivities", "UI-PREFS:Import:Take speed from the speed sensor"},
                     {"useActivityTypePresetDuringImport", "UI-PREFS:Import:Apply the activity type's preset"},
                     {"updateTrainingThresholds", "UI-PREFS:Import:Update training thresholds"},
                     {"addEstimatedPowerAfterImport", "UI-PREFS:Import:Add estimated power"},
                     {"skipImportOfDeletedActivitiesDuringImport", "UI-PREFS:Import:Skip deleted activities"},
                     {"checkFileHashesDuringImport", "UI-PREFS:Import:Skip files already imported"},
                     {"importEmptyActivities", "UI-PREFS:Import:Import activities without samples"}});
    pane.joinColumns(bottom + 8);
    pane.check("joinActivitiesDuringImport", "UI-PREFS:Import:Join activities that follow each other");
    const VerboseCompactTimeIntervalValueTransformer duration;
    QStringList thresholds;
    // The thresholds are in minutes and the transformer takes seconds: 90 minutes gives 5400
    // seconds, shown as text.
    for (qint64 minutes : controller.preferences().activityJoinThresholds())
        thresholds << duration.transformedValue(static_cast<double>(minutes * 60)).toString();
    pane.popUp("currentActivityJoinThresholdIndex", "UI-PREFS:Import:Join threshold:", thresholds);
    // The message label starts empty and takes its text from the controller's activityJoinMessage
    // through the unowned self reference.
    TextField* message = pane.label(QString());
    message->bind(BindingName::Value, pane.self(), QStringLiteral("activityJoinMessage"));
}

// The reset button and the colour well come back to the caller through the reference parameters.
void buildAdvancedPane(PreferencesPaneBuilder& pane, TarvikPreferencesWindowController& controller, Button*& resetButton,
                       View*& colorWell)
{
    pane.label(localized(QStringLiteral("UI-PREFS:Older documents")), true);
    addChecks(pane, {{"recalculateActivitiesDuringUpgrade", "UI-PREFS:Recalculate activities when a document is upgraded"},
                     {"recalculateRegionDuringUpgrade", "UI-PREFS:Recalculate regions when a document is upgraded"}});
    pane.skip(6);
    pane.label(localized(QStringLiteral("UI-PREFS:Devices")), true);
    addChecks(pane, {{"dontSyncUsingLegacyMethod", "UI-PREFS:Do not use the older device sync"},
                     {"suuntoMoveslink1Enabled", "UI-PREFS:Offer to change the Suunto Moveslink settings"}});
    pane.skip(6);
    pane.label(localized(QStringLiteral("UI-PREFS:Panel background:")), true);
    // The 60 by 24 well and the 28-point button share one row, 72 points apart; the +2 lifts the
    // taller button by 2 points. Neither one advances the cursor.
    colorWell = new PreferencesColorWell(QRectF(pane.left(), pane.y(24), 60, 24), controller);
    pane.pane()->addSubview(colorWell);
    resetButton = new Button(Button::Type::Push, QRectF(pane.left() + 72, pane.y(28) + 2, 100, 28));
    resetButton->setTarget(&controller);
    resetButton->setAction(QStringLiteral("resetEffectViewBackgroundColor:"));
    pane.pane()->addSubview(resetButton);
}

} // namespace

// Indices 0 to 5 choose a pane, and any other index, including a negative one, builds the advanced
// pane.
View* makePreferencesPane(int index, TarvikPreferencesWindowController& controller, QSizeF size)
{
    PreferencesPaneBuilder pane(controller, size);
    switch (index) {
    case 0:
        buildGeneralPane(pane);
        break;
    case 1:
        buildBehaviorsPane(pane);
        break;
    case 2:
        buildUnitsPane(pane);
        break;
    case 3:
        buildSidebarPane(pane);
        break;
    case 4:
        buildWiFiSyncPane(pane);
        break;
    case 5:
        buildImportPane(pane, controller);
        break;
    default: {
        Button* reset = nullptr;
        View* well = nullptr;
        buildAdvancedPane(pane, controller, reset, well);
        // The controller takes the reset button and colour well only after buildAdvancedPane has
        // set both.
        controller.adoptAdvancedPaneControls(reset, well);
        break;
    }
    }
    return pane.pane();
}
