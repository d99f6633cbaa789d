/*
 * Keeps an in-memory map of stored settings over a map of registered fallbacks, both guarded by
 * one mutex, and saves the stored map as a binary property list. asStored passes every value
 * entering either map through the binary encoder and back, so a getter returns the same type the
 * value will have after a restart. A change marks a write as pending and posts one call to the
 * main queue. The pending write is done by writeIfPending, synchronize, the destructor, a new
 * instance for the same path, or the exit routine of standard(). A process-wide multimap of live
 * instances by path lets a new instance flush the others before it loads the file.
 */
#include "platform/archive/UserDefaults.h"

#include "platform/core/VariantNumbers.h"

#include "platform/core/Date.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NumberParsing.h"
#include "platform/archive/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMultiHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace platform {
namespace {

// The value as the file gives it back (e.g. int as qint64, QStringList as a list,
// QDateTime as Date), or an invalid QVariant when it is no property-list value.
QVariant asStored(const QVariant& value, QString* problem)
{
    Error error;
    // Encoding and decoding once normalises the value: an int 5 comes back as qint64 5, and a
    // QDateTime as a Date. A PlistUID encodes, but it is refused here, so settings never hold one.
    const QByteArray encoded = PropertyList::toBinary(value, &error);
    if (encoded.isEmpty() || value.typeId() == qMetaTypeId<PlistUID>()) {
        *problem = QString::fromLatin1(value.typeName()) + QStringLiteral(" is not a property-list value");
        return {};
    }
    return PropertyList::read(encoded);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // The type ids must match as well as the values, so an equal value of another type, such as
    // double 1.0 over qint64 1, still counts as a change and is written.
    return a.typeId() == b.typeId() && a == b;
}

// The live instances by file, so that a new one reads what another has not written yet.
QMutex instancesMutex;
// A function-local static, so the multimap exists before the first instance registers; it is
// guarded by instancesMutex, not by the instances' own mutexes.
QMultiHash<QString, UserDefaults*>& instances()
{
    static QMultiHash<QString, UserDefaults*> all;
    return all;
}

} // namespace

// m_alive shares a pointer to this object with writes posted to the main thread, whose weak
// pointers expire once it is gone.
UserDefaults::UserDefaults(const QString& path) : m_path(path), m_alive(std::make_shared<UserDefaults*>(this))
{
    QMutexLocker lock(&instancesMutex);
    // Other instances on this path write what is pending before this one reads the file, so it
    // loads their unsaved changes. This runs with instancesMutex held and takes each other
    // instance's mutex in turn.
    for (UserDefaults* other : instances().values(path))
        other->writeIfPending();
    instances().insert(path, this);
    load();
}

UserDefaults::~UserDefaults()
{
    {
        QMutexLocker lock(&instancesMutex);
        // Unregistering first means a new instance on this path no longer reaches this object;
        // whatever is still pending is then written.
        instances().remove(m_path, this);
    }
    writeIfPending();
}

QString UserDefaults::standardPath()
{
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_USER_DEFAULTS");
    // A non-empty environment variable replaces the standard location, and the path it names is
    // used without any check.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarvik/Tarvik.plist");
}

QVariantMap UserDefaults::persistentDomainForName(const QString& domainName)
{
    // A name is a reverse domain: no path separators, no leading dot.
    if (domainName.isEmpty() || domainName.contains(QLatin1Char('/')) || domainName.startsWith(QLatin1Char('.')))
        return {};
    // For "org.example.tool" the file read is org.example.tool.plist in the standard file's
    // folder; a root that is not a dictionary gives an empty map.
    QFile file(QFileInfo(standardPath()).dir().filePath(domainName + QStringLiteral(".plist")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Error error;
    const QVariant root = PropertyList::read(file.readAll(), &error);
    return root.typeId() == QMetaType::QVariantMap ? root.toMap() : QVariantMap();
}

UserDefaults& UserDefaults::standard()
{
    // Built on the first call and destroyed at static teardown; the post routine writes earlier,
    // while the application object is being destroyed.
    static UserDefaults instance(standardPath());
    // Written when the application object goes, while everything it needs is still there.
    static const bool flushedAtQuit = [] {
        qAddPostRoutine([] { standard().writeIfPending(); });
        return true;
    }();
    Q_UNUSED(flushedAtQuit);
    return instance;
}

void UserDefaults::scheduleWriteLocked()
{
    // The caller holds m_mutex. A change made before the posted write runs finds the flag already
    // set and posts nothing, so many changes share one write.
    if (m_writePending)
        return;
    m_writePending = true;
    // Without an application object there is no event loop to run a posted call, so the file is
    // written at once.
    if (!QCoreApplication::instance()) {
        m_writePending = false;
        writeLocked();
        return;
    }
    // The posted call holds only a weak pointer; if this object is destroyed first, lock() returns
    // null and nothing is touched.
    std::weak_ptr<UserDefaults*> alive = m_alive;
    MainQueue::async([alive] {
        if (const std::shared_ptr<UserDefaults*> self = alive.lock())
            (*self)->writeIfPending();
    });
}

void UserDefaults::writeIfPending()
{
    QMutexLocker lock(&m_mutex);
    if (!m_writePending)
        return;
    // The flag is cleared before writing, so a failed write is not tried again until the next
    // change.
    m_writePending = false;
    writeLocked();
}

void UserDefaults::load()
{
    // Runs from the constructor while instancesMutex is held, without taking m_mutex.
    QFile file(m_path);
    // A missing file is a normal first run: the stored map stays empty and nothing is logged.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("Cannot read user defaults %1: %2").arg(m_path, file.errorString()));
        return;
    }
    Error error;
    const QVariant root = PropertyList::read(file.readAll(), &error);
    file.close();
    // Only a dictionary root is accepted; a readable list or string at the root is handled like
    // unreadable bytes.
    if (root.typeId() == QMetaType::QVariantMap) {
        m_persistent = root.toMap();
        return;
    }
    // Keep the damaged file for inspection; the next change starts a fresh one.
    const QString aside = m_path + QStringLiteral(".damaged");
    // An older .damaged file is removed first, because QFile::rename does not overwrite an
    // existing file.
    QFile::remove(aside);
    QFile::rename(m_path, aside);
    logLine(QStringLiteral("Damaged user defaults %1 moved to %2 (%3)")
                .arg(m_path, aside, error.localizedDescription()));
}

bool UserDefaults::writeLocked()
{
    // The caller holds m_mutex. Each write encodes the whole stored map, and registered defaults
    // are never included.
    Error error;
    const QByteArray data = PropertyList::toBinary(m_persistent, &error);
    if (data.isEmpty()) {
        logLine(QStringLiteral("Cannot encode user defaults: %1").arg(error.localizedDescription()));
        return false;
    }
    // Creates the folder, so a first write to a new location can succeed.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the previous file intact.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        logLine(QStringLiteral("Cannot write user defaults %1: %2").arg(m_path, file.errorString()));
        return false;
    }
    return true;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QMutexLocker lock(&m_mutex);
    // Each default is normalised like a stored value, so a registered int reads back as qint64. A
    // value that cannot be stored is logged and skipped while the rest are registered.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        QString problem;
        const QVariant value = asStored(it.value(), &problem);
        if (value.isValid())
            m_registered.insert(it.key(), value);
        else
            logLine(QStringLiteral("Default %1 not registered: %2").arg(it.key(), problem));
    }
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    // Returns a copy made under the lock; each typed getter below calls this once.
    QMutexLocker lock(&m_mutex);
    const auto stored = m_persistent.constFind(key);
    if (stored != m_persistent.cend())
        return *stored;
    return m_registered.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumberVariant(value))
        return isFloatingVariant(value) ? value.toDouble() != 0 : value.toLongLong() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        // Any other text is true only when NumberParsing reads it as a non-zero integer.
        return NumberParsing::longLongValue(text) != 0;
    }
    return false;
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Floating values are handled before the general number case, so they are clamped rather than
    // passed to toLongLong.
    if (isFloatingVariant(value)) {
        const double d = value.toDouble();
        // NaN gives 0. Other doubles are clamped to ±9.2e18, just inside qint64's range, and then
        // truncated, so 1e300 gives 9200000000000000000 and -2.9 gives -2.
        return std::isnan(d) ? 0 : qint64(std::clamp(d, -9.2e18, 9.2e18));
    }
    if (isNumberVariant(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString)
        return NumberParsing::longLongValue(value.toString());
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isNumberVariant(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString)
        return NumberParsing::doubleValue(value.toString());
    return 0;
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Numbers and bools are turned into text by formatDescription; lists, maps, data and dates
    // give a null string.
    if (isNumberVariant(value) || value.typeId() == QMetaType::Bool)
        return formatDescription(value);
    return {};
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // Only an exact QVariantList qualifies; asStored has already turned a QStringList into a list
    // before it reaches either map.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const
{
    QStringList strings;
    for (const QVariant& item : arrayForKey(key)) {
        // A single element that is not text makes the whole result empty, rather than being
        // skipped.
        if (item.typeId() != QMetaType::QString)
            return {};
        strings.append(item.toString());
    }
    return strings;
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

bool UserDefaults::setObject(const QVariant& value, const QString& key)
{
    // An invalid value removes the key, as removeObjectForKey does, and always reports success.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return true;
    }
    QString problem;
    // The value is normalised before the lock is taken; the comparison and insertion then happen
    // under it.
    const QVariant stored = asStored(value, &problem);
    if (!stored.isValid()) {
        logLine(QStringLiteral("User default %1 not stored: %2").arg(key, problem));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    const auto existing = m_persistent.constFind(key);
    // Registered values are not compared, so storing a value equal to its registered default still
    // stores and writes it.
    if (existing != m_persistent.cend() && sameValue(*existing, stored))
        return true;
    m_persistent.insert(key, stored);
    // The value stays in effect for this run even when the file cannot be written.
    scheduleWriteLocked();
    return true;
}

// Whatever setObject returns is dropped here; a refusal is only logged.
void UserDefaults::setBool(bool value, const QString& key) { setObject(QVariant(value), key); }

void UserDefaults::setInteger(qint64 value, const QString& key) { setObject(QVariant(value), key); }

void UserDefaults::setDouble(double value, const QString& key) { setObject(QVariant(value), key); }

void UserDefaults::removeObjectForKey(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    // Only an actual removal posts a write; removing an absent key, or one that is only
    // registered, changes nothing.
    if (m_persistent.remove(key) > 0)
        scheduleWriteLocked();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
    // Stored entries are inserted over the registered ones, so for a key in both maps the stored
    // value wins.
    QVariantMap all = m_registered;
    for (auto it = m_persistent.cbegin(); it != m_persistent.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

QVariantMap UserDefaults::persistentDomain() const
{
    QMutexLocker lock(&m_mutex);
    return m_persistent;
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    // Writes even when nothing is pending. Clearing the flag first means a write posted earlier
    // does nothing when it runs.
    m_writePending = false;
    return writeLocked();
}

} // namespace platform
