/*
 * Puts the entry editor into a popover window. The window controller owns a container view
 * controller, and the container holds the details controller by shared pointer and places its view
 * above a Done button. The window controller passes selection changes and the top-strip colour to
 * the details controller through the container. The container passes on disconnect and cancel
 * requests and ends the details controller's observations in its destructor.
 */
#include "src/windows/AthleteItemDetailsWindowController.h"

#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "src/windows/AthleteItemDetailsViewController.h"

using namespace platform;

namespace {

// The height of the strip below the editor that holds the 26-point Done button, set at y 4.
constexpr double kItemContainerDoneHeight = 36.0;

} // namespace

// Extends the base class's action table with doneEdit:, so the button's action string resolves to
// this method.
const ActionTable& AthleteItemDetailsViewContainerController::staticActionTable()
{
    using Self = AthleteItemDetailsViewContainerController;
    static const ActionTable table =
        ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable()).action(QStringLiteral("doneEdit:"), &Self::doneEdit).build();
    return table;
}

// make_shared is needed because bindFields binds the BMI field through weak_from_this. Passing
// false marks the entries as already in the log, so typed values adjust nothing.
AthleteItemDetailsViewContainerController::AthleteItemDetailsViewContainerController(
    TarvikData::Ref tarvikData, const TarvikAthleteWeightHistoryItem::List& items)
    : m_detailsController(std::make_shared<AthleteItemDetailsViewController>(std::move(tarvikData), items, false))
{
}

AthleteItemDetailsViewContainerController::~AthleteItemDetailsViewContainerController()
{
    // Runs while the shared pointer still holds the details controller, whose bindings refer back
    // to it.
    m_detailsController->tearDown();
}

void AthleteItemDetailsViewContainerController::loadView()
{
    const QRectF details = m_detailsController->view()->frame();
    // The root is 36 points taller than the editor. In y-up coordinates the container starts at y
    // 36, so the editor sits above the button; a 400-point editor gives a 436-point root.
    auto* root = new View(QRectF(0, 0, details.width(), details.height() + kItemContainerDoneHeight));
    m_detailsContainer = new View(QRectF(0, kItemContainerDoneHeight, details.width(), details.height()));
    m_detailsContainer->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root->addSubview(m_detailsContainer);
    // x = width − 98 leaves 8 points to the right of the 90-point button, and the mask keeps it at
    // the bottom right when the root is resized.
    m_doneButton = new Button(Button::Type::Push, QRectF(details.width() - 98, 4, 90, 26));
    m_doneButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    m_doneButton->setTarget(this);
    m_doneButton->setAction(QStringLiteral("doneEdit:"));
    // A Return key equivalent lets Return trigger Done.
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_doneButton);
    setView(root);
}

void AthleteItemDetailsViewContainerController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    // The editor's view is placed into the container only after the base class has finished its
    // viewDidLoad.
    m_detailsController->setupViewInContainer(m_detailsContainer, nullptr, QString(), false);
}

void AthleteItemDetailsViewContainerController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void AthleteItemDetailsViewContainerController::disconnectObject()
{
    m_detailsController->disconnectObject();
}

void AthleteItemDetailsViewContainerController::cancelEdits()
{
    m_detailsController->cancelEdits();
}

AthleteItemDetailsWindowController::AthleteItemDetailsWindowController(TarvikData::Ref tarvikData,
                                                                       const TarvikAthleteWeightHistoryItem::List& items,
                                                                       Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    setViewController(std::make_unique<AthleteItemDetailsViewContainerController>(std::move(tarvikData), items));
}

AthleteItemDetailsViewContainerController* AthleteItemDetailsWindowController::containerController() const
{
    // The static_cast relies on the view controller set in the constructor being this container
    // type.
    return static_cast<AthleteItemDetailsViewContainerController*>(viewController());
}

void AthleteItemDetailsWindowController::editItems(const TarvikAthleteWeightHistoryItem::List& items)
{
    if (AthleteItemDetailsViewContainerController* container = containerController())
        container->detailsController()->editItems(items);
}

bool AthleteItemDetailsWindowController::wantsBackgroundViewColorizationWithTopView(View*& topView, Color& color)
{
    // Without a container or a details controller there is no top view to colour, so false is
    // returned.
    AthleteItemDetailsViewController* details = containerController() ? containerController()->detailsController() : nullptr;
    if (!details)
        return false;
    topView = details->topContainerView();
    color = details->topContainerViewColor();
    return true;
}
