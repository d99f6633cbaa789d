/*
 * Draws one status tile and reports user actions on it. makeViews creates the name, value, gauge
 * and menu button once. Each setter compares against the stored state and redoes only the
 * dependent work: setProperty refreshes the texts and gauge, setKey and setAvailableProperties
 * rebuild the menu, setColumn re-lays out, and setActive and setIsDragging recolour. A menu choice
 * goes through the action table to changeInfoViewKey and then to the delegate. Mouse events from
 * the tracking area over the name set m_isActive; a press while active starts a drag, and its
 * offsets and end are reported to the delegate.
 */
#include "src/windows/DashboardStatusInfoView.h"

#include "src/core/calc/TarvikDataStatus.h"

#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "framework/drawing/TarvikResources.h"
#include "framework/controls/QZValueRangesViewPreferences.h"
#include "platform/core/Format.h"
#include "platform/ui/Cell.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TrackingArea.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

using platform::Color;
using platform::Font;

namespace {
// The gauge takes a fixed 100-point strip. The text block beside it is at most 180 wide, and any
// wider slack is moved by the column shift in updateViewLayout.
constexpr double kTileGaugeWidth = 100.0;
constexpr double kTileMaximumBlockWidth = 180.0;
constexpr double kTileValueHeight = 28.0;
constexpr double kTileMenuButtonSize = 16.0;
constexpr double kTileNameHeight = 17.0;
constexpr double kTileNameIndent = 20.0;

// Read from its file once for every tile of every page.
const platform::Image& menuArrowImage()
{
    // A function-local static is created on first use and then shared by every tile.
    static const platform::Image image = QZImageCache::imageNamed(QStringLiteral("tbs_dropdown-arrow"));
    return image;
}
} // namespace

const platform::ActionTable& DashboardStatusInfoView::staticActionTable()
{
    // Maps the selector names given to the menu button and the menu items to member functions,
    // falling back to View's own table.
    static const platform::ActionTable table = platform::ActionTableBuilder<DashboardStatusInfoView>(
                                                   &platform::View::staticActionTable())
                                                   .action(QStringLiteral("menuButtonClicked:"),
                                                           &DashboardStatusInfoView::menuButtonClicked)
                                                   .action(QStringLiteral("changeInfoViewKey:"),
                                                           &DashboardStatusInfoView::changeInfoViewKey)
                                                   .build();
    return table;
}

DashboardStatusInfoView::DashboardStatusInfoView(const QRectF& frame) : platform::View(frame)
{
    makeViews();
    // updateViewLayout returns early until makeViews has created the name field, so makeViews must
    // come first here.
    updateViewLayout();
}

DashboardStatusInfoView::~DashboardStatusInfoView()
{
    // The gauge outlives nothing of ours, but it must not call back into a half-destroyed tile.
    if (m_gainView)
        m_gainView->setDelegate(nullptr);
}

void DashboardStatusInfoView::makeViews()
{
    m_nameField = new QZStatusTextView();
    m_nameField->setFont(Font::systemFont(13.0));
    m_nameField->setTextAlignment(QZStatusTextView::AlignLeft);
    m_nameField->setTextKern(0.35);
    // Both flags are still false at this point, so the name starts at white 0.1.
    m_nameField->setTextColor(nameFieldTextColor());
    m_nameField->setIgnoreMouseEvents(true);

    m_menuButton = new platform::Button(platform::Button::Type::Push);
    m_menuButton->setControlSize(platform::ControlSize::Mini);
    m_menuButton->setTitle(QString());
    m_menuButton->setImage(menuArrowImage());
    m_menuButton->setFont(Font::systemFont(platform::systemFontSizeForControlSize(platform::ControlSize::Mini)));
    m_menuButton->setTarget(this);
    // The action is resolved by name through staticActionTable, so this string must match the
    // entry registered there.
    m_menuButton->setAction(QStringLiteral("menuButtonClicked:"));

    m_valueField = new QZStatusTextView();
    m_valueField->setFont(Font::systemFont(22.0));
    m_valueField->setTextAlignment(QZStatusTextView::AlignRight);
    m_valueField->setTextColor(valueFieldTextColor());
    m_valueField->setIgnoreMouseEvents(true);

    m_gainView = new QZValueRangesView();
    QZValueRangesViewPreferences& preferences = m_gainView->preferences();
    preferences.setSmallSize(true);
    preferences.setMarkerAttachment(2);
    preferences.setIsInteractive(false);
    preferences.setFillUsingColorGradient(true);
    preferences.setTransparentBackground(true);
    // With the tile as delegate, the gauge asks QZValueRangesViewNeedsTextForRange for its marker
    // labels.
    m_gainView->setDelegate(this);
    m_gainView->setIgnoreMouseEvents(true);

    addSubview(m_nameField);
    addSubview(m_valueField);
    addSubview(m_gainView);
    addSubview(m_menuButton);
}

// ---- state ----

void DashboardStatusInfoView::setKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    // Rebuilding the menu moves the check mark to the item whose key matches the new key.
    m_menuButton->setMenu(buttonMenu()); // the check mark moves
}

void DashboardStatusInfoView::setAvailableProperties(const QVariantList& properties)
{
    if (properties == m_availableProperties)
        return;
    // The entries carry the period's values, which change on every recompute; the menu shows
    // only their names, so it is rebuilt only when those change.
    const bool sameChoices = menuChoices(properties) == menuChoices(m_availableProperties);
    m_availableProperties = properties;
    if (!sameChoices)
        m_menuButton->setMenu(buttonMenu());
}

// An entry that lacks the key or the name contributes an empty string for it, because of toString
// on an invalid QVariant.
QList<std::pair<QString, QString>> DashboardStatusInfoView::menuChoices(const QVariantList& properties)
{
    QList<std::pair<QString, QString>> choices;
    choices.reserve(properties.size());
    for (const QVariant& entry : properties) {
        const QVariantMap property = entry.toMap();
        choices.append({property.value(kTarvikDataStatusKeyKey).toString(), property.value(kTarvikDataStatusNameKey).toString()});
    }
    return choices;
}

void DashboardStatusInfoView::setProperty(const QVariantMap& property)
{
    // m_hasProperty makes the first call run updateValues even when it passes an empty map equal
    // to the default one, so the gauge is hidden from the start.
    if (m_hasProperty && property == m_property)
        return;
    m_property = property;
    m_hasProperty = true;
    updateValues();
}

void DashboardStatusInfoView::setColumn(int column)
{
    if (column == m_column)
        return;
    // The column decides the horizontal shift in updateViewLayout, so a change of column needs a
    // new layout.
    m_column = column;
    updateViewLayout();
}

void DashboardStatusInfoView::setActive(bool active)
{
    if (active == m_isActive)
        return;
    m_isActive = active;
    m_nameField->setTextColor(nameFieldTextColor());
}

void DashboardStatusInfoView::setIsDragging(bool dragging)
{
    if (dragging == m_isDragging)
        return;
    m_isDragging = dragging;
    m_nameField->setTextColor(nameFieldTextColor());
    // The background depends on dragging only, so this setter repaints and setActive does not.
    setNeedsDisplay();
}

std::optional<Color> DashboardStatusInfoView::backgroundColor() const
{
    if (m_isDragging)
        return Color::black().withAlpha(0.06);
    return std::nullopt;
}

Color DashboardStatusInfoView::nameFieldTextColor() const
{
    return Color::calibratedWhite(m_isActive || m_isDragging ? 0.3 : 0.1);
}

Color DashboardStatusInfoView::valueFieldTextColor()
{
    return Color::calibratedWhite(0.1);
}

Color DashboardStatusInfoView::startColorForValue(double p)
{
    // A change of exactly 0 counts as a gain and is drawn in green.
    return (p >= 0.0 ? QZColors::lightGreenColor() : QZColors::lightRedColor()).withAlpha(0.4);
}

Color DashboardStatusInfoView::endColorForValue(double p)
{
    return (p >= 0.0 ? QZColors::greenColor() : QZColors::redColor()).withAlpha(1.0);
}

// For example, 750 gives ">7" followed by the multiplication symbol, 12.4 gives "+12%" because
// %.0f rounds, -30 gives "-30%" from its own sign, and 0 gives "0%".
QString DashboardStatusInfoView::markerTextForValue(double m)
{
    // Above 500 % the change reads as a multiple.
    if (m > 500.0) {
        const QString times = TarvikResources::sharedResources().metricSymbols().value(QStringLiteral("value-multiplication"));
        return platform::stringWithFormat(QStringLiteral("%@%.0f%@"), QStringLiteral(">"), std::trunc(m / 100.0), times);
    }
    return platform::stringWithFormat(QStringLiteral("%@%.0f%@"), m > 0.0 ? QStringLiteral("+") : QString(), m,
                                      QStringLiteral("%"));
}

// ---- layout and drawing ----

void DashboardStatusInfoView::setFrame(const QRectF& frame)
{
    platform::View::setFrame(frame);
    updateViewLayout();
}

void DashboardStatusInfoView::setFrameSize(QSizeF size)
{
    platform::View::setFrameSize(size);
    updateViewLayout();
}

void DashboardStatusInfoView::updateViewLayout()
{
    if (!m_nameField)
        return;
    const QRectF b = bounds();
    // s is the width left of the gauge and n is the text block, capped at 180; e puts the block's
    // right edge against the gauge. For width 400, s = 300 and n = 180. Column 0 shifts everything
    // left by the whole slack of 120, middle columns by 60, and the last column by nothing. A NaN
    // width falls back to n = 180.
    const double s = b.width() - kTileGaugeWidth;
    const double n = std::isnan(s) ? kTileMaximumBlockWidth : std::min(s, kTileMaximumBlockWidth);
    const double e = b.x() + s - n;

    double shift = 0.0;
    if (m_column == 0)
        shift = -(s - n);
    else if (m_column < m_totalColumns - 1)
        shift = -std::trunc((s - n) / 2.0);
    m_gainView->setFrame(QRectF(b.x() + s + shift, b.y(), kTileGaugeWidth, b.height()));
    m_valueField->setFrame(QRectF(e + shift, b.y(), n, kTileValueHeight));
    m_menuButton->setFrame(QRectF(e + shift, b.y() + kTileValueHeight, kTileMenuButtonSize, kTileMenuButtonSize));
    // The name starts 20 points right of the value block's edge, which clears the 16-point menu
    // button placed at that edge.
    m_nameField->setFrame(QRectF(e + kTileNameIndent + shift, b.y() + kTileValueHeight, n, kTileNameHeight));

    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    // The area is rebuilt on every layout so that it follows the name field. That is why entering
    // and leaving fire only over the name, and only while the window is key.
    m_trackingArea = platform::TrackingArea::make(
        m_nameField->frame(),
        platform::TrackingMouseEnteredAndExited | platform::TrackingCursorUpdate | platform::TrackingActiveInKeyWindow,
        this);
    addTrackingArea(m_trackingArea);
}

void DashboardStatusInfoView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    // backgroundColor has a value only while dragging, so the tile is otherwise left transparent.
    if (const auto color = backgroundColor())
        painter.fillRect(dirtyRect, color->toQColor());
}

// ---- values and gauge ----

void DashboardStatusInfoView::updateValues()
{
    // The menu depends on the key and the choices only, which rebuild it themselves.
    m_nameField->setText(m_property.value(kTarvikDataStatusNameKey).toString());
    m_valueField->setText(m_property.value(kTarvikDataStatusFormattedValueKey).toString());

    const QVariant change = m_property.value(kTarvikDataStatusRelativeChangeValueKey);
    // A missing change value becomes 0 and still shows a gauge. NaN, an infinite value or an empty
    // property hides the gauge instead.
    const double c = change.isValid() ? change.toDouble() : 0.0;
    // A comparison value of 0 gives no change worth a gauge, and an unknown figure none at all.
    if (std::isnan(c) || std::isinf(c) || m_property.isEmpty()) {
        clearGauge();
        return;
    }
    // The relative change is a fraction, so 0.25 becomes a gauge value of 25 percent.
    const double p = 100.0 * c;
    // The first valid value builds the ranges; after that the existing ranges are updated in place
    // with the new value and colours.
    if (!m_valueRange) {
        setupRangesWithValue(p);
        return;
    }
    m_valueRange->setMaxValue(p, true);
    m_startRange->setColor(startColorForValue(p));
    m_endRange->setColor(endColorForValue(p));
}

void DashboardStatusInfoView::clearGauge()
{
    m_gainView->setRanges({}, false, 1.0, false, true);
    // Without ranges the bar would still draw its empty track.
    m_gainView->setHidden(true);
    // Clearing the references makes the next valid value go through setupRangesWithValue again.
    m_startRange.reset();
    m_valueRange.reset();
    m_endRange.reset();
}

void DashboardStatusInfoView::setupRangesWithValue(double p)
{
    const double open = std::numeric_limits<double>::quiet_NaN();
    // The gauge runs from -100 to 100 around the value range. The last range has a NaN bound and
    // carries the end colour. The "max" range is not kept, because updateValues changes only the
    // start, value and end ranges.
    m_startRange = QZValueRange::valueRangeWithName(QStringLiteral("min"), -100.0, startColorForValue(p), {}, false, false);
    m_valueRange = QZValueRange::valueRangeWithName(QStringLiteral("value"), p, Color(), {}, true, true);
    auto maxRange = QZValueRange::valueRangeWithName(QStringLiteral("max"), 100.0, Color(), {}, false, false);
    m_endRange = QZValueRange::valueRangeWithName(QString(), open, endColorForValue(p), {}, false, false);
    m_gainView->setRanges({m_startRange, m_valueRange, maxRange, m_endRange}, false, 1.0, false, false);
    m_gainView->setHidden(false);
}

QString DashboardStatusInfoView::QZValueRangesViewNeedsTextForRange(QZValueRangesView&, QZValueRange& range)
{
    // For the value range this is the value that updateValues last set, in percent, so the marker
    // reads like "+25%".
    return markerTextForValue(range.maxValue());
}

// ---- menu ----

std::shared_ptr<platform::Menu> DashboardStatusInfoView::buttonMenu()
{
    auto menu = std::make_shared<platform::Menu>();
    // Each item's tag is its index in m_availableProperties, which is how changeInfoViewKey finds
    // the chosen entry. Every entry whose key equals m_key is checked.
    for (int i = 0; i < m_availableProperties.size(); ++i) {
        const QVariantMap property = m_availableProperties.at(i).toMap();
        auto item = platform::MenuItem::make(property.value(kTarvikDataStatusNameKey).toString(),
                                             QStringLiteral("changeInfoViewKey:"), QString());
        item->setTarget(this);
        item->setTag(i);
        if (property.value(kTarvikDataStatusKeyKey).toString() == m_key)
            item->setState(platform::ControlStateValueOn);
        menu->addItem(item);
    }
    return menu;
}

void DashboardStatusInfoView::menuButtonClicked(const platform::ActionArgument&)
{
    platform::Menu* menu = m_menuButton->menu();
    if (!menu)
        return;
    platform::MenuItem* checked = nullptr;
    // Positions the menu at the checked item, or passes null when no item matches the current key.
    for (const auto& item : menu->items())
        if (item->state() == platform::ControlStateValueOn) {
            checked = item.get();
            break;
        }
    menu->popUpMenuPositioningItem(checked, m_menuButton->frame().topLeft(), this);
}

void DashboardStatusInfoView::changeInfoViewKey(const platform::ActionArgument& sender)
{
    const auto* item = sender.senderAs<platform::MenuItem>();
    // A non-item sender or a tag outside the current list is ignored.
    if (!item || item->tag() < 0 || item->tag() >= m_availableProperties.size())
        return;
    const QString key = m_availableProperties.at(item->tag()).toMap().value(kTarvikDataStatusKeyKey).toString();
    // The tile does not change its own key here; the delegate decides, and the grid calls setKey.
    if (DashboardStatusInfoViewDelegate* delegate = m_delegate.get())
        delegate->dashboardStatusInfoViewWantsToChangePropertyTo(*this, key);
}

// ---- dragging ----

void DashboardStatusInfoView::mouseDown(const platform::Event& event)
{
    // Only the name is a handle; a press on the value or the gauge leaves the tile where it is.
    if (!m_isActive)
        return;
    // The start frame and the start point are stored so that each drag offset is measured from the
    // mouse-down rather than accumulated.
    setIsDragging(true);
    m_dragStartFrame = frame();
    m_dragStartPoint = event.locationInWindow();
    updateCursor();
}

void DashboardStatusInfoView::mouseDragged(const platform::Event& event)
{
    if (!m_isDragging)
        return;
    // The offset is measured in window coordinates. Passing the start frame lets the delegate
    // place the tile at an absolute position.
    const QPointF offset = event.locationInWindow() - m_dragStartPoint;
    if (DashboardStatusInfoViewDelegate* delegate = m_delegate.get())
        delegate->dashboardStatusInfoViewDragged(*this, m_dragStartFrame, offset.x(), offset.y());
}

void DashboardStatusInfoView::mouseUp(const platform::Event&)
{
    if (!m_isDragging)
        return;
    // Dragging is cleared before the delegate is told, so the background and the name colour are
    // already back to normal when the delegate re-lays out the tiles.
    setIsDragging(false);
    if (DashboardStatusInfoViewDelegate* delegate = m_delegate.get())
        delegate->dashboardStatusInfoViewDidEndDrag(*this);
    updateCursor();
}

void DashboardStatusInfoView::mouseEntered(const platform::Event&)
{
    setActive(true);
    updateCursor();
}

void DashboardStatusInfoView::mouseExited(const platform::Event&)
{
    // Leaving the name does not stop a drag in progress, because mouseDragged and mouseUp check
    // only m_isDragging.
    setActive(false);
}

void DashboardStatusInfoView::cursorUpdate(const platform::Event&)
{
    updateCursor();
}

void DashboardStatusInfoView::updateCursor()
{
    // Dragging takes priority over hovering for the cursor shape.
    if (m_isDragging)
        platform::Cursor::closedHand().set();
    else if (m_isActive)
        platform::Cursor::pointingHand().set();
    else
        platform::Cursor::arrow().set();
}
