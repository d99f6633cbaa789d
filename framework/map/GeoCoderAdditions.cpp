/*
 * Map extents go into an archive as four doubles under corner keys, and come back through the
 * decoder that registerGeoCodingClasses files under the class name. The typed helpers ask the
 * unarchiver for that class by key and cast each result to QZMapExtents.
 */
#include "framework/map/GeoCoderAdditions.h"

#include "framework/common/CoderAdditions.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

namespace {

std::shared_ptr<QZMapExtents> decodeExtents(platform::KeyedUnarchiver& coder)
{
    // Absent keys read as 0; corners go through the clamping and wrapping constructor.
    return QZMapExtents::mapExtentsWithValues(
        coder.decodeDouble(QStringLiteral("sw_lat")), coder.decodeDouble(QStringLiteral("sw_lon")),
        coder.decodeDouble(QStringLiteral("ne_lat")), coder.decodeDouble(QStringLiteral("ne_lon")));
}

} // namespace

QString QZMapExtents::codingClassName() const
{
    return QZMapExtentsClassName;
}

// These four keys must match the ones decodeExtents reads, or the corners come back as 0.
void QZMapExtents::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeDouble(southWestLatitude(), QStringLiteral("sw_lat"));
    coder.encodeDouble(southWestLongitude(), QStringLiteral("sw_lon"));
    coder.encodeDouble(northEastLatitude(), QStringLiteral("ne_lat"));
    coder.encodeDouble(northEastLongitude(), QStringLiteral("ne_lon"));
}

void registerGeoCodingClasses()
{
    // call_once lets repeated and concurrent calls register the class exactly once.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<QZMapExtents>(QZMapExtentsClassName, platform::ArchiveClass::Object,
                                                    &decodeExtents);
    });
}

Ref<QZMapExtents> decodeMapExtentsForKey(platform::KeyedUnarchiver& coder, const QString& key)
{
    const platform::CodedValue value = coder.decodeObjectOfClass(QZMapExtentsClassName, key);
    // A value of another class stops here rather than reaching the cast below.
    QZAssertDecodedObject(value, QZMapExtentsClassName, key);
    return value.objectAs<QZMapExtents>();
}

std::vector<Ref<QZMapExtents>> decodeArrayOfMapExtentsForKey(platform::KeyedUnarchiver& coder, const QString& key)
{
    std::vector<Ref<QZMapExtents>> boxes;
    // Each item is cast separately; the array helper has already restricted the items to the
    // extents class.
    for (const platform::CodedValue& item : decodeArrayOfObjectsOfClass(coder, QZMapExtentsClassName, key).items())
        boxes.push_back(item.objectAs<QZMapExtents>());
    return boxes;
}
