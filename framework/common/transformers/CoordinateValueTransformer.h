#pragma once

#include "platform/core/ValueTransformer.h"

#include <QPointF>

// A coordinate as text: decimal degrees with hemisphere letters, or degrees,
// minutes and seconds in the classic form. The value is an object with the keys
// "latitude" and "longitude" (a model object or a dictionary), or a value of a
// registered coordinate type.
class CoordinateValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    QVariant transformedValue(const QVariant& value) const override;

    // Coordinate value types live in higher layers (the model's, the map's); each
    // registers once how its latitude and longitude are read, x latitude, y longitude.
    using CoordinateReader = QPointF (*)(const QVariant& value);
    static void registerCoordinateType(QMetaType type, CoordinateReader reader);
    template <class T>
    static void registerCoordinateType()
    {
        registerCoordinateType(QMetaType::fromType<T>(), [](const QVariant& value) {
            const T coordinate = value.value<T>();
            return QPointF(coordinate.latitude(), coordinate.longitude());
        });
    }

    QString stringForCoordinate(double latitude, double longitude) const;

    bool classic() const { return m_classic; }
    void setClassic(bool value) { m_classic = value; }
    bool latitudeOnly() const { return m_latitudeOnly; }
    void setLatitudeOnly(bool value) { m_latitudeOnly = value; }
    bool longitudeOnly() const { return m_longitudeOnly; }
    void setLongitudeOnly(bool value) { m_longitudeOnly = value; }

private:
    bool m_classic = false;
    bool m_latitudeOnly = false;
    bool m_longitudeOnly = false;
};

class ClassicCoordinateValueTransformer : public CoordinateValueTransformer {
public:
    ClassicCoordinateValueTransformer() { setClassic(true); }
};
