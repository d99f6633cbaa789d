/*
 * Runs the sheet that adds one athlete log entry. The constructor builds the entry and an editor
 * around it. awakeFromNib puts the editor's view into the sheet. When the sheet ends, the editor
 * is torn down, and the entry joins the athlete's log only on Done. The delegate is told in either
 * case.
 */
#include "src/windows/NewAthleteItemSheetController.h"

#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/View.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/windows/AthleteItemDetailsViewController.h"

using namespace platform;

NewAthleteItemSheetController::NewAthleteItemSheetController(Document* document, TarvikData::Ref tarvikData)
    : NewObjectSheetController(document),
      m_tarvikData(std::move(tarvikData)),
      m_athlete(m_tarvikData ? m_tarvikData->athleteRef() : nullptr)
{
    // With a current entry, the new one starts as its copy and keeps its values. Otherwise it
    // starts with four default-constructed numbers.
    const TarvikAthleteWeightHistoryItem::Ref latest = m_athlete ? m_athlete->currentHistoryItem() : nullptr;
    m_item = latest ? latest->copy()
                    : std::make_shared<TarvikAthleteWeightHistoryItem>(Date::now(), AthleteLogNumber(), AthleteLogNumber(),
                                                                       AthleteLogNumber(), AthleteLogNumber());
    // Set in both branches, because a copy still carries the old entry's date.
    m_item->setDate(Date::now());
    m_detailsController = std::make_shared<AthleteItemDetailsViewController>(m_tarvikData, TarvikAthleteWeightHistoryItem::List{m_item}, true);
}

NewAthleteItemSheetController::~NewAthleteItemSheetController()
{
    // Also runs here, so the editor is released even if the sheet is destroyed without ending.
    m_detailsController->tearDown();
}

QString NewAthleteItemSheetController::headingText() const
{
    return localized(QStringLiteral("IOS:AthleteLog:Action:Create"));
}

View* NewAthleteItemSheetController::detailsTopContainerView() const
{
    return m_detailsController->topContainerView();
}

ObjectController* NewAthleteItemSheetController::objectController() const
{
    return m_detailsController->itemController();
}

void NewAthleteItemSheetController::awakeFromNib()
{
    NewObjectSheetController::awakeFromNib();
    // Placed at its own height: the sheet grows the container to fit it when the window loads.
    View* details = m_detailsController->view();
    View* container = detailsContainer();
    // The editor keeps its own height and takes the container's width, then follows width changes
    // through the autoresizing mask.
    details->setFrame(QRectF(0, 0, container->frame().width(), details->frame().height()));
    details->setAutoresizingMask(ViewWidthSizable);
    container->addSubview(details);
}

void NewAthleteItemSheetController::didEndSheetWithReturnCode(long returnCode)
{
    // The editor lets go of the entry before it joins the log.
    m_detailsController->tearDown();
    // Any other return code, or a document with no athlete, drops the entry, and didAddItem stays
    // false.
    if (returnCode == kReturnCodeDone && m_athlete) {
        // The dependent values are filled in before the entry is added, so the log never holds it
        // without them.
        m_item->adjustDependendKeys();
        m_athlete->addNewItem(m_item);
        m_didAddItem = true;
    }
    // Called whether or not the entry was added. If the delegate is not a
    // NewAthleteItemSheetDelegate, the cast yields null and no one is told.
    if (auto* receiver = dynamic_cast<NewAthleteItemSheetDelegate*>(delegate()))
        receiver->newAthleteItemSheetDidClose(*this);
}
