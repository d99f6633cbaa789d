// The interface "TrackEditor", laid out in code: the colour band with the type's image, the
// date, the tools menu, the close and point fixer buttons; the table of points with its
// columns bound to the proxy controller; the no-data label; the point fixer panel.

#include "src/views/TrackEditorActivityColorBackgroundView.h"
#include "src/views/TrackEditorViewController.h"

#include "framework/common/QZNumberFormatter.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZOutlineViewColumn.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TreeController.h"

#include <cmath>

using namespace platform;

namespace {

// Coordinates grow upward: the band fills y 364 to 400 above the table at 0 to 364, and the point
// fixer panel starts below the root at y -44.
constexpr double kTrackEditorWidth = 800.0;
constexpr double kTrackEditorHeight = 400.0;
constexpr double kTrackEditorBandHeight = 36.0;
constexpr double kTrackEditorImageX = 10.0;
constexpr double kTrackEditorImageSize = 22.0;
constexpr double kTrackEditorPointFixerHeight = 44.0;
constexpr double kTrackEditorPointFixerHostWidth = 600.0;

// Numbers with at most the given fraction digits, read back in the user's locale.
class TrackEditorNumberFormatter : public Formatter {
public:
    // Decimal style; digits caps the fraction digits, for example 6 for latitude and 0 for heart
    // rate.
    explicit TrackEditorNumberFormatter(int digits)
    {
        m_number.setNumberStyle(QZNumberFormatter::NumberStyle::Decimal);
        m_number.setMaximumFractionDigits(digits);
    }
    // Invalid or null values show as blank text instead of a number.
    QString stringForObjectValue(const QVariant& value) const override
    {
        return value.isValid() && !value.isNull() ? m_number.stringForObjectValue(value) : QString();
    }
    // Blank or whitespace-only text yields a null value and succeeds, which clears the value.
    // Other text goes to the number formatter, which fills in error on failure.
    bool getObjectValue(QVariant& value, const QString& string, QString* error) const override
    {
        if (string.trimmed().isEmpty()) {
            value = QVariant();
            return true;
        }
        return m_number.getObjectValue(&value, string, error);
    }

private:
    QZNumberFormatter m_number;
};

// Time stamps in the medium date and time styles.
class TrackEditorTimeStampFormatter : public Formatter {
public:
    // Short date with medium time.
    TrackEditorTimeStampFormatter()
    {
        m_formatter.setDateStyle(DateFormatter::DateStyle::Short);
        m_formatter.setTimeStyle(DateFormatter::DateStyle::Medium);
    }
    QString stringForObjectValue(const QVariant& value) const override
    {
        // Values that are not dates show blank.
        return value.canConvert<Date>() && value.isValid() ? m_formatter.stringFromDate(value.value<Date>()) : QString();
    }
    // Parsing always fails, so a time stamp cannot be typed in.
    bool getObjectValue(QVariant&, const QString&, QString*) const override { return false; }

private:
    DateFormatter m_formatter;
};

// Picks each column's cell kind, its formatter and its value transformer in makeTrackColumn.
enum class TrackColumnValue { Number, Flag, TimeStamp, Duration, Distance, SmallDistance, Speed, Temperature };

// identifier also forms the title's localisation key and is used to look up the "index" column.
// keyPath is read below arrangedObjects of the proxy controller.
struct TrackColumnLayout {
    const char* identifier;
    const char* keyPath; // of a row
    double width;
    TrackColumnValue value;
    int fractionDigits;
    bool editable;
};

// Entry order is column order. fractionDigits is used only by kinds that get the number formatter,
// so Flag, TimeStamp and Duration ignore it.
const TrackColumnLayout kTrackColumns[] = {
    {"index", "displayIndex", 54, TrackColumnValue::Number, 0, false},
    {"timeStamp", "timeStamp", 140, TrackColumnValue::TimeStamp, 0, false},
    {"latitude", "latitude", 86, TrackColumnValue::Number, 6, true},
    {"longitude", "longitude", 86, TrackColumnValue::Number, 6, true},
    {"altitudeRaw", "altitudeRaw", 70, TrackColumnValue::SmallDistance, 1, true},
    {"altitude", "altitude", 70, TrackColumnValue::SmallDistance, 1, true},
    {"heartrate", "heartrate", 50, TrackColumnValue::Number, 0, true},
    {"cadence", "cadence", 60, TrackColumnValue::Number, 0, true},
    {"power", "power", 54, TrackColumnValue::Number, 0, true},
    {"distance", "distance", 70, TrackColumnValue::Distance, 3, true},
    {"speed", "speed", 60, TrackColumnValue::Speed, 1, true},
    {"temperature", "temperature", 54, TrackColumnValue::Temperature, 1, true},
    {"verticalOscillation", "verticalOscillation", 60, TrackColumnValue::Number, 1, true},
    {"stanceTime", "stanceTime", 60, TrackColumnValue::Number, 0, true},
    {"leftRightBalance", "leftRightBalance", 60, TrackColumnValue::Number, 1, true},
    {"distanceFromStart", "distanceFromStart", 76, TrackColumnValue::Distance, 3, false},
    {"distanceFromLastPoint", "distanceFromLastPoint", 76, TrackColumnValue::SmallDistance, 1, false},
    {"durationSinceStart", "durationSinceStart", 76, TrackColumnValue::Duration, 0, false},
    {"durationSinceLastPoint", "durationSinceLastPoint", 76, TrackColumnValue::Duration, 0, false},
    {"speedSinceLastPoint", "speedSinceLastPoint", 70, TrackColumnValue::Speed, 1, false},
    {"isIgnored", "isIgnored", 54, TrackColumnValue::Flag, 0, true},
    {"isSplitPoint", "isSplitPoint", 54, TrackColumnValue::Flag, 0, true},
    {"isForcedStop", "isForcedStop", 54, TrackColumnValue::Flag, 0, true},
};

// Number, Flag and TimeStamp get no transformer and bind the row's raw value.
std::shared_ptr<ValueTransformer> trackColumnTransformer(TrackColumnValue value)
{
    switch (value) {
    case TrackColumnValue::Duration: return std::make_shared<TimeIntervalValueTransformer>();
    case TrackColumnValue::Distance: return std::make_shared<DistanceValueTransformer>();
    case TrackColumnValue::SmallDistance: return std::make_shared<SmallDistanceValueTransformer>();
    case TrackColumnValue::Speed: return std::make_shared<SpeedValueTransformer>();
    case TrackColumnValue::Temperature: return std::make_shared<TemperatureValueTransformer>();
    default: return nullptr;
    }
}

// Example: "latitude" gets the title key "UI:TrackEditor:Column:latitude", a number formatter with
// 6 digits, and a binding to "arrangedObjects.latitude".
std::unique_ptr<TableColumn> makeTrackColumn(const TrackColumnLayout& layout, const ObjectRef& controller)
{
    const QString identifier = QString::fromLatin1(layout.identifier);
    auto column = std::make_unique<QZOutlineViewColumn>(identifier);
    column->setTitle(localized(QStringLiteral("UI:TrackEditor:Column:") + identifier));
    column->setMinWidth(30);
    column->setWidth(layout.width);
    column->setEditable(layout.editable);
    // Flags show as centred button cells and get no formatter.
    if (layout.value == TrackColumnValue::Flag) {
        column->setDataCell(std::make_unique<Cell>(Cell::Kind::Button));
        column->dataCell().setAlignment(Qt::AlignCenter);
    } else {
        // Duration columns get no formatter, so the value their transformer produces is shown as
        // is.
        if (layout.value == TrackColumnValue::TimeStamp)
            column->dataCell().setFormatter(std::make_shared<TrackEditorTimeStampFormatter>());
        else if (layout.value != TrackColumnValue::Duration)
            column->dataCell().setFormatter(std::make_shared<TrackEditorNumberFormatter>(layout.fractionDigits));
        column->dataCell().setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    column->dataCell().setFont(Font::systemFont(11));
    // Missing row values show as an empty string.
    QVariantMap options{{BindingOption::NullPlaceholder, QString()}};
    if (auto transformer = trackColumnTransformer(layout.value))
        options.insert(BindingOption::ValueTransformer, QVariant::fromValue(transformer));
    column->bind(BindingName::Value, controller, QStringLiteral("arrangedObjects.") + QString::fromLatin1(layout.keyPath),
                 options);
    return column;
}

// A borderless, read-only label in the system font at 11 points, added to parent before it is
// returned.
TextField* trackEditorLabel(View& parent, const QRectF& frame, const QString& text)
{
    auto* label = new TextField(frame);
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setFont(Font::systemFont(11));
    label->setStringValue(text);
    parent.addSubview(label);
    return label;
}

// The action string is looked up in the target's action table when the button is pressed.
Button* trackEditorButton(View& parent, const QRectF& frame, const QString& action, ActionTarget* target)
{
    auto* button = new Button(Button::Type::Push, frame);
    button->setTarget(target);
    button->setAction(action);
    parent.addSubview(button);
    return button;
}

} // namespace

// Builds the root view, stores every control the controller uses in the owner's fields and
// installs the root with setView.
struct TrackEditorInterface {
    static void load(TrackEditorViewController& owner)
    {
        auto* root = new TrackEditorRootView(QRectF(0, 0, kTrackEditorWidth, kTrackEditorHeight));
        root->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        // 400 - 36 = 364: the table fills everything below the band.
        const double tableHeight = kTrackEditorHeight - kTrackEditorBandHeight;

        auto* outline = new QZOutlineView(QRectF(0, 0, kTrackEditorWidth, tableHeight));
        outline->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        outline->setAllowsMultipleSelection(true);
        outline->setUsesAlternatingRowBackgroundColors(true);
        outline->setRowHeight(18);
        // Needs the owner's proxy controller to exist already, because every column binds to it
        // here.
        for (const TrackColumnLayout& layout : kTrackColumns)
            outline->addTableColumn(makeTrackColumn(layout, owner.m_proxyController));
        // The index column is the outline column.
        outline->setOutlineTableColumn(outline->tableColumnWithIdentifier(QStringLiteral("index")));
        root->addSubview(outline);
        owner.m_outlineView = outline;

        // Centred on the table area: 364 / 2 - 12 = 170, with a height of 24.
        owner.m_noDataLabel = trackEditorLabel(*root, QRectF(0, tableHeight / 2 - 12, kTrackEditorWidth, 24),
                                               localized(QStringLiteral("UI:OSX:TrackDataEditor:No Track Data")));
        owner.m_noDataLabel->setAlignment(Qt::AlignCenter);
        owner.m_noDataLabel->setFont(Font::systemFont(16));
        // Flexible top and bottom margins keep the label vertically centred as the root resizes.
        owner.m_noDataLabel->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin | ViewMaxYMargin);

        // The band and panel are added after the outline and label; setView runs last, once every
        // field is set.
        loadBand(owner, *root, *outline);
        loadPointFixer(owner, *root);
        owner.setView(root);
    }

    static void loadBand(TrackEditorViewController& owner, View& root, View& client)
    {
        // Placed at y 364, the top of the root; a flexible bottom margin keeps it at the top.
        auto* band = new TrackEditorActivityColorBackgroundView(
            QRectF(0, kTrackEditorHeight - kTrackEditorBandHeight, kTrackEditorWidth, kTrackEditorBandHeight));
        band->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
        band->setClientView(&client);
        root.addSubview(band);
        owner.m_colorBackgroundView = band;

        // (36 - 22) / 2 = 7, the image's vertical inset.
        const double imageY = std::trunc((kTrackEditorBandHeight - kTrackEditorImageSize) / 2);
        owner.m_activityImageView =
            new ImageView(QRectF(kTrackEditorImageX, imageY, kTrackEditorImageSize, kTrackEditorImageSize));
        owner.m_activityImageView->setAutoresizingMask(ViewMaxXMargin | ViewMaxYMargin);
        band->addSubview(owner.m_activityImageView);

        // s: half the image's inset, the header's spacing unit.
        const double s = std::trunc(kTrackEditorImageX / 2);
        // trunc((36 - 24) / 2) = 6 for every 24-high control in the band.
        const double buttonY = std::trunc((kTrackEditorBandHeight - 24) / 2);
        // Right edge: x = 800 - 5 - 32 = 763.
        owner.m_pointFixerButton =
            trackEditorButton(*band, QRectF(kTrackEditorWidth - s - 32, buttonY, 32, 24),
                              QStringLiteral("togglePointFixer:"), &owner);
        owner.m_pointFixerButton->setBordered(false);
        owner.m_pointFixerButton->setToolTip(localized(QStringLiteral("UI:TrackEditor:Point Fixer")));
        // Created with zero width, then sized to its localised title; its x follows from that
        // width: 763 - 5 - width.
        owner.m_closeButton = trackEditorButton(*band, QRectF(0, buttonY, 0, 24), QStringLiteral("closeTrackEditor:"), nullptr);
        owner.m_closeButton->setTitle(localized(QStringLiteral("UI:TrackEditor:Close")));
        owner.m_closeButton->setBordered(false);
        owner.m_closeButton->sizeToFit();
        const double closeWidth = owner.m_closeButton->frame().width();
        const double closeX = owner.m_pointFixerButton->frame().x() - s - closeWidth;
        owner.m_closeButton->setFrame(QRectF(closeX, buttonY, closeWidth, 24));

        // The commands, as a pull-down menu left of the close button.
        constexpr double toolsWidth = 150;
        // The true argument makes it a pull-down. Its x leaves a gap of 2 × 5 = 10 before the
        // close button.
        owner.m_toolsButton = new PopUpButton(QRectF(closeX - 2 * s - toolsWidth, buttonY, toolsWidth, 24), true);
        // The first item is only the menu's title and has no action.
        owner.m_toolsButton->addItemWithTitle(localized(QStringLiteral("UI:TrackEditor:Tools")));
        const std::pair<const char*, const char*> commands[] = {
            {"UI:TrackEditor:Trim Before", "trimBefore:"},
            {"UI:TrackEditor:Trim After", "trimAfter:"},
            {"UI:TrackEditor:Split", "splitAt:"},
            {"UI:TrackEditor:Restore", "restoreFromBackup:"},
        };
        // Each command targets the owner, with action strings that match its action table.
        for (const auto& [title, action] : commands) {
            MenuItem* item = owner.m_toolsButton->addItemWithTitle(localized(QString::fromLatin1(title)));
            item->setTarget(&owner);
            item->setAction(QString::fromLatin1(action));
        }
        band->addSubview(owner.m_toolsButton);

        // dateX = 10 + 22 + 5 = 37; the field stretches up to 10 short of the tools menu.
        const double dateX = kTrackEditorImageX + kTrackEditorImageSize + s;
        owner.m_dateField = trackEditorLabel(
            *band, QRectF(dateX, buttonY + 3, owner.m_toolsButton->frame().x() - 2 * s - dateX, 18), QString());
        owner.m_dateField->setFont(Font::boldSystemFont(12));
        owner.m_dateField->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin);
        // Set after every frame is placed: these controls keep their distance to the right edge
        // while the date field absorbs width changes.
        for (View* right : std::initializer_list<View*>{owner.m_pointFixerButton, owner.m_closeButton, owner.m_toolsButton})
            right->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    }

    static void loadPointFixer(TrackEditorViewController& owner, View& root)
    {
        // 44 high, hidden and placed below the root's bottom edge at first.
        auto* panel = new View(QRectF(0, -kTrackEditorPointFixerHeight, kTrackEditorWidth, kTrackEditorPointFixerHeight));
        panel->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin);
        panel->setHidden(true);
        root.addSubview(panel);
        owner.m_pointFixerContainer = panel;

        // Fixed 600 width with both side margins flexible, so only the margins change when the
        // panel widens.
        auto* host = new View(QRectF(0, 0, kTrackEditorPointFixerHostWidth, kTrackEditorPointFixerHeight));
        host->setAutoresizingMask(ViewMinXMargin | ViewMaxXMargin);
        panel->addSubview(host);
        owner.m_pointFixerHost = host;
        // (44 - 24) / 2 = 10, the row's baseline for 24-high controls; labels sit 3 lower to line
        // up their text.
        const double rowY = std::trunc((kTrackEditorPointFixerHeight - 24) / 2);
        trackEditorLabel(*host, QRectF(8, rowY + 3, 110, 18), localized(QStringLiteral("UI:TrackEditor:Point Fixer:Column")))
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Choosing a column sends pointFixerColumnChosen: to the owner.
        owner.m_pointFixerColumn = new PopUpButton(QRectF(122, rowY, 180, 24));
        owner.m_pointFixerColumn->setTarget(&owner);
        owner.m_pointFixerColumn->setAction(QStringLiteral("pointFixerColumnChosen:"));
        host->addSubview(owner.m_pointFixerColumn);
        owner.m_pointFixerValueLabel =
            trackEditorLabel(*host, QRectF(310, rowY + 3, 90, 18), localized(QStringLiteral("UI:TrackEditor:Point Fixer:Value")));
        owner.m_pointFixerValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The value field sits right of its label, from x 404 to 524.
        owner.m_pointFixerValue = new TextField(QRectF(404, rowY + 1, 120, 22));
        host->addSubview(owner.m_pointFixerValue);
        // The check box sits where the value label starts, centred in the panel.
        owner.m_pointFixerCheckbox = new Button(Button::Type::CheckBox, QRectF(310, rowY, 200, 24));
        host->addSubview(owner.m_pointFixerCheckbox);
    }
};

// The view is built in code, then the base controller's loadView runs, then awakeFromNib is called
// explicitly so that it finds every field already set.
void TrackEditorViewController::loadView()
{
    TrackEditorInterface::load(*this);
    QZVisualEffectViewController::loadView();
    awakeFromNib();
}
