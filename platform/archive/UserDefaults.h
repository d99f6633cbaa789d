#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace platform {

// The application's settings: a persistent domain stored as a binary property
// list (types come back as they went in) over a registration domain of defaults
// that is never written. Changes are written together, atomically, once the main
// thread's event loop turns (at once where there is no application object), and
// whatever is pending when the application or the object goes away: a change set
// per map tile costs no write of its own, and only a process killed within the
// turn of a change loses it. Another instance made for the same file in this
// process reads what is pending. Safe to use from any thread.
//
// Stored values are property-list values: bool, integers (kept as qint64), double,
// QString, QByteArray, platform::Date, and lists and string-keyed maps of these.
class UserDefaults {
public:
    // Defaults stored in the file at `path` (tests give each their own).
    explicit UserDefaults(const QString& path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The application's defaults, in Tarvik/Tarvik.plist under the user's config
    // folder, or in the file named by the environment variable TARVIK_USER_DEFAULTS.
    static UserDefaults& standard();
    static QString standardPath();

    QString path() const { return m_path; }

    // Adds fallback values; later registrations replace earlier ones per key.
    void registerDefaults(const QVariantMap& defaults);

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // True for true, non-zero numbers and texts "YES"/"true" (any case) or a non-zero number.
    bool boolForKey(const QString& key) const;
    // Numbers (truncated) and texts read as numbers; 0 otherwise.
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // Texts, and numbers as text; null otherwise.
    QString stringForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    // The array when every element is a text; empty otherwise.
    QStringList stringArrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;

    // Stores a value; an invalid (nil) value removes the key. A value that is not a
    // property-list value is refused (logged, false). A file that cannot be written is
    // logged when the write is tried; the value then holds for this run only.
    bool setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setDouble(double value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Registered values overlaid with stored ones.
    QVariantMap dictionaryRepresentation() const;
    // The stored values only.
    QVariantMap persistentDomain() const;
    // Another application's stored values, read only: the file "<domain>.plist" beside the
    // standard file. Empty when it is missing or damaged (nothing is moved aside).
    static QVariantMap persistentDomainForName(const QString& domainName);

    // Writes the stored values now; false when the file cannot be written.
    bool synchronize();

private:
    void load();
    bool writeLocked();
    // Marks the stored values changed and asks for one write at the next turn.
    void scheduleWriteLocked();
    void writeIfPending();

    const QString m_path;
    mutable QMutex m_mutex;
    QVariantMap m_persistent;
    QVariantMap m_registered;
    bool m_writePending = false;
    // Lets a write posted to the main thread find out that this object is gone.
    std::shared_ptr<UserDefaults*> m_alive;
};

} // namespace platform
