/*
 * Holds the AppPreferences operations that do more than get or set one stored value.
 * Hidden-root-node switches flip one flag in a 32-bit bit set and announce the change under the
 * bit set's key, and the key table makes each switch's key depend on that bit set so observers of
 * a switch hear about it. List and map settings are edited as copies and written back through
 * their setters. The phone-sync service lists are written straight into the user-defaults store.
 * The Moveslink helper finds a settings file in the generic data folder and flips one attribute in
 * it byte for byte.
 */
#include "framework/common/AppPreferences.h"

#include "framework/common/CollectionAdditions.h"
#include "platform/core/Log.h"
#include "platform/archive/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// These two names must stay kActivity…/kEquipment…HiddenRootsKey: the hidden-root-node X-macro
// pastes its Tree token into k##Tree##HiddenRootsKey.
const QString kActivityHiddenRootsKey = QStringLiteral("activityGroupsHiddenRootNodes");
const QString kEquipmentHiddenRootsKey = QStringLiteral("equipmentGroupsHiddenRootNodes");
const QString kCurrentlyUpdatingGroupsKey = QStringLiteral("currentlyUpdatingGroups");

} // namespace

// ---------------------------------------------------------------------------
// Hidden root nodes

void AppPreferences::setHiddenRootNode(qint32& field, const QString& key, qint32 flag, bool hidden)
{
    // The runtime flag stays true while the change notifications go out and is cleared only after
    // didChangeValueForKey, so anything that reads it during those notifications sees true.
    setCurrentlyUpdatingGroups(true);
    willChangeValueForKey(key);
    // Sets or clears only the flag's bits. With field 0b0110 and flag 0b0010, hidden=false gives
    // 0b0100, and hidden=true with flag 0b1000 gives 0b1110. The notifications are sent even when
    // the bits do not change.
    field = hidden ? (field | flag) : (field & ~flag);
    didChangeValueForKey(key);
    setCurrentlyUpdatingGroups(false);
}

void AppPreferences::setActivityGroupRootNode(qint32 flag, bool hidden)
{
    setHiddenRootNode(m_activityGroupsHiddenRootNodes, kActivityHiddenRootsKey, flag, hidden);
}

void AppPreferences::setEquipmentGroupRootNode(qint32 flag, bool hidden)
{
    setHiddenRootNode(m_equipmentGroupsHiddenRootNodes, kEquipmentHiddenRootsKey, flag, hidden);
}

// The per-node switches change the bit sets, so observers of a switch follow its bit set.
void AppPreferences::addHiddenRootNodeKeys(platform::KeyTableBuilder<AppPreferences>& b)
{
// Each entry becomes a read-write key backed by its getter and setter, made dependent on its
// tree's bit-set key: an Activity entry depends on kActivityHiddenRootsKey.
#define TARVIK_HIDDEN_ROOT_NODE_KEY(key, Setter, Tree, flag)                               \
    b.property(QStringLiteral(#key), &AppPreferences::key, &AppPreferences::set##Setter); \
    b.dependsOn(QStringLiteral(#key), {k##Tree##HiddenRootsKey});
    TARVIK_HIDDEN_ROOT_NODE_PREFERENCES(TARVIK_HIDDEN_ROOT_NODE_KEY)
#undef TARVIK_HIDDEN_ROOT_NODE_KEY
    b.readOnly(QStringLiteral("equipmentGroupsHiddenRootNodesEquipmentUsage"),
               &AppPreferences::equipmentGroupsHiddenRootNodesEquipmentUsage);
    b.dependsOn(QStringLiteral("equipmentGroupsHiddenRootNodesEquipmentUsage"), {kEquipmentHiddenRootsKey});
}

// ---------------------------------------------------------------------------
// Athlete log panes and last selection

void AppPreferences::setAthleteLogPaneWithTitle(const QString& title, bool collapsed)
{
    // Edits a copy and writes it back through the setter. Collapsing appends without checking
    // whether the title is already in the list.
    QStringList panes = m_collapsedAthleteLogPanes;
    const QStringList removed{title};
    if (collapsed)
        panes.append(title);
    else
        panes = arrayByRemovingObjectsFromArray(panes, &removed);
    setCollapsedAthleteLogPanes(panes);
}

void AppPreferences::setLastSelectedActivityId(const QString& activityId, const QString& documentId)
{
    // A null document id leaves the map unchanged; a null activity id drops the document's entry
    // instead of storing one. An empty but non-null id is stored like any other.
    if (documentId.isNull())
        return;
    QVariantMap ids = m_lastSelectedActivityIds;
    if (activityId.isNull())
        ids.remove(documentId);
    else
        ids.insert(documentId, activityId);
    setLastSelectedActivityIds(ids);
}

QString AppPreferences::LastSelectedActivityIdForDocumentId(const QString& documentId) const
{
    if (documentId.isNull())
        return {};
    // An unknown or null document id yields an empty QString.
    return m_lastSelectedActivityIds.value(documentId).toString();
}

// ---------------------------------------------------------------------------
// Sync folders: remembered as plain paths under the folder URL's text; one resolves
// while the folder still exists.

void AppPreferences::addSecurityScopedSyncItemURL(const QUrl& url)
{
    // Non-local URLs are ignored. The key is the URL's fully encoded text and the value is the
    // absolute path, and a second call for the same URL replaces the entry.
    if (!url.isLocalFile())
        return;
    QVariantMap urls = m_securityScopedSyncItemURLs;
    urls.insert(url.toString(QUrl::FullyEncoded), QFileInfo(url.toLocalFile()).absoluteFilePath());
    setSecurityScopedSyncItemURLs(urls);
}

QUrl AppPreferences::securityScopedSyncItemURLForURL(const QUrl& url) const
{
    const QString path = m_securityScopedSyncItemURLs.value(url.toString(QUrl::FullyEncoded)).toString();
    // A URL never added, or a folder deleted since it was added, gives an invalid QUrl.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    return QUrl::fromLocalFile(path);
}

QList<QUrl> AppPreferences::securityScopedSyncItemURLsForURLs(const QList<QUrl>& urls) const
{
    QList<QUrl> resolved;
    // URLs that do not resolve are dropped, so the result can be shorter than the input and its
    // positions need not match the input's.
    for (const QUrl& url : urls)
        if (const QUrl found = securityScopedSyncItemURLForURL(url); found.isValid())
            resolved.append(found);
    return resolved;
}

// ---------------------------------------------------------------------------
// Phone-sync services, stored directly

void AppPreferences::storeServiceList(const QStringList& list, const QString& key)
{
    QVariantList stored;
    for (const QString& name : list)
        stored.append(name);
    // Written straight into the user-defaults store under the given key, as a QVariantList of the
    // names.
    m_defaults.setObject(stored, key);
}

void AppPreferences::addKnownIPhoneSyncService(const QString& name)
{
    // Adding a name already known stores nothing, so the list holds each name once.
    if (m_knownIPhoneSyncServices.contains(name))
        return;
    m_knownIPhoneSyncServices.append(name);
    storeServiceList(m_knownIPhoneSyncServices, QStringLiteral("knownIPhoneSyncServices"));
}

void AppPreferences::removeKnownIPhoneSyncService(const QString& name)
{
    // removeAll returns how many entries it removed; zero means nothing changed and nothing is
    // stored.
    if (!m_knownIPhoneSyncServices.removeAll(name))
        return;
    storeServiceList(m_knownIPhoneSyncServices, QStringLiteral("knownIPhoneSyncServices"));
}

void AppPreferences::addDisallowedIPhoneSyncService(const QString& name)
{
    if (m_disallowedIPhoneSyncServices.contains(name))
        return;
    m_disallowedIPhoneSyncServices.append(name);
    storeServiceList(m_disallowedIPhoneSyncServices, QStringLiteral("disallowedIPhoneSyncServices"));
}

// Clears both the lists in memory and their stored copies, so neither comes back from the store.
void AppPreferences::forgetSyncPreferences()
{
    m_knownIPhoneSyncServices.clear();
    m_disallowedIPhoneSyncServices.clear();
    m_defaults.removeObjectForKey(QStringLiteral("knownIPhoneSyncServices"));
    m_defaults.removeObjectForKey(QStringLiteral("disallowedIPhoneSyncServices"));
}

// ---------------------------------------------------------------------------
// Phone app panes

QVariantList AppPreferences::addToIOSVisibleViewPane(const QVariant& pane, const QVariantList& panes)
{
    // An invalid pane returns the list unchanged. A valid one is appended even if it is already
    // present.
    if (!pane.isValid())
        return panes;
    QVariantList result = panes;
    result.append(pane);
    return result;
}

QVariantList AppPreferences::removeFromIOSVisibleViewPane(const QVariant& pane, const QVariantList& panes)
{
    if (!pane.isValid())
        return panes;
    const QVariantList removed{pane};
    return arrayByRemovingObjectsFromArray(panes, &removed);
}

void AppPreferences::addIOSVisibleActivityViewPane(const QVariant& pane)
{
    setIOSVisibleActivityViewPanes(addToIOSVisibleViewPane(pane, m_iOSVisibleActivityViewPanes));
}

void AppPreferences::removeIOSVisibleActivityViewPane(const QVariant& pane)
{
    setIOSVisibleActivityViewPanes(removeFromIOSVisibleViewPane(pane, m_iOSVisibleActivityViewPanes));
}

void AppPreferences::addIOSVisibleAthleteViewPane(const QVariant& pane)
{
    setIOSVisibleAthleteViewPanes(addToIOSVisibleViewPane(pane, m_iOSVisibleAthleteViewPanes));
}

void AppPreferences::removeIOSVisibleAthleteViewPane(const QVariant& pane)
{
    setIOSVisibleAthleteViewPanes(removeFromIOSVisibleViewPane(pane, m_iOSVisibleAthleteViewPanes));
}

// ---------------------------------------------------------------------------
// Suunto Moveslink settings

QString AppPreferences::suuntoMovesCountSettingsPath()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString path = QDir(dataFolder).filePath(QStringLiteral("Suunto/Moveslink/Settings.xml"));
    const QFileInfo info(path);
    // Empty when the file is missing or the path is a directory; the overload below treats an
    // empty path as "not found".
    return info.exists() && !info.isDir() ? path : QString();
}

bool AppPreferences::checkOrSetupSuuntoMovesCountApp(bool apply)
{
    return checkOrSetupSuuntoMovesCountApp(apply, suuntoMovesCountSettingsPath());
}

// Returns false for an empty path, a file that cannot be opened or fully read, non-UTF-8 contents,
// or no removeTemporaryFiles="1" attribute. If the attribute is found, apply=false returns true
// without writing, and apply=true returns whether the save succeeded.
bool AppPreferences::checkOrSetupSuuntoMovesCountApp(bool apply, const QString& settingsPath)
{
    if (settingsPath.isEmpty())
        return false;
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    // The file belongs to the Moveslink software: one that is not plain UTF-8 is left alone.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString checked = decoder.decode(bytes);
    if (!readWhole || decoder.hasError()) {
        platform::logLine(QStringLiteral("Suunto Moveslink settings file could not be read"));
        return false;
    }
    // Changed in place, byte for byte, so that nothing else of the file changes.
    const QByteArray asks = QByteArrayLiteral("removeTemporaryFiles=\"1\"");
    // Only the first occurrence is changed. The replacement has the same length, so no other byte
    // of the file moves.
    const qsizetype at = bytes.indexOf(asks);
    if (at < 0)
        return false;
    if (!apply)
        return true;
    bytes.replace(at, asks.size(), QByteArrayLiteral("removeTemporaryFiles=\"0\""));
    // QSaveFile writes to a temporary file and replaces the settings file only on commit, so a
    // failed write leaves the old file as it was.
    QSaveFile out(settingsPath);
    const bool saved = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
    platform::logLine(saved ? QStringLiteral("Successully modified Suunto Moveslink settings file")
                            : QStringLiteral("Failed to save Suunto Moveslink settings file"));
    return saved;
}
