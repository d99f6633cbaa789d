// Sharing from the main window. Of the desktop's sharing services only e-mail has a counterpart
// here: the text becomes the body of a new message through a mailto: address, which carries no
// images.
#include "src/app/TarvikWindowController.h"

#include "src/charts/TarvikUtilities.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/data/TarvikData.h"
#include "src/core/model/Activity.h"

#include "framework/controls/QZLinkOpener.h"
#include "platform/core/Localization.h"

#include <QUrlQuery>

void TarvikWindowController::addSharingActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    builder.action(QStringLiteral("shareUsingEmail:"), &TarvikWindowController::shareUsingEmail);
}

QString TarvikWindowController::sharingText(bool verbose) const
{
    if (!m_tarvikData)
        return {};
    const QString hashTag = platform::localized(QStringLiteral("twfb-Tarvik"));
    if (const ActivityRef activity = currentActivity())
        return TarvikUtilities::composeSharingMessageForActivity(*activity, verbose, hashTag);
    const QString status =
        TarvikDataStatus(m_tarvikData->athlete()).activityStatusMessageWithActivities(currentActivityCollection(), true, 2);
    return status.isEmpty() ? QString() : TarvikUtilities::composeSharingMessageWithStatus(status, hashTag);
}

QUrl TarvikWindowController::mailtoURLWithBody(const QString& text)
{
    // Mail bodies break lines with CR LF.
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("body"), body);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // QUrlQuery leaves '+' as it is, which some mail programs read as a blank.
    url.setQuery(query.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%2B")), QUrl::StrictMode);
    return url;
}

void TarvikWindowController::shareUsingEmail(const platform::ActionArgument&)
{
    const QString text = sharingText(true);
    if (text.trimmed().isEmpty())
        return;
    QZLinkOpener::openLink(mailtoURLWithBody(text).toString(QUrl::FullyEncoded));
}
