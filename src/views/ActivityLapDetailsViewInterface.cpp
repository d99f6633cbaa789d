// The form of the lap details ("ActivityLapDetailsView"), laid out in code: the scope bar
// over the lap, the page chooser and the lock, then three pages (distance, speed or pace,
// the exercise details of the type) and the bar with the switch to the list and Done.

#include "src/views/ActivityLapDetailsWindowController.h"

#include "framework/controls/QZNumberFieldFormatter.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Layout sizes in points; the page height is four 28-point rows plus 8, that is 120, and the whole
// form is 62 + 120 + 40 = 222 high.
constexpr double kLapDetailsWidth = 380.0;
constexpr double kLapScopeBarHeight = 26.0;
constexpr double kLapDetailsRow = 28.0;
constexpr double kLapDetailsPageHeight = 4 * kLapDetailsRow + 8;
constexpr double kLapDetailsBarHeight = 40.0;
constexpr double kLapDetailsLabelWidth = 110.0;
constexpr double kLapDetailsFieldX = 126.0;

// A frame given from the parent's top edge, in the parent's y-up coordinates.
QRectF lapFrame(const View& parent, double x, double top, double width, double height)
{
    // Example: in a parent 222 high, top 2 and height 26 give y 194. The parent must already have
    // its final height, since every frame is worked out from it.
    return QRectF(x, parent.bounds().height() - top - height, width, height);
}

TextField* lapLabel(View& parent, const QString& key, double x, double top, double width)
{
    // Labels are static, borderless text in the 11-point system font, placed 3 points lower than a
    // field with the same top and 17 high; an empty key leaves the text empty for the code to fill
    // in later.
    auto* label = new TextField;
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setFont(Font::systemFont(11));
    label->setStringValue(key.isEmpty() ? QString() : localized(key));
    label->setFrame(lapFrame(parent, x, top + 3, width, 17));
    parent.addSubview(label);
    return label;
}

template <class Field>
Field* lapField(View& parent, Field* field, double x, double top, double width, double height = 22)
{
    field->setFrame(lapFrame(parent, x, top, width, height));
    parent.addSubview(field);
    return field;
}

View* addLapPage(TabView& tabs, const QString& identifier)
{
    // Pages take the tab view's content rect, so controls placed on them through lapFrame count
    // from the page's top.
    auto* page = new View(QRectF(QPointF(), tabs.contentRect().size()));
    tabs.addTabViewItem(std::make_unique<TabViewItem>(identifier, QString(), page));
    page->setFrame(tabs.contentRect());
    return page;
}

} // namespace

void ActivityLapDetailsViewController::buildInterface(View& root)
{
    const double pagesTop = kLapScopeBarHeight + 36;
    // The root's frame is set first because lapFrame places each control from the root's height.
    root.setFrame(QRectF(0, 0, kLapDetailsWidth, pagesTop + kLapDetailsPageHeight + kLapDetailsBarHeight));
    // The bar's host layer takes its size from the frame it is made with.
    m_scopeBarView = new QZScopeBarView(lapFrame(root, 0, 2, kLapDetailsWidth, kLapScopeBarHeight));
    root.addSubview(m_scopeBarView);

    // Only two labels are set here; the third segment's label is the activity type's part name,
    // set once the view has loaded.
    m_groupSegments = lapField(root, new SegmentedControl, 12, kLapScopeBarHeight + 8, 300, 24);
    m_groupSegments->setSegmentCount(3);
    m_groupSegments->setLabel(localized(QStringLiteral("UI:LapDetails:Distance")), 0);
    m_groupSegments->setLabel(localized(QStringLiteral("UI:LapDetails:Speed")), 1);
    m_groupSegments->setSelectedSegment(0);
    m_groupSegments->setTarget(this);
    m_groupSegments->setAction(QStringLiteral("selectGroup:"));
    // The lock button sits at the right end of the chooser row without a border; its image follows
    // the lock state.
    m_lockButton = lapField(root, new Button, kLapDetailsWidth - 40, kLapScopeBarHeight + 8, 28, 24);
    m_lockButton->setBordered(false);
    m_lockButton->setTarget(this);
    m_lockButton->setAction(QStringLiteral("toggleLock:"));

    // The tab view shows no tabs of its own: selectGroup picks the page by segment index, so pages
    // must be added in segment order.
    m_tabView = lapField(root, new TabView, 0, pagesTop, kLapDetailsWidth, kLapDetailsPageHeight);
    m_tabView->setTabViewType(TabView::Type::NoTabsNoBorder);

    View& distance = *addLapPage(*m_tabView, QStringLiteral("distance"));
    lapLabel(distance, QStringLiteral("UI:ActivityDetails:Distance"), 12, 6, kLapDetailsLabelWidth);
    m_distanceField = lapField(distance, new TextField, kLapDetailsFieldX, 6, 90);
    m_distanceUnitLabel = lapLabel(distance, QString(), kLapDetailsFieldX + 94, 6, 60);
    lapLabel(distance, QStringLiteral("UI:ActivityDetails:Total"), 12, 6 + kLapDetailsRow, kLapDetailsLabelWidth);
    m_totalDistanceField = lapField(distance, new TextField, kLapDetailsFieldX, 6 + kLapDetailsRow, 90);
    m_totalDistanceUnitLabel = lapLabel(distance, QString(), kLapDetailsFieldX + 94, 6 + kLapDetailsRow, 60);

    // Speed and pace share a row; the type's setting shows one of them.
    View& velocity = *addLapPage(*m_tabView, QStringLiteral("velocity"));
    // Speed and pace rows share this top; each row's vector collects its label, three fields and
    // unit label so a whole row can be hidden at once.
    const double rowTop = 6;
    const auto velocityRow = [&](const char* key, TextField*& average, TextField*& minimum, TextField*& maximum,
                                 TextField*& unit, std::vector<View*>& row) {
        row.push_back(lapLabel(velocity, QString::fromLatin1(key), 12, rowTop, 70));
        average = lapField(velocity, new TextField, 84, rowTop, 66);
        minimum = lapField(velocity, new TextField, 154, rowTop, 66);
        maximum = lapField(velocity, new TextField, 224, rowTop, 66);
        unit = lapLabel(velocity, QString(), 294, rowTop, 80);
        row.insert(row.end(), {average, minimum, maximum, unit});
    };
    velocityRow("UI:ActivityDetails:Speed", m_avgSpeedField, m_minSpeedField, m_maxSpeedField, m_speedUnitLabel, m_speedRow);
    velocityRow("UI:ActivityDetails:Pace", m_avgPaceField, m_minPaceField, m_maxPaceField, m_paceUnitLabel, m_paceRow);
    // The column caption sits below the velocity rows and above the toggle button, 6 points above
    // the second row's top.
    lapLabel(velocity, QStringLiteral("UI:ActivityDetails:Average Min Max"), 84, rowTop + kLapDetailsRow - 6, 206);
    m_toggleSpeedPaceButton = lapField(velocity, new Button, 84, rowTop + 2 * kLapDetailsRow, 120, 24);
    m_toggleSpeedPaceButton->setTarget(this);
    m_toggleSpeedPaceButton->setAction(QStringLiteral("toggleVelocityDisplay:"));

    // One two-decimal formatter is shared by the distance and speed fields; the pace fields get
    // none here.
    const auto figures = std::make_shared<QZNumberFieldFormatter>(2);
    for (TextField* field : {m_distanceField, m_totalDistanceField, m_avgSpeedField, m_minSpeedField, m_maxSpeedField})
        field->setFormatter(figures);

    // The part details page is added last, so removing the last tab removes it when the type has
    // no part details.
    buildPartDetailsPage(*addLapPage(*m_tabView, QStringLiteral("parts")));
    m_tabView->selectTabViewItemAtIndex(0);

    // The bottom buttons are given in y-up coordinates directly, 6 points above the root's bottom
    // edge, not through lapFrame.
    m_switchButton = new Button(Button::Type::Push, QRectF(8, 6, 150, 28));
    m_switchButton->setTitle(localized(QStringLiteral("UI:Laps:Show All Laps")));
    m_switchButton->setTarget(this);
    m_switchButton->setAction(QStringLiteral("switchDislayMode:"));
    root.addSubview(m_switchButton);
    m_doneButton = new Button(Button::Type::Push, QRectF(kLapDetailsWidth - 98, 6, 90, 28));
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_doneButton->setTarget(this);
    m_doneButton->setAction(QStringLiteral("doneEdit:"));
    // Return triggers Done.
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root.addSubview(m_doneButton);
}

// Lays out four rows of label and control, 28 points apart, and records each in m_exerciseRows
// with the label first; setupPartDetailsTab measures rows by their labels and relies on this
// order.
void ActivityLapDetailsViewController::buildPartDetailsPage(View& page)
{
    // Rows from the top, in the order the type's flags are handled; the labels take the
    // type's own names.
    double top = 6;
    m_exerciseLabel = lapLabel(page, QString(), 12, top, kLapDetailsLabelWidth);
    m_exerciseCombobox = lapField(page, new ComboBox, kLapDetailsFieldX, top, 240);
    m_exerciseRows[ExerciseNameRow] = {m_exerciseLabel, m_exerciseCombobox};
    top += kLapDetailsRow;
    m_exerciseCountedUnitsLabel = lapLabel(page, QString(), 12, top, kLapDetailsLabelWidth);
    m_exerciseCountedUnitsField = lapField(page, new TextField, kLapDetailsFieldX, top, 70);
    m_exerciseCountedUnitsStepper = lapField(page, new Stepper, kLapDetailsFieldX + 74, top, 19);
    // The steppers stop at their maximum instead of wrapping: 100000 counted units and 1000
    // groups.
    m_exerciseCountedUnitsStepper->setMaxValue(100000);
    m_exerciseCountedUnitsStepper->setValueWraps(false);
    m_exerciseRows[ExerciseCountedUnitsRow] = {m_exerciseCountedUnitsLabel, m_exerciseCountedUnitsField, m_exerciseCountedUnitsStepper};
    top += kLapDetailsRow;
    m_exerciseGroupLabel = lapLabel(page, QString(), 12, top, kLapDetailsLabelWidth);
    m_exerciseGroupField = lapField(page, new TextField, kLapDetailsFieldX, top, 70);
    m_exerciseGroupStepper = lapField(page, new Stepper, kLapDetailsFieldX + 74, top, 19);
    m_exerciseGroupStepper->setMaxValue(1000);
    m_exerciseGroupStepper->setValueWraps(false);
    m_exerciseRows[ExerciseGroupRow] = {m_exerciseGroupLabel, m_exerciseGroupField, m_exerciseGroupStepper};
    top += kLapDetailsRow;
    m_exerciseIsActiveFlagLabel = lapLabel(page, QString(), 12, top, kLapDetailsLabelWidth);
    m_exerciseIsActiveFlagCheckbox = lapField(page, new Button(Button::Type::CheckBox), kLapDetailsFieldX, top, 22);
    m_exerciseRows[ExerciseIsActiveRow] = {m_exerciseIsActiveFlagLabel, m_exerciseIsActiveFlagCheckbox};
}
