#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One entry of the time-zone menu: the zone's identifier, its localised name and the
// readable title the menu shows.
class ActivityDetailsViewControllerTimeZone {
public:
    explicit ActivityDetailsViewControllerTimeZone(QString name) : m_name(std::move(name)) {}
    static std::shared_ptr<ActivityDetailsViewControllerTimeZone> activityDetailsViewControllerTimeZoneWithName(const QString& name);

    const QString& name() const { return m_name; }
    // Made on first use, then kept.
    const QString& localizedName() const;
    QString title() const;

private:
    QString m_name;
    mutable std::optional<QString> m_localizedName;
};

// Every time zone the system knows, in the system's order: made once for the application.
class ActivityDetailsViewControllerTimeZones {
public:
    using TimeZoneRef = std::shared_ptr<ActivityDetailsViewControllerTimeZone>;

    static ActivityDetailsViewControllerTimeZones& sharedTimeZones();
    const std::vector<TimeZoneRef>& timezones() const { return m_timezones; }

    // A list made anew (what the shared one is made of).
    ActivityDetailsViewControllerTimeZones();

private:
    std::vector<TimeZoneRef> m_timezones;
};
