#pragma once

#include "platform/core/Date.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <memory>

namespace platform {

class Coding;

// Class names as keyed archives spell them.
namespace ArchiveClass {
inline const QString Object = QStringLiteral("NSObject");
inline const QString String = QStringLiteral("NSString");
inline const QString MutableString = QStringLiteral("NSMutableString");
inline const QString Number = QStringLiteral("NSNumber");
inline const QString DecimalNumber = QStringLiteral("NSDecimalNumber");
inline const QString Data = QStringLiteral("NSData");
inline const QString MutableData = QStringLiteral("NSMutableData");
inline const QString Date = QStringLiteral("NSDate");
inline const QString Array = QStringLiteral("NSArray");
inline const QString MutableArray = QStringLiteral("NSMutableArray");
inline const QString Set = QStringLiteral("NSSet");
inline const QString MutableSet = QStringLiteral("NSMutableSet");
inline const QString OrderedSet = QStringLiteral("NSOrderedSet");
inline const QString MutableOrderedSet = QStringLiteral("NSMutableOrderedSet");
inline const QString Dictionary = QStringLiteral("NSDictionary");
inline const QString MutableDictionary = QStringLiteral("NSMutableDictionary");
inline const QString Null = QStringLiteral("NSNull");
inline const QString Uuid = QStringLiteral("NSUUID");
inline const QString Url = QStringLiteral("NSURL");
inline const QString Color = QStringLiteral("NSColor");
inline const QString AttributedString = QStringLiteral("NSAttributedString");
inline const QString MutableAttributedString = QStringLiteral("NSMutableAttributedString");
} // namespace ArchiveClass

// An archived colour as plain components, until a colour class registers its own
// coding. `colorSpace` is the archive's number (1/2 RGB, 3/4 white, 5 CMYK,
// 6 named, 7 pattern, 10 component based).
struct ColorComponents {
    int colorSpace = 0;
    QList<double> components; // as archived, alpha last when present
    QString catalogName;
    QString colorName;
    bool operator==(const ColorComponents&) const = default;
};

// An object as it crosses a keyed archive: standard values (numbers, strings,
// data, dates, collections, null, UUIDs, URLs, colours, attributed text) or an
// archivable object of our own, always with its archive class name. Copies share
// their collection storage, which is immutable.
class CodedValue {
public:
    enum class Kind : quint8 { Nil, Null, Number, String, Data, Date, Array, Set, OrderedSet, Dictionary, Uuid, Url, Color, AttributedString, Object, Value };

    CodedValue() = default;
    CodedValue(bool value);
    CodedValue(int value);
    CodedValue(qint64 value);
    CodedValue(quint64 value);
    CodedValue(double value);
    CodedValue(const QString& text);
    // UTF-8 text; without this a literal would turn into a boolean.
    CodedValue(const char* text) : CodedValue(QString::fromUtf8(text)) {}
    CodedValue(const QByteArray& bytes);
    CodedValue(platform::Date date);
    CodedValue(const QUuid& uuid);
    CodedValue(const QUrl& url);
    CodedValue(const ColorComponents& color);
    CodedValue(std::shared_ptr<Coding> object);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Coding, T>>>
    CodedValue(std::shared_ptr<T> object) : CodedValue(std::shared_ptr<Coding>(std::move(object))) {}

    static CodedValue null();
    static CodedValue array(QList<CodedValue> items, bool isMutable = false);
    static CodedValue set(QList<CodedValue> items, bool isMutable = false);
    static CodedValue orderedSet(QList<CodedValue> items, bool isMutable = false);
    static CodedValue dictionary(QList<CodedValue> keys, QList<CodedValue> values, bool isMutable = false);
    static CodedValue mutableString(const QString& text);
    static CodedValue mutableData(const QByteArray& bytes);
    static CodedValue decimalNumber(double value);
    static CodedValue attributedString(const QString& text, bool isMutable = false);
    // A value class that registered its own coding under `className`.
    static CodedValue value(const QString& className, QVariant value);

    Kind kind() const { return m_kind; }
    const QString& className() const { return m_className; }
    bool isNil() const { return m_kind == Kind::Nil; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isCollection() const { return m_kind >= Kind::Array && m_kind <= Kind::Dictionary; }
    bool isKindOfClass(const QString& className) const;

    // Numbers, strings, data, dates, UUIDs, URLs, colours, attributed text and value
    // classes keep their content here (bool, qint64, double, QString, QByteArray…).
    const QVariant& scalar() const { return m_scalar; }
    bool toBool() const { return m_scalar.toBool(); }
    qint64 toInteger() const { return m_scalar.toLongLong(); }
    double toDouble() const { return m_scalar.toDouble(); }
    QString toString() const { return m_scalar.toString(); }
    QByteArray toData() const { return m_scalar.toByteArray(); }
    platform::Date toDate() const { return m_scalar.value<platform::Date>(); }
    QUuid toUuid() const { return m_scalar.toUuid(); }
    QUrl toUrl() const { return m_scalar.toUrl(); }
    ColorComponents toColor() const { return m_scalar.value<ColorComponents>(); }

    // Members of arrays and sets, keys of dictionaries; values of dictionaries.
    const QList<CodedValue>& items() const;
    const QList<CodedValue>& values() const;
    // The value for a dictionary key that is a string, nil when there is none.
    CodedValue valueForKey(const QString& key) const;

    const std::shared_ptr<Coding>& object() const { return m_object; }
    template <class T>
    std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(m_object); }

    // A copy with its own storage and the mutable (or immutable) class of its kind.
    CodedValue mutableCopy() const;
    CodedValue immutableCopy() const;
    CodedValue withItems(QList<CodedValue> items) const;
    bool sharesStorageWith(const CodedValue& other) const;

    // A plain tree: numbers, strings, data, dates as they are; arrays and sets as
    // lists; dictionaries with string keys as maps; null and nil invalid.
    QVariant toVariant() const;
    // The reverse for a plain tree, keeping every value: maps become dictionaries, lists
    // arrays, and numbers, strings, data, dates, UUIDs and URLs keep their kind (integers stay
    // integers); a CodedValue held in the variant is taken as it is; invalid becomes null.
    static CodedValue fromVariant(const QVariant& value);

    bool operator==(const CodedValue& other) const;

private:
    struct Collection;
    CodedValue(Kind kind, const QString& className, QVariant scalar = {});
    static CodedValue collection(Kind kind, const QString& className, QList<CodedValue> items, QList<CodedValue> values);

    Kind m_kind = Kind::Nil;
    QString m_className;
    QVariant m_scalar;
    std::shared_ptr<const Collection> m_collection;
    std::shared_ptr<Coding> m_object;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::ColorComponents)
