/*
 * Implements the application preferences. It registers default values, reads every setting from
 * the user defaults into fields, and writes changes back by observing its own properties. The key
 * lists are X-macros, each applied with a small local macro to register a default, load a field,
 * observe a key or add a key-table entry, so one list entry reaches every step. Settings outside
 * the lists, integer values read as booleans, and the colour and peer ID stored as archived data
 * are handled by hand with their own keys. A setter changes its field and notifies;
 * observeValueForKeyPath then reads the value back through the key table and stores it according
 * to the kind named by its context.
 */
#include "framework/common/AppPreferences.h"

#include "framework/common/DateAdditions.h"
#include "framework/common/LocalizedNameMap.h"
#include "platform/graphics/ColorCoding.h"
#include "platform/archive/PeerID.h"
#include "platform/archive/UserDefaults.h"

#include <QLocale>

namespace {

// Keys of the settings handled by hand; observation, write-back and the key table all go by these
// same names.
const QString kUnitOptionsKey = QStringLiteral("unitOptions");
const QString kMaximumActivitiesKey = QStringLiteral("maximumNumberOfActivitiesInChartAndTrack");
const QString kBikeWheelDiameterKey = QStringLiteral("bikeWheelDiameter");
const QString kPreferGarminFITKey = QStringLiteral("preferGarminFITDataDuringSync");
const QString kEffectViewBackgroundColorKey = QStringLiteral("effectViewBackgroundColor");
const QString kPeerIDKey = QStringLiteral("multipeerConnectionPeerID");
const QString kKnownServicesKey = QStringLiteral("knownIPhoneSyncServices");
const QString kDisallowedServicesKey = QStringLiteral("disallowedIPhoneSyncServices");
// Replaces a stored join-threshold index that is out of range.
constexpr quint64 kDefaultJoinThresholdIndex = 8;
constexpr double kDefaultBikeWheelDiameter = 0.7112; // 28 inches

// Lets the write-back store a string list as a plain list and test it for emptiness as one.
QVariantList toVariantList(const QStringList& strings)
{
    QVariantList list;
    list.reserve(strings.size());
    for (const QString& string : strings)
        list.append(string);
    return list;
}

} // namespace

QVariantMap AppPreferencesDefaultValues()
{
    QVariantMap defaults;
// Each list macro calls the given macro as (key, Setter, value); the string form wraps value in
// QStringLiteral, so string defaults must be literals.
#define TARVIK_REGISTER(key, Setter, value) defaults.insert(QStringLiteral(#key), value);
#define TARVIK_REGISTER_INTEGER(key, Setter, value) defaults.insert(QStringLiteral(#key), QVariant::fromValue<qint64>(value));
#define TARVIK_REGISTER_STRING(key, Setter, value) defaults.insert(QStringLiteral(#key), QStringLiteral(value));
    TARVIK_BOOL_PREFERENCES(TARVIK_REGISTER)
    TARVIK_INTEGER_PREFERENCES(TARVIK_REGISTER_INTEGER)
    TARVIK_UNSIGNED_PREFERENCES(TARVIK_REGISTER_INTEGER)
    TARVIK_INT32_PREFERENCES(TARVIK_REGISTER_INTEGER)
    TARVIK_STRING_PREFERENCES(TARVIK_REGISTER_STRING)
#undef TARVIK_REGISTER
#undef TARVIK_REGISTER_INTEGER
#undef TARVIK_REGISTER_STRING
    defaults.insert(kPreferGarminFITKey, true);
    defaults.insert(kMaximumActivitiesKey, QVariant::fromValue<qint64>(4));
    defaults.insert(kBikeWheelDiameterKey, kDefaultBikeWheelDiameter);
    // A metric locale starts with every metric flag, and any other locale starts with 0.
    // kMetricUnitOptions leaves the day-format bit clear, so that bit starts clear either way.
    const bool metric = QLocale().measurementSystem() == QLocale::MetricSystem;
    defaults.insert(kUnitOptionsKey, QVariant::fromValue<qint64>(metric ? kMetricUnitOptions : 0));
    defaults.insert(QStringLiteral("IOSUIBehaviorEditsWithTap"), false);
    defaults.insert(QStringLiteral("useHealthKitMonitor"), true);
    return defaults;
}

AppPreferences& AppPreferences::sharedPreferences()
{
    // Function-local statics are created once, safely against concurrent first use.
    static AppPreferences* shared = [] {
        // The instance is never deleted, so its destructor and stopObserving never run for it.
        auto* preferences = new AppPreferences(platform::UserDefaults::standard());
        // Calendars take the first weekday once per launch; later changes wait for a relaunch.
        setCustomFirstWeekDay(static_cast<int>(preferences->firstWeekDay()));
        return preferences;
    }();
    return *shared;
}

AppPreferences::AppPreferences(platform::UserDefaults& defaults) : m_defaults(defaults)
{
    // Defaults are registered before load so that unset keys read their registered values. load
    // assigns the fields directly, so nothing is written back during construction, and observation
    // starts only at the end.
    m_defaults.registerDefaults(AppPreferencesDefaultValues());
    load();
    buildChoiceLists();
    startObserving();
}

AppPreferences::~AppPreferences()
{
    stopObserving();
}

void AppPreferences::load()
{
    const platform::UserDefaults& d = m_defaults;
// Each loader ignores the remaining macro arguments. The runtime lists are not loaded, so those
// fields start at false or 0 on every launch.
#define TARVIK_LOAD_BOOL(key, ...) m_##key = d.boolForKey(QStringLiteral(#key));
#define TARVIK_LOAD_INTEGER(key, ...) m_##key = d.integerForKey(QStringLiteral(#key));
#define TARVIK_LOAD_UNSIGNED(key, ...) m_##key = static_cast<quint64>(d.integerForKey(QStringLiteral(#key)));
#define TARVIK_LOAD_INT32(key, ...) m_##key = static_cast<qint32>(d.integerForKey(QStringLiteral(#key)));
#define TARVIK_LOAD_STRING(key, ...) m_##key = d.stringForKey(QStringLiteral(#key));
#define TARVIK_LOAD_STRING_ARRAY(key, ...) m_##key = d.stringArrayForKey(QStringLiteral(#key));
#define TARVIK_LOAD_ARRAY(key, ...) m_##key = d.arrayForKey(QStringLiteral(#key));
#define TARVIK_LOAD_DICTIONARY(key, ...) m_##key = d.dictionaryForKey(QStringLiteral(#key));
#define TARVIK_LOAD_DATA(key, ...) m_##key = d.dataForKey(QStringLiteral(#key));
    TARVIK_BOOL_PREFERENCES(TARVIK_LOAD_BOOL)
    TARVIK_BOOL_PREFERENCES_WITHOUT_DEFAULT(TARVIK_LOAD_BOOL)
    TARVIK_INTEGER_PREFERENCES(TARVIK_LOAD_INTEGER)
    TARVIK_INTEGER_PREFERENCES_WITHOUT_DEFAULT(TARVIK_LOAD_INTEGER)
    TARVIK_UNSIGNED_PREFERENCES(TARVIK_LOAD_UNSIGNED)
    TARVIK_INT32_PREFERENCES(TARVIK_LOAD_INT32)
    TARVIK_STRING_PREFERENCES(TARVIK_LOAD_STRING)
    TARVIK_STRING_PREFERENCES_WITHOUT_DEFAULT(TARVIK_LOAD_STRING)
    TARVIK_STRING_ARRAY_PREFERENCES(TARVIK_LOAD_STRING_ARRAY)
    TARVIK_ARRAY_PREFERENCES(TARVIK_LOAD_ARRAY)
    TARVIK_DICTIONARY_PREFERENCES(TARVIK_LOAD_DICTIONARY)
    TARVIK_DATA_PREFERENCES(TARVIK_LOAD_DATA)
#undef TARVIK_LOAD_BOOL
#undef TARVIK_LOAD_INTEGER
#undef TARVIK_LOAD_UNSIGNED
#undef TARVIK_LOAD_INT32
#undef TARVIK_LOAD_STRING
#undef TARVIK_LOAD_STRING_ARRAY
#undef TARVIK_LOAD_ARRAY
#undef TARVIK_LOAD_DICTIONARY
#undef TARVIK_LOAD_DATA

    // Stored as integers by older versions; kept as booleans.
    m_suuntoMoveslink1Enabled = d.integerForKey(QStringLiteral("suuntoMoveslink1Enabled")) != 0;
    // Any nonzero stored integer reads as true, so a stored 2 counts as enabled.
    m_autosaveDocumentsAndDrafts = d.integerForKey(QStringLiteral("autosaveDocumentsAndDrafts")) != 0;

    // When unset, these read the registered defaults: the locale-based options, 4 activities and
    // the default wheel diameter.
    m_unitOptions = d.integerForKey(kUnitOptionsKey);
    m_maximumNumberOfActivitiesInChartAndTrack = d.integerForKey(kMaximumActivitiesKey);
    m_bikeWheelDiameter = d.doubleForKey(kBikeWheelDiameterKey);
    m_knownIPhoneSyncServices = d.stringArrayForKey(kKnownServicesKey);
    m_disallowedIPhoneSyncServices = d.stringArrayForKey(kDisallowedServicesKey);
    // Read by hand because they are stored as archived data rather than as plain values.
    m_effectViewBackgroundColor = platform::colorFromArchivedData(d.dataForKey(kEffectViewBackgroundColorKey));
    m_multipeerConnectionPeerID = platform::PeerID::fromArchivedData(d.dataForKey(kPeerIDKey));

    // A negative stored index reads as a huge unsigned one and is replaced too.
    if (m_currentActivityJoinThresholdIndex > 12)
        m_currentActivityJoinThresholdIndex = kDefaultJoinThresholdIndex;
    // The fallback name is assigned directly, without notification, so it is used but not written
    // to the user defaults.
    if (m_GRaysWinTecWBTDeviceName.isEmpty())
        m_GRaysWinTecWBTDeviceName = QStringLiteral("cu.G-Rays2-SPPslave-1");
}

void AppPreferences::setMaximumNumberOfActivitiesInChartAndTrack(qint64 value)
{
    // 0 or a negative count leaves both the current value and the stored key unchanged.
    if (value < 1)
        return;
    setAndNotify(m_maximumNumberOfActivitiesInChartAndTrack, value, kMaximumActivitiesKey);
}

void AppPreferences::setEffectViewBackgroundColor(const platform::Color& color)
{
    setAndNotify(m_effectViewBackgroundColor, color, kEffectViewBackgroundColorKey);
}

void AppPreferences::setMultipeerConnectionPeerID(std::shared_ptr<platform::PeerID> peerID)
{
    setAndNotify(m_multipeerConnectionPeerID, std::move(peerID), kPeerIDKey);
}

// Every observed key with its write-back context.
QList<std::pair<QString, const QString*>> AppPreferences::observedKeys() const
{
    QList<std::pair<QString, const QString*>> keys;
#define TARVIK_OBSERVE_BOOL(key, ...) keys.append({QStringLiteral(#key), &kAppPreferencesBoolPropertyChangeContext});
#define TARVIK_OBSERVE_INTEGER(key, ...) keys.append({QStringLiteral(#key), &kAppPreferencesIntegerPropertyChangeContext});
#define TARVIK_OBSERVE_OBJECT(key, ...) keys.append({QStringLiteral(#key), &kAppPreferencesObjectPropertyChangeContext});
    TARVIK_BOOL_PREFERENCES(TARVIK_OBSERVE_BOOL)
    TARVIK_BOOL_PREFERENCES_WITHOUT_DEFAULT(TARVIK_OBSERVE_BOOL)
    TARVIK_INTEGER_PREFERENCES(TARVIK_OBSERVE_INTEGER)
    TARVIK_INTEGER_PREFERENCES_WITHOUT_DEFAULT(TARVIK_OBSERVE_INTEGER)
    TARVIK_UNSIGNED_PREFERENCES(TARVIK_OBSERVE_INTEGER)
    TARVIK_INT32_PREFERENCES(TARVIK_OBSERVE_INTEGER)
    TARVIK_STRING_PREFERENCES(TARVIK_OBSERVE_OBJECT)
    TARVIK_STRING_PREFERENCES_WITHOUT_DEFAULT(TARVIK_OBSERVE_OBJECT)
    TARVIK_STRING_ARRAY_PREFERENCES(TARVIK_OBSERVE_OBJECT)
    TARVIK_ARRAY_PREFERENCES(TARVIK_OBSERVE_OBJECT)
    TARVIK_DICTIONARY_PREFERENCES(TARVIK_OBSERVE_OBJECT)
    TARVIK_DATA_PREFERENCES(TARVIK_OBSERVE_OBJECT)
#undef TARVIK_OBSERVE_BOOL
#undef TARVIK_OBSERVE_INTEGER
#undef TARVIK_OBSERVE_OBJECT
    keys.append({kUnitOptionsKey, &kAppPreferencesIntegerPropertyChangeContext});
    keys.append({kMaximumActivitiesKey, &kAppPreferencesIntegerPropertyChangeContext});
    keys.append({kEffectViewBackgroundColorKey, &kAppPreferencesColorPropertyChangeContext});
    keys.append({kPeerIDKey, &kAppPreferencesMCPeerIDPropertyChangeContext});
    return keys;
}

void AppPreferences::startObserving()
{
    // The flag makes both calls idempotent, so observers are never added twice or removed when
    // absent.
    if (m_observing)
        return;
    m_observing = true;
    for (const auto& [key, context] : observedKeys())
        addObserver(this, key, platform::ObservingOptionNew, context);
}

void AppPreferences::stopObserving()
{
    if (!m_observing)
        return;
    m_observing = false;
    // Removes with the same key and context pairs that startObserving added.
    for (const auto& [key, context] : observedKeys())
        removeObserver(this, key, context);
}

void AppPreferences::observeValueForKeyPath(const QString& keyPath, platform::Object*, const platform::KeyValueChange&,
                                            const void* context)
{
    // The value is taken again from the object, not from the change record.
    const QVariant value = valueForKey(keyPath);
    // Contexts are compared by address, not by string content; a context that matches no branch
    // stores nothing.
    if (context == &kAppPreferencesIntegerPropertyChangeContext) {
        // Unsigned and 32-bit settings share this branch and are stored as 64-bit integers; load
        // casts them back to their field types.
        m_defaults.setInteger(value.toLongLong(), keyPath);
    } else if (context == &kAppPreferencesBoolPropertyChangeContext) {
        m_defaults.setBool(value.toBool(), keyPath);
    } else if (context == &kAppPreferencesColorPropertyChangeContext) {
        // An empty archive removes the key instead of storing empty data.
        const QByteArray archive = platform::archivedColorData(value.value<platform::Color>());
        if (archive.isEmpty())
            m_defaults.removeObjectForKey(keyPath);
        else
            m_defaults.setObject(archive, keyPath);
    } else if (context == &kAppPreferencesMCPeerIDPropertyChangeContext) {
        // Uses the field rather than value, which the key table gives as archived data; with no
        // peer ID the key is removed.
        if (m_multipeerConnectionPeerID)
            m_defaults.setObject(m_multipeerConnectionPeerID->archivedData(), keyPath);
        else
            m_defaults.removeObjectForKey(keyPath);
    } else if (context == &kAppPreferencesObjectPropertyChangeContext) {
        // A null text and empty lists, dictionaries and data are nil here: they remove the key.
        QVariant stored = value;
        // String lists become variant lists first, so that an empty one meets the list test below.
        // A non-null empty string is still stored: QString() removes the key, while QString("")
        // writes an empty string.
        if (value.metaType() == QMetaType::fromType<QStringList>())
            stored = toVariantList(value.toStringList());
        const QMetaType type = stored.metaType();
        const bool empty = !stored.isValid() || (type == QMetaType::fromType<QString>() && stored.toString().isNull())
                           || (type == QMetaType::fromType<QByteArray>() && stored.toByteArray().isEmpty())
                           || (type == QMetaType::fromType<QVariantList>() && stored.toList().isEmpty())
                           || (type == QMetaType::fromType<QVariantMap>() && stored.toMap().isEmpty());
        if (empty)
            m_defaults.removeObjectForKey(keyPath);
        else
            m_defaults.setObject(stored, keyPath);
    }
}

const platform::KeyTable& AppPreferences::staticKeyTable()
{
    // Built once, on first call, and chained to Object's table so that inherited keys stay
    // reachable.
    static const platform::KeyTable table = [] {
        platform::KeyTableBuilder<AppPreferences> b(&platform::Object::staticKeyTable());
// Every listed key gets its getter and its set##Setter. The runtime lists are included, so they
// can be reached by key even though they are never loaded or stored.
#define TARVIK_KEY(key, Setter, ...) b.property(QStringLiteral(#key), &AppPreferences::key, &AppPreferences::set##Setter);
        TARVIK_BOOL_PREFERENCES(TARVIK_KEY)
        TARVIK_BOOL_PREFERENCES_WITHOUT_DEFAULT(TARVIK_KEY)
        TARVIK_INTEGER_PREFERENCES(TARVIK_KEY)
        TARVIK_INTEGER_PREFERENCES_WITHOUT_DEFAULT(TARVIK_KEY)
        TARVIK_UNSIGNED_PREFERENCES(TARVIK_KEY)
        TARVIK_INT32_PREFERENCES(TARVIK_KEY)
        TARVIK_STRING_PREFERENCES(TARVIK_KEY)
        TARVIK_STRING_PREFERENCES_WITHOUT_DEFAULT(TARVIK_KEY)
        TARVIK_STRING_ARRAY_PREFERENCES(TARVIK_KEY)
        TARVIK_ARRAY_PREFERENCES(TARVIK_KEY)
        TARVIK_DICTIONARY_PREFERENCES(TARVIK_KEY)
        TARVIK_DATA_PREFERENCES(TARVIK_KEY)
        TARVIK_RUNTIME_BOOL_PREFERENCES(TARVIK_KEY)
        TARVIK_RUNTIME_INTEGER_PREFERENCES(TARVIK_KEY)
#undef TARVIK_KEY
        b.readOnly(kPreferGarminFITKey, &AppPreferences::preferGarminFITDataDuringSync);
        // This setter is the one that ignores values below 1, so writes by key get the same rule.
        // The Garmin FIT key above and the sync service lists below are registered without a
        // setter.
        b.property(kMaximumActivitiesKey, &AppPreferences::maximumNumberOfActivitiesInChartAndTrack,
                   &AppPreferences::setMaximumNumberOfActivitiesInChartAndTrack);
        b.property(kBikeWheelDiameterKey, &AppPreferences::bikeWheelDiameter, &AppPreferences::setBikeWheelDiameter);
        b.property(QStringLiteral("mapTrackHighlightFocusMode"), &AppPreferences::mapTrackHighlightFocusMode,
                   &AppPreferences::setMapTrackHighlightFocusMode);
        b.readOnly(kKnownServicesKey, &AppPreferences::knownIPhoneSyncServices);
        b.readOnly(kDisallowedServicesKey, &AppPreferences::disallowedIPhoneSyncServices);
        b.property(kEffectViewBackgroundColorKey, &AppPreferences::effectViewBackgroundColor,
                   &AppPreferences::setEffectViewBackgroundColor);
        // The peer ID as archived data, or an invalid QVariant when there is none.
        b.computed(kPeerIDKey, [](const AppPreferences& p) {
            return p.m_multipeerConnectionPeerID ? QVariant(p.m_multipeerConnectionPeerID->archivedData()) : QVariant();
        });
        // Helpers add the unit, choice-list and hidden root node keys to the same builder before
        // it is built.
        addUnitKeys(b);
        addChoiceListKeys(b);
        addHiddenRootNodeKeys(b);
        return b.build();
    }();
    return table;
}
