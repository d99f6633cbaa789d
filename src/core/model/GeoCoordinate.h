#pragma once

#include "platform/core/Comparison.h"

#include <QString>
#include <cstddef>
#include <QVariant>
#include <string>

// The model's position of one track sample: latitude and longitude in degrees,
// the altitude as recorded and after elevation correction, and the user's
// exclusion flag. A plain value, embedded in every track point. Latitude or
// longitude 0 marks a missing position.
class GeoCoordinate {
public:
    GeoCoordinate() = default;
    GeoCoordinate(double latitude, double longitude, double altitudeRaw, double altitude)
        : m_latitude(latitude), m_longitude(longitude), m_altitudeRaw(altitudeRaw), m_altitude(altitude)
    {
    }
    // One altitude serves as raw and corrected altitude.
    static GeoCoordinate geoCoordinateWithLatitude(double latitude, double longitude, double altitude)
    {
        return GeoCoordinate(latitude, longitude, altitude, altitude);
    }

    double latitude() const { return m_latitude; }
    void setLatitude(double value) { m_latitude = value; }
    double longitude() const { return m_longitude; }
    void setLongitude(double value) { m_longitude = value; }
    double altitudeRaw() const { return m_altitudeRaw; }
    void setAltitudeRaw(double value) { m_altitudeRaw = value; }
    double altitude() const { return m_altitude; }
    void setAltitude(double value) { m_altitude = value; }
    bool isIgnored() const { return m_isIgnored; }
    void setIsIgnored(bool value) { m_isIgnored = value; }

    // A NaN counts as a position: only an exact 0 marks it missing.
    bool isCoordinateValid() const { return m_latitude != 0.0 && m_longitude != 0.0; }
    bool isValid() const { return isCoordinateValid() && !m_isIgnored; }

    // The four numbers without the ignored flag: a copy is never ignored.
    GeoCoordinate copy() const { return GeoCoordinate(m_latitude, m_longitude, m_altitudeRaw, m_altitude); }

    double conditionalAltitude(bool raw) const { return raw ? m_altitudeRaw : m_altitude; }
    void resetAltitude() { m_altitude = m_altitudeRaw; }

    // By latitude, longitude, then raw altitude; NaN compares as the same.
    platform::ComparisonResult compare(const GeoCoordinate& other) const;
    // Both valid and at the same latitude and longitude; altitudes do not count.
    bool isEqualToCoordinate(const GeoCoordinate& other) const;
    bool isSouthWestOf(const GeoCoordinate& other) const
    {
        return m_longitude <= other.m_longitude && m_latitude <= other.m_latitude;
    }
    bool isNorthEastOf(const GeoCoordinate& other) const
    {
        return m_longitude >= other.m_longitude && m_latitude >= other.m_latitude;
    }

    // Geodesic distance in metres on the WGS-84 ellipsoid; 0 when either is not valid.
    double distanceTo(const GeoCoordinate& other) const;
    // Plane distance in degrees.
    double distanceDegreesTo(const GeoCoordinate& other) const;

    // The text this coordinate adds to an import hash; null when it has none.
    QString newHashableString() const;
    // The same, appended; false (nothing appended) when there is none.
    bool appendHashableString(std::string& text) const;
    // The same written at `out`, which has kMaxHashableTextSize free; the end (`out` when none).
    char* writeHashableText(char* out) const;
    static constexpr size_t kMaxHashableTextSize = 1024;

    QString description() const;

    // Key-value coding of the five fields by name; nil for a number stores 0.
    // Unknown keys raise UndefinedKeyException.
    QVariant valueForKey(const QString& key) const;
    void setValueForKey(const QVariant& value, const QString& key);

    // Field by field, the ignored flag included.
    bool operator==(const GeoCoordinate& other) const = default;

private:
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    double m_altitudeRaw = 0.0;
    double m_altitude = 0.0;
    bool m_isIgnored = false;
};

Q_DECLARE_METATYPE(GeoCoordinate)
