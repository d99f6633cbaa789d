/*
 * Declares FixturePoint, a test model whose encodeWithCoder writes each field under a fixed key
 * and whose static decode reads the same keys back into a new instance. The child field is read by
 * the FixturePoint class name, so decoding can recurse down a chain of children. registerClasses
 * must run before any decode: it registers FixtureBase with no reader or writer, then FixturePoint
 * under it with decode as its reader.
 */
#pragma once

#include "platform/archive/Coding.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <optional>

namespace archive_test {

// A small archivable class with a superclass chain, as model classes will have.
struct FixturePoint : platform::Coding {
    double lat = 0;
    double lon = 0;
    qint64 index = 0;
    bool flag = false;
    QString name;
    std::optional<platform::Date> when;
    std::shared_ptr<FixturePoint> child;

    QString codingClassName() const override { return QStringLiteral("FixturePoint"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        coder.encodeDouble(lat, QStringLiteral("lat"));
        coder.encodeDouble(lon, QStringLiteral("lon"));
        coder.encodeInteger(index, QStringLiteral("index"));
        coder.encodeBool(flag, QStringLiteral("flag"));
        coder.encodeObject(name, QStringLiteral("name"));
        // The when key is written only when the optional is set, so a point without a date has no
        // when key; decode then gets a nil value and leaves the optional empty.
        if (when)
            coder.encodeObject(*when, QStringLiteral("when"));
        coder.encodeObject(child, QStringLiteral("child"));
    }

    static std::shared_ptr<FixturePoint> decode(platform::KeyedUnarchiver& coder)
    {
        auto point = std::make_shared<FixturePoint>();
        point->lat = coder.decodeDouble(QStringLiteral("lat"));
        point->lon = coder.decodeDouble(QStringLiteral("lon"));
        point->index = coder.decodeInteger(QStringLiteral("index"));
        point->flag = coder.decodeBool(QStringLiteral("flag"));
        point->name = coder.decodeObjectOfClass(platform::ArchiveClass::String, QStringLiteral("name")).toString();
        const platform::CodedValue when = coder.decodeObjectOfClass(platform::ArchiveClass::Date, QStringLiteral("when"));
        if (!when.isNil())
            point->when = when.toDate();
        // The child is asked for by the FixturePoint class name, so the unarchiver runs the decode
        // registered below for it, which in turn reads that child's own child.
        point->child = coder.decodeObjectOfClass(QStringLiteral("FixturePoint"), QStringLiteral("child"))
                           .objectAs<FixturePoint>();
        return point;
    }

    static void registerClasses()
    {
        platform::registerCodingClass(platform::CodingClass{QStringLiteral("FixtureBase"), platform::ArchiveClass::Object, {}, {}});
        platform::registerCodingClass<FixturePoint>(QStringLiteral("FixturePoint"), QStringLiteral("FixtureBase"),
                                                    &FixturePoint::decode);
    }
};

} // namespace archive_test
