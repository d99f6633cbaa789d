/*
 * Archives an activity type to a keyed archive and reads it back. encodeWithCoder writes each
 * field under a fixed key, with the image as PNG data. Empty strings, a null image or colour, a
 * missing import counter and an empty pending set are all written as empty values. decode builds a
 * new type from those keys and gives it a fresh id when none is stored. It falls back to the older
 * image key when the PNG key is absent and trims a trailing ".png" from the image name.
 * registerCoding registers the nested counter and image classes along with the type itself.
 */
#include "src/core/library/TarvikActivityType.h"

#include "framework/common/CoderAdditions.h"
#include "framework/drawing/ImageUtilities.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/graphics/ArchivedImage.h"
#include "platform/graphics/ColorCoding.h"

#include <mutex>

using platform::CodedValue;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using Type = TarvikActivityType;
using Counter = TarvikActivityTypeAchievementCounter;

namespace {

// These are the archive key names; renaming one makes existing archives read that field as
// missing.
struct Keys {
    const QString uniqueId = QStringLiteral("uniqueId");
    const QString name = QStringLiteral("name");
    const QString imagePng = QStringLiteral("image_png");
    const QString legacyImage = QStringLiteral("image");
    const QString imageName = QStringLiteral("imageName");
    const QString color = QStringLiteral("color");
    const QString category = QStringLiteral("category");
    const QString inactive = QStringLiteral("inactive");
    const QString intensityAssignment = QStringLiteral("intensityAssignment");
    const QString usesNauticalUnits = QStringLiteral("usesNauticalUnits");
    const QString alwaysUsesLocalTimezone = QStringLiteral("alwaysUsesLocalTimezone");
    const QString activityPartName = QStringLiteral("activityPartName");
    const QString exerciseName = QStringLiteral("exerciseName");
    const QString exerciseGroupName = QStringLiteral("exerciseGroupName");
    const QString exerciseCountedUnitsName = QStringLiteral("exerciseCountedUnitsName");
    const QString exerciseIsActiveName = QStringLiteral("exerciseIsActiveName");
    const QString localizedActivityPartName = QStringLiteral("localizedActivityPartName");
    const QString localizedExerciseName = QStringLiteral("localizedExerciseName");
    const QString localizedExerciseGroupName = QStringLiteral("localizedExerciseGroupName");
    const QString localizedExerciseCountedUnitsName = QStringLiteral("localizedExerciseCountedUnitsName");
    const QString localizedExerciseIsActiveName = QStringLiteral("localizedExerciseIsActiveName");
    const QString localizedNamesFlags = QStringLiteral("localizedNamesFlags");
    const QString importCounter = QStringLiteral("importCounter");
    const QString numberOfAchievements = QStringLiteral("numberOfAchievements");
    const QString pendingAchievements = QStringLiteral("pendingAchievements");
};

// Built on first use and shared by encodeWithCoder, decode and decodeUserImage.
const Keys& keys()
{
    static const Keys instance;
    return instance;
}

// This must match the name the counter registers under in its own registerCoding.
const QString kCounterClass = QStringLiteral("TarvikActivityTypeAchievementCounter");

CodedValue codedText(const QString& text)
{
    // An empty string is written as an empty value, so empty and unset text fields archive alike.
    return text.isEmpty() ? CodedValue() : CodedValue(text);
}

QString decodeText(KeyedUnarchiver& coder, const QString& key)
{
    return decodeStringForKey(coder, key).toString();
}

// Older versions stored image names with the file extension.
QString withoutPngExtension(const QString& imageName)
{
    const QString extension = QStringLiteral(".png");
    const qsizetype at = imageName.indexOf(extension);
    // Only a ".png" that ends the name is stripped: "run.png" gives "run", while "run.pngx" stays
    // as it is.
    return at >= 0 && at + extension.size() == imageName.size() ? imageName.left(at) : imageName;
}

platform::Image decodeUserImage(KeyedUnarchiver& coder, const QString& typeName)
{
    const Keys& k = keys();
    // Archives without the PNG key hold the image under the older key, which goes through the
    // archived image class instead.
    if (!coder.containsValueForKey(k.imagePng))
        return platform::archivedImage(decodeImageForKey(coder, k.legacyImage));
    const QByteArray data = decodeDataForKey(coder, k.imagePng).toData();
    // A PNG key that is present but holds no bytes yields a null image without logging.
    if (data.isEmpty())
        return {};
    platform::Image image = platform::Image::fromData(data);
    // An image that does not decode is logged with the type name and byte count and then returned
    // as a null image, so the rest of the type still decodes.
    if (image.isNull())
        platform::logLine(QStringLiteral("Activity type \"%1\": skipped an image that does not decode (%2 bytes)")
                              .arg(typeName)
                              .arg(data.size()));
    return image;
}

} // namespace

void Type::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The counter and archived image classes are registered before the type, since a type's
        // archive holds those objects.
        Counter::registerCoding();
        platform::registerArchivedImageCoding();
        platform::registerCodingClass<Type>(QStringLiteral("TarvikActivityType"), platform::ArchiveClass::Object,
                                            &Type::decode);
    });
}

void Type::encodeWithCoder(KeyedArchiver& coder) const
{
    const Keys& k = keys();
    coder.encodeObject(codedText(m_uniqueId), k.uniqueId);
    coder.encodeObject(codedText(m_name), k.name);
    // Images are always written as PNG under the newer key; the older image key is never written.
    coder.encodeObject(m_image.isNull() ? CodedValue() : CodedValue(PNGDataRepresentation(m_image)), k.imagePng);
    coder.encodeObject(codedText(m_imageName), k.imageName);
    coder.encodeObject(m_color.isNull() ? CodedValue() : CodedValue(platform::colorComponents(m_color)), k.color);
    coder.encodeObject(codedText(m_category), k.category);
    // The flag is stored negated, so a decoded false means an active type; decode negates it back.
    coder.encodeBool(!m_active, k.inactive);
    coder.encodeInt32(m_intensityAssignment, k.intensityAssignment);
    coder.encodeBool(m_usesNauticalUnits, k.usesNauticalUnits);
    coder.encodeBool(m_alwaysUsesLocalTimezone, k.alwaysUsesLocalTimezone);
    coder.encodeObject(codedText(m_activityPartName), k.activityPartName);
    coder.encodeObject(codedText(m_exerciseName), k.exerciseName);
    coder.encodeObject(codedText(m_exerciseGroupName), k.exerciseGroupName);
    coder.encodeObject(codedText(m_exerciseCountedUnitsName), k.exerciseCountedUnitsName);
    coder.encodeObject(codedText(m_exerciseIsActiveName), k.exerciseIsActiveName);
    coder.encodeObject(codedText(m_localizedActivityPartName), k.localizedActivityPartName);
    coder.encodeObject(codedText(m_localizedExerciseName), k.localizedExerciseName);
    coder.encodeObject(codedText(m_localizedExerciseGroupName), k.localizedExerciseGroupName);
    coder.encodeObject(codedText(m_localizedExerciseCountedUnitsName), k.localizedExerciseCountedUnitsName);
    coder.encodeObject(codedText(m_localizedExerciseIsActiveName), k.localizedExerciseIsActiveName);
    // The unsigned 64-bit flags go through the signed integer call and are cast back to quint64 in
    // decode, so every bit round-trips.
    coder.encodeInteger(qint64(m_localizedNamesFlags), k.localizedNamesFlags);
    coder.encodeObject(m_importCounter ? CodedValue(m_importCounter) : CodedValue(), k.importCounter);
    coder.encodeInteger(m_numberOfAchievements, k.numberOfAchievements);
    QList<CodedValue> pending;
    for (const QString& key : m_pendingAchievements)
        pending.append(CodedValue(key));
    // The pending keys are written as a set, or as an empty value when there are none.
    coder.encodeObject(pending.isEmpty() ? CodedValue() : CodedValue::set(pending), k.pendingAchievements);
}

Type::Ref Type::decode(KeyedUnarchiver& coder)
{
    const Keys& k = keys();
    auto type = std::make_shared<Type>();
    const QString uniqueId = decodeText(coder, k.uniqueId);
    // A type read without an id gets a new one instead of keeping the empty string.
    type->m_uniqueId = uniqueId.isEmpty() ? newUniqueId() : uniqueId;
    type->m_name = decodeText(coder, k.name);
    // The name is decoded before the image because decodeUserImage uses it in its log line.
    type->m_image = decodeUserImage(coder, type->m_name);
    type->m_imageName = withoutPngExtension(decodeText(coder, k.imageName));
    const CodedValue color = decodeColorForKey(coder, k.color);
    // The colour keeps its default unless a colour value was decoded.
    if (color.kind() == CodedValue::Kind::Color)
        type->m_color = platform::colorFromComponents(color.toColor());
    type->m_category = decodeText(coder, k.category);
    type->m_active = !coder.decodeBool(k.inactive);
    type->m_intensityAssignment = coder.decodeInt32(k.intensityAssignment);
    type->m_usesNauticalUnits = coder.decodeBool(k.usesNauticalUnits);
    type->m_alwaysUsesLocalTimezone = coder.decodeBool(k.alwaysUsesLocalTimezone);
    type->m_activityPartName = decodeText(coder, k.activityPartName);
    type->m_exerciseName = decodeText(coder, k.exerciseName);
    type->m_exerciseGroupName = decodeText(coder, k.exerciseGroupName);
    type->m_exerciseCountedUnitsName = decodeText(coder, k.exerciseCountedUnitsName);
    type->m_exerciseIsActiveName = decodeText(coder, k.exerciseIsActiveName);
    type->m_localizedActivityPartName = decodeText(coder, k.localizedActivityPartName);
    type->m_localizedExerciseName = decodeText(coder, k.localizedExerciseName);
    type->m_localizedExerciseGroupName = decodeText(coder, k.localizedExerciseGroupName);
    type->m_localizedExerciseCountedUnitsName = decodeText(coder, k.localizedExerciseCountedUnitsName);
    type->m_localizedExerciseIsActiveName = decodeText(coder, k.localizedExerciseIsActiveName);
    type->m_localizedNamesFlags = quint64(coder.decodeInteger(k.localizedNamesFlags));
    const CodedValue counter = coder.decodeObjectOfClass(kCounterClass, k.importCounter);
    QZAssertDecodedObject(counter, kCounterClass, k.importCounter);
    type->m_importCounter = counter.objectAs<Counter>();
    type->m_numberOfAchievements = coder.decodeInteger(k.numberOfAchievements);
    // Each item is read as a string into the pending set, so duplicates collapse into one key.
    for (const CodedValue& key : decodeSetOfStringsForKey(coder, k.pendingAchievements).items())
        type->m_pendingAchievements.insert(key.toString());
    return type;
}
