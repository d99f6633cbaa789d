/*
 * Wraps a keyed unarchiver's class-restricted decoding with one helper per expected type, then
 * checks each result and raises an assertion when the object or a collection item is not of an
 * allowed class. Single objects go through decodeSingle. Collections go through decodeCollection,
 * which allows the collection class together with the item classes during decoding and then checks
 * both. The mutable variants copy an immutable result into its mutable class before the check,
 * sets drop null members, predicates are switched to evaluable, and attributed strings under
 * secure coding map some classes to substitutes first. The file also stores two boolean flags on a
 * coder, keyed by the addresses of two file-local chars.
 */
#include "framework/common/CoderAdditions.h"

#include "framework/common/SecureUnarchivingSubstitutes.h"
#include "platform/archive/Coder.h"
#include "platform/archive/Coding.h"
#include "platform/core/Exception.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <algorithm>

using platform::CodedValue;
using platform::KeyedUnarchiver;
namespace ArchiveClass = platform::ArchiveClass;

namespace {

// Class names with no ArchiveClass constant, passed to the same decoding calls.
const QString kImageClass = QStringLiteral("NSImage");
const QString kPredicateClass = QStringLiteral("NSPredicate");
const QString kTextTabClass = QStringLiteral("NSTextTab");
const QString kTextListClass = QStringLiteral("NSTextList");

// The flags are told apart by the address of these objects, not their contents.
char kNetworkSyncingFlag;
// A second, distinct object, so its address keys a flag separate from the network-syncing one; the
// variables need no value.
char kGenerateThumbnailsFlag;

// Decodes with a single allowed class; nil passes the check and a wrong class raises.
CodedValue decodeSingle(KeyedUnarchiver& coder, const QString& className, const QString& key)
{
    CodedValue object = coder.decodeObjectOfClass(className, key);
    QZAssertDecodedObject(object, className, key);
    return object;
}

// allowed is taken by value, so adding the item classes leaves the caller's list untouched. For
// example, item classes {String, Number} for an array give allowed {Array, String, Number}, while
// the items are checked against {String, Number} only.
CodedValue decodeCollection(KeyedUnarchiver& coder, QStringList allowed, const QString& collectionClass,
                            const QStringList& itemClasses, const QString& key)
{
    allowed += itemClasses;
    const CodedValue collection = coder.decodeObjectOfClasses(allowed, key);
    QZAssertDecodedCollection(collection, collectionClass, itemClasses, key);
    return collection;
}

} // namespace

CodedValue decodeArrayOfObjectsOfClass(KeyedUnarchiver& coder, const QString& itemClass, const QString& key)
{
    return decodeArrayOfObjectsOfClasses(coder, {itemClass}, key);
}

CodedValue decodeArrayOfObjectsOfClasses(KeyedUnarchiver& coder, const QStringList& itemClasses, const QString& key)
{
    return decodeCollection(coder, {ArchiveClass::Array}, ArchiveClass::Array, itemClasses, key);
}

CodedValue decodeMutableArrayOfObjectsOfClass(KeyedUnarchiver& coder, const QString& itemClass, const QString& key)
{
    // Both array classes are allowed so that an archive holding an immutable array still decodes,
    // and itemClass is listed so that the members fall within the allowed classes.
    QStringList allowed{ArchiveClass::Array, ArchiveClass::MutableArray, itemClass};
    CodedValue array = coder.decodeObjectOfClasses(allowed, key);
    // A non-nil immutable array is replaced by its mutable copy so that the MutableArray check
    // below accepts it; any other kind is left for the check to reject.
    if (!array.isNil() && array.kind() == CodedValue::Kind::Array && !array.isKindOfClass(ArchiveClass::MutableArray))
        array = array.mutableCopy();
    QZAssertDecodedCollection(array, ArchiveClass::MutableArray, {itemClass}, key);
    return array;
}

CodedValue decodeSetOfObjectsOfClass(KeyedUnarchiver& coder, const QString& itemClass, const QString& key)
{
    // Null is allowed so that sets holding null members decode; those members are removed below.
    QStringList allowed{ArchiveClass::Set, ArchiveClass::Null, itemClass};
    CodedValue set = coder.decodeObjectOfClasses(allowed, key);
    if (set.kind() == CodedValue::Kind::Set) {
        const QList<CodedValue>& items = set.items();
        // The set is rebuilt only when a null is present, so {a, null, b} becomes {a, b}; a set
        // without nulls is returned as decoded.
        if (std::any_of(items.begin(), items.end(), [](const CodedValue& item) { return item.isNull(); })) {
            QList<CodedValue> kept;
            for (const CodedValue& item : items) {
                if (!item.isNull())
                    kept.append(item);
            }
            set = CodedValue::set(std::move(kept));
        }
    }
    QZAssertDecodedCollection(set, ArchiveClass::Set, {itemClass}, key);
    return set;
}

CodedValue decodeMutableSetOfObjectsOfClass(KeyedUnarchiver& coder, const QString& itemClass, const QString& key)
{
    return decodeCollection(coder, {ArchiveClass::MutableSet}, ArchiveClass::MutableSet, {itemClass}, key);
}

CodedValue decodeMutableOrderedSetOfObjectsOfClass(KeyedUnarchiver& coder, const QString& itemClass, const QString& key)
{
    return decodeCollection(coder, {ArchiveClass::MutableOrderedSet}, ArchiveClass::MutableOrderedSet, {itemClass}, key);
}

CodedValue decodeDateForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeSingle(coder, ArchiveClass::Date, key);
}

CodedValue decodeNumberForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeSingle(coder, ArchiveClass::Number, key);
}

CodedValue decodeDecimalNumberForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeSingle(coder, ArchiveClass::DecimalNumber, key);
}

CodedValue decodeStringForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeSingle(coder, ArchiveClass::String, key);
}

CodedValue decodeColorForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeSingle(coder, ArchiveClass::Color, key);
}

CodedValue decodeDataForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeSingle(coder, ArchiveClass::Data, key);
}

CodedValue decodeMutableDataForKey(KeyedUnarchiver& coder, const QString& key)
{
    // Immutable data is accepted and converted below, so either stored form yields MutableData.
    CodedValue data = coder.decodeObjectOfClasses({ArchiveClass::MutableData, ArchiveClass::Data}, key);
    if (data.kind() == CodedValue::Kind::Data && !data.isKindOfClass(ArchiveClass::MutableData))
        data = data.mutableCopy();
    QZAssertDecodedObject(data, ArchiveClass::MutableData, key);
    return data;
}

CodedValue decodeImageForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeSingle(coder, kImageClass, key);
}

CodedValue decodePredicateForKey(KeyedUnarchiver& coder, const QString& key)
{
    CodedValue predicate = decodeSingle(coder, kPredicateClass, key);
    // Only an object that implements EvaluationGuarded is switched to evaluable; other results
    // pass through unchanged.
    if (auto guarded = predicate.objectAs<platform::EvaluationGuarded>())
        guarded->allowEvaluation();
    return predicate;
}

CodedValue decodeAttributedStringForKey(KeyedUnarchiver& coder, const QString& key)
{
    QStringList allowed{ArchiveClass::AttributedString};
    // Without secure coding, only the attributed string class is allowed. With it, the substitutes
    // are registered, three class names are redirected to them before decoding, and the tab, list
    // and substitute classes join the allowed list.
    if (coder.requiresSecureCoding()) {
        registerSecureUnarchivingSubstitutes();
        coder.setClass(QZSecureUnarchivingShadow, QStringLiteral("NSShadow"));
        coder.setClass(QZSecureUnarchivingTextAttachment, QStringLiteral("NSTextAttachment"));
        coder.setClass(QZSecureUnarchivingCursor, QStringLiteral("NSCursor"));
        allowed += {kTextTabClass, kTextListClass, QZSecureUnarchivingShadow, QZSecureUnarchivingTextAttachment,
                    QZSecureUnarchivingCursor};
    }
    CodedValue text = coder.decodeObjectOfClasses(allowed, key);
    // Only the outer object's class is checked here, not the attributes inside it.
    QZAssertDecodedObject(text, ArchiveClass::AttributedString, key);
    return text;
}

CodedValue decodeArrayOfStringsForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeArrayOfObjectsOfClass(coder, ArchiveClass::String, key);
}

CodedValue decodeArrayOfNumbersForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeArrayOfObjectsOfClass(coder, ArchiveClass::Number, key);
}

CodedValue decodeArrayOfDataObjectsForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeArrayOfObjectsOfClass(coder, ArchiveClass::Data, key);
}

CodedValue decodeSetOfStringsForKey(KeyedUnarchiver& coder, const QString& key)
{
    return decodeSetOfObjectsOfClass(coder, ArchiveClass::String, key);
}

void QZAssertDecodedObject(const CodedValue& object, const QString& expectedClass, const QString& key)
{
    // A nil object always passes, so a missing key is not an error for these helpers, and callers
    // must handle nil themselves.
    if (object.isNil() || object.isKindOfClass(expectedClass))
        return;
    platform::raiseAssertion(QStringLiteral("Failed to decode key %1, supposed to be %2 but is %3")
                                 .arg(key, expectedClass, object.className()));
}

void QZAssertDecodedCollection(const CodedValue& object, const QString& collectionClass, const QStringList& itemClasses,
                               const QString& key)
{
    // The collection and its items are checked separately; a nil collection skips the class check
    // but still goes through the item loop.
    if (!object.isNil() && !object.isKindOfClass(collectionClass))
        platform::raiseAssertion(QStringLiteral("Failed to decode key %1 collection, supposed to be %2 but is %3")
                                     .arg(key, collectionClass, object.className()));
    QZAssertDecodedCollectionItems(object, itemClasses, key);
}

void QZAssertDecodedCollectionItems(const CodedValue& collection, const QStringList& itemClasses, const QString& key)
{
    for (const CodedValue& item : collection.items()) {
        // Null members are always accepted, whatever the allowed item classes are.
        if (item.isNull())
            continue;
        // Subclasses pass too, since each item is tested with isKindOfClass against each allowed
        // class.
        const bool allowed = std::any_of(itemClasses.begin(), itemClasses.end(),
                                         [&](const QString& itemClass) { return item.isKindOfClass(itemClass); });
        if (!allowed)
            platform::raiseAssertion(QStringLiteral("Failed to decode key %1 collection items, contains illegal objects of class %2")
                                         .arg(key, item.className()));
    }
}

// The flag is stored on the coder itself, so each coder carries its own setting for each key
// address.
bool associatedFlagForKey(const platform::Coder& coder, const void* key)
{
    return coder.associatedFlag(key);
}

void setAssociatedFlag(platform::Coder& coder, bool flag, const void* key)
{
    coder.setAssociatedFlag(key, flag);
}

bool encodeForNetworkSyncing(const platform::Coder& coder)
{
    return associatedFlagForKey(coder, &kNetworkSyncingFlag);
}

void setEncodeForNetworkSyncing(platform::Coder& coder, bool flag)
{
    // The objects being encoded can read this setting back with encodeForNetworkSyncing on the
    // same coder.
    setAssociatedFlag(coder, flag, &kNetworkSyncingFlag);
}

bool encodeShouldGenerateThumbnails(const platform::Coder& coder)
{
    return associatedFlagForKey(coder, &kGenerateThumbnailsFlag);
}

void setEncodeShouldGenerateThumbnails(platform::Coder& coder, bool flag)
{
    setAssociatedFlag(coder, flag, &kGenerateThumbnailsFlag);
}
