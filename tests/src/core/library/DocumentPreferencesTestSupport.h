#pragma once

// Helpers for the tests of the document's chart, zone and track settings: plain keyed
// archives through our own archiver and from the fixtures of an independent writer,
// and counters of notifications and observed changes.

#include "LibraryTestSupport.h"

#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

// The object archived with plain keyed coding under the root key "root".
template <class T>
QByteArray plainArchive(const std::shared_ptr<T>& object)
{
    platform::KeyedArchiver archiver(false);
    archiver.encodeObject(platform::CodedValue(object), QStringLiteral("root"));
    archiver.finishEncoding();
    return archiver.encodedData();
}

// The object of `className` under the root key, read with plain keyed coding; null when unreadable.
template <class T>
std::shared_ptr<T> fromPlainArchive(const QByteArray& data, const QString& className,
                                    const QString& key = QStringLiteral("root"))
{
    registerLibraryClasses();
    platform::Error error;
    const auto object =
        platform::KeyedUnarchiver::unarchivedObjectOfClasses({className}, data, key, &error, false).objectAs<T>();
    EXPECT_TRUE(object) << "no " << className.toStdString() << " under " << key.toStdString() << ": "
                        << error.localizedDescription().toStdString();
    return object;
}

template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object)
{
    return fromPlainArchive<T>(plainArchive(object), object->codingClassName());
}

// One case of a fixture file of tools/make_document_preferences_fixtures.py.
template <class T>
std::shared_ptr<T> fixtureCase(const char* file, const char* key, const QString& className)
{
    return fromPlainArchive<T>(libraryFixture(QString::fromLatin1(file)), className, QString::fromLatin1(key));
}

// The names of the notifications a sender posts while it lives, in order.
class PostedNotifications {
public:
    PostedNotifications(const void* sender, const QStringList& names)
    {
        for (const QString& name : names)
            m_observations.push_back(platform::NotificationCenter::defaultCenter().observe(
                name, sender, [this](const platform::Notification& notification) {
                    posted.append(notification.name);
                    userInfos.append(notification.userInfo);
                }));
    }
    QStringList posted;
    QList<QVariantMap> userInfos;

private:
    std::vector<platform::NotificationObservation> m_observations;
};

// The new values observers of a key are told, in order.
class ObservedValues {
public:
    ObservedValues(platform::Object& object, const QString& key)
        : m_observation(object.observe(key, platform::ObservingOptionNew,
                                       [this](const platform::KeyValueChange& change) {
                                           values.append(change.newValue);
                                           kinds.append(change.kind);
                                       }))
    {
    }
    QVariantList values;
    QList<platform::ChangeKind> kinds;

private:
    platform::KeyValueObservation m_observation;
};
