/*
 * Writes and reads chart series items as plain keyed archives under their class name. Encoding
 * writes each field under a fixed key and stores the zones flag inverted as hideZones. It leaves
 * out y-axis ends that are unset and forecast days that are not positive. Decoding starts from a
 * default item and fills the fields directly, so no setter runs, no notification is sent and no
 * value-type adjustment is applied. It also maps the older zoneDistribution flag onto the kind.
 */
#include "src/core/library/TarvikDocumentChartConfigurationItem.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using platform::CodedValue;
using Item = TarvikDocumentChartConfigurationItem;

namespace {

// Archive keys, built once by keys() on first use so that each encode and decode reuses the same
// strings. hideZones is the negation of the zones property, and zoneDistribution is read but never
// written.
struct Keys {
    const QString chartType = QStringLiteral("chartType");
    const QString kind = QStringLiteral("kind");
    const QString distributionBasis = QStringLiteral("distributionBasis");
    const QString legendKind = QStringLiteral("legendKind");
    const QString valueType = QStringLiteral("valueType");
    const QString displayType = QStringLiteral("displayType");
    const QString smoothingLevel = QStringLiteral("smoothingLevel");
    const QString barSplitIndex = QStringLiteral("barSplitIndex");
    const QString hideZones = QStringLiteral("hideZones");
    const QString showAverage = QStringLiteral("showAverage");
    const QString syncWithSelection = QStringLiteral("syncWithSelection");
    const QString groupByActivityType = QStringLiteral("groupByActivityType");
    const QString stackedGroups = QStringLiteral("stackedGroups");
    const QString showInactiveLengths = QStringLiteral("showInactiveLengths");
    const QString showAnnotations = QStringLiteral("showAnnotations");
    const QString minYAxisValue = QStringLiteral("minYAxisValue");
    const QString maxYAxisValue = QStringLiteral("maxYAxisValue");
    const QString forecastDays = QStringLiteral("forecastDays");
    // Older archives stored a distribution series as a flag instead of a kind.
    const QString zoneDistribution = QStringLiteral("zoneDistribution");
};

const Keys& keys()
{
    static const Keys k;
    return k;
}

} // namespace

void Item::registerCoding()
{
    static std::once_flag once;
    // std::call_once keeps repeated or concurrent calls from registering the class more than once.
    std::call_once(once, [] {
        platform::registerCodingClass<Item>(QStringLiteral("TarvikDocumentChartConfigurationItem"),
                                            platform::ArchiveClass::Object, &Item::decode);
    });
}

void Item::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    const Keys& k = keys();
    coder.encodeInt32(m_chartType, k.chartType);
    coder.encodeInt32(m_kind, k.kind);
    coder.encodeInt32(m_distributionBasis, k.distributionBasis);
    coder.encodeInt32(m_legendKind, k.legendKind);
    coder.encodeInt32(m_valueType, k.valueType);
    coder.encodeInt32(m_displayType, k.displayType);
    coder.encodeDouble(m_smoothingLevel, k.smoothingLevel);
    coder.encodeInteger(m_barSplitIndex, k.barSplitIndex);
    // The archive keeps the inverse flag: an item showing zones writes hideZones as NO.
    coder.encodeBool(!m_zones, k.hideZones);
    coder.encodeBool(m_showAverage, k.showAverage);
    coder.encodeBool(m_syncWithSelection, k.syncWithSelection);
    coder.encodeBool(m_groupByActivityType, k.groupByActivityType);
    coder.encodeBool(m_stackedGroups, k.stackedGroups);
    coder.encodeBool(m_showInactiveLengths, k.showInactiveLengths);
    coder.encodeBool(m_showAnnotations, k.showAnnotations);
    // Each y-axis end is written as a wrapped number only when it is set, so an automatic axis
    // leaves its key out of the archive.
    if (m_minYAxisValue)
        coder.encodeObject(CodedValue(*m_minYAxisValue), k.minYAxisValue);
    if (m_maxYAxisValue)
        coder.encodeObject(CodedValue(*m_maxYAxisValue), k.maxYAxisValue);
    // The key is present only for a positive forecast; zero or negative values write nothing.
    if (m_forecastDays > 0)
        coder.encodeInteger(m_forecastDays, k.forecastDays);
}

Item::Ref Item::decode(platform::KeyedUnarchiver& coder)
{
    using namespace plaincoding;
    const Keys& k = keys();
    auto item = std::make_shared<Item>();
    item->m_chartType = int(decodeInteger(coder, k.chartType));
    // An archive carrying the older flag takes its kind from it (YES gives distribution, NO gives
    // default) and its kind key is not read; archives without the flag read the kind as written.
    const std::optional<bool> zoneDistribution = decodeBoolIfPresent(coder, k.zoneDistribution);
    item->m_kind = zoneDistribution ? (*zoneDistribution ? TarvikChartItemKindDistribution : TarvikChartItemKindDefault)
                                    : int(decodeInteger(coder, k.kind));
    item->m_distributionBasis = int(decodeInteger(coder, k.distributionBasis));
    item->m_legendKind = int(decodeInteger(coder, k.legendKind));
    item->m_valueType = int(decodeInteger(coder, k.valueType));
    item->m_displayType = int(decodeInteger(coder, k.displayType));
    item->m_smoothingLevel = decodeDouble(coder, k.smoothingLevel);
    item->m_barSplitIndex = decodeInteger(coder, k.barSplitIndex);
    // Inverted back from hideZones, mirroring the encoder.
    item->m_zones = !decodeBool(coder, k.hideZones);
    item->m_showAverage = decodeBool(coder, k.showAverage);
    item->m_syncWithSelection = decodeBool(coder, k.syncWithSelection);
    item->m_groupByActivityType = decodeBool(coder, k.groupByActivityType);
    item->m_stackedGroups = decodeBool(coder, k.stackedGroups);
    item->m_showInactiveLengths = decodeBool(coder, k.showInactiveLengths);
    item->m_showAnnotations = decodeBool(coder, k.showAnnotations);
    // Assigned straight to the optional ends, matching the encoder, which writes them only when
    // set.
    item->m_minYAxisValue = decodeNumber(coder, k.minYAxisValue);
    item->m_maxYAxisValue = decodeNumber(coder, k.maxYAxisValue);
    item->m_forecastDays = decodeInteger(coder, k.forecastDays);
    return item;
}
