/*
 * Builds the popover that edits equipment items. The window controller creates a container
 * controller, hands it the items and choices, and installs it. The container's view puts the
 * details editor above a Done bar and sizes itself from the editor's frame. Most container calls,
 * such as edit, disconnect and cancel, are passed to the shared details controller, which is torn
 * down when the container is destroyed. The window controller asks that same details controller
 * for its top view and colour to tint the popover background.
 */
#include "src/windows/EquipmentDetailsWindowController.h"

#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/windows/EquipmentDetailsViewController.h"

using namespace platform;

namespace {

// The Done button is 26 points tall at y = 4, so it leaves 6 points above it in this bar.
constexpr double kEquipmentDoneAreaHeight = 36.0;

} // namespace

const ActionTable& EquipmentDetailsViewContainerController::staticActionTable()
{
    using Self = EquipmentDetailsViewContainerController;
    // Built once, on the first call. It chains to the parent's table so that inherited actions
    // still dispatch, and it adds doneEdit:.
    static const ActionTable table =
        ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable()).action(QStringLiteral("doneEdit:"), &Self::doneEdit).build();
    return table;
}

// The details controller is created here, so detailsController() is non-null for the container's
// whole life.
EquipmentDetailsViewContainerController::EquipmentDetailsViewContainerController(TarvikData::Ref tarvikData)
    : m_detailsController(std::make_shared<EquipmentDetailsViewController>(std::move(tarvikData)))
{
}

EquipmentDetailsViewContainerController::~EquipmentDetailsViewContainerController()
{
    // The shared details controller is torn down whenever the container is destroyed.
    m_detailsController->tearDown();
}

void EquipmentDetailsViewContainerController::loadView()
{
    const QRectF details = m_detailsController->view()->frame();
    // The root is the editor's size plus the 36-point bar.
    auto* root = new View(QRectF(0, 0, details.width(), details.height() + kEquipmentDoneAreaHeight));
    // At y = 36 in y-up coordinates, so the editor sits above the bar.
    m_detailsContainer = new View(QRectF(0, kEquipmentDoneAreaHeight, details.width(), details.height()));
    m_detailsContainer->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root->addSubview(m_detailsContainer);
    // Placed at width − 98 with a width of 90, leaving 8 points on the right. The autoresizing
    // mask keeps it in the bottom right corner.
    m_doneButton = new Button(Button::Type::Push, QRectF(details.width() - 98, 4, 90, 26));
    m_doneButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    m_doneButton->setTarget(this);
    m_doneButton->setAction(QStringLiteral("doneEdit:"));
    // Return presses Done.
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_doneButton);
    setView(root);
}

void EquipmentDetailsViewContainerController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    // Runs after the base class's viewDidLoad and the title have been set. It hands the editor the
    // container view made in loadView.
    m_detailsController->setupViewInContainer(m_detailsContainer, nullptr, QString(), false);
}

void EquipmentDetailsViewContainerController::editEquipment(const QList<Equipment::Ref>& items,
                                                            std::shared_ptr<TarvikSelectionChoices> choices)
{
    m_detailsController->setSelectionChoices(std::move(choices));
    m_detailsController->setEquipmentItems(items);
    // Called last, after the choices and items are set, so the display reflects both.
    m_detailsController->updateDisplay();
}

void EquipmentDetailsViewContainerController::doneEdit(const ActionArgument&)
{
    // Done ends editing through the base class's finishEditing.
    finishEditing();
}

void EquipmentDetailsViewContainerController::disconnectObject()
{
    m_detailsController->disconnectObject();
}

void EquipmentDetailsViewContainerController::cancelEdits()
{
    m_detailsController->cancelEdits();
}

EquipmentDetailsWindowController::EquipmentDetailsWindowController(TarvikData::Ref tarvikData, const QList<Equipment::Ref>& items,
                                                                   std::shared_ptr<TarvikSelectionChoices> choices,
                                                                   Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    auto container = std::make_unique<EquipmentDetailsViewContainerController>(std::move(tarvikData));
    // The items are given to the container before it is installed as the window controller's view
    // controller.
    container->editEquipment(items, std::move(choices));
    setViewController(std::move(container));
}

EquipmentDetailsViewContainerController* EquipmentDetailsWindowController::containerController() const
{
    // The cast holds because the only view controller set in the constructor is the container. It
    // gives null if no view controller is present.
    return static_cast<EquipmentDetailsViewContainerController*>(viewController());
}

bool EquipmentDetailsWindowController::wantsBackgroundViewColorizationWithTopView(View*& topView, Color& color)
{
    // Returns false, meaning no tinting, when there is no container or details controller.
    EquipmentDetailsViewController* details = containerController() ? containerController()->detailsController() : nullptr;
    if (!details)
        return false;
    topView = details->topContainerView();
    color = details->topContainerViewColor();
    return true;
}
