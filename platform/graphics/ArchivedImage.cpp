/*
 * Registers archive decoders for two classes. The bitmap decoder turns its TIFF-representation
 * data into a bitmap value. The image decoder gathers bitmap bytes from its representation list
 * and keeps the first set that decodes as an Image. archivedImage reads that Image back out of a
 * decoded CodedValue. An Exception raised while decoding an image becomes one log line and an
 * empty value, not a failure.
 */
#include "platform/graphics/ArchivedImage.h"

#include "platform/archive/Coding.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <mutex>

namespace platform {
namespace {

const QString kImageClass = QStringLiteral("NSImage");
const QString kBitmapClass = QStringLiteral("NSBitmapImageRep");

// The bitmap bytes of one representation, or of a list that holds representations.
void collectBitmaps(const CodedValue& value, QList<QByteArray>& bitmaps)
{
    // Arrays are walked recursively, so nested lists are flattened in order. Kinds other than
    // data, arrays and bitmap values add nothing.
    switch (value.kind()) {
    case CodedValue::Kind::Array:
        for (const CodedValue& item : value.items())
            collectBitmaps(item, bitmaps);
        break;
    case CodedValue::Kind::Data:
        bitmaps.append(value.toData());
        break;
    case CodedValue::Kind::Value:
        if (value.className() == kBitmapClass)
            bitmaps.append(value.scalar().toByteArray());
        break;
    default:
        break;
    }
}

CodedValue decodeBitmap(KeyedUnarchiver& coder)
{
    // Only data under that key gives a bitmap value; anything else gives a default CodedValue.
    const CodedValue data = coder.decodeObjectOfClasses({ArchiveClass::Data, ArchiveClass::MutableData},
                                                        QStringLiteral("NSTIFFRepresentation"));
    return data.kind() == CodedValue::Kind::Data ? CodedValue::value(kBitmapClass, data.toData()) : CodedValue();
}

CodedValue decodeImage(KeyedUnarchiver& coder)
{
    QString problem = QStringLiteral("no representation that reads as an image");
    // The try covers both the decode and the image reading. An Exception from either replaces the
    // logged problem with its reason, and the result is empty.
    try {
        const CodedValue representations = coder.decodeObjectOfClasses(
            {ArchiveClass::Array, ArchiveClass::MutableArray, ArchiveClass::Number, ArchiveClass::Data,
             ArchiveClass::MutableData, kBitmapClass},
            QStringLiteral("NSReps"));
        QList<QByteArray> bitmaps;
        collectBitmaps(representations, bitmaps);
        // The first bitmap that reads as a non-null image wins; the bitmaps after it are not
        // tried.
        for (const QByteArray& bytes : bitmaps) {
            Image image = Image::fromData(bytes);
            if (!image.isNull())
                return CodedValue::value(kImageClass, QVariant::fromValue(image));
        }
    } catch (const Exception& exception) {
        problem = exception.reason();
    }
    logLine(QStringLiteral("Skipped an archived image: %1").arg(problem));
    return {};
}

} // namespace

void registerArchivedImageCoding()
{
    static std::once_flag once;
    // call_once means repeated or concurrent calls register each class only once.
    std::call_once(once, [] {
        registerCodingClass(CodingClass{kBitmapClass, ArchiveClass::Object, &decodeBitmap, {}});
        registerCodingClass(CodingClass{kImageClass, ArchiveClass::Object, &decodeImage, {}});
    });
}

Image archivedImage(const CodedValue& value)
{
    // Any other kind, or a value of another class, gives a null Image.
    if (value.kind() != CodedValue::Kind::Value || value.className() != kImageClass)
        return {};
    return value.scalar().value<Image>();
}

} // namespace platform
