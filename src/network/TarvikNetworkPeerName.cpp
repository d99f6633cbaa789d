/*
 * Builds the announced name from a UUID prefix and the computer name. It cuts first by characters,
 * then by UTF-8 bytes, and each cut steps back over a surrogate pair so that no half character
 * remains.
 */
#include "src/network/TarvikNetworkPeerName.h"

#include "platform/core/Localization.h"

namespace {
constexpr qsizetype kMaximumComputerNameLength = 20;
// Discovery names are DNS labels of at most 63 bytes.
constexpr qsizetype kMaximumPeerNameBytes = 63;
} // namespace

QString TarvikNetworkPeerNameForComputer(const QString& computerName, const QUuid& uuid)
{
    QString name = computerName;
    if (name.isEmpty())
        name = platform::localizedString(QStringLiteral("TarvikNetwork:Unknown Device"), QStringLiteral("Unknown Device"));
    if (name.size() > kMaximumComputerNameLength)
        name.truncate(name.at(kMaximumComputerNameLength).isLowSurrogate() ? kMaximumComputerNameLength - 1
                                                                            : kMaximumComputerNameLength);
    const QString prefix = uuid.toString(QUuid::WithoutBraces).section(QLatin1Char('-'), 0, 0).toUpper();
    QString result = prefix + QLatin1Char('-') + name;
    // Example: the 8-hex prefix plus "-" is 9 bytes, and 20 three-byte characters add 60, for 69
    // in all; two one-character chops bring it to 63.
    while (!result.isEmpty() && result.toUtf8().size() > kMaximumPeerNameBytes)
        result.chop(result.size() >= 2 && result.at(result.size() - 1).isLowSurrogate() ? 2 : 1);
    return result;
}
