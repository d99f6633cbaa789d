/*
 * Declares the two controllers of the activity details popover. The container view controller owns
 * the inspector controller through a shared pointer and keeps non-owning pointers to the slot view
 * and the Done button it builds. The window controller creates that container and supplies the
 * background tint from it. doneEdit has a default sender, so it can be called directly as well as
 * through the button's action.
 */
#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/core/data/TarvikData.h"

#include <memory>

class ActivityDetailsViewController;
class TarvikSelectionChoices;

namespace platform {
class Button;
}

// The popover's content ("ActivityDetails"): the inspector above a Done button, fitted to the
// inspector's height.
class ActivityDetailsViewContainerController : public QZShapeWindowViewController {
    PLATFORM_ACTION_TABLE
public:
    explicit ActivityDetailsViewContainerController(TarvikData::Ref tarvikData);
    ~ActivityDetailsViewContainerController() override;

    ActivityDetailsViewController* detailsController() const { return m_detailsController.get(); }
    void editActivities(const TarvikData::ActivityList& activities, std::shared_ptr<TarvikSelectionChoices> choices);
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void disconnectObject() override;
    void cancelEdits() override;

    platform::View* detailsContainer() const { return m_detailsContainer; }
    platform::Button* doneButton() const { return m_doneButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<ActivityDetailsViewController> m_detailsController;
    // Both stay null until loadView builds the view; the view hierarchy holds them, not this
    // object.
    platform::View* m_detailsContainer = nullptr;
    platform::Button* m_doneButton = nullptr;
};

// The activity details popover, anchored in its parent window; the area behind the
// inspector's top takes the first activity's type colour.
class ActivityDetailsWindowController : public QZShapeWindowController {
public:
    ActivityDetailsWindowController(TarvikData::Ref tarvikData, const TarvikData::ActivityList& activitiesToEdit,
                                    std::shared_ptr<TarvikSelectionChoices> choices, platform::Window* parentWindow = nullptr,
                                    const QRectF& anchorFrame = QRectF());

    ActivityDetailsViewContainerController* containerController() const;
    bool wantsBackgroundViewColorizationWithTopView(platform::View*& topView, platform::Color& color) override;
};
