// The document as the phone-sync engine's delegate: the pairing question, the progress sheet
// and the end of a connection.

#include "src/app/TarvikDocument.h"

#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "src/app/TarvikSyncManager.h"

#include <QPushButton>

using platform::localized;

namespace {

const QString kPairingEscapeKey = QString(QChar(0x1B));

} // namespace

// The engine asks whether to pair with host. The answer comes from a sheet on the main window and
// is handled in pairingAlertEnded.
void TarvikDocument::networkPerformPairing(TarvikNetworkEngine& network, const platform::CodedValue&, const QString& host)
{
    platform::WindowController* main = controller();
    platform::Window* window = main ? main->window() : nullptr;
    if (!window || m_networkPairingAlert) {
        // Nobody to ask (no main window, or a question already open): the phone is refused.
        network.denyPairingRequest();
        return;
    }
    m_networkPairingAlert = std::make_unique<platform::Alert>();
    platform::Alert& alert = *m_networkPairingAlert;
    alert.setMessageText(localized(QStringLiteral("TarvikNetwork:Pairing")));
    alert.setInformativeText(platform::localizedFormat(QStringLiteral("TarvikNetwork:Accept synchronization request from %@"), host));
    alert.addButtonWithTitle(localized(QStringLiteral("TarvikNetwork:Accept")));
    alert.addButtonWithTitle(localized(QStringLiteral("TarvikNetwork:Always Accept")));
    // The third button is also the escape button. Any return other than the first two denies the
    // request.
    alert.setEscapeButton(alert.addButtonWithTitle(localized(QStringLiteral("TarvikNetwork:Deny Pairing"))));
    // Set for each new question. networkDidCloseConnection clears it so a late answer is
    // discarded.
    m_shouldHandleNetwork = true;
    // Behind another sheet of the window the question waits until that one ends.
    TarvikNetworkEngine* engine = &network;
    const platform::WeakPtr<platform::Document> self(this);
    alert.beginSheetModalForWindow(*window, [self, engine](long returnCode) {
        if (auto* document = dynamic_cast<TarvikDocument*>(self.get()))
            document->pairingAlertEnded(*engine, returnCode);
    });
}

void TarvikDocument::pairingAlertEnded(TarvikNetworkEngine& network, long returnCode)
{
    if (m_shouldHandleNetwork) {
        if (returnCode == platform::AlertFirstButtonReturn || returnCode == platform::AlertSecondButtonReturn) {
            // The second button passes true. Either accept button then opens the progress sheet.
            network.acceptPairingRequestAndGeneratePasscode(returnCode == platform::AlertSecondButtonReturn);
            showNetworkProgressSheetWithPeerInfo(network.currentPeerInfo());
        } else {
            network.denyPairingRequest();
        }
    }
    // Released once the alert's own event is done.
    platform::MainQueue::async([alert = std::shared_ptr<platform::Alert>(std::move(m_networkPairingAlert))] {});
}

void TarvikDocument::networkAcceptedPairingRequest(TarvikNetworkEngine& network, const platform::CodedValue&, const QString&)
{
    showNetworkProgressSheetWithPeerInfo(network.currentPeerInfo());
}

void TarvikDocument::networkWillDownloadNextItem(TarvikNetworkEngine&, const QString& description, qint64 index, qint64 total)
{
    updateProgressWithMessage(description, index, total);
}

void TarvikDocument::networkDidDownloadItem(TarvikNetworkEngine&, qint64 index, qint64 total)
{
    // Counts the item as done: finishing item 0 of 4 shows 1/4 = 0.25.
    updateProgressWithMessage(QString(), index + 1, total);
}

void TarvikDocument::networkPeerRequestedItem(TarvikNetworkEngine&, const QString& description, qint64 index, qint64 total)
{
    updateProgressWithMessage(description, index, total);
}

void TarvikDocument::networkDidCloseConnection(TarvikNetworkEngine& network, TarvikNetworkPeer*)
{
    if (m_networkPairingAlert && m_networkPairingAlert->isRunning()) {
        // The phone is gone: the alert's answer must not reach the next connection.
        m_shouldHandleNetwork = false;
        // Ends the sheet with the deny button's code. Since the flag is now cleared,
        // pairingAlertEnded only releases the alert and does not touch the engine.
        m_networkPairingAlert->respond(platform::AlertThirdButtonReturn);
    }
    if (m_networkProgressSheetController)
        m_networkProgressSheetController->dismissProgress();
    // Posted on every close, with the data as sender and the number of activities added.
    platform::NotificationCenter::defaultCenter().post(
        kTarvikNetworkSyncDidFinishNotificationName, m_tarvikData.get(),
        {{kTarvikNetworkSyncDidFinishNotificationNumberOfNewActivitiesKey, network.numberOfActivitiesAdded()}});
}

void TarvikDocument::networkPeerDeclinedSync(TarvikNetworkEngine& network, TarvikNetworkPeer* peer)
{
    // A declined sync ends exactly like a closed connection.
    networkDidCloseConnection(network, peer);
}

void TarvikDocument::showNetworkProgressSheetWithPeerInfo(const platform::CodedValue& peerInfo)
{
    platform::Window* window = windowForSheet();
    // One progress sheet at a time, and only when there is a window to attach it to.
    if (m_networkProgressSheetController || !window)
        return;
    m_networkProgressSheetController = std::make_shared<NetworkProgressSheetController>(this, peerInfo);
    m_networkProgressSheetController->setDelegate(this);
    m_networkProgressSheetController->displaySheetForWindow(window);
}

void TarvikDocument::networkProgressSheetDidClose(NetworkProgressSheetController& sheet)
{
    // Notices from a sheet other than the current one are ignored.
    if (m_networkProgressSheetController.get() != &sheet)
        return;
    // Released after the current event, which is still the sheet's.
    platform::MainQueue::async([sheet = std::move(m_networkProgressSheetController)] {});
}

void TarvikDocument::updateProgressWithMessage(const QString& message, qint64 index, qint64 total)
{
    if (!m_networkProgressSheetController)
        return;
    // A total below 1 gives -1 instead of dividing. For example, index 3 of 12 gives 0.25.
    const double progress = total < 1 ? -1.0 : static_cast<double>(index) / static_cast<double>(total);
    m_networkProgressSheetController->updateProgressWithMessage(message, progress);
}
