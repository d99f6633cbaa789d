#pragma once

#include "platform/archive/CodedValue.h"

#include <QString>
#include <QStringList>

namespace platform {
class Coder;
class KeyedUnarchiver;
} // namespace platform

// Typed decoding: each operation names the classes it accepts for the key, reads
// through the unarchiver's class checks, normalises the result (mutable copies,
// null members of sets removed) and asserts the expected class. A key that holds
// nothing gives nil and passes. A wrong class raises the platform's assertion
// exception; archive readers catch it and treat the archive as unreadable.

platform::CodedValue decodeArrayOfObjectsOfClass(platform::KeyedUnarchiver& coder, const QString& itemClass,
                                                 const QString& key);
platform::CodedValue decodeArrayOfObjectsOfClasses(platform::KeyedUnarchiver& coder, const QStringList& itemClasses,
                                                   const QString& key);
// An immutable array comes back as a distinct mutable copy.
platform::CodedValue decodeMutableArrayOfObjectsOfClass(platform::KeyedUnarchiver& coder, const QString& itemClass,
                                                        const QString& key);
// A set holding the null object comes back as an immutable copy without it.
platform::CodedValue decodeSetOfObjectsOfClass(platform::KeyedUnarchiver& coder, const QString& itemClass,
                                               const QString& key);
// No conversion: an immutable set is not among the accepted classes.
platform::CodedValue decodeMutableSetOfObjectsOfClass(platform::KeyedUnarchiver& coder, const QString& itemClass,
                                                      const QString& key);
platform::CodedValue decodeMutableOrderedSetOfObjectsOfClass(platform::KeyedUnarchiver& coder, const QString& itemClass,
                                                             const QString& key);

platform::CodedValue decodeDateForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeNumberForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeDecimalNumberForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeStringForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeColorForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeDataForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeMutableDataForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeImageForKey(platform::KeyedUnarchiver& coder, const QString& key);
// A predicate object that guards evaluation (platform::EvaluationGuarded) is
// allowed to evaluate once its class has been checked.
platform::CodedValue decodePredicateForKey(platform::KeyedUnarchiver& coder, const QString& key);
// Under secure coding, shadows, text attachments and cursors inside the text are
// read as neutral substitutes; the substitution stays on the unarchiver.
platform::CodedValue decodeAttributedStringForKey(platform::KeyedUnarchiver& coder, const QString& key);

platform::CodedValue decodeArrayOfStringsForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeArrayOfNumbersForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeArrayOfDataObjectsForKey(platform::KeyedUnarchiver& coder, const QString& key);
platform::CodedValue decodeSetOfStringsForKey(platform::KeyedUnarchiver& coder, const QString& key);

// Assertions on decoded values; each raises InternalInconsistencyException.
void QZAssertDecodedObject(const platform::CodedValue& object, const QString& expectedClass, const QString& key);
void QZAssertDecodedCollection(const platform::CodedValue& object, const QString& collectionClass,
                               const QStringList& itemClasses, const QString& key);
void QZAssertDecodedCollectionItems(const platform::CodedValue& collection, const QStringList& itemClasses,
                                    const QString& key);

// Per-coder flags, NO until set; setting NO removes the flag.
bool associatedFlagForKey(const platform::Coder& coder, const void* key);
void setAssociatedFlag(platform::Coder& coder, bool flag, const void* key);
// The archive goes to the phone app instead of the document package.
bool encodeForNetworkSyncing(const platform::Coder& coder);
void setEncodeForNetworkSyncing(platform::Coder& coder, bool flag);
// With network syncing: activities render their track thumbnails before encoding.
bool encodeShouldGenerateThumbnails(const platform::Coder& coder);
void setEncodeShouldGenerateThumbnails(platform::Coder& coder, bool flag);

// Class names of the substitutes used when attributed text is decoded securely.
inline const QString QZSecureUnarchivingShadow = QStringLiteral("QZSecureUnarchivingShadow");
inline const QString QZSecureUnarchivingTextAttachment = QStringLiteral("QZSecureUnarchivingTextAttachment");
inline const QString QZSecureUnarchivingCursor = QStringLiteral("QZSecureUnarchivingCursor");
