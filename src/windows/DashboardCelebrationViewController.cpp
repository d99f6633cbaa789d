/*
 * Builds the celebration's fireworks view from the pending achievements of the given activity
 * types and drives it through the overlay's steps. loadView calls buildDisplayInfo, which turns
 * each pending milestone key into a heading (headingFromCounter over formatCounter) plus a
 * subtext, and sets the launcher count from the largest achievement count. viewDidAppear starts
 * the fireworks and gives them the keyboard, didFinishOrderIn shows the close button, willOrderOut
 * consumes the pending achievements and hides the button, and viewDidDisappear stops the
 * fireworks. Every step after loadView reaches the view through fireworksView.
 */
#include "src/windows/DashboardCelebrationViewController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"

#include "framework/common/transformers/DisplayValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZFireworksView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

using platform::localized;
using platform::localizedFormat;

namespace {

// The whole steps a total has passed, in the total's unit; 0 for a step that is no step.
double reachedMilestone(double total, double step)
{
    // A zero, negative or NaN step fails `step > 0.0`, so nothing is ever divided by it; an
    // infinite or NaN total also gives 0, which callers read as no milestone.
    if (!(step > 0.0) || !std::isfinite(total))
        return 0.0;
    // Example: a total of 123 with a step of 50 gives trunc(2.46) = 2, so 100; a total of 49 gives
    // 0.
    return std::trunc(total / step) * step;
}

} // namespace

DashboardCelebrationViewController::DashboardCelebrationViewController(std::shared_ptr<TarvikData> data,
                                                                       TypeList activityTypes,
                                                                       QZFireworksViewDelegate* delegate)
    : m_data(std::move(data)), m_activityTypes(std::move(activityTypes)), m_delegate(delegate)
{
}

DashboardCelebrationViewController::~DashboardCelebrationViewController() = default;

QZFireworksView* DashboardCelebrationViewController::fireworksView()
{
    // The static_cast relies on loadView having installed a QZFireworksView as the view.
    return static_cast<QZFireworksView*>(view());
}

long long DashboardCelebrationViewController::numberOfLaunchers(long long largestAchievementCount)
{
    // Integer division: 20 achievements give 3 + 5 = 8 launchers, 3 give 3, and 50 give 3 + 12 =
    // 15, capped to 14.
    return std::min(kMinimumLaunchers + largestAchievementCount / 4, kMaximumLaunchers);
}

std::optional<QString> DashboardCelebrationViewController::formatCounter(const TarvikActivityTypeAchievementCounter& counter,
                                                                         const QString& key, const TarvikActivityType& type)
{
    // The activity count is shown as a bare number with no step test, so even a count of 0 gives
    // text.
    if (key == kTarvikActivityTypeAchievementNumberOfActivitiesKey)
        return platform::localizedStringWithFormat(QStringLiteral("%ld"), static_cast<long>(counter.numberOfActivities()));
    if (key == kTarvikActivityTypeAchievementDistanceKey) {
        const double reached = reachedMilestone(counter.sumDistance(), type.distanceAchievementStep());
        // A distance below one step gives no heading, and buildDisplayInfo then skips the key.
        if (reached <= 0.0)
            return std::nullopt;
        DistanceDisplayValueTransformer distance;
        distance.setIntegralOnly(true);
        return distance.transformedValue(reached).toString();
    }
    if (key == kTarvikActivityTypeAchievementDurationKey) {
        const double reached = reachedMilestone(counter.sumDuration(), type.durationAchievementStep());
        if (reached <= 0.0)
            return std::nullopt;
        TimeIntervalValueTransformer duration;
        duration.setLongFormat(true);
        duration.setMajorUnitOnly(true);
        duration.setSpellOutUnits(true);
        return duration.stringForTimeInterval(reached);
    }
    // Any other key gives no text, so it never reaches the fireworks.
    return std::nullopt;
}

std::optional<QString> DashboardCelebrationViewController::headingFromCounter(
    const TarvikActivityTypeAchievementCounter& counter, const QString& key, const TarvikActivityType& type)
{
    const std::optional<QString> value = formatCounter(counter, key, type);
    if (!value)
        return std::nullopt;
    // Counts and values use different localized formats; both take the formatted value first and
    // the type's localized name second.
    const QString format = key == kTarvikActivityTypeAchievementNumberOfActivitiesKey
                               ? QStringLiteral("CDB:Heading:NumActivities:%@x%@")
                               : QStringLiteral("CDB:Heading:Value:%@ %@");
    return localizedFormat(format, *value, type.localizedName());
}

QString DashboardCelebrationViewController::subtextFromCounter(const TarvikActivityTypeAchievementCounter&, const QString&,
                                                               const TarvikActivityType&) const
{
    // The counter, key and type are not used; without data, without an athlete or with an empty
    // name the generic congratulation is used.
    const TarvikAthlete* athlete = m_data ? m_data->athlete() : nullptr;
    if (!athlete || athlete->name().isEmpty())
        return localized(QStringLiteral("CDB:Congratulations, well done!"));
    return localizedFormat(QStringLiteral("CDB:Congratulations, %@! Well done!"), athlete->name());
}

QList<QVariantMap> DashboardCelebrationViewController::buildDisplayInfo(long long& largestAchievementCount) const
{
    // The intro entry always comes first, so the list is never empty, even when no type has a
    // milestone to show.
    QList<QVariantMap> info{{{kQZFireworksTextIntroKey, localized(QStringLiteral("CDB:Get ready to celebrate!"))}}};
    largestAchievementCount = 0;
    for (const TypeRef& type : m_activityTypes) {
        // A null type adds no entries and does not count towards largestAchievementCount.
        if (!type)
            continue;
        QStringList pending(type->pendingAchievements().cbegin(), type->pendingAchievements().cend());
        pending.sort(); // a stable order for the same milestones
        platform::logLine(QStringLiteral("Celebrating %1 of activity type %2").arg(pending.join(QStringLiteral(", ")), type->name()));
        const auto& counter = type->totalsCounter();
        for (const QString& key : pending) {
            // A type without a totals counter yields no headings, yet its achievement count below
            // still counts.
            if (!counter)
                break;
            const std::optional<QString> heading = headingFromCounter(*counter, key, *type);
            if (!heading)
                continue;
            const QString subtext = subtextFromCounter(*counter, key, *type);
            platform::logLine(QStringLiteral("Celebration %1: %2, %3 (%4)").arg(key, *heading, subtext, counter->debugDescription()));
            info.append({{kQZFireworksTextHeadingKey, *heading}, {kQZFireworksTextSubTextKey, subtext}});
        }
        // Uses the type's numberOfAchievements, however many headings it produced above.
        largestAchievementCount = std::max<long long>(largestAchievementCount, type->numberOfAchievements());
    }
    return info;
}

void DashboardCelebrationViewController::loadView()
{
    long long largest = 0;
    QList<QVariantMap> info = buildDisplayInfo(largest);
    auto* fireworks = new QZFireworksView(QRectF(), std::move(info), localized(QStringLiteral("UI:Button:Close")),
                                          numberOfLaunchers(largest), QZColors::numberOfFireworkRocketColors());
    // The delegate is the one given at construction, the celebration controller, so the close
    // button reaches its orderOutDashboard.
    fireworks->setDelegate(m_delegate.get());
    setView(fireworks);
}

void DashboardCelebrationViewController::viewDidAppear()
{
    QZFireworksView* fireworks = fireworksView();
    fireworks->startFireworks();
    // Focus is taken only when the view is already in a window, so that Escape reaches the
    // fireworks view.
    if (platform::Window* window = fireworks->window())
        window->makeFirstResponder(fireworks);
}

void DashboardCelebrationViewController::didFinishOrderIn()
{
    fireworksView()->showButton();
}

void DashboardCelebrationViewController::willOrderOut()
{
    // Consuming at the start of the slide-out keeps these milestones from being celebrated again;
    // without data or a store they stay pending.
    if (m_data && m_data->activityTypeStore())
        m_data->activityTypeStore()->consumePendingAchievementsOfTypes(m_activityTypes);
    fireworksView()->hideButton();
}

void DashboardCelebrationViewController::viewDidDisappear()
{
    fireworksView()->stopFireworks();
}
