/*
 * Hosts the activity details inspector in a popover. The container controller builds a view with a
 * tall slot for the inspector and a Done button along the bottom. When the view loads, it shrinks
 * itself to the inspector's height and then installs the inspector in the slot. editActivities
 * hands the selection choices and the activities to the inspector and refreshes it, while Done
 * ends editing through finishEditing. The window controller creates the container, gives it the
 * activities before making it the content, and reports the inspector's top view and colour for the
 * background tint.
 */
#include "src/views/ActivityDetailsWindowController.h"

#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "src/views/ActivityDetailsViewController.h"

using namespace platform;

namespace {

// The form's container is laid out taller than any inspector and shrinks to fit it.
constexpr double kDetailsContainerHeight = 800.0;
// The height of the strip below the inspector that holds the Done button.
constexpr double kDoneAreaHeight = 36.0;

} // namespace

const ActionTable& ActivityDetailsViewContainerController::staticActionTable()
{
    using Self = ActivityDetailsViewContainerController;
    // The table is built once. It starts from the base controller's table and adds doneEdit:, so
    // inherited actions still resolve.
    static const ActionTable table =
        ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable()).action(QStringLiteral("doneEdit:"), &Self::doneEdit).build();
    return table;
}

ActivityDetailsViewContainerController::ActivityDetailsViewContainerController(TarvikData::Ref tarvikData)
    : m_detailsController(std::make_shared<ActivityDetailsViewController>(std::move(tarvikData)))
{
}

ActivityDetailsViewContainerController::~ActivityDetailsViewContainerController()
{
    // The inspector is torn down before the shared pointer releases it.
    m_detailsController->tearDown();
}

void ActivityDetailsViewContainerController::loadView()
{
    const double width = 460.0;
    // In y-up coordinates the slot starts at y 36, above the Done strip. The button sits 4 points
    // up in that strip and stays at the bottom right when the view resizes.
    auto* root = new View(QRectF(0, 0, width, kDetailsContainerHeight + kDoneAreaHeight));
    m_detailsContainer = new View(QRectF(0, kDoneAreaHeight, width, kDetailsContainerHeight));
    m_detailsContainer->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root->addSubview(m_detailsContainer);
    m_doneButton = new Button(Button::Type::Push, QRectF(width - 90, 4, 90, 26));
    m_doneButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    m_doneButton->setTarget(this);
    m_doneButton->setAction(QStringLiteral("doneEdit:"));
    // A carriage-return key equivalent lets the Return key press Done.
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_doneButton);
    setView(root);
}

void ActivityDetailsViewContainerController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    View* details = m_detailsController->view();
    // Calling view() loads the inspector. If the inspector is, say, 520 high, the difference is
    // 280 and both the slot and the outer view (836 down to 556) lose 280 points. When the
    // difference is zero or negative, both are left as they are.
    const double difference = m_detailsContainer->frame().height() - details->frame().height();
    if (difference > 0) {
        QRectF container = m_detailsContainer->frame();
        container.setHeight(details->frame().height());
        QRectF own = view()->frame();
        own.setHeight(own.height() - difference);
        // Shrink the outer view first, so that the container's autoresizing does not undo it.
        view()->setFrame(own);
        m_detailsContainer->setFrame(container);
    }
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    // The inspector is installed only after the slot has reached its final height.
    m_detailsController->setupViewInContainer(m_detailsContainer, nullptr, QString(), false);
}

void ActivityDetailsViewContainerController::editActivities(const TarvikData::ActivityList& activities,
                                                            std::shared_ptr<TarvikSelectionChoices> choices)
{
    // The choices are set before the activities, and the display is refreshed only after both are
    // in place.
    m_detailsController->setSelectionChoices(std::move(choices));
    m_detailsController->setActivities(activities);
    m_detailsController->updateDisplay();
}

void ActivityDetailsViewContainerController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void ActivityDetailsViewContainerController::disconnectObject()
{
    m_detailsController->disconnectObject();
}

void ActivityDetailsViewContainerController::cancelEdits()
{
    m_detailsController->cancelEdits();
}

ActivityDetailsWindowController::ActivityDetailsWindowController(TarvikData::Ref tarvikData, const TarvikData::ActivityList& activitiesToEdit,
                                                                 std::shared_ptr<TarvikSelectionChoices> choices, Window* parentWindow,
                                                                 const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    auto container = std::make_unique<ActivityDetailsViewContainerController>(std::move(tarvikData));
    // The activities come first: the inspector's form is made for them when it is shown.
    container->editActivities(activitiesToEdit, std::move(choices));
    setViewController(std::move(container));
}

ActivityDetailsViewContainerController* ActivityDetailsWindowController::containerController() const
{
    // The cast relies on the view controller being the container set in the constructor.
    return static_cast<ActivityDetailsViewContainerController*>(viewController());
}

bool ActivityDetailsWindowController::wantsBackgroundViewColorizationWithTopView(View*& topView, Color& color)
{
    // Without a container or an inspector, no tint is requested.
    ActivityDetailsViewController* details = containerController() ? containerController()->detailsController() : nullptr;
    if (!details)
        return false;
    topView = details->topContainerView();
    color = details->topContainerViewColor();
    return true;
}
