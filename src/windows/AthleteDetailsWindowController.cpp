/*
 * Hosts the details controller inside the athlete popover. The window controller makes the full
 * form, points it back at itself and wraps it in a host. The host's view is an empty container
 * sized to the details view. The host forwards disconnect and cancel calls, and on destruction it
 * detaches and tears down the details. For colouring, the window controller reads the header view
 * and its colour from the details.
 */
#include "src/windows/AthleteDetailsWindowController.h"

#include "src/windows/AthleteDetailsViewController.h"

#include "framework/controls/QZViewController.h"

using namespace platform;

AthleteDetailsViewHostController::AthleteDetailsViewHostController(std::shared_ptr<AthleteDetailsViewController> details)
    : m_detailsController(std::move(details))
{
}

AthleteDetailsViewHostController::~AthleteDetailsViewHostController()
{
    // Detaches the window controller before tearDown runs.
    m_detailsController->setWindowController(nullptr);
    m_detailsController->tearDown();
}

void AthleteDetailsViewHostController::loadView()
{
    View* details = m_detailsController->view();
    // The container takes the size of the details view.
    auto* root = new View(QRectF(QPointF(), details->frame().size()));
    setupViewInContainer(*m_detailsController, root, false);
    setView(root);
}

void AthleteDetailsViewHostController::disconnectObject()
{
    m_detailsController->disconnectObject();
}

void AthleteDetailsViewHostController::cancelEdits()
{
    m_detailsController->cancelEdits();
}

AthleteDetailsWindowController::AthleteDetailsWindowController(TarvikData::Ref tarvikData, Window* parentWindow,
                                                               const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    auto details = std::make_shared<AthleteDetailsViewController>(AthleteDetailsViewController::kFullFormName, std::move(tarvikData));
    details->setWindowController(this);
    setViewController(std::make_unique<AthleteDetailsViewHostController>(std::move(details)));
}

AthleteDetailsViewController* AthleteDetailsWindowController::detailsController() const
{
    // Relies on the view controller being the host set in the constructor.
    const auto* host = static_cast<AthleteDetailsViewHostController*>(viewController());
    return host ? host->detailsController() : nullptr;
}

bool AthleteDetailsWindowController::wantsBackgroundViewColorizationWithTopView(View*& topView, Color& color)
{
    AthleteDetailsViewController* details = detailsController();
    // Returns false and leaves topView and color untouched when there are no details.
    if (!details)
        return false;
    topView = details->topContainerView();
    color = details->topContainerViewColor();
    return true;
}
