// The interfaces "ZonesRangesView" and "ZonesChartConfigurationView", laid out in code (y up):
// the value-range bar above a row with the heart-rate options on the left and, on the right,
// the zone name editor (sheet) or Done (popover, which also has a heading on top).

#include "src/views/ZonesViewController.h"

#include "framework/controls/QZValueRangesView.h"
#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Sizes in points: the root is 640 by 160 as a sheet and 560 by 186 as a popover, since barTop is
// 40 + 120 = 160 and the popover adds the 26-point heading.
constexpr double kZonesViewWidth = 640.0;
constexpr double kZonesPopoverWidth = 560.0;
constexpr double kZonesBarHeight = 120.0;
constexpr double kZonesRowHeight = 40.0;
constexpr double kZonesHeadingHeight = 26.0;
constexpr double kZonesMargin = 8.0;

// Makes a non-editable caption at the small control size, with the system font size matching that
// size, so the captions of both rows look alike.
TextField* zonesLabel(const QString& text, const QRectF& frame)
{
    TextField* label = TextField::labelWithString(text);
    label->setFrame(frame);
    label->setControlSize(ControlSize::Small);
    label->setFont(Font::systemFont(systemFontSizeForControlSize(ControlSize::Small)));
    return label;
}

} // namespace

// The nib name alone picks the layout; any name other than the chart configuration one gets the
// sheet layout.
void ZonesViewController::loadView()
{
    const bool popover = m_nibName == kChartConfigurationViewNibName;
    const double width = popover ? kZonesPopoverWidth : kZonesViewWidth;
    const double barTop = kZonesRowHeight + kZonesBarHeight;
    const double height = barTop + (popover ? kZonesHeadingHeight : 0.0);
    auto* root = new View(QRectF(0, 0, width, height));
    root->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    if (popover) {
        // Without m_zones the type is an empty string and the heading is still built.
        const QString type = m_zones ? m_zones->chartTypeDescription() : QString();
        TextField* heading = TextField::labelWithString(localizedFormat(QStringLiteral("CTZ:%@ Zones"), type));
        // In the popover the heading sits at y 162, just above the bar's top at 160, and is 544
        // points wide and 20 high.
        heading->setFrame(QRectF(kZonesMargin, barTop + 2, width - 2 * kZonesMargin, kZonesHeadingHeight - 6));
        heading->setFont(Font::boldSystemFont());
        // A flexible bottom margin in y-up coordinates keeps the heading against the top edge as
        // the root grows.
        heading->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
        root->addSubview(heading);
        m_headingField = heading;
    }
    // Adds the bar from y 40 up to barTop and the heart-rate options at bottom left; both layouts
    // share this part.
    loadRangesView(*root, width, barTop);

    if (popover) {
        // Done is 80 wide at x 472 in the 560-point popover, in the bottom row beside the options.
        auto* done = new Button(Button::Type::Push, QRectF(width - kZonesMargin - 80, 6, 80, 28));
        done->setTitle(localized(QStringLiteral("UI:Button:Done")));
        done->setTarget(this);
        done->setAction(QStringLiteral("done:"));
        // Return presses Done.
        done->setKeyEquivalent(QStringLiteral("\r"));
        // Flexible left and top margins pin the button to the bottom-right corner.
        done->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
        root->addSubview(done);
    } else {
        // The name editor, right-aligned under the bar.
        const double editorWidth = 290.0;
        // In the 640-point sheet the editor starts at x 342; its caption, field and Rename button
        // fill its 290 points from left to right.
        auto* editor = new View(QRectF(width - kZonesMargin - editorWidth, 4, editorWidth, 32));
        editor->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
        editor->addSubview(zonesLabel(localized(QStringLiteral("UI:Zones:Zone name")), QRectF(0, 8, 74, 16)));
        auto* field = new TextField(QRectF(76, 4, 140, 24));
        field->setEditable(true);
        field->setBezeled(true);
        field->setTarget(this);
        // Ending editing in the field and clicking Rename send different selectors to the same
        // controller.
        field->setAction(QStringLiteral("applyZoneNameOnEnter:"));
        editor->addSubview(field);
        auto* save = new Button(Button::Type::Push, QRectF(222, 2, 68, 28));
        save->setTitle(localized(QStringLiteral("UI:Zones:Rename")));
        save->setTarget(this);
        save->setAction(QStringLiteral("applyZoneName:"));
        editor->addSubview(save);
        root->addSubview(editor);
        m_zoneNameEditorContainer = editor;
        m_zoneNameField = field;
        m_zoneNameSaveButton = save;
    }
    // The root is handed over only after every subview is in place.
    setView(root);
}

void ZonesViewController::loadRangesView(View& root, double width, double barTop)
{
    // The bar takes all the height between the 40-point bottom row and barTop, 120 points, and is
    // the only part here that grows in height with the root, so extra height goes to it.
    auto* bar = new QZValueRangesView(QRectF(0, kZonesRowHeight, width, barTop - kZonesRowHeight));
    bar->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root.addSubview(bar);
    m_valueRangesView = bar;

    // The heart-rate options, bottom left: a label and one segment per option.
    auto* settings = new View(QRectF(kZonesMargin, 4, 290, 32));
    // Pinned to the bottom-left corner, mirroring the right-hand editor or Done.
    settings->setAutoresizingMask(ViewMaxXMargin | ViewMaxYMargin);
    settings->addSubview(zonesLabel(localized(QStringLiteral("UI:Zones:Heart rate in")), QRectF(0, 8, 88, 16)));
    auto* matrix = new SegmentedControl(QRectF(90, 4, 200, 24));
    // Segment indices 0, 1 and 2 follow the order of optionUnits, which is also the order of the
    // menu items and actions below.
    matrix->setSegmentCount(3);
    const char* const optionUnits[] = {"UNIT:% HRmax", "UNIT:% HRres", "UNIT:bpm"};
    for (int option = 0; option < 3; ++option)
        matrix->setLabel(localized(QString::fromLatin1(optionUnits[option])), option);
    matrix->setTarget(this);
    matrix->setAction(QStringLiteral("changeHeartRateOption:"));
    settings->addSubview(matrix);
    root.addSubview(settings);
    m_heartRateSettingsView = settings;
    m_optionMatrix = matrix;

    // The same choice as menu items, offered as the context menu of the options.
    m_heartRateOptionsMenu = Menu::make();
    const char* const optionTitles[] = {"UI:Zones:Percent of maximum heart rate", "UI:Zones:Percent of heart rate reserve",
                                        "UI:Zones:Beats per minute"};
    const QString actions[] = {QStringLiteral("setPercentHRMaxZonesOption:"), QStringLiteral("setPercentHRReserveZonesOption:"),
                               QStringLiteral("setAbsoluteHRZonesOption:")};
    for (int option = 0; option < 3; ++option)
        m_heartRateOptionsMenu->addItem(localized(QString::fromLatin1(optionTitles[option])), actions[option])->setTarget(this);
    // Set on the container rather than on the segmented control, so it covers the caption as well.
    settings->setMenu(m_heartRateOptionsMenu);
}
