/*
 * Fills the progress sheet shown while a phone syncs: its texts come from localized keys, with the
 * host name read from the pairing info kept since construction. The stop button only asks the
 * shared engine to close its connection. When the sheet ends, the base class hears of it first,
 * then the delegate if it is a NetworkProgressSheetDelegate.
 */
#include "src/app/NetworkProgressSheetController.h"

#include "platform/core/Localization.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include "src/network/TarvikNetworkEngine.h"
#include "src/network/TarvikNetworkMessage.h"

using platform::localized;

NetworkProgressSheetController::NetworkProgressSheetController(platform::Document* document, platform::CodedValue peerInfo)
    : ProgressSheetController(document), m_peerInfo(std::move(peerInfo))
{
}

QString NetworkProgressSheetController::mainMessage() const
{
    const QString host = m_peerInfo.valueForKey(kTarvikNetworkPairingHostNameKey).toString();
    return platform::localizedFormat(QStringLiteral("TarvikNetwork:Syncing with %@"), host);
}

QString NetworkProgressSheetController::subMessage() const
{
    return localized(QStringLiteral("TarvikNetwork:Waiting"));
}

QString NetworkProgressSheetController::buttonTitle() const
{
    return localized(QStringLiteral("TarvikNetwork:Stop Connection"));
}

void NetworkProgressSheetController::awakeFromNib()
{
    ProgressSheetController::awakeFromNib();
    platform::Button* button = stopButton();
    // The frame before sizing fixes the right edge. The width is the larger of the old width and
    // the fitted width plus 16; e.g. old 100 wide ending at 300, fitted 110, gives width 126 at x
    // 174.
    const QRectF before = button->frame();
    button->sizeToFit();
    const double width = std::max(before.width(), button->frame().width() + 16.0);
    button->setFrame(QRectF(before.right() - width, before.y(), width, before.height()));
}

void NetworkProgressSheetController::stopProgressClicked(const platform::ActionArgument&)
{
    // Without a shared engine the click does nothing.
    if (TarvikNetworkEngine* engine = TarvikNetworkEngine::sharedNetwork())
        engine->closeConnection();
}

void NetworkProgressSheetController::didEndSheetWithReturnCode(long returnCode)
{
    ProgressSheetController::didEndSheetWithReturnCode(returnCode);
    if (auto* listener = dynamic_cast<NetworkProgressSheetDelegate*>(delegate()))
        listener->networkProgressSheetDidClose(*this);
}
