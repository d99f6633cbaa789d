/*
 * Tests application preferences stored in a UserDefaults file inside a temporary directory.
 * Covered are the locale-dependent unit default, unit bits and their change notices, load-time
 * clamping and defaults, write-back and removal of keys, archived colour and peer values with
 * damaged bytes, choice lists, and bitmasks of hidden group root nodes. Also covered are composite
 * list settings, rewriting of a Moveslink settings file, and discovery of sound files through
 * XDG_DATA_HOME. Several tests reopen the same file, or end a scope before reopening, to prove
 * that values survive a restart.
 */
#include "framework/common/AppPreferences.h"
#include "framework/common/LocalizedNameMap.h"
#include "platform/archive/PeerID.h"
#include "platform/archive/UserDefaults.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own defaults file and a known locale.
class AppPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // de_DE gives the metric default of 1982 that several tests assume.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    }
    // The locale is reset to C, so later tests do not inherit de_DE.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString defaultsPath() const { return dir.filePath(QStringLiteral("defaults.plist")); }
    std::unique_ptr<platform::UserDefaults> openDefaults() const
    {
        return std::make_unique<platform::UserDefaults>(defaultsPath());
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(AppPreferencesTest, UnitOptionDefaultFollowsTheLocaleAndIsNeverStored)
{
    struct Case {
        const char* locale;
        qint64 expected;
    };
    // German and French locales default to 1982 and en_US defaults to 0. In every case the value
    // is derived, not written to the file.
    for (const Case& c : {Case{"de_DE", 1982}, Case{"fr_FR", 1982}, Case{"en_US", 0}}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // A new directory for each locale keeps any stored value from carrying over.
        QTemporaryDir fresh;
        platform::UserDefaults defaults(fresh.filePath(QStringLiteral("d.plist")));
        AppPreferences preferences(defaults);
        EXPECT_EQ(preferences.unitOptions(), c.expected) << c.locale;
        EXPECT_FALSE(defaults.persistentDomain().contains(QStringLiteral("unitOptions")));
    }
}

TEST_F(AppPreferencesTest, UnitSetterChangesBitsNotifiesOnceAndSurvivesRestart)
{
    {
        auto defaults = openDefaults();
        AppPreferences preferences(*defaults);
        ASSERT_EQ(preferences.unitOptions(), 1982);
        int unitNotices = 0, weightNotices = 0, nameNotices = 0;
        auto units = preferences.observe(QStringLiteral("unitOptions"), 0, [&](const platform::KeyValueChange&) { ++unitNotices; });
        auto weight = preferences.observe(QStringLiteral("metricUnitsForWeight"), 0, [&](const platform::KeyValueChange&) { ++weightNotices; });
        auto name = preferences.observe(QStringLiteral("weightUnitName"), 0, [&](const platform::KeyValueChange&) { ++nameNotices; });

        // Clearing metric weight changes 1982 to 1950, a difference of one 32 bit. The options,
        // the weight flag and the weight unit name are each announced once.
        preferences.setMetricUnitsForWeight(false);
        EXPECT_EQ(preferences.unitOptions(), 1950);
        EXPECT_EQ(unitNotices, 1);
        EXPECT_EQ(weightNotices, 1);
        EXPECT_EQ(nameNotices, 1);
        EXPECT_EQ(preferences.weightUnitName(), QStringLiteral("lbs"));

        preferences.setMetricUnitsForDistance(true); // already set: nothing changes or is announced
        EXPECT_EQ(unitNotices, 1);
        EXPECT_FALSE(preferences.dhmsUnitsForTimeIntervals());
        EXPECT_EQ(preferences.timeIntervalUnitName(), QStringLiteral("h:m:s"));
    }
    auto defaults = openDefaults();
    AppPreferences reopened(*defaults);
    EXPECT_EQ(reopened.unitOptions(), 1950);
    // 0 switches every unit to non-metric: miles, and temperature shown as U+2109.
    reopened.setUnitOptions(0);
    EXPECT_EQ(reopened.distanceUnitName(), QStringLiteral("mi"));
    EXPECT_EQ(reopened.temperatureUnitName(), QString(QChar(0x2109)));
}

TEST_F(AppPreferencesTest, LoadRules)
{
    struct Case {
        const char* key;
        QVariant stored;
        std::function<QVariant(const AppPreferences&)> read;
        QVariant expected;
    };
    // Worked values: an index of 13 or -1 falls back to 8, while 12 is kept. A stored false still
    // reads true for the Garmin FIT flag. The integer 1 reads as true. A missing device name gives
    // its default. Sync limit index 9 gives 30 days, and activity level index 7 gives a factor of
    // 0.
    const Case cases[] = {
        {"currentActivityJoinThresholdIndex", qint64(13), [](const AppPreferences& p) { return QVariant(p.currentActivityJoinThresholdIndex()); }, quint64(8)},
        {"currentActivityJoinThresholdIndex", qint64(12), [](const AppPreferences& p) { return QVariant(p.currentActivityJoinThresholdIndex()); }, quint64(12)},
        {"currentActivityJoinThresholdIndex", qint64(-1), [](const AppPreferences& p) { return QVariant(p.currentActivityJoinThresholdIndex()); }, quint64(8)},
        {"preferGarminFITDataDuringSync", false, [](const AppPreferences& p) { return QVariant(p.preferGarminFITDataDuringSync()); }, true},
        {"autosaveDocumentsAndDrafts", qint64(1), [](const AppPreferences& p) { return QVariant(p.autosaveDocumentsAndDrafts()); }, true},
        {"GRaysWinTecWBTDeviceName", QString(), [](const AppPreferences& p) { return QVariant(p.GRaysWinTecWBTDeviceName()); }, QStringLiteral("cu.G-Rays2-SPPslave-1")},
        {"mapTileCounter", qint64(4711), [](const AppPreferences& p) { return QVariant(p.mapTileCounter()); }, qint64(4711)},
        {"cloudSyncLimitIndex", qint64(9), [](const AppPreferences& p) { return QVariant(p.numberOfDaysToDownloadFromCloudSync()); }, qint64(30)},
        {"currentIPhoneSyncLimitIndex", qint64(0), [](const AppPreferences& p) { return QVariant(p.numberOfDaysToShareWithIPhoneSync()); }, qint64(0)},
        {"metabolismActivityLevelIndex", qint64(7), [](const AppPreferences& p) { return QVariant(p.metabolismActivityLevelFactor()); }, 0.0},
    };
    for (const Case& c : cases) {
        QTemporaryDir fresh;
        platform::UserDefaults defaults(fresh.filePath(QStringLiteral("d.plist")));
        // A null QString case stores nothing, so the preference falls back to its default.
        if (c.stored.isValid() && !(c.stored.metaType() == QMetaType::fromType<QString>() && c.stored.toString().isNull()))
            defaults.setObject(c.stored, QString::fromLatin1(c.key));
        AppPreferences preferences(defaults);
        EXPECT_EQ(c.read(preferences), c.expected) << c.key << " stored " << c.stored.toString().toStdString();
    }
}

TEST_F(AppPreferencesTest, WriteBackStoresChangesAndSkipsUnstoredSettings)
{
    auto defaults = openDefaults();
    AppPreferences preferences(*defaults);
    preferences.setLastImportDirectory(QStringLiteral("/tmp/tracks"));
    preferences.setToolsVisible(false);
    preferences.setCurrentActivityJoinThresholdIndex(3);
    preferences.setBikeWheelDiameter(0.5);
    // A maximum of 0 is replaced by 4.
    preferences.setMaximumNumberOfActivitiesInChartAndTrack(0);
    EXPECT_EQ(preferences.maximumNumberOfActivitiesInChartAndTrack(), 4);
    preferences.setFirstWeekDay(2);

    platform::UserDefaults reread(defaultsPath());
    EXPECT_EQ(reread.stringForKey(QStringLiteral("lastImportDirectory")), QStringLiteral("/tmp/tracks"));
    EXPECT_EQ(reread.objectForKey(QStringLiteral("toolsVisible")), QVariant(false));
    EXPECT_EQ(reread.objectForKey(QStringLiteral("currentActivityJoinThresholdIndex")), QVariant(qint64(3)));
    EXPECT_EQ(reread.objectForKey(QStringLiteral("firstWeekDay")), QVariant(qint64(2)));
    // The wheel diameter is not written to the file, so the relaunched instance reads the default
    // of 0.7112.
    EXPECT_FALSE(reread.persistentDomain().contains(QStringLiteral("bikeWheelDiameter")));
    // Join threshold index 3 corresponds to 600 seconds.
    EXPECT_EQ(preferences.activityJoinThresholdSeconds(), 600);

    // A null string removes the key from the file instead of storing it.
    preferences.setLastImportDirectory(QString());
    platform::UserDefaults afterRemoval(defaultsPath());
    EXPECT_FALSE(afterRemoval.persistentDomain().contains(QStringLiteral("lastImportDirectory")));
    AppPreferences relaunched(afterRemoval);
    EXPECT_TRUE(relaunched.lastImportDirectory().isNull());
    EXPECT_DOUBLE_EQ(relaunched.bikeWheelDiameter(), 0.7112);
}

TEST_F(AppPreferencesTest, BackgroundColourIsStoredArchivedAndDamagedDataReadsAsNone)
{
    {
        auto defaults = openDefaults();
        AppPreferences preferences(*defaults);
        preferences.setEffectViewBackgroundColor(platform::Color::calibratedRGB(0.25, 0.5, 0.75, 0.5));
    }
    {
        auto defaults = openDefaults();
        // The colour is kept as archived data under its key.
        EXPECT_FALSE(defaults->dataForKey(QStringLiteral("effectViewBackgroundColor")).isEmpty());
        AppPreferences preferences(*defaults);
        EXPECT_EQ(preferences.effectViewBackgroundColor(), platform::Color::calibratedRGB(0.25, 0.5, 0.75, 0.5));
        // A null colour removes the key.
        preferences.setEffectViewBackgroundColor(platform::Color());
        EXPECT_FALSE(defaults->persistentDomain().contains(QStringLiteral("effectViewBackgroundColor")));
        // Bytes that cannot be unarchived make the preference read as a null colour.
        defaults->setObject(QByteArray("bplist00 damaged"), QStringLiteral("effectViewBackgroundColor"));
    }
    auto defaults = openDefaults();
    AppPreferences preferences(*defaults);
    EXPECT_TRUE(preferences.effectViewBackgroundColor().isNull());
}

TEST_F(AppPreferencesTest, PeerIdentitySurvivesRestartAndDamagedDataReadsAsNone)
{
    const auto peer = std::make_shared<platform::PeerID>(QStringLiteral("Desk"));
    {
        auto defaults = openDefaults();
        AppPreferences preferences(*defaults);
        EXPECT_EQ(preferences.multipeerConnectionPeerID(), nullptr);
        preferences.setMultipeerConnectionPeerID(peer);
    }
    {
        auto defaults = openDefaults();
        AppPreferences preferences(*defaults);
        ASSERT_NE(preferences.multipeerConnectionPeerID(), nullptr);
        EXPECT_EQ(*preferences.multipeerConnectionPeerID(), *peer);
        // Forty 'x' bytes do not unarchive, so the preference reads as no peer.
        defaults->setObject(QByteArray(40, 'x'), QStringLiteral("multipeerConnectionPeerID"));
    }
    auto defaults = openDefaults();
    AppPreferences preferences(*defaults);
    EXPECT_EQ(preferences.multipeerConnectionPeerID(), nullptr);
}

TEST_F(AppPreferencesTest, ChoiceListsHaveTheirEntriesInOrder)
{
    // en_US fixes the names that the list checks compare against.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    auto defaults = openDefaults();
    AppPreferences preferences(*defaults);
    const auto& weather = preferences.weatherDescriptions();
    ASSERT_EQ(weather.size(), 117);
    EXPECT_EQ(weather.last()->name(), QStringLiteral("unknown"));
    qsizetype rain = -1;
    for (qsizetype i = 0; i < weather.size(); ++i)
        if (weather[i]->name() == QLatin1String("rain"))
            rain = i;
    ASSERT_GE(rain, 0);
    // The rain entries are ordered as rain, then heavy rain, then light rain.
    EXPECT_EQ(weather[rain + 1]->name(), QStringLiteral("heavy rain"));
    EXPECT_EQ(weather[rain + 2]->name(), QStringLiteral("light rain"));

    EXPECT_EQ(preferences.weatherCarouselData().size(), 43);
    // Pop-ups bind the lists by key.
    const QVariantList carousel = preferences.valueForKey(QStringLiteral("weatherCarouselData")).toList();
    ASSERT_EQ(carousel.size(), 43);
    EXPECT_EQ(carousel[5].toList().size(), 3);
    // Thirteen thresholds give a highest index of 12, the same bound that the load rules keep.
    EXPECT_EQ(preferences.valueForKey(QStringLiteral("activityJoinThresholds")).toList().size(), 13);
    EXPECT_EQ(preferences.valueForKey(QStringLiteral("maxActivityJoinThresholdIndex")).toLongLong(), 12);
    const auto& wind = preferences.windDirections();
    ASSERT_EQ(wind.size(), 18);
    EXPECT_EQ(wind[16]->name(), QStringLiteral("VARIABLE"));
    EXPECT_EQ(wind[17]->name(), QStringLiteral("NONE"));

    // A known condition is returned in its stored lower-case spelling, and an unknown one comes
    // back unchanged.
    EXPECT_EQ(preferences.normalizedWeatherConditionFor(QStringLiteral("PARTLY CLOUDY")), QStringLiteral("partly cloudy"));
    EXPECT_EQ(preferences.normalizedWeatherConditionFor(QStringLiteral("Sunny spells")), QStringLiteral("Sunny spells"));
    // Index 6 and index -1 both give a 0 × 0 size.
    EXPECT_EQ(preferences.socialPostingImageSizeWithIndex(6), QSizeF(0, 0));
    EXPECT_EQ(preferences.socialPostingImageSizeWithIndex(-1), QSizeF(0, 0));
    EXPECT_EQ(preferences.socialPostingChartImageSize(), QSizeF(600, 338));
    EXPECT_EQ(preferences.socialPostingImageSizeDescriptions()[1]->localizedName(), QStringLiteral("Small (600 × 338)"));
}

TEST_F(AppPreferencesTest, HiddenRootNodesAnnounceTheirChangeInsideTheUpdatingFlag)
{
    auto defaults = openDefaults();
    AppPreferences preferences(*defaults);
    EXPECT_TRUE(preferences.isHiddenActivityGroupRootNode(ActivityGroupRootNodeLocation));
    EXPECT_FALSE(preferences.isHiddenActivityGroupRootNode(ActivityGroupRootNodeRegion));
    EXPECT_TRUE(preferences.isHiddenActivityGroupRootNode(0));
    // The observer records whether the updating flag is set while the change notice fires; after
    // the setter returns, the flag is clear again.
    bool updatingDuringChange = false;
    auto token = preferences.observe(QStringLiteral("activityGroupsHiddenRootNodes"), 0,
                                     [&](const platform::KeyValueChange&) { updatingDuringChange = preferences.currentlyUpdatingGroups(); });
    preferences.setActivityGroupRootNode(ActivityGroupRootNodeRegion, true);
    // The default mask, which hides Location, with Region added reads 3.
    EXPECT_EQ(preferences.activityGroupsHiddenRootNodes(), 3);
    EXPECT_TRUE(updatingDuringChange);
    EXPECT_FALSE(preferences.currentlyUpdatingGroups());
    preferences.setEquipmentGroupRootNode(EquipmentGroupRootNodeUsage, true);
    EXPECT_TRUE(preferences.isHiddenEquipmentGroupRootNode(EquipmentGroupRootNodeUsage));
    // The Usage bit reaches the file as 4096.
    EXPECT_EQ(platform::UserDefaults(defaultsPath()).integerForKey(QStringLiteral("equipmentGroupsHiddenRootNodes")), 4096);
}

TEST_F(AppPreferencesTest, PerNodeSwitchesReadAndSetTheirBit)
{
    auto defaults = openDefaults();
    AppPreferences preferences(*defaults);
    EXPECT_TRUE(preferences.activityGroupsHiddenRootNodesLocation());
    EXPECT_FALSE(preferences.activityGroupsHiddenRootNodesRegion());
    EXPECT_FALSE(preferences.equipmentGroupsHiddenRootNodesUsage());

    int switchNotices = 0;
    auto token = preferences.observe(QStringLiteral("activityGroupsHiddenRootNodesRegion"), 0,
                                     [&](const platform::KeyValueChange&) { ++switchNotices; });
    // The per-node switch set through its key updates the shared mask and announces itself.
    preferences.setValueForKey(true, QStringLiteral("activityGroupsHiddenRootNodesRegion"));
    EXPECT_EQ(preferences.activityGroupsHiddenRootNodes(), 3);
    EXPECT_GE(switchNotices, 1);
    preferences.setActivityGroupRootNode(ActivityGroupRootNodeRegion, false); // the bit set alone
    EXPECT_FALSE(preferences.valueForKey(QStringLiteral("activityGroupsHiddenRootNodesRegion")).toBool());
    EXPECT_GE(switchNotices, 2);

    preferences.setEquipmentGroupsHiddenRootNodesUsage(true);
    EXPECT_EQ(preferences.equipmentGroupsHiddenRootNodes(), 4096);
    EXPECT_TRUE(preferences.valueForKey(QStringLiteral("equipmentGroupsHiddenRootNodesEquipmentUsage")).toBool());
    preferences.setActivityGroupsHiddenRootNodesEquipmentShowRetired(true);
    // Region was cleared above, so the stored mask is the default plus the show-retired switch:
    // 32770.
    EXPECT_EQ(platform::UserDefaults(defaultsPath()).integerForKey(QStringLiteral("activityGroupsHiddenRootNodes")), 32770);
}

TEST_F(AppPreferencesTest, CompositeSettingOperations)
{
    auto defaults = openDefaults();
    AppPreferences preferences(*defaults);
    preferences.setAthleteLogPaneWithTitle(QStringLiteral("Weight"), true);
    preferences.setAthleteLogPaneWithTitle(QStringLiteral("Weight"), true);
    // Setting the pane twice and then clearing it once leaves it expanded.
    preferences.setAthleteLogPaneWithTitle(QStringLiteral("Weight"), false);
    EXPECT_FALSE(preferences.isCollapsedAthleteLogPane(QStringLiteral("Weight")));

    preferences.setLastSelectedActivityId(QStringLiteral("A1"), QStringLiteral("D1"));
    EXPECT_EQ(preferences.LastSelectedActivityIdForDocumentId(QStringLiteral("D1")), QStringLiteral("A1"));
    // An empty activity id removes the document's entry, and once the list is empty the key leaves
    // the file.
    preferences.setLastSelectedActivityId(QString(), QStringLiteral("D1"));
    EXPECT_TRUE(preferences.lastSelectedActivityIds().isEmpty());
    EXPECT_FALSE(platform::UserDefaults(defaultsPath()).persistentDomain().contains(QStringLiteral("lastSelectedActivityIds")));

    preferences.addKnownIPhoneSyncService(QStringLiteral("phone"));
    // Adding the same service twice stores it once.
    preferences.addKnownIPhoneSyncService(QStringLiteral("phone"));
    EXPECT_EQ(platform::UserDefaults(defaultsPath()).stringArrayForKey(QStringLiteral("knownIPhoneSyncServices")), QStringList{QStringLiteral("phone")});
    preferences.forgetSyncPreferences();
    EXPECT_FALSE(platform::UserDefaults(defaultsPath()).persistentDomain().contains(QStringLiteral("knownIPhoneSyncServices")));

    const QUrl folder = QUrl::fromLocalFile(dir.path());
    preferences.addSecurityScopedSyncItemURL(folder);
    EXPECT_EQ(preferences.securityScopedSyncItemURLForURL(folder), folder);
    // A URL that was never added maps to nothing, so the result is empty.
    EXPECT_TRUE(preferences.securityScopedSyncItemURLsForURLs({QUrl::fromLocalFile(QStringLiteral("/no/such/folder"))}).isEmpty());

    EXPECT_TRUE(preferences.shouldDisplayNewUserForm());
    preferences.didSkipIOSNewUserForm();
    // Skipping the form twice stops it from showing and turns on the skip warning.
    preferences.didSkipIOSNewUserForm();
    EXPECT_FALSE(preferences.shouldDisplayNewUserForm());
    EXPECT_TRUE(preferences.shouldDisplayNewUserSkipWarning());
}

TEST_F(AppPreferencesTest, MoveslinkSettingsAreSwitchedOnlyWhenAsked)
{
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    auto write = [&](const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    auto read = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // With false the file is only checked: the result is true and the bytes stay the same. With
    // true, removeTemporaryFiles is rewritten to 0. Once the file is already set, true returns
    // false, and a missing file also returns false.
    write("<Settings removeTemporaryFiles=\"1\" other=\"1\"/>");
    EXPECT_TRUE(AppPreferences::checkOrSetupSuuntoMovesCountApp(false, path));
    EXPECT_EQ(read(), QByteArray("<Settings removeTemporaryFiles=\"1\" other=\"1\"/>"));
    EXPECT_TRUE(AppPreferences::checkOrSetupSuuntoMovesCountApp(true, path));
    EXPECT_EQ(read(), QByteArray("<Settings removeTemporaryFiles=\"0\" other=\"1\"/>"));
    EXPECT_FALSE(AppPreferences::checkOrSetupSuuntoMovesCountApp(true, path));
    EXPECT_FALSE(AppPreferences::checkOrSetupSuuntoMovesCountApp(false, dir.filePath(QStringLiteral("missing.xml"))));
}

TEST_F(AppPreferencesTest, MoveslinkSettingsThatAreNotUtf8AreNeverRewritten)
{
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    // Each text holds bytes that are not valid UTF-8, placed in an attribute, at the end of an
    // attribute and after the element.
    for (const QByteArray& text : {QByteArray("<Settings name=\"M\xfcller\" removeTemporaryFiles=\"1\"/>"),
                                   QByteArray("<Settings removeTemporaryFiles=\"1\" name=\"\xc3\"/>"),
                                   QByteArray("<Settings removeTemporaryFiles=\"1\"/>\xe2\x82")}) {
        SCOPED_TRACE(text.toHex().toStdString());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        tarvik::test::LogCapture log;
        EXPECT_FALSE(AppPreferences::checkOrSetupSuuntoMovesCountApp(false, path));
        EXPECT_FALSE(AppPreferences::checkOrSetupSuuntoMovesCountApp(true, path));
        // Each refusal writes a log line and leaves the file byte for byte as it was.
        EXPECT_FALSE(log.lines.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), text);
    }
}

TEST_F(AppPreferencesTest, SystemSoundNamesComeFromTheDesktopSoundFolders)
{
    const QString home = dir.filePath(QStringLiteral("data"));
    // The sound files are placed under XDG_DATA_HOME/sounds/theme/stereo.
    QDir().mkpath(home + QStringLiteral("/sounds/theme/stereo"));
    for (const char* name : {"bell.oga", "Alarm.wav"}) {
        QFile file(home + QStringLiteral("/sounds/theme/stereo/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.toUtf8());
    auto defaults = openDefaults();
    AppPreferences preferences(*defaults);
    const QStringList names = preferences.systemSoundNames();
    // The previous environment value is restored right after the names are read.
    qputenv("XDG_DATA_HOME", previous);
    EXPECT_TRUE(names.contains(QStringLiteral("bell")));
    EXPECT_TRUE(names.contains(QStringLiteral("Alarm")));
    // Names are listed without their extensions, with Alarm ahead of bell.
    EXPECT_LT(names.indexOf(QStringLiteral("Alarm")), names.indexOf(QStringLiteral("bell")));
}
