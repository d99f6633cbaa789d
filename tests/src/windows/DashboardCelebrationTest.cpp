/*
 * Checks the dashboard's achievement celebration: how many rockets a count of achievements
 * launches, the heading and subtext built from an activity type's totals counter, the list of
 * display entries, and the overlay controller from slide-in to close. Each test gives the
 * document's first activity type a totals counter and pending milestone keys through `pending`. It
 * then either calls the view controller's static helpers directly, or opens a window and steps a
 * manual clock with `run`. Distance units are switched to metric in SetUp and put back in
 * TearDown, so distance headings come out in kilometres.
 */
#include "src/windows/DashboardCelebrationController.h"
#include "src/windows/DashboardCelebrationViewController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/ModelRegistration.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZFireworksView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Window.h"
#include "support/Screenshots.h"

#include "platform/ui/UiTestSupport.h"

#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace platform;
using Celebration = DashboardCelebrationViewController;

namespace {

// A view that paints whatever part of itself is dirty in one colour; the screenshot lays six of
// them side by side as a backdrop for the celebration to blur.
class Filled : public View {
public:
    Filled(const QRectF& frame, QColor colour) : View(frame), m_colour(colour) {}
    void drawRect(QPainter& painter, const QRectF& dirty) override { painter.fillRect(dirty, m_colour); }

private:
    QColor m_colour;
};

class DashboardCelebrationTest : public tarvik::test::UiTest {
protected:
    // Model and library classes are registered before the document is made, and the user's unit
    // options are saved here so TearDown can restore them after the metric switch.
    void SetUp() override
    {
        UiTest::SetUp();
        registerModelClasses();
        registerLibraryClasses();
        previousUnits = AppPreferences::sharedPreferences().unitOptions();
        AppPreferences::sharedPreferences().setMetricUnitsForDistance(true);
        data = TarvikData::makeNew();
        // The type under test is the first one in the new document's store, whichever that is; the
        // texts below are built from its own steps and name, not from fixed numbers.
        type = data->activityTypeStore()->items().front();
    }
    void TearDown() override
    {
        // The window is dropped first and the main queue drained after, so tasks queued while it
        // closes still run before the preferences are restored and the base class tears down.
        window.reset();
        MainQueue::drain();
        AppPreferences::sharedPreferences().setUnitOptions(previousUnits);
        UiTest::TearDown();
    }
    // `type` with these totals and pending milestones.
    void pending(qint64 activities, double metres, double seconds, const QSet<QString>& keys, qint64 achievements = 0)
    {
        type->setTotalsCounter(std::make_shared<TarvikActivityTypeAchievementCounter>(activities, metres, seconds));
        type->setPendingAchievements(keys);
        type->setNumberOfAchievements(achievements);
    }
    void run(double seconds)
    {
        // Each pass is one frame of 1/30 s: clock, animations, transactions, then queued tasks.
        // The 1e-9 slack stops a rounding error in the summed steps from adding a frame, so
        // run(1.2) makes 36 frames.
        for (double done = 0; done < seconds - 1e-9; done += 1.0 / 30) {
            clock.advance(1.0 / 30);
            TimedAnimation::runFrame();
            Transaction::flush();
            MainQueue::drain();
        }
    }
    Window& openWindow()
    {
        window = std::make_unique<Window>(QRectF(100, 100, 1100, 640));
        window->makeKeyAndOrderFront();
        return *window;
    }

    // A manual clock fixed at one date, so animations move only when `run` advances it.
    ScopedManualClock clock{Date(800000000.0)};
    qint64 previousUnits = 0;
    TarvikData::Ref data;
    TarvikActivityType::Ref type;
    std::unique_ptr<Window> window;
};

TEST_F(DashboardCelebrationTest, MoreAchievementsLaunchMoreRocketsUpToFourteen)
{
    // The table pins the floor of three rockets for up to three achievements, the step to four at
    // four, and the cap of fourteen, reached at 44 and held at 500.
    const struct {
        long long achievements, launchers;
    } cases[] = {{0, 3}, {3, 3}, {4, 4}, {21, 8}, {43, 13}, {44, 14}, {500, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(Celebration::numberOfLaunchers(c.achievements), c.launchers) << c.achievements;

}

TEST_F(DashboardCelebrationTest, TextsNameTheMilestoneReachedNotTheExactTotal)
{
    const double step = type->distanceAchievementStep();
    const double hours = type->durationAchievementStep();
    // 150 activities, 2.7 distance steps and 2.5 duration steps, with all three milestones
    // pending.
    pending(150, 2.7 * step, 2.5 * hours,
            {kTarvikActivityTypeAchievementNumberOfActivitiesKey, kTarvikActivityTypeAchievementDistanceKey,
             kTarvikActivityTypeAchievementDurationKey});
    const TarvikActivityTypeAchievementCounter& counter = *type->totalsCounter();
    const QString name = type->localizedName();
    // The expected duration text is built with a transformer in long format, major unit only and
    // with units spelled out, and compared as a whole string.
    TimeIntervalValueTransformer duration;
    duration.setLongFormat(true);
    duration.setMajorUnitOnly(true);
    duration.setSpellOutUnits(true);

    EXPECT_EQ(Celebration::headingFromCounter(counter, kTarvikActivityTypeAchievementNumberOfActivitiesKey, *type),
              QStringLiteral("150× ") + name);
    // 2.7 steps reached are two whole steps, in kilometres.
    const QString distance = Celebration::headingFromCounter(counter, kTarvikActivityTypeAchievementDistanceKey, *type).value();
    // The number is everything before the first hair space (U+200A); stripping every non-digit
    // drops grouping separators, so 2.7 steps must read as two whole steps in kilometres with no
    // decimals.
    QString number = distance.section(QChar(0x200A), 0, 0);
    number.remove(QRegularExpression(QStringLiteral("[^0-9]"))); // grouping separators
    EXPECT_EQ(number, QString::number(2 * step / 1000.0, 'f', 0)) << distance.toStdString();
    EXPECT_TRUE(distance.endsWith(QStringLiteral(" ") + name)) << distance.toStdString();
    EXPECT_EQ(Celebration::headingFromCounter(counter, kTarvikActivityTypeAchievementDurationKey, *type),
              duration.stringForTimeInterval(2 * hours) + QStringLiteral(" ") + name);
    // A key that names no milestone gives an empty optional rather than a text.
    EXPECT_FALSE(Celebration::headingFromCounter(counter, QStringLiteral("unknown"), *type));

    // Without an athlete name, and with one.
    Celebration celebration(data, {type}, nullptr);
    // An empty athlete name gives the generic subtext; a set name is put into the greeting.
    data->athlete()->setName(QString());
    EXPECT_EQ(celebration.subtextFromCounter(counter, kTarvikActivityTypeAchievementDistanceKey, *type),
              QStringLiteral("Congratulations, well done!"));
    data->athlete()->setName(QStringLiteral("Maija"));
    EXPECT_EQ(celebration.subtextFromCounter(counter, kTarvikActivityTypeAchievementDistanceKey, *type),
              QStringLiteral("Congratulations, Maija! Well done!"));
}

TEST_F(DashboardCelebrationTest, ATotalBelowOneStepGivesNoEntryAndLeavesOnlyTheIntro)
{
    const double step = type->distanceAchievementStep();
    // 0.9 of a distance step and half a duration step: neither milestone has been reached yet,
    // although both keys are pending.
    pending(3, 0.9 * step, 0.5 * type->durationAchievementStep(),
            {kTarvikActivityTypeAchievementDistanceKey, kTarvikActivityTypeAchievementDurationKey}, 2);
    long long largest = -1;
    const QList<QVariantMap> info = Celebration(data, {type}, nullptr).buildDisplayInfo(largest);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0], (QVariantMap{{kQZFireworksTextIntroKey, QStringLiteral("Get ready to celebrate!")}}));
    // `largest` is set to the type's number of achievements even when only the intro entry is
    // built.
    EXPECT_EQ(largest, 2);

    // 1.2 steps passes one whole step, so a second entry with a heading and a subtext follows the
    // intro.
    pending(3, 1.2 * step, 0, {kTarvikActivityTypeAchievementDistanceKey}, 1);
    const QList<QVariantMap> one = Celebration(data, {type}, nullptr).buildDisplayInfo(largest);
    ASSERT_EQ(one.size(), 2);
    EXPECT_TRUE(one[1].contains(kQZFireworksTextHeadingKey));
    EXPECT_TRUE(one[1].contains(kQZFireworksTextSubTextKey));
}

TEST_F(DashboardCelebrationTest, ClosingSlidesOutAndConsumesThePendingAchievements)
{
    pending(100, 0, 0, {kTarvikActivityTypeAchievementNumberOfActivitiesKey});
    Window& w = openWindow();
    DashboardCelebrationController celebration(data, {type}, w.contentView());
    EXPECT_TRUE(celebration.shouldHideToolbar());
    EXPECT_TRUE(celebration.wantsFadeInAnimation());
    EXPECT_TRUE(celebration.backgroundView()->dragsWindow());
    EXPECT_EQ(celebration.backgroundView()->material(), VisualEffectView::Material::UltraDark);

    // Slides in with animation; the fireworks view is made first responder at once, before the
    // slide finishes.
    celebration.orderInDashboard(true);
    QZFireworksView& fireworks = *celebration.celebrationViewController()->fireworksView();
    EXPECT_EQ(w.firstResponder(), &fireworks);
    EXPECT_FALSE(fireworks.fireworksStopped());
    // 1.2 s lets the slide-in finish, so the backdrop fills the content view at full opacity.
    run(1.2);
    EXPECT_EQ(celebration.backgroundView()->frame(), w.contentView()->bounds());
    EXPECT_DOUBLE_EQ(celebration.backgroundView()->alphaValue(), 1.0);
    EXPECT_FALSE(type->pendingAchievements().isEmpty());

    // Calls the delegate method directly, as the close button does.
    celebration.QZFireworksViewRequestsClosing(fireworks); // the close button
    // The pending keys are cleared at once, while the fireworks still run, so the store no longer
    // reports any type with pending achievements.
    EXPECT_TRUE(type->pendingAchievements().isEmpty()); // consumed before the slide-out
    EXPECT_FALSE(data->activityTypeStore()->activityTypesWithPendingAchievements());
    EXPECT_FALSE(fireworks.fireworksStopped());
    // 0.6 s lets the slide-out finish; only then do the fireworks stop and the backdrop leave its
    // superview.
    run(0.6);
    EXPECT_TRUE(fireworks.fireworksStopped());
    EXPECT_EQ(celebration.backgroundView()->superview(), nullptr);
}

TEST_F(DashboardCelebrationTest, Screenshot)
{
    const double step = type->distanceAchievementStep();
    pending(200, 4.3 * step, 0, {kTarvikActivityTypeAchievementNumberOfActivitiesKey, kTarvikActivityTypeAchievementDistanceKey}, 12);
    data->athlete()->setName(QStringLiteral("Maija"));
    // A fixed seed makes the rockets' random paths repeat from run to run, so the saved image can
    // be compared.
    QZFireworksController::seedRandom(2026);
    Window& w = openWindow();
    // Something of a window underneath for the backdrop to blur and darken.
    for (int i = 0; i < 6; ++i)
        w.contentView()->addSubview(new Filled(QRectF(i * 184, 0, 184, 640), QColor::fromHsv(i * 60, 160, 230)));
    DashboardCelebrationController celebration(data, {type}, w.contentView());
    celebration.orderInDashboard(true);
    // Twelve seconds of 1/30 s frames takes the display past the intro entry to the first
    // milestone.
    run(12.0); // past the intro: the first milestone with its rockets
    ASSERT_TRUE(w.widget()->grab().toImage().save(tarvik::test::screenshotPath(QStringLiteral("windows-celebration"))));
}

} // namespace
