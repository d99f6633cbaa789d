#pragma once

#include "framework/map/QZMapCoordinate.h"

#include <QPointF>

// Turns geographic coordinates into projected points and back. The base projects everything to
// (0, 0) and unprojects nothing.
class QZMapProjection {
public:
    virtual ~QZMapProjection() = default;
    virtual QPointF project(const QZMapCoordinate& coordinate) const;
    virtual Ref<QZMapCoordinate> unproject(QPointF point, bool noWrap) const;
};

// Spherical Mercator, the projection of every map: x is the longitude in radians, y the Mercator
// ordinate (north positive). Latitudes beyond the square world's limit are clamped to it first.
class QZMapProjectionSphericalMercator : public QZMapProjection {
public:
    static constexpr double kLatitudeLimit = 85.0511287798;
    QPointF project(const QZMapCoordinate& coordinate) const override;
    Ref<QZMapCoordinate> unproject(QPointF point, bool noWrap) const override;
};

// Ellipsoidal Mercator in metres on the WGS-84 axes; offered beside the spherical one.
class QZMapProjectionMercator : public QZMapProjection {
public:
    static constexpr double kLatitudeLimit = 85.0840591556;
    static double r_major() { return 6378137.0; }
    static double r_minor() { return 6356752.3142; }
    QPointF project(const QZMapCoordinate& coordinate) const override;
    // Iterates the latitude until a step is at most 1e-7 radians (at most 14 steps).
    Ref<QZMapCoordinate> unproject(QPointF point, bool noWrap) const override;
};

// The affine step from projected points to map pixels at a scale: ((a x + b) s, (c y + d) s).
class QZMapTransformation {
public:
    constexpr QZMapTransformation(double a, double b, double c, double d) : m_a(a), m_b(b), m_c(c), m_d(d) {}

    // The world as the square 0…s with y growing southward, for the spherical projection.
    static QZMapTransformation sphericalMercatorTransformation();
    static QZMapTransformation mercatorTransformation();

    QPointF transform(QPointF point, double scale) const
    {
        return QPointF((m_a * point.x() + m_b) * scale, (m_c * point.y() + m_d) * scale);
    }
    QPointF untransform(QPointF point, double scale) const
    {
        return QPointF((point.x() / scale - m_b) / m_a, (point.y() / scale - m_d) / m_c);
    }

    double a() const { return m_a; }
    double b() const { return m_b; }
    double c() const { return m_c; }
    double d() const { return m_d; }

private:
    double m_a, m_b, m_c, m_d;
};
