/*
 * Builds the calendar's scope bar and turns its buttons and the keyboard into display-mode
 * changes, scrolling and selection moves. setupScopeBar creates the buttons once and keeps
 * pointers to them. QZScopeBarDidSelectButton tells them apart by address, and changeDisplayMode
 * later re-syncs their selected and enabled states from the preferences. keyDown routes arrow keys
 * either to scrolling or to moveSelectionWithDirection, which asks
 * nextItemForSelectionWithCursorDirection for the item to select and then scrolls its unit into
 * view. Selection moves are swallowed while m_scrollInProgress is set, so an animated scroll ends
 * before the next move starts.
 */
#include "framework/calendar/QZCalendarController.h"

#include "framework/calendar/QZCalendarDayMarker.h"
#include "framework/common/DateAdditions.h"
#include "framework/controls/QZScopeBarButton.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>

using platform::Date;

namespace {

// Values match the direction ints passed around; nextItemForSelectionWithCursorDirection rejects
// anything outside CursorUp to CursorRight.
enum CursorDirection { CursorUp = 0, CursorDown = 1, CursorLeft = 2, CursorRight = 3 };

QString scopeBarTitle(const char* key)
{
    return platform::localizedString(QString::fromLatin1(key), QString());
}

// An item of the keyboard search with the calendar positions it is sorted by.
struct PlacedItem {
    QZCalendarItem item;
    Date date;
    Date weekStart;
    Date monthStart;
    // Distance from the anchor's offset into its week; it is filled in only for the row search and
    // stays zero elsewhere.
    double closeness = 0;
};

} // namespace

// Scope bar ------------------------------------------------------------------------------------

void QZCalendarController::setupScopeBar()
{
    const QZCalendarPreferences& prefs = *preferences();
    m_scopeBar = std::make_unique<QZScopeBar>(m_scopeLayer, prefs.scopeBarTextAttributes(), prefs.scopeBarTextAttributes());
    m_scopeBar->setBarBackgroundColor(prefs.scopeBarLineColor());
    m_scopeBar->setBottomLineColor(prefs.scopeBarLineColor());
    m_scopeBar->setTransparentBackground(prefs.transparentBackground());
    m_scopeBar->setGlassBackground(prefs.transparentBackground());
    m_scopeBar->setButtonMode(1);
    m_scopeBar->setEmptySeparators(true);
    m_scopeBar->setDelegate(this);

    // Week, month and mini buttons carry their display mode as tag, which
    // QZScopeBarDidSelectButton writes back into the preferences; only the button matching the
    // current mode starts selected.
    const auto modeButton = [&](const char* key, int mode) {
        QZScopeBarButton* button = m_scopeBar->addButton(scopeBarTitle(key), platform::Color(), platform::Image(), 0);
        button->setSelectable(true);
        button->setTag(mode);
        button->setSelected(prefs.displayMode() == mode);
        return button;
    };
    m_weekButton = modeButton("QZCalendar:Week", QZCalendarDisplayModeWeek);
    m_monthButton = modeButton("QZCalendar:Month", QZCalendarDisplayModeMonth);
    m_miniButton = modeButton("QZCalendar:Mini", QZCalendarDisplayModeMini);
    m_scratchAreaSeparator = m_scopeBar->addSeparator();
    m_scratchAreaSeparator->setPreferredSize(QSizeF(30, 1));
    m_scratchAreaButton = m_scopeBar->addButton(scopeBarTitle("QZCalendar:Scratch"), platform::Color(), platform::Image(), 0);
    m_scratchAreaButton->setSelectable(true);
    // Selected means the scratch layer stays shown, the inverse of the auto-hide preference.
    m_scratchAreaButton->setSelected(!prefs.autoHideScratchLayer());
    // Forward and back are image-only and not selectable, so they act as push buttons; forward
    // shows the down image and back the up image.
    m_forwardButton = m_scopeBar->addButton(QString(), platform::Color(),
                                            QZImageCache::imageNamed(QStringLiteral("QZCalendar-Button-Down")), 1);
    m_forwardButton->setSelectable(false);
    m_forwardButton->setImageAlignment(1);
    m_backButton = m_scopeBar->addButton(QString(), platform::Color(),
                                         QZImageCache::imageNamed(QStringLiteral("QZCalendar-Button-Up")), 1);
    m_backButton->setSelectable(false);
    m_todayButton = m_scopeBar->addButton(scopeBarTitle("QZCalendar:Today"), platform::Color(), platform::Image(), 1);
    m_todayButton->setSelectable(false);
    const QZCalendarVisualConfiguration* configuration = prefs.currentConfiguration();
    // Without a current configuration the scratch controls are disabled.
    const bool scratch = configuration && configuration->supportsScratchLayer;
    m_scratchAreaSeparator->setEnabled(scratch);
    m_scratchAreaButton->setEnabled(scratch);
}

void QZCalendarController::QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton& button)
{
    // Buttons are told apart by address, against the pointers kept by setupScopeBar.
    if (&button == m_weekButton || &button == m_monthButton || &button == m_miniButton) {
        preferences()->setDisplayMode(static_cast<int>(button.tag()));
        // Brings the selection back into view after 0.2 seconds; a newer delayed request makes
        // this one do nothing through its counter.
        makeSelectionVisibleWithDelay(0.2);
    } else if (&button == m_scratchAreaButton) {
        preferences()->setAutoHideScratchLayer(!preferences()->autoHideScratchLayer());
    } else if (&button == m_backButton) {
        goBackward();
    } else if (&button == m_forwardButton) {
        goForward();
    } else if (&button == m_todayButton) {
        scrollToToday();
    }
}

void QZCalendarController::changeDisplayMode()
{
    const int mode = preferences()->displayMode();
    m_weekButton->setSelected(mode == QZCalendarDisplayModeWeek);
    m_monthButton->setSelected(mode == QZCalendarDisplayModeMonth);
    m_miniButton->setSelected(mode == QZCalendarDisplayModeMini);
    const QZCalendarVisualConfiguration* configuration = preferences()->currentConfiguration();
    const bool scratch = configuration && configuration->supportsScratchLayer;
    m_scratchAreaSeparator->setEnabled(scratch);
    m_scratchAreaButton->setEnabled(scratch);
    // The layout changes below run with implicit actions off for the lifetime of this object.
    platform::ScopedTransaction noActions(true);
    if (preferences()->selectionMode() == QZCalendarSelectionModeDay)
        hideDayMarker();
    updateUnitsWithNewReferenceDate(std::nullopt, false);
}

// Keyboard -------------------------------------------------------------------------------------

bool QZCalendarController::keyDown(const platform::Event& event)
{
    const QString characters = event.charactersIgnoringModifiers();
    // Input yielding zero or several characters beeps and stays unhandled.
    if (characters.size() != 1) {
        platform::beep();
        return false;
    }
    const bool option = event.modifierFlags() & platform::OptionKeyMask;
    bool handled = true;
    switch (characters.at(0).unicode()) {
    case platform::FunctionKey::UpArrow:
        // Option with up or down scrolls the view instead of moving the selection.
        if (option)
            scrollUp();
        else
            handled = moveSelectionWithDirection(CursorUp);
        break;
    case platform::FunctionKey::DownArrow:
        if (option)
            scrollDown();
        else
            handled = moveSelectionWithDirection(CursorDown);
        break;
    case platform::FunctionKey::LeftArrow: handled = moveSelectionWithDirection(CursorLeft); break;
    case platform::FunctionKey::RightArrow: handled = moveSelectionWithDirection(CursorRight); break;
    case platform::FunctionKey::Home: scrollToToday(); break;
    case platform::FunctionKey::PageUp: scrollUp(); break;
    case platform::FunctionKey::PageDown: scrollDown(); break;
    default: handled = false; break;
    }
    // Any key not acted on, including an arrow with no next item, beeps.
    if (!handled)
        platform::beep();
    return handled;
}

// Returns false only when there is no item to move to, which makes keyDown beep; otherwise it
// selects the item and scrolls its unit into view.
bool QZCalendarController::moveSelectionWithDirection(int direction)
{
    if (m_scrollInProgress)
        return true; // swallowed while the units move
    const QZCalendarItem next = nextItemForSelectionWithCursorDirection(direction);
    if (!next)
        return false;
    setSelectedObject(next, false);
    scrollToUnitContainingDate(QZCalendarItemDate(*next));
    return true;
}

QZCalendarItem QZCalendarController::nextItemForSelectionWithCursorDirection(int direction) const
{
    if (direction < CursorUp || direction > CursorRight)
        return nullptr;
    const auto byDate = [](const PlacedItem& a, const PlacedItem& b) { return a.date < b.date; };
    const auto place = [this](const QZCalendarItem& item) {
        // Undated items are filtered out before this is called, so the Date() fallback never
        // reaches the sort.
        PlacedItem placed{item, QZCalendarItemDate(*item).value_or(Date()), {}, {}, 0};
        placed.weekStart = firstDayOfWeek(placed.date, m_calendar);
        placed.monthStart = firstDayOfMonth(placed.date, m_calendar);
        return placed;
    };
    std::vector<PlacedItem> all, selected;
    for (const QZCalendarItem& item : m_itemIndex)
        if (QZCalendarItemDate(*item))
            all.push_back(place(item));
    for (const QZCalendarItem& item : m_currentSelectedObjects)
        if (QZCalendarItemDate(*item))
            selected.push_back(place(item));
    // Stable sorts keep the index order among items sharing a date, so repeated presses walk ties
    // the same way.
    std::stable_sort(all.begin(), all.end(), byDate);
    std::stable_sort(selected.begin(), selected.end(), byDate);

    const bool descending = preferences()->orderedDescending();
    const bool vertical = direction == CursorUp || direction == CursorDown;
    const auto indexIn = [](const std::vector<PlacedItem>& items, const QZCalendarItem& item) -> qsizetype {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].item == item)
                return static_cast<qsizetype>(i);
        return -1;
    };
    // Up and Left start from the earliest selected item, Down and Right from the latest, so a
    // multi-item selection is left from its outer edge.
    const std::optional<PlacedItem> anchor = selected.empty()
                                                 ? std::nullopt
                                                 : std::optional<PlacedItem>(direction == CursorUp || direction == CursorLeft
                                                                                 ? selected.front()
                                                                                 : selected.back());
    const qsizetype anchorIndex = anchor ? indexIn(all, anchor->item) : -1;
    if (!anchor || (vertical && anchorIndex < 0)) {
        if (all.empty())
            return nullptr;
        // With no usable anchor the press jumps to an end of the list: in ascending order Up and
        // Right pick the earliest item, Down and Left the latest; descending order swaps them.
        const bool earliest = (direction == CursorUp || direction == CursorRight) != descending;
        return earliest ? all.front().item : all.back().item;
    }
    // Left and Right step one item in date order, ignoring the descending preference; past either
    // end there is no next item.
    if (!vertical) {
        if (anchorIndex < 0)
            return nullptr;
        const qsizetype next = anchorIndex + (direction == CursorLeft ? -1 : 1);
        return next >= 0 && next < static_cast<qsizetype>(all.size()) ? all[next].item : nullptr;
    }

    // The rows above and below: the neighbouring month on each side bounds the search.
    const Date u = anchor->weekStart, m = anchor->monthStart;
    // The anchor's offset into its week, which the row search tries to keep.
    const double x = anchor->date.timeIntervalSinceDate(u);
    // Walks from the anchor past the items of the anchor's month, takes the first other month met
    // as the neighbour and stops at the month after it; it returns the last index noted in the
    // neighbour, or -1, which widens the range to that end of the list.
    const auto boundary = [&](int step) -> qsizetype {
        qsizetype noted = -1;
        std::optional<Date> otherMonth;
        for (qsizetype i = anchorIndex; i >= 0 && i < static_cast<qsizetype>(all.size()); i += step) {
            const Date month = all[i].monthStart;
            if (!otherMonth) {
                if (month != m)
                    otherMonth = month;
                continue;
            }
            if (month != *otherMonth)
                break;
            noted = i;
        }
        return noted;
    };
    qsizetype b = boundary(-1), e = boundary(1);
    if (b < 0)
        b = 0;
    if (e < 0)
        e = static_cast<qsizetype>(all.size()) - 1;
    // Only the anchor's month and its neighbours take part, keeping the sort small and the move
    // within nearby rows.
    std::vector<PlacedItem> reduced(all.begin() + b, all.begin() + e + 1);
    for (PlacedItem& item : reduced)
        item.closeness = std::abs(item.date.timeIntervalSinceDate(item.weekStart) - x);

    const int mode = preferences()->displayMode();
    const auto withinWeek = [&](const PlacedItem& a, const PlacedItem& c, bool reversed) {
        return reversed ? a.closeness > c.closeness : a.closeness < c.closeness;
    };
    // Orders items as rows are laid out: by month first outside week mode, then by week, reversed
    // for descending month layouts, and within a week by closeness.
    std::stable_sort(reduced.begin(), reduced.end(), [&](const PlacedItem& a, const PlacedItem& c) {
        if (mode != QZCalendarDisplayModeWeek && a.monthStart != c.monthStart)
            return a.monthStart < c.monthStart;
        if (a.weekStart != c.weekStart) {
            const bool weeksDescending = mode != QZCalendarDisplayModeWeek && descending;
            return weeksDescending ? a.weekStart > c.weekStart : a.weekStart < c.weekStart;
        }
        if (mode != QZCalendarDisplayModeWeek && descending) {
            // In descending month layouts the walk direction flips, so the farthest-first weeks
            // are those later in the anchor's month and those earlier in other months.
            const bool reversed = (a.monthStart == m && a.weekStart > u) || (a.monthStart != m && a.weekStart < u);
            return withinWeek(a, c, reversed);
        }
        // Weeks before the anchor's week sort farthest-first, so a backward walk meets their
        // nearest item first; later weeks sort nearest-first for a forward walk.
        return withinWeek(a, c, a.weekStart < u);
    });
    // In ascending order Up walks backwards through the sorted rows and Down forwards; descending
    // order swaps them.
    const int step = (direction == CursorUp) != descending ? -1 : 1;
    const qsizetype start = indexIn(reduced, anchor->item);
    if (start < 0)
        return nullptr;
    for (qsizetype i = start + step; i >= 0 && i < static_cast<qsizetype>(reduced.size()); i += step) {
        const PlacedItem& candidate = reduced[i];
        // Thanks to the closeness order, the first item outside the anchor's week is the nearest
        // one in the next row.
        if (candidate.weekStart != u)
            return candidate.item;
        // A week split between two month units is two rows.
        if (mode != QZCalendarDisplayModeWeek && candidate.monthStart != m)
            return candidate.item;
    }
    // No other row within the neighbouring months holds an item.
    return nullptr;
}
