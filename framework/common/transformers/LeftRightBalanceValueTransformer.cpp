/*
 * Converts a signed left/right balance to text with a side prefix, and back. The two static
 * helpers stringForBalance and balanceForString do the work and use no instance state. The display
 * subclass first maps a left share in percent onto the same signed fraction, and maps results back
 * afterwards.
 */
#include "framework/common/transformers/LeftRightBalanceValueTransformer.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NumberParsing.h"

#include <algorithm>
#include <cmath>

using platform::localized;
namespace tf = platform::transformer;

namespace {

const QString kLeftPrefixKey = QStringLiteral("LRT:PREFIX:L ");
const QString kRightPrefixKey = QStringLiteral("LRT:PREFIX:R ");

// Removes the prefix (trimmed, any case) from the start of the text.
bool removePrefix(QString& text, const QString& prefixKey)
{
    // An empty localized prefix never matches, so a missing translation cannot strip any text.
    const QString prefix = localized(prefixKey).trimmed();
    if (prefix.isEmpty() || !text.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    text = text.mid(prefix.size()).trimmed();
    return true;
}

} // namespace

QString TarvikLeftRightBalanceValueTransformer::stringForBalance(double balance)
{
    const QString prefix = balance > 0 ? localized(kLeftPrefixKey) : balance < 0 ? localized(kRightPrefixKey) : QString();
    // Adding 0.5 turns the magnitude into the dominant side's share: -0.02 gives 0.52, printed as
    // R 52.
    return platform::stringWithFormat(localized(QStringLiteral("LRT:FMT:%@%.0f")), prefix, (std::fabs(balance) + 0.5) * 100.0);
}

double TarvikLeftRightBalanceValueTransformer::balanceForString(const QString& input)
{
    QString text = input.trimmed();
    double sign = -1.0;
    if (removePrefix(text, kLeftPrefixKey))
        sign = 1.0;
    else
        removePrefix(text, kRightPrefixKey);
    const double reading = platform::NumberParsing::doubleValue(text);
    // Text that cannot be parsed counts as 100. Otherwise the rounded magnitude is held to 50 to
    // 100, so 48 becomes 50 (balance 0) and 120 becomes 100.
    const double share = std::isnan(reading) ? 100.0 : std::clamp(std::fabs(std::round(reading)), 50.0, 100.0);
    // A share of 52 gives 0.02, which is made negative unless a left prefix was removed.
    return (share / 100.0 - 0.5) * sign;
}

QVariant TarvikLeftRightBalanceValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> balance = tf::numberInput(value);
    return balance ? QVariant(stringForBalance(*balance)) : QVariant();
}

QVariant TarvikLeftRightBalanceValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    if (!tf::respondsToStringValue(value))
        tf::raiseForValue(QStringLiteral("Value (%@) does not respond to -stringValue."), value);
    return balanceForString(tf::stringValue(value));
}

QVariant TarvikLeftRightBalanceDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> leftShare = tf::numberInput(value);
    // A left share of 30 becomes -0.2 and shows as R 70.
    return leftShare ? QVariant(stringForBalance((*leftShare - 50.0) / 100.0)) : QVariant();
}

QVariant TarvikLeftRightBalanceDisplayValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    const QVariant balance = TarvikLeftRightBalanceValueTransformer::reverseTransformedValue(value);
    // Inverts the forward mapping: R 70 gives -0.2, then 30.
    return balance.isValid() ? QVariant(balance.toDouble() * 100.0 + 50.0) : QVariant();
}
