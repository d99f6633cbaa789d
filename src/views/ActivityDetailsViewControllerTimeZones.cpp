/*
 * Builds the list of time zones that the details inspector's time-zone menu is filled from. The
 * constructor wraps every identifier that Qt reports in a shared entry, in Qt's order.
 * sharedTimeZones makes one such list on first call and returns it afterwards. Each entry computes
 * its long standard-time name in the current locale on first ask and caches it, keeping the raw
 * identifier when Qt does not recognise the zone.
 */
#include "src/views/ActivityDetailsViewControllerTimeZones.h"

#include "framework/common/transformers/StandaloneDisplayValueTransformers.h"

#include <QLocale>
#include <QTimeZone>

#include <mutex>

std::shared_ptr<ActivityDetailsViewControllerTimeZone>
ActivityDetailsViewControllerTimeZone::activityDetailsViewControllerTimeZoneWithName(const QString& name)
{
    return std::make_shared<ActivityDetailsViewControllerTimeZone>(name);
}

const QString& ActivityDetailsViewControllerTimeZone::localizedName() const
{
    // The cache is a mutable optional, so this const getter can fill it on the first call; later
    // calls return a reference into it.
    if (!m_localizedName) {
        const QTimeZone zone(m_name.toUtf8());
        m_localizedName = zone.isValid() ? zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName, QLocale()) : m_name;
    }
    return *m_localizedName;
}

QString ActivityDetailsViewControllerTimeZone::title() const
{
    return TimezoneDisplayValueTransformer::readableTimeZoneName(m_name);
}

ActivityDetailsViewControllerTimeZones::ActivityDetailsViewControllerTimeZones()
{
    const QList<QByteArray> names = QTimeZone::availableTimeZoneIds();
    m_timezones.reserve(names.size());
    for (const QByteArray& name : names)
        m_timezones.push_back(
            ActivityDetailsViewControllerTimeZone::activityDetailsViewControllerTimeZoneWithName(QString::fromUtf8(name)));
}

ActivityDetailsViewControllerTimeZones& ActivityDetailsViewControllerTimeZones::sharedTimeZones()
{
    static std::mutex lock;
    static ActivityDetailsViewControllerTimeZones* shared = nullptr;
    // The mutex makes sure the first construction happens only once when several threads ask
    // together; every later call returns the same object.
    const std::lock_guard guard(lock);
    if (!shared)
        shared = new ActivityDetailsViewControllerTimeZones;
    return *shared;
}
