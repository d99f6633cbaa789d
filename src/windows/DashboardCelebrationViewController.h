#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/Weak.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QZFireworksView;
class QZFireworksViewDelegate;
class TarvikActivityType;
class TarvikActivityTypeAchievementCounter;
class TarvikData;

// The content of the achievements celebration: a fireworks view that announces, after an
// intro line, every milestone the celebrated activity types have reached and not yet shown.
// Closing it consumes those milestones, so they are celebrated once.
class DashboardCelebrationViewController : public platform::ViewController {
public:
    using TypeRef = std::shared_ptr<TarvikActivityType>;
    using TypeList = QList<TypeRef>;
    static constexpr long long kMinimumLaunchers = 3;
    static constexpr long long kMaximumLaunchers = 14;

    DashboardCelebrationViewController(std::shared_ptr<TarvikData> data, TypeList activityTypes,
                                       QZFireworksViewDelegate* delegate);
    ~DashboardCelebrationViewController() override;

    const TypeList& activityTypes() const { return m_activityTypes; }
    QZFireworksView* fireworksView();
    bool wantsFadeInAnimation() const { return true; }

    // The overlay's steps: the view is in the window, the slide-in ended, the slide-out is
    // about to start, the view left the window.
    void viewDidAppear();
    void didFinishOrderIn();
    void willOrderOut();
    void viewDidDisappear();

    // The milestone reached, a whole multiple of the type's step, as text; none for a total
    // below one step and for keys that are no milestone.
    static std::optional<QString> formatCounter(const TarvikActivityTypeAchievementCounter& counter, const QString& key,
                                                const TarvikActivityType& type);
    static std::optional<QString> headingFromCounter(const TarvikActivityTypeAchievementCounter& counter,
                                                     const QString& key, const TarvikActivityType& type);
    QString subtextFromCounter(const TarvikActivityTypeAchievementCounter& counter, const QString& key,
                               const TarvikActivityType& type) const;
    // The intro entry, then one entry per milestone with a text; `largestAchievementCount`
    // gets the most achievements any of the types has.
    QList<QVariantMap> buildDisplayInfo(long long& largestAchievementCount) const;
    // More achievements, more launchers: min(3 + a / 4, 14).
    static long long numberOfLaunchers(long long largestAchievementCount);

protected:
    void loadView() override;

private:
    std::shared_ptr<TarvikData> m_data;
    TypeList m_activityTypes;
    platform::WeakPtr<QZFireworksViewDelegate> m_delegate;
};
