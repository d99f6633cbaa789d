#pragma once

#include "platform/archive/CodedValue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

class KeyedArchiver;
class KeyedUnarchiver;

// An object that keyed archives can hold. Its class registers a decoder under the
// same class name, once, before archives are read:
//
//   registerCodingClass<Lap>(QStringLiteral("Lap"), QStringLiteral("NSObject"),
//                            [](KeyedUnarchiver& coder) { return Lap::decode(coder); });
//
// encodeWithCoder writes the keys; the decoder reads them back and may return null
// to refuse the object (it then reads as nil).
class Coding {
public:
    virtual ~Coding() = default;
    // The class name written into archives.
    virtual QString codingClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

// Archived objects that could run code when used (predicates) come out of an
// archive with that switched off; the reader switches it on after checking the class.
class EvaluationGuarded {
public:
    virtual ~EvaluationGuarded() = default;
    virtual void allowEvaluation() = 0;
};

// How one archive class is read and, for value classes, written.
struct CodingClass {
    QString name;
    QString superclass = ArchiveClass::Object; // registered or standard
    // Reads the object whose keys the unarchiver is positioned on; nil refuses it.
    std::function<CodedValue(KeyedUnarchiver&)> decode;
    // Only for value classes (CodedValue::value): writes the keys of the value.
    std::function<void(const QVariant&, KeyedArchiver&)> encodeValue;
};

// Registers or replaces a class; a registered name takes precedence over a
// standard class of the same name (so a colour class can take over "NSColor").
void registerCodingClass(CodingClass codingClass);

// Registers an archivable object class whose decoder builds a T from the unarchiver.
template <class T>
void registerCodingClass(const QString& name, const QString& superclass,
                         std::function<std::shared_ptr<T>(KeyedUnarchiver&)> decode)
{
    registerCodingClass(CodingClass{name, superclass,
                                    [decode = std::move(decode)](KeyedUnarchiver& coder) -> CodedValue {
                                        std::shared_ptr<T> object = decode(coder);
                                        return object ? CodedValue(std::move(object)) : CodedValue();
                                    },
                                    {}});
}

// The registered class of that name, or null.
std::shared_ptr<const CodingClass> registeredCodingClass(const QString& name);

// The class and its superclasses up to NSObject; empty for an unknown class.
QStringList classChain(const QString& className);
bool isKnownClass(const QString& className);
// Whether `className` is `ancestor` or one of its subclasses.
bool isKindOfClass(const QString& className, const QString& ancestor);

} // namespace platform
