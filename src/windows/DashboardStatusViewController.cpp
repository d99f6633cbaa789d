/*
 * Runs the grid of status tiles. It keeps one item per configured key, taken from the preferences
 * or else from the defaults. updateDisplay passes the data controller's status properties to
 * setProperties, which sorts the menu choices and calls updateInfoViewsExcludingIndex. That method
 * lays out the tiles column by column, starting at the highest y, and gives each tile its property
 * and choices. During a drag, each move computes a slot with snapIndexForFrame, reorders the
 * items, and re-lays out the other tiles with animation; the end of the drag animates every tile
 * into place. Each reorder or key change writes the key order back to the preferences.
 */
#include "src/windows/DashboardStatusViewController.h"

#include "src/core/library/TarvikDocumentDashboardPreferences.h"
#include "src/windows/DashboardDataController.h"
#include "src/windows/DashboardStatusInfoView.h"
#include "src/windows/DashboardStatusViewItem.h"

#include "platform/ui/AnimationContext.h"
#include "platform/ui/Autoresizing.h"

#include <algorithm>
#include <cmath>

DashboardStatusViewController::DashboardStatusViewController(
    platform::View* host, std::shared_ptr<DashboardDataController> dataController,
    platform::Ref<TarvikDocumentDashboardPreferences> preferences, int numberOfColums, const QStringList& defaultKeys)
    : m_host(host),
      m_dataController(std::move(dataController)),
      m_preferences(std::move(preferences)),
      m_numberOfColumns(std::max(1, numberOfColums))
{
    // Missing preferences, or preferences with no stored key list, fall back to defaultKeys; a
    // repeated key gives a repeated tile.
    const QStringList keys = m_preferences && m_preferences->infoKeys() ? *m_preferences->infoKeys() : defaultKeys;
    for (const QString& key : keys)
        m_items.push_back(DashboardStatusViewItem::viewItemWithKey(key));
}

DashboardStatusViewController::~DashboardStatusViewController()
{
    // Detaching the delegate stops tiles that outlive the controller from calling back into it.
    for (const auto& item : m_items)
        if (item->hasView())
            item->view()->setDelegate(nullptr);
}

void DashboardStatusViewController::loadView()
{
    setView(new platform::View(QRectF()));
}

void DashboardStatusViewController::install()
{
    view()->setAutoresizingMask(platform::ViewNotSizable);
    if (m_host)
        m_host->addSubview(view());
}

void DashboardStatusViewController::setFrame(const QRectF& frame)
{
    view()->setFrame(frame);
    updateInfoViewsExcludingIndex(kNotFound, false);
}

void DashboardStatusViewController::updateDisplay()
{
    setProperties(m_dataController->statusProperties());
}

void DashboardStatusViewController::setProperties(const StatusProperties& properties)
{
    // m_hasProperties makes the first call take effect even when the properties equal the
    // default-constructed value.
    if (m_hasProperties && properties == m_allProperties)
        return;
    m_allProperties = properties;
    m_hasProperties = true;
    setAvailableProperties(properties);
    updateInfoViewsExcludingIndex(kNotFound, false);
}

void DashboardStatusViewController::setAvailableProperties(const StatusProperties& properties)
{
    QVariantList sorted = properties.values();
    // The choices are sorted by their localized names. The stable sort keeps entries with equal
    // names in the order values() returns them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QVariant& a, const QVariant& b) {
        return QString::localeAwareCompare(a.toMap().value(kTarvikDataStatusNameKey).toString(),
                                           b.toMap().value(kTarvikDataStatusNameKey).toString()) < 0;
    });
    m_sortedProperties = sorted;
}

QVariantMap DashboardStatusViewController::propertyForKey(const QString& key) const
{
    return m_allProperties.value(key).toMap();
}

QStringList DashboardStatusViewController::orderedPropertyKeys() const
{
    QStringList keys;
    for (const auto& item : m_items)
        keys << item->key();
    return keys;
}

void DashboardStatusViewController::storeSettings()
{
    if (m_preferences)
        m_preferences->setInfoKeys(orderedPropertyKeys());
}

int DashboardStatusViewController::indexOfView(const DashboardStatusInfoView* view) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->hasView() && m_items[i]->view() == view)
            return int(i);
    return kNotFound;
}

void DashboardStatusViewController::updateInfoViewsExcludingIndex(int excludedIndex, bool animated)
{
    platform::View* grid = view();
    const QRectF bounds = grid->bounds();
    // A grid with zero bounds has not been sized yet, so layout waits for setFrame.
    if (bounds == QRectF(0, 0, 0, 0))
        return;
    const int columns = m_numberOfColumns;
    const double usable = bounds.width() - 2.0 * leftRightMargin();
    // For example, with 1000 usable points, 3 columns and spacing 10, each tile is trunc(980 / 3)
    // = 326 wide, which leaves 2 points. Those two points go one each to the first two column
    // gaps.
    const double tileWidth = std::trunc((usable - (columns - 1) * itemSpacing()) / columns);
    double leftover = usable - tileWidth * columns - itemSpacing() * (columns - 1);
    // Rows start at the highest y and step down by one tile plus spacing. Once y would fall below
    // 0, the next tile starts a new column, so the items fill each column before moving to the
    // next.
    const double top = bounds.y() + bounds.height() - itemHeight();
    double x = bounds.x() + leftRightMargin();
    double y = top;
    int column = 0;

    std::vector<std::pair<DashboardStatusInfoView*, QRectF>> moves;
    for (size_t i = 0; i < m_items.size(); ++i) {
        DashboardStatusViewItem& item = *m_items[i];
        item.setIndex(int(i));
        DashboardStatusInfoView* tile = item.view();
        // Even the excluded tile gets its column, so its own inner layout stays right while it is
        // being dragged.
        tile->setTotalColumns(columns);
        tile->setColumn(column);
        // The dragged tile stays where the pointer put it, but its slot is still counted, so the
        // other tiles leave room for it.
        if (int(i) != excludedIndex) {
            if (!tile->superview()) {
                grid->addSubview(tile);
                tile->setDelegate(this);
            }
            // A tile is attached and made to report to this controller only once, the first time
            // it lacks a superview.
            tile->setAvailableProperties(m_sortedProperties);
            tile->setProperty(propertyForKey(item.key()));
            const QRectF frame(x, y, tileWidth, itemHeight());
            if (animated)
                moves.emplace_back(tile, frame);
            else
                tile->setFrame(frame);
        }
        y -= itemHeight() + itemSpacing();
        if (y < 0) {
            y = top;
            x += itemSpacing() + tileWidth;
            // One leftover point to each of the first gaps keeps the last column flush right.
            if (leftover > 0) {
                x += 1;
                leftover -= 1;
            }
            ++column;
        }
    }
    if (!moves.empty())
        platform::AnimationContext::runAnimationGroup([&moves](platform::AnimationContext&) {
            // All the moves are animated together as one group.
            for (const auto& [tile, frame] : moves)
                platform::Animator(*tile).setFrame(frame);
        });
}

int DashboardStatusViewController::snapIndexForFrame(const QRectF& frame)
{
    const int count = int(m_items.size());
    if (count == 0)
        return kNotFound;
    const QRectF bounds = view()->bounds();
    const int columns = m_numberOfColumns;
    // The row count assumes the tiles fill columns of ceil(count / columns) tiles. q counts rows
    // upward from the grid's lower edge, and the index counts down each column, to match the
    // layout order. For example, with 6 tiles, 3 columns and a centre in column 1, upper row, the
    // index is 1 × 2 + 0 = 2.
    const int rows = (count + columns - 1) / columns;
    const double gridHeight = frame.height() * rows + itemSpacing() * (rows - 1);
    const double v = frame.y() - (bounds.height() - gridHeight);
    const double columnWidth = bounds.width() / columns;
    const int k = columnWidth > 0 ? int(std::trunc((frame.x() + frame.width() / 2.0) / columnWidth)) : 0;
    const double rowHeight = gridHeight / rows;
    const int q = rowHeight > 0 ? int(std::trunc((v + frame.height() / 2.0) / rowHeight)) : 0;
    // Grids that rows × columns tiles do not fill, and drops beside the tiles, land on the
    // nearest tile instead of outside the list.
    const int index = std::clamp(k, 0, columns - 1) * rows + (rows - 1 - std::clamp(q, 0, rows - 1));
    return std::clamp(index, 0, count - 1);
}

void DashboardStatusViewController::moveViewToIndex(DashboardStatusInfoView* view, int index)
{
    const int from = indexOfView(view);
    // An unknown tile, an unchanged slot or an out-of-range index leaves the order as it is.
    if (from == kNotFound || from == index || index < 0 || index >= int(m_items.size()))
        return;
    auto item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, std::move(item));
    // The dragged tile is excluded from the animated reflow so that it stays under the pointer;
    // the new order is saved at once.
    updateInfoViewsExcludingIndex(index, true);
    storeSettings();
}

void DashboardStatusViewController::changePropertyForView(DashboardStatusInfoView* view, const QString& newKey)
{
    const int index = indexOfView(view);
    if (index == kNotFound)
        return;
    m_items[size_t(index)]->setKey(newKey);
    // The key is set on both the item and the tile. An unknown key yields an empty property, which
    // hides the tile's gauge.
    view->setKey(newKey);
    view->setProperty(propertyForKey(newKey));
    storeSettings();
}

// ---- tiles ----

void DashboardStatusViewController::dashboardStatusInfoViewDragged(DashboardStatusInfoView& tile,
                                                                   const QRectF& dragStartFrame, double dx, double dy)
{
    const QRectF bounds = view()->bounds();
    // The offsets are truncated to whole points. std::max keeps the clamp range valid when the
    // tile is wider or taller than the grid.
    QRectF frame = dragStartFrame.translated(std::trunc(dx), std::trunc(dy));
    // The tile stays inside the grid however far the pointer goes.
    frame.moveLeft(std::clamp(frame.x(), bounds.x(), std::max(bounds.x(), bounds.right() - frame.width())));
    frame.moveTop(std::clamp(frame.y(), bounds.y(), std::max(bounds.y(), bounds.bottom() - frame.height())));
    // The slot comes from the clamped frame, so a tile dragged outside the grid still lands in the
    // nearest slot.
    const int index = snapIndexForFrame(frame);
    tile.setFrame(frame);
    moveViewToIndex(&tile, index);
}

void DashboardStatusViewController::dashboardStatusInfoViewDidEndDrag(DashboardStatusInfoView&)
{
    // A reflow that now includes the dropped tile animates it from where it was released into its
    // slot.
    updateInfoViewsExcludingIndex(kNotFound, true);
}

void DashboardStatusViewController::dashboardStatusInfoViewWantsToChangePropertyTo(DashboardStatusInfoView& tile,
                                                                                   const QString& key)
{
    changePropertyForView(&tile, key);
}
