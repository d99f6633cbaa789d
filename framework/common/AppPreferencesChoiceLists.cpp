/*
 * Builds the fixed, localized choice lists that the preferences UI offers, and turns stored
 * selection indices back into values. buildChoiceLists fills the member lists once: weather texts,
 * weather carousel groups, wind directions, plain text lists, tagged limit lists, and social image
 * sizes paired with their descriptions. Accessors such as activityJoinThresholdSeconds and
 * numberOfDaysToShareWithIPhoneSync read a current index, map it into one of those lists, and fall
 * back to a default when it is out of range. systemSoundNames scans the sound folders on its first
 * call and caches the result. addChoiceListKeys exposes all of these under string keys, converting
 * each list to a QVariant when it is read.
 */
#include "framework/common/AppPreferences.h"

#include "framework/common/LocalizedNameMap.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

using platform::localized;
using platform::Ref;

namespace {

using NameMaps = QList<Ref<LocalizedNameMap>>;

// These 37 base conditions are combined with the prefixes "", "light " and "heavy " to give 111
// weather descriptions. kPresortedWeatherConditions holds the same 37 conditions in a different
// order.
const QStringList kBaseWeatherConditions = {
    QStringLiteral("drizzle"), QStringLiteral("rain"), QStringLiteral("snow"), QStringLiteral("snow grains"),
    QStringLiteral("ice crystals"), QStringLiteral("ice pellets"), QStringLiteral("hail"), QStringLiteral("mist"),
    QStringLiteral("fog"), QStringLiteral("smoke"), QStringLiteral("volcanic ash"), QStringLiteral("widespread dust"),
    QStringLiteral("sand"), QStringLiteral("haze"), QStringLiteral("spray"), QStringLiteral("dust whirls"),
    QStringLiteral("sandstorm"), QStringLiteral("low drifting snow"), QStringLiteral("low drifting widespread dust"),
    QStringLiteral("low drifting sand"), QStringLiteral("blowing snow"), QStringLiteral("blowing widespread dust"),
    QStringLiteral("blowing sand"), QStringLiteral("showers rain"), QStringLiteral("showers snow"),
    QStringLiteral("showers ice pellet"), QStringLiteral("showers hail"), QStringLiteral("showers small hail"),
    QStringLiteral("thunderstorm"), QStringLiteral("thunderstorms and rain"), QStringLiteral("thunderstorms and snow"),
    QStringLiteral("thunderstorms and ice pellets"), QStringLiteral("thunderstorms with hail"),
    QStringLiteral("thunderstorms with small hail"), QStringLiteral("freezing drizzle"), QStringLiteral("freezing rain"),
    QStringLiteral("freezing fog"),
};

// The order of the weather editor's groups.
const QStringList kPresortedWeatherConditions = {
    QStringLiteral("mist"), QStringLiteral("haze"), QStringLiteral("fog"), QStringLiteral("drizzle"),
    QStringLiteral("showers rain"), QStringLiteral("rain"), QStringLiteral("thunderstorms and rain"),
    QStringLiteral("thunderstorm"), QStringLiteral("showers small hail"), QStringLiteral("showers hail"),
    QStringLiteral("hail"), QStringLiteral("thunderstorms with small hail"), QStringLiteral("thunderstorms with hail"),
    QStringLiteral("freezing fog"), QStringLiteral("freezing drizzle"), QStringLiteral("freezing rain"),
    QStringLiteral("showers snow"), QStringLiteral("snow"), QStringLiteral("snow grains"),
    QStringLiteral("low drifting snow"), QStringLiteral("blowing snow"), QStringLiteral("thunderstorms and snow"),
    QStringLiteral("showers ice pellet"), QStringLiteral("ice pellets"), QStringLiteral("thunderstorms and ice pellets"),
    QStringLiteral("ice crystals"), QStringLiteral("dust whirls"), QStringLiteral("widespread dust"),
    QStringLiteral("low drifting widespread dust"), QStringLiteral("blowing widespread dust"), QStringLiteral("sand"),
    QStringLiteral("low drifting sand"), QStringLiteral("blowing sand"), QStringLiteral("sandstorm"),
    QStringLiteral("spray"), QStringLiteral("smoke"), QStringLiteral("volcanic ash"),
};

// The untranslated key stays as the entry's name, and its translation becomes the display text.
Ref<LocalizedNameMap> plainEntry(const QString& key)
{
    return LocalizedNameMap::localizedNameMapWithName(key, localized(key));
}

void sortByLocalizedName(NameMaps& list)
{
    // The sort is stable, so entries whose localized names compare equal keep the order in which
    // they were appended.
    std::stable_sort(list.begin(), list.end(), [](const Ref<LocalizedNameMap>& a, const Ref<LocalizedNameMap>& b) {
        return a->compareLocalizedName(*b) == platform::OrderedAscending;
    });
}

// Only the translations are kept, so callers identify a choice by its position in the list, not by
// its key.
QStringList localizedKeys(std::initializer_list<const char*> keys)
{
    QStringList texts;
    for (const char* key : keys)
        texts.append(localized(QString::fromUtf8(key)));
    return texts;
}

// The tag carries the value the choice stands for, such as a day count. Lists whose entries all
// carry 0 are picked by index alone.
NameMaps limitEntries(std::initializer_list<std::pair<qint64, const char*>> entries)
{
    NameMaps list;
    for (const auto& [tag, key] : entries)
        list.append(LocalizedNameMap::localizedNameMapWithLocalizedName(localized(QString::fromUtf8(key)), tag));
    return list;
}

// The folders where the desktop keeps sound files: the user's own and the system's.
QStringList soundFolders()
{
    QStringList folders;
    // QStandardPaths lists the writable, per-user location first, so the user's folder comes
    // before the system ones.
    for (const QString& dataDir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(QDir(dataDir).filePath(QStringLiteral("sounds")));
    return folders;
}

} // namespace

// Builds one entry for each of the 37 base conditions, all with the same prefix. The qint64
// argument is not read here.
NameMaps AppPreferences::prefixableWeatherDescriptionsWithPrefix(const QString& prefix, qint64)
{
    NameMaps list;
    for (const QString& base : kBaseWeatherConditions)
        list.append(LocalizedNameMap::localizedNameMapWithPrefix(prefix, base));
    return list;
}

// Returns the three intensity variants of one condition in the order light, plain, heavy. The
// carousel shows them as one group.
NameMaps AppPreferences::prefixableWeatherDescriptionsWithName(const QString& name)
{
    return {LocalizedNameMap::localizedNameMapWithPrefix(QStringLiteral("light "), name),
            LocalizedNameMap::localizedNameMapWithPrefix(QString(), name),
            LocalizedNameMap::localizedNameMapWithPrefix(QStringLiteral("heavy "), name)};
}

// Gives 37 groups of three, in the editor's order rather than in alphabetical order.
QList<NameMaps> AppPreferences::prefixableWeatherDescriptionsPresorted()
{
    QList<NameMaps> groups;
    for (const QString& base : kPresortedWeatherConditions)
        groups.append(prefixableWeatherDescriptionsWithName(base));
    return groups;
}

// Must run before any accessor or key that indexes these lists, because the accessors read fixed
// positions in them.
void AppPreferences::buildChoiceLists()
{
    const QStringList cloudStates = {QStringLiteral("overcast"), QStringLiteral("clear"), QStringLiteral("partly cloudy"),
                                     QStringLiteral("mostly cloudy"), QStringLiteral("scattered clouds")};
    for (const QString& state : cloudStates)
        m_weatherDescriptions.append(plainEntry(state));
    // Adds 3 × 37 = 111 prefixed conditions to the 5 cloud states, so 116 entries are sorted
    // together.
    m_weatherDescriptions += prefixableWeatherDescriptionsWithPrefix(QString(), 0);
    m_weatherDescriptions += prefixableWeatherDescriptionsWithPrefix(QStringLiteral("light "), 0);
    m_weatherDescriptions += prefixableWeatherDescriptionsWithPrefix(QStringLiteral("heavy "), 0);
    sortByLocalizedName(m_weatherDescriptions);
    // "unknown" is appended after the sort so that it always stays at the end, whatever its
    // translation sorts as.
    m_weatherDescriptions.append(plainEntry(QStringLiteral("unknown")));

    // Five single-entry groups open the carousel, followed by the 37 three-entry groups and a
    // final "unknown" group, for 43 groups in all.
    for (const QString& state : {QStringLiteral("clear"), QStringLiteral("partly cloudy"), QStringLiteral("scattered clouds"),
                                 QStringLiteral("mostly cloudy"), QStringLiteral("overcast")})
        m_weatherCarouselData.append(NameMaps{plainEntry(state)});
    m_weatherCarouselData += prefixableWeatherDescriptionsPresorted();
    m_weatherCarouselData.append(NameMaps{plainEntry(QStringLiteral("unknown"))});

    for (const char* point : {"N", "NNW", "NW", "WNW", "W", "WSW", "SW", "SSW", "S", "SSE", "SE", "ESE", "E", "ENE", "NE", "NNE"}) {
        const QString name = QString::fromLatin1(point);
        // The "WIND:" prefix applies only to the translation lookup. The entry's name remains the
        // bare compass point, such as "NNW".
        m_windDirections.append(LocalizedNameMap::localizedNameMapWithName(name, localized(QStringLiteral("WIND:") + name)));
    }
    sortByLocalizedName(m_windDirections);
    // VARIABLE and NONE are added after sorting, so they always stay last, in that order.
    m_windDirections.append(LocalizedNameMap::localizedNameMapWithName(QStringLiteral("VARIABLE"), localized(QStringLiteral("WIND:VARIABLE"))));
    m_windDirections.append(LocalizedNameMap::localizedNameMapWithName(QStringLiteral("NONE"), localized(QStringLiteral("WIND:NONE"))));

    m_moodDescriptions = localizedKeys({"aggressive", "fine", "normal", "poor"});
    m_constitutionDescriptions = localizedKeys({"strong", "fit", "weak", "recovering"});
    m_intensityDescriptions = localizedKeys({"race", "heavy", "medium", "light"});
    m_equipmentDescriptions = localizedKeys({"Running Shoes", "Racing Bike", "Mountain Bike", "Hiking Boots", "Other Equipment"});
    m_maintenanceCheckTypeNames = localizedKeys({"UI-EQ-CK:Mileage", "UI-EQ-CK:Duration", "UI-EQ-CK:Usages", "UI-EQ-CK:Expiration"});
    // The thresholds are in minutes, and a stored index selects one of these 13 values.
    // activityJoinThresholdSeconds relies on this count when it clamps to 12.
    m_activityJoinThresholds = {1, 2, 5, 10, 15, 20, 30, 45, 60, 120, 240, 480, 720};

    // The tags are day counts, and 0 stands for "all". The default index 1 used by tagAt selects
    // 30.
    m_iPhoneSyncLimits = limitEntries({{0, "WiFi-Sync:Limit:Sync all activities"},
                                       {30, "WiFi-Sync:Limit:Last 30 days"},
                                       {60, "WiFi-Sync:Limit:Last 60 days"},
                                       {90, "WiFi-Sync:Limit:Last 90 days"},
                                       {365, "WiFi-Sync:Limit:Last year"}});
    m_cloudSyncLimits = limitEntries({{0, "CLOUD:SYNC:LIMIT:Download all activities"},
                                      {30, "CLOUD:SYNC:LIMIT:Last 30 days"},
                                      {60, "CLOUD:SYNC:LIMIT:Last 60 days"},
                                      {90, "CLOUD:SYNC:LIMIT:Last 90 days"},
                                      {365, "CLOUD:SYNC:LIMIT:Last year"}});
    // Every tag is 0, so the method is identified only by its index: 0 Cunningham, 1 Mifflin &
    // Jeor, 2 Harris-Benedict, 3 Simple.
    m_metabolismCalculationMethods = limitEntries({{0, "UI:Metabolism:Method:Cunningham"},
                                                   {0, "UI:Metabolism:Method:Mifflin & Jeor"},
                                                   {0, "UI:Metabolism:Method:Harris-Benedict"},
                                                   {0, "UI:Metabolism:Method:Simple"}});
    m_metabolismActivityLevels = limitEntries({{0, "UI:Metabolism:Activity-Level:Automatic"},
                                               {0, "UI:Metabolism:Activity-Level:Little"},
                                               {0, "UI:Metabolism:Activity-Level:Light"},
                                               {0, "UI:Metabolism:Activity-Level:Moderate"},
                                               {0, "UI:Metabolism:Activity-Level:Heavy"},
                                               {0, "UI:Metabolism:Activity-Level:Very heavy"},
                                               {0, "UI:Metabolism:Activity-Level:Extreme"}});

    // Index 0 is the "no image" choice with a 0×0 size. Each size lines up by index with
    // m_socialPostingImageSizeDescriptions.
    m_socialPostingImageSizes = {QSizeF(0, 0), QSizeF(600, 338), QSizeF(800, 450), QSizeF(1200, 675), QSizeF(1600, 900), QSizeF(2000, 1125)};
    m_socialPostingImageSizeDescriptions.append(
        LocalizedNameMap::localizedNameMapWithLocalizedName(localized(QStringLiteral("SOCIAL:POSTING:IMAGE:NONE")), 0));
    const char* sizeNames[] = {"SOCIAL:POSTING:IMAGE:SMALL", "SOCIAL:POSTING:IMAGE:MEDIUM", "SOCIAL:POSTING:IMAGE:LARGE",
                               "SOCIAL:POSTING:IMAGE:XLARGE", "SOCIAL:POSTING:IMAGE:XXLARGE"};
    // Describes sizes 1 to 5. For example, i = 1 pairs "MEDIUM" with 800 and 450, which are passed
    // into the format's %@ and %ld slots.
    for (int i = 0; i < 5; ++i) {
        const QSizeF size = m_socialPostingImageSizes.at(i + 1);
        const QString text = platform::localizedFormat(QStringLiteral("SOCIAL:POSTING:IMAGE:FORMAT%@%ld%ld"),
                                                       localized(QString::fromLatin1(sizeNames[i])),
                                                       static_cast<qint64>(size.width()), static_cast<qint64>(size.height()));
        m_socialPostingImageSizeDescriptions.append(LocalizedNameMap::localizedNameMapWithLocalizedName(text, 0));
    }
}

const QStringList& AppPreferences::systemSoundNames() const
{
    // The scan runs only once. Sound files added later are not seen until a new instance is
    // created.
    if (!m_systemSoundNames) {
        QSet<QString> names;
        for (const QString& folder : soundFolders()) {
            QDirIterator files(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
            while (files.hasNext())
                names.insert(QFileInfo(files.next()).completeBaseName());
        }
        QStringList sorted(names.begin(), names.end());
        // Locale-aware ordering matches what the user sees in menus, unlike a plain code-point
        // comparison.
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        m_systemSoundNames = sorted;
    }
    return *m_systemSoundNames;
}

qint64 AppPreferences::activityJoinThresholdSeconds() const
{
    // Any index above 12 is clamped to the last threshold. A negative index, once converted to
    // unsigned, also becomes large and lands on 12. For example, index 3 gives 10 minutes, which
    // returns 600 seconds.
    const auto index = static_cast<qsizetype>(std::min<quint64>(m_currentActivityJoinThresholdIndex, 12));
    // If the list is shorter than the index, value() falls back to 60 minutes. The result is
    // multiplied by 60 to convert minutes to seconds.
    return m_activityJoinThresholds.value(index, 60) * 60;
}

namespace {

// A stored index outside its list can only come from edited defaults: it reads as the default.
qint64 tagAt(const NameMaps& list, qint64 index, qint64 defaultIndex)
{
    if (index < 0 || index >= list.size())
        index = defaultIndex;
    return list.at(index)->tag();
}

} // namespace

qint64 AppPreferences::numberOfDaysToShareWithIPhoneSync() const
{
    const qint64 days = tagAt(m_iPhoneSyncLimits, m_currentIPhoneSyncLimitIndex, 1);
    // Any tag below 30 counts as "all", which is returned as 0. Given the stored tags, this only
    // happens when the tag is 0.
    return days < 30 ? 0 : days;
}

qint64 AppPreferences::numberOfDaysToDownloadFromCloudSync() const
{
    // An out-of-range index falls back to list position 1, which gives 30 days.
    return tagAt(m_cloudSyncLimits, m_cloudSyncLimitIndex, 1);
}

double AppPreferences::metabolismActivityLevelFactor() const
{
    // Positions match m_metabolismActivityLevels. Position 0 is "Automatic" and has no fixed
    // factor.
    static const double factors[] = {0.0, 1.2, 1.375, 1.55, 1.725, 1.9, 2.1};
    const qint64 index = m_metabolismActivityLevelIndex;
    // Index 0 and any out-of-range index give 0.0. For example, index 3 ("Moderate") gives 1.55.
    return index >= 1 && index <= 6 ? factors[index] : 0.0;
}

QSizeF AppPreferences::socialPostingImageSizeWithIndex(qint64 index) const
{
    // An invalid index returns the same 0×0 size as the "none" entry at index 0.
    if (index < 0 || index >= m_socialPostingImageSizes.size())
        return QSizeF(0, 0);
    return m_socialPostingImageSizes.at(index);
}

// Maps text shown to the user back to its stored key. The comparison ignores case, and the first
// match wins. Text that matches no entry is returned unchanged, so free-typed values survive.
QString AppPreferences::normalizedDescriptionOf(const QString& text, const NameMaps& list)
{
    for (const Ref<LocalizedNameMap>& entry : list)
        if (entry->localizedName().compare(text, Qt::CaseInsensitive) == 0)
            return entry->name();
    return text;
}

void AppPreferences::addChoiceListKeys(platform::KeyTableBuilder<AppPreferences>& b)
{
    using P = AppPreferences;
    // List values are converted to a QVariant each time the key is read, so readers always see the
    // current list.
    b.computed(QStringLiteral("weatherDescriptions"), [](const P& p) { return platform::kvc::toVariant(p.weatherDescriptions()); });
    b.computed(QStringLiteral("windDirections"), [](const P& p) { return platform::kvc::toVariant(p.windDirections()); });
    b.computed(QStringLiteral("IPhoneSyncLimits"), [](const P& p) { return platform::kvc::toVariant(p.IPhoneSyncLimits()); });
    b.computed(QStringLiteral("cloudSyncLimits"), [](const P& p) { return platform::kvc::toVariant(p.cloudSyncLimits()); });
    b.computed(QStringLiteral("metabolismCalculationMethods"),
               [](const P& p) { return platform::kvc::toVariant(p.metabolismCalculationMethods()); });
    b.computed(QStringLiteral("metabolismActivityLevels"), [](const P& p) { return platform::kvc::toVariant(p.metabolismActivityLevels()); });
    b.computed(QStringLiteral("socialPostingImageSizeDescriptions"),
               [](const P& p) { return platform::kvc::toVariant(p.socialPostingImageSizeDescriptions()); });
    b.computed(QStringLiteral("moodDescriptions"), [](const P& p) { return QVariant(p.moodDescriptions()); });
    b.computed(QStringLiteral("constitutionDescriptions"), [](const P& p) { return QVariant(p.constitutionDescriptions()); });
    b.computed(QStringLiteral("intensityDescriptions"), [](const P& p) { return QVariant(p.intensityDescriptions()); });
    b.computed(QStringLiteral("equipmentDescriptions"), [](const P& p) { return QVariant(p.equipmentDescriptions()); });
    b.computed(QStringLiteral("maintenanceCheckTypeNames"), [](const P& p) { return QVariant(p.maintenanceCheckTypeNames()); });
    // Each group is converted separately, which gives a list of lists that keeps the carousel's
    // grouping.
    b.computed(QStringLiteral("weatherCarouselData"), [](const P& p) {
        QVariantList groups;
        for (const NameMaps& group : p.weatherCarouselData())
            groups.append(platform::kvc::toVariant(group));
        return QVariant(groups);
    });
    b.computed(QStringLiteral("activityJoinThresholds"), [](const P& p) {
        QVariantList minutes;
        for (qint64 value : p.activityJoinThresholds())
            minutes.append(value);
        return QVariant(minutes);
    });
    b.computed(QStringLiteral("systemSoundNames"), [](const P& p) { return QVariant(p.systemSoundNames()); });
    b.computed(QStringLiteral("minActivityJoinThresholdIndex"), [](const P&) { return QVariant(minActivityJoinThresholdIndex()); });
    b.readOnly(QStringLiteral("maxActivityJoinThresholdIndex"), &P::maxActivityJoinThresholdIndex);
    b.readOnly(QStringLiteral("metabolicCalculationUseCunningham"), &P::metabolicCalculationUseCunningham);
    b.readOnly(QStringLiteral("metabolicCalculationUseMifflinStJeor"), &P::metabolicCalculationUseMifflinStJeor);
    b.readOnly(QStringLiteral("metabolicCalculationUseHarrisBenedict"), &P::metabolicCalculationUseHarrisBenedict);
    b.readOnly(QStringLiteral("socialPostingChartImageSize"), &P::socialPostingChartImageSize);
    b.readOnly(QStringLiteral("socialPostingMapImageSize"), &P::socialPostingMapImageSize);
    b.readOnly(QStringLiteral("activityJoinThresholdSeconds"), &P::activityJoinThresholdSeconds);
    // Declares that activityJoinThresholdSeconds is derived from
    // currentActivityJoinThresholdIndex, because its value depends on the index.
    b.dependsOn(QStringLiteral("activityJoinThresholdSeconds"), {QStringLiteral("currentActivityJoinThresholdIndex")});
    b.readOnly(QStringLiteral("numberOfDaysToShareWithIPhoneSync"), &P::numberOfDaysToShareWithIPhoneSync);
    b.readOnly(QStringLiteral("numberOfDaysToDownloadFromCloudSync"), &P::numberOfDaysToDownloadFromCloudSync);
    b.readOnly(QStringLiteral("metabolismActivityLevelFactor"), &P::metabolismActivityLevelFactor);
}
