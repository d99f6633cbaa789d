/*
 * Turns a status dictionary into short display text: a count block, then the display texts of the
 * entries a verbosity selects, then all blocks joined into one message. The activity and equipment
 * variants differ only in the localized words for zero, one and many items. The methods that take
 * activities or equipment build a fresh dictionary with no comparison and feed it through the same
 * path.
 */
#include "src/core/calc/TarvikDataStatus.h"

#include "platform/core/Localization.h"

namespace {

// An absent entry, or one without a formatted text, gives nullopt, and addStatusText then skips
// it.
std::optional<QString> displayText(const StatusProperties& properties, const QString& key)
{
    const QVariantMap entry = properties.value(key).toMap();
    const auto found = entry.constFind(kTarvikDataStatusFormattedValueKey);
    if (found == entry.constEnd())
        return std::nullopt;
    return found->toString();
}

// The entries whose texts each verbosity adds after the count.
QStringList keysForVerbosity(int verbosity)
{
    // Each level extends the one before it. Any verbosity other than 0, 1 or 2 leaves only the
    // count block.
    switch (verbosity) {
    case 0:
        return {kTarvikDataStatusTotalDistanceKey, kTarvikDataStatusTotalDurationKey};
    case 1:
        return {kTarvikDataStatusTotalDistanceKey, kTarvikDataStatusTotalDurationKey, kTarvikDataStatusTotalCaloriesKey};
    case 2:
        return {kTarvikDataStatusTotalDistanceKey, kTarvikDataStatusTotalDurationKey, kTarvikDataStatusTotalCaloriesKey,
                kTarvikDataStatusTotalAscentKey, kTarvikDataStatusTotalDescentKey};
    default:
        return {};
    }
}

} // namespace

void TarvikDataStatus::addStatusText(const std::optional<QString>& text, QStringList& blocks)
{
    if (text)
        blocks.append(*text);
}

QStringList TarvikDataStatus::statusTextBlocksWithProperties(const StatusProperties& properties, int verbosity,
                                                             const QString& zeroText, const QString& singularText,
                                                             const QString& pluralText)
{
    // A missing count entry reads as 0, so the result is then the zero text alone.
    const qint64 count =
        properties.value(kTarvikDataStatusNumberOfActivitiesKey).toMap().value(kTarvikDataStatusValueKey).toLongLong();
    if (count < 1)
        return {zeroText};
    // The singular word is used only for exactly one item. For example, 3 activities use the
    // plural.
    QStringList blocks{platform::localizedFormat(QStringLiteral("UI-STATUS:%ld %@"), count,
                                                 count == 1 ? singularText : pluralText)};
    for (const QString& key : keysForVerbosity(verbosity))
        addStatusText(displayText(properties, key), blocks);
    return blocks;
}

QStringList TarvikDataStatus::activityStatusTextBlocksWithProperties(const StatusProperties& properties, int verbosity)
{
    return statusTextBlocksWithProperties(properties, verbosity,
                                          platform::localized(QStringLiteral("APP:STATUS:no activities")),
                                          platform::localized(QStringLiteral("APP:STATUS:activity")),
                                          platform::localized(QStringLiteral("APP:STATUS:activities")));
}

QStringList TarvikDataStatus::equipmentStatusTextBlocksWithProperties(const StatusProperties& properties, int verbosity)
{
    return statusTextBlocksWithProperties(properties, verbosity, platform::localized(QStringLiteral("UI-EQ:no equipment")),
                                          platform::localized(QStringLiteral("UI-EQ:item")),
                                          platform::localized(QStringLiteral("UI-EQ:items")));
}

QString TarvikDataStatus::activityStatusMessageTextWithProperties(const StatusProperties& properties, int verbosity)
{
    // The blocks are joined with a localized separator, so the count comes first and the totals
    // follow in key order.
    return activityStatusTextBlocksWithProperties(properties, verbosity)
        .join(platform::localized(QStringLiteral("UI-STATUS:, ")));
}

QString TarvikDataStatus::equipmentStatusMessageTextWithProperties(const StatusProperties& properties, int verbosity)
{
    return equipmentStatusTextBlocksWithProperties(properties, verbosity)
        .join(platform::localized(QStringLiteral("UI-STATUS:, ")));
}

QString TarvikDataStatus::activityStatusMessageWithActivities(const Activities& activities, bool longIntervalFormat,
                                                              int verbosity) const
{
    return activityStatusMessageTextWithProperties(
        activityStatusPropertiesWithActivities(activities, longIntervalFormat, nullptr), verbosity);
}

QString TarvikDataStatus::equipmentStatusMessageWithEquipment(const EquipmentItems& items, bool longIntervalFormat,
                                                              int verbosity) const
{
    return equipmentStatusMessageTextWithProperties(equipmentStatusPropertiesWithEquipment(items, longIntervalFormat, nullptr),
                                                    verbosity);
}

QStringList TarvikDataStatus::activityStatusTextBlocksWithActivities(const Activities& activities, int verbosity) const
{
    // Always uses the short interval format and no comparison.
    return activityStatusTextBlocksWithProperties(activityStatusPropertiesWithActivities(activities, false, nullptr),
                                                  verbosity);
}
