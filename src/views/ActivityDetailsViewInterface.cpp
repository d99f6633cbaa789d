// The form of the activity details inspector ("ActivityDetailsView"), laid out in code: the
// coloured top area with the type icon, date, time zone, lock, location and route, then a
// tab view whose page holds the figures, the descriptive fields, tags, equipment and region.

#include "src/views/ActivityDetailsViewController.h"

#include "framework/controls/QZFixedBindingComboBox.h"
#include "framework/controls/QZNumberFieldFormatter.h"
#include "framework/controls/QZSimpleImageView.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TokenField.h"
#include "src/views/ActivityDetailsDisabledTabViewItem.h"

using namespace platform;

namespace {

constexpr double kDetailsWidth = 460.0;
constexpr double kBasicHeight = 96.0;
constexpr double kDetailsRow = 28.0;
constexpr double kDetailsLabelWidth = 96.0;
constexpr double kDetailsFieldX = 112.0;
// Thirteen rows of 28 points make up the details page; the root height and the page's first frame
// are both derived from this count.
constexpr double kDetailsRows = 13;

// A frame given from the parent's top edge, in the parent's y-up coordinates.
QRectF detailsFrame(const View& parent, double x, double top, double width, double height)
{
    // Converts a top offset into a y-up origin using the parent's current height. For example, in
    // the 96-high top area a 22-high field placed 10 from the top gets y = 96 - 10 - 22 = 64.
    // Because the height is read at call time, the parent must already have its final size before
    // children are placed.
    return QRectF(x, parent.bounds().height() - top - height, width, height);
}

TextField* detailsLabel(View& parent, const QString& key, double x, double top, double width, bool onColour = false)
{
    // Labels on the coloured top area use the label class that belongs with that background;
    // labels on the page use a plain text field.
    TextField* label = onColour ? new QZLabelTextField : new TextField;
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setFont(Font::systemFont(11));
    // An empty key leaves the label blank instead of looking it up, as for the unit labels and the
    // equipment message.
    label->setStringValue(key.isEmpty() ? QString() : localized(key));
    // The label sits 3 points below the given top and is 17 high, so its text lines up with a
    // 22-high field placed at the same top.
    label->setFrame(detailsFrame(parent, x, top + 3, width, 17));
    parent.addSubview(label);
    return label;
}

template <class Field>
Field* detailsField(View& parent, Field* field, double x, double top, double width, double height = 22)
{
    // Returns the field with the type it was given, so callers can go on to set targets, menus or
    // formatters without casting.
    field->setFrame(detailsFrame(parent, x, top, width, height));
    field->setFont(Font::systemFont(12));
    parent.addSubview(field);
    return field;
}

} // namespace

void ActivityDetailsViewController::buildInterface(View& root)
{
    // The root holds the top area, an 8-point gap, the tab strip, 13 rows of 28 points and a
    // 12-point margin: 96 + 8 + 364 + 12 = 480 points plus the tab height. It must be sized first,
    // because every later frame is measured from its top.
    root.setFrame(QRectF(0, 0, kDetailsWidth, kBasicHeight + 8 + TabView::kTabHeight + kDetailsRows * kDetailsRow + 12));

    // The top area in the type's colour.
    m_basicContainer = new QZLabelTextFieldBackgroundView(detailsFrame(root, 0, 0, kDetailsWidth, kBasicHeight));
    // In y-up coordinates a flexible bottom margin keeps the coloured area pinned to the top while
    // it stretches in width.
    m_basicContainer->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    root.addSubview(m_basicContainer);
    View& basic = *m_basicContainer;
    m_activityImageView = new QZSimpleImageView(detailsFrame(basic, 12, 12, 48, 48));
    basic.addSubview(m_activityImageView);
    m_datePicker = detailsField(basic, new DatePicker, 72, 10, 196);
    m_timeZonePopUp = detailsField(basic, new PopUpButton, 274, 10, 140);
    m_timeZonePopUp->setTarget(this);
    m_timeZonePopUp->setAction(QStringLiteral("chooseTimeZone:"));
    // The date picker (72 to 268), the time-zone pop-up (274 to 414) and the 28-point lock button
    // (420 to 448) leave a 12-point right margin within the 460-point width, as do the location
    // and route combos (144 to 448).
    m_lockButton = detailsField(basic, new QZLabelTextFieldBackgroundViewButton, 420, 10, 28);
    m_lockButton->setBordered(false);
    m_lockButton->setTarget(this);
    m_lockButton->setAction(QStringLiteral("toggleLock:"));
    detailsLabel(basic, QStringLiteral("UI:ActivityDetails:Location"), 72, 38, 70, true);
    m_locationCombo = detailsField(basic, new QZFixedBindingComboBox, 144, 38, 304);
    detailsLabel(basic, QStringLiteral("UI:ActivityDetails:Route"), 72, 66, 70, true);
    m_routeCombo = detailsField(basic, new QZFixedBindingComboBox, 144, 66, 304);

    // The pages; only the details page is offered here.
    m_tabView = new TabView(detailsFrame(root, 0, kBasicHeight + 8, kDetailsWidth, root.bounds().height() - kBasicHeight - 8));
    m_tabView->setTabViewType(TabView::Type::TopTabsBezelBorder);
    m_tabView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root.addSubview(m_tabView);
    auto summaryTab = std::make_unique<ActivityDetailsDisabledTabViewItem>(
        QStringLiteral("summary"), localized(QStringLiteral("UI:ActivityDetails:Tab:Summary")), new View);
    // The summary tab holds only an empty view and is drawn disabled.
    summaryTab->setDrawDisabled(true);
    m_tabView->addTabViewItem(std::move(summaryTab));
    auto* page = new View(QRectF(0, 0, kDetailsWidth, kDetailsRows * kDetailsRow + 8));
    m_tabView->addTabViewItem(std::make_unique<ActivityDetailsDisabledTabViewItem>(
        QStringLiteral("details"), localized(QStringLiteral("UI:ActivityDetails:Tab:Details")), page));
    // Index 1 is the details tab, the only one with content.
    m_tabView->selectTabViewItemAtIndex(1);
    // Every tab choice goes through the controller's tabViewShouldSelectTabViewItem.
    m_tabView->shouldSelect = [this](TabView& tabs, int index) { return tabViewShouldSelectTabViewItem(tabs, index); };
    // The page starts with a provisional frame and is then fitted to the tab view's content area.
    // This must happen before any row is placed, because detailsFrame measures from the page's
    // height as it is at that moment.
    page->setFrame(m_tabView->contentRect());

    // Full-width fields run from 112 to 448: 460 - 112 - 12 = 336 points.
    const double fieldWidth = kDetailsWidth - kDetailsFieldX - 12;
    const double numberWidth = 80;
    double top = 6;
    // Each call moves down one 28-point row. Top starts at 6 and ends at 314 for the notes row,
    // which is 44 high and so ends at 358.
    const auto nextRow = [&] { top += kDetailsRow; };

    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Distance"), 12, top, kDetailsLabelWidth);
    m_distanceField = detailsField(*page, new TextField, kDetailsFieldX, top, numberWidth);
    m_distanceUnitLabel = detailsLabel(*page, QString(), kDetailsFieldX + numberWidth + 4, top, 50);
    // The total distance field (304 to 384) and its unit label (388 to 438) share the distance
    // row, to the right of the first pair.
    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Total"), 262, top, 40);
    m_totalDistanceField = detailsField(*page, new TextField, 304, top, numberWidth);
    m_totalDistanceUnitLabel = detailsLabel(*page, QString(), 304 + numberWidth + 4, top, 50);
    nextRow();

    // Speed and pace share a row; the type's setting shows one of them.
    const double rowTop = top;
    m_speedRow.push_back(detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Speed"), 12, rowTop, kDetailsLabelWidth));
    m_avgSpeedField = detailsField(*page, new TextField, kDetailsFieldX, rowTop, 70);
    // Three 70-point fields spaced 74 apart start at 112, 186 and 260, so the unit label lands at
    // 334.
    m_minSpeedField = detailsField(*page, new TextField, kDetailsFieldX + 74, rowTop, 70);
    m_maxSpeedField = detailsField(*page, new TextField, kDetailsFieldX + 148, rowTop, 70);
    m_speedUnitLabel = detailsLabel(*page, QString(), kDetailsFieldX + 222, rowTop, 60);
    m_speedRow.insert(m_speedRow.end(), {m_avgSpeedField, m_minSpeedField, m_maxSpeedField, m_speedUnitLabel});
    m_paceRow.push_back(detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Pace"), 12, rowTop, kDetailsLabelWidth));
    m_avgPaceField = detailsField(*page, new TextField, kDetailsFieldX, rowTop, 70);
    m_minPaceField = detailsField(*page, new TextField, kDetailsFieldX + 74, rowTop, 70);
    m_maxPaceField = detailsField(*page, new TextField, kDetailsFieldX + 148, rowTop, 70);
    m_paceUnitLabel = detailsLabel(*page, QString(), kDetailsFieldX + 222, rowTop, 60);
    m_paceRow.insert(m_paceRow.end(), {m_avgPaceField, m_minPaceField, m_maxPaceField, m_paceUnitLabel});
    // Converted distances and speeds would otherwise show every digit of the double.
    const auto figures = std::make_shared<QZNumberFieldFormatter>(2);
    for (TextField* field : {m_distanceField, m_totalDistanceField, m_avgSpeedField, m_minSpeedField, m_maxSpeedField})
        field->setFormatter(figures);
    nextRow();
    // The caption lies 6 points above the following row, just under the speed or pace fields, and
    // spans the three fields: 3 × 74 = 222 points.
    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Average Min Max"), kDetailsFieldX, top - 6, 222);
    // The toggle button sits at 334, beside the caption, and ends at 444.
    m_toggleSpeedPaceButton = detailsField(*page, new Button, kDetailsFieldX + 222, top - 4, 110);
    m_toggleSpeedPaceButton->setTarget(this);
    m_toggleSpeedPaceButton->setAction(QStringLiteral("toggleVelocityDisplay:"));
    nextRow();

    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Mood"), 12, top, kDetailsLabelWidth);
    m_moodCombo = detailsField(*page, new QZFixedBindingComboBox, kDetailsFieldX, top, 150);
    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Intensity"), 268, top, 70);
    // The intensity combo is 336 - 228 = 108 points wide, so it ends at 448 like the other
    // full-width fields.
    m_intensityCombo = detailsField(*page, new QZFixedBindingComboBox, 340, top, fieldWidth - 228);
    nextRow();
    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Constitution"), 12, top, kDetailsLabelWidth);
    m_constitutionCombo = detailsField(*page, new QZFixedBindingComboBox, kDetailsFieldX, top, 150);
    nextRow();

    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Tags"), 12, top, kDetailsLabelWidth);
    m_tagsField = detailsField(*page, new TokenField, kDetailsFieldX, top, fieldWidth);
    nextRow();
    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Equipment"), 12, top, kDetailsLabelWidth);
    m_equipmentIdsField = detailsField(*page, new TokenField, kDetailsFieldX, top, fieldWidth - 40);
    // The token field (112 to 408) leaves a 4-point gap before the 36-point menu button at 112 +
    // 336 - 36 = 412.
    m_equipmentMenuButton = detailsField(*page, new PopUpButton(QRectF(), true), kDetailsFieldX + fieldWidth - 36, top, 36);
    // The single "+" item is the title the button shows.
    m_equipmentMenuButton->addItemWithTitle(QStringLiteral("+"));
    m_equipmentMenu = m_equipmentMenuButton->menu();
    // Calls from the menu's delegate go to this controller.
    m_equipmentMenu->setDelegate(this);
    nextRow();
    m_equipmentAddedMessageField = detailsLabel(*page, QString(), kDetailsFieldX, top - 4, fieldWidth);
    // The message label gets its own row but starts fully transparent, so it takes up space
    // without showing anything.
    m_equipmentAddedMessageField->setAlphaValue(0.0);
    nextRow();

    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Country"), 12, top, kDetailsLabelWidth);
    m_regionInfoCountryCode = detailsField(*page, new PopUpButton, kDetailsFieldX, top, 200);
    m_regionInfoCountryCode->setTarget(this);
    m_regionInfoCountryCode->setAction(QStringLiteral("chooseCountry:"));
    // The reset button starts 206 points into the field column and fills the rest: 336 - 206 = 130
    // points, from 318 to 448.
    m_regionResetButton = detailsField(*page, new Button, kDetailsFieldX + 206, top, fieldWidth - 206);
    m_regionResetButton->setTitle(localized(QStringLiteral("UI:ActivityDetails:Reset Region")));
    m_regionResetButton->setTarget(this);
    m_regionResetButton->setAction(QStringLiteral("resetRegionInfo:"));
    nextRow();
    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Division"), 12, top, kDetailsLabelWidth);
    m_regionInfoDivision = detailsField(*page, new TextField, kDetailsFieldX, top, fieldWidth);
    nextRow();
    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:City"), 12, top, kDetailsLabelWidth);
    m_regionInfoCity = detailsField(*page, new TextField, kDetailsFieldX, top, fieldWidth);
    nextRow();
    detailsLabel(*page, QStringLiteral("UI:ActivityDetails:Notes"), 12, top, kDetailsLabelWidth);
    // Notes is the last row, so no nextRow follows, and its 44-point height covers about one and a
    // half rows.
    m_notesField = detailsField(*page, new TextField, kDetailsFieldX, top, fieldWidth, 44);

    // Only the eight speed, pace and distance figure fields are collected; the combos, token
    // fields and region fields are left out.
    m_editableFields = {m_distanceField, m_totalDistanceField, m_avgSpeedField, m_minSpeedField,
                        m_maxSpeedField, m_avgPaceField,       m_minPaceField,  m_maxPaceField};
}
