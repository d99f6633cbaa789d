#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/core/data/TarvikData.h"

#include <array>
#include <memory>

namespace platform {
class ArrayController;
class Button;
} // namespace platform

// The per-activity calculation options ("ActivityOptions"): a check box per option flag of
// the selected activities and a button that recalculates them with the options set.
class ActivityOptionsViewController : public QZShapeWindowViewController {
    PLATFORM_ACTION_TABLE
public:
    using ActivityList = TarvikData::ActivityList;
    static constexpr int kNumberOfOptions = 6;

    ActivityOptionsViewController(const ActivityList& activities, TarvikData::Ref tarvikData);
    ~ActivityOptionsViewController() override;

    const ActivityList& activities() const { return m_activities; }
    void setActivities(const ActivityList& activities);
    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    const std::shared_ptr<platform::ArrayController>& arrayController() const { return m_arrayController; }

    // Estimated power can be chosen only for power-based activities of which one lacks
    // measured power.
    bool estimatedPowerEnabled() const;

    void disconnectObject() override;
    void cancelEdits() override;
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void recalculateProperties(const platform::ActionArgument& sender = nullptr);

    // Sizes the check boxes and the recalculate button to their titles and widens the view
    // when the widest is wider than the Done button, keeping the margins equal.
    void fitWidthToTitles();

    platform::Button* checkButton(int index) const { return m_checkButtons[index]; }
    platform::Button* recalcButton() const { return m_recalcButton; }
    platform::Button* doneButton() const { return m_doneButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    ActivityList m_activities;
    TarvikData::Ref m_tarvikData;
    std::shared_ptr<platform::ArrayController> m_arrayController;
    std::array<platform::Button*, kNumberOfOptions> m_checkButtons{};
    platform::Button* m_recalcButton = nullptr;
    platform::Button* m_doneButton = nullptr;
};

// The activity options popover.
class ActivityOptionsWindowController : public QZShapeWindowController {
public:
    ActivityOptionsWindowController(const TarvikData::ActivityList& activities, TarvikData::Ref tarvikData,
                                    platform::Window* parentWindow = nullptr, const QRectF& anchorFrame = QRectF());
    ActivityOptionsViewController* optionsController() const;
};
