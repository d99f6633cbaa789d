/*
 * Implements the maintenance check: a key table that exposes its stored and derived properties to
 * observers, a type change that gives each type a default threshold, conversion of the threshold
 * to and from the text the user edits, and archiving under the class name "MaintenanceCheck". The
 * text path goes through the distance and time-interval transformers and a locale short-date
 * formatter. Setting the type or the text re-arms the check. Decoding writes the fields directly
 * and leaves the owner unset.
 */
#include "src/core/library/MaintenanceCheck.h"

#include "src/core/model/ModelDecoding.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/CoderAdditions.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/NumberParsing.h"

#include <mutex>

using platform::CodedValue;
using platform::Date;
using Check = MaintenanceCheck;

namespace {

const QString kTypeKey = QStringLiteral("type");
const QString kFiredKey = QStringLiteral("fired");
const QString kValueKey = QStringLiteral("value");
const QString kMessageKey = QStringLiteral("message");
const QString kSoundKey = QStringLiteral("sound");

// True only for a QVariant holding the platform's Date type; the value slot holds either this, a
// number or nothing.
bool isDateValue(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Date>();
}

// The locale's short date style, without time.
const platform::DateFormatter& shortDateFormatter()
{
    // Built once on first use and never freed, so the returned reference stays valid for the whole
    // run; the pattern is fixed to the locale that is current at that first call.
    static const platform::DateFormatter* formatter = [] {
        auto* made = new platform::DateFormatter;
        made->setDateFormat(platform::DateFormatter::datePatternForStyle(
            platform::DateFormatter::DateStyle::Short, platform::DateFormatter::currentLocaleIdentifier()));
        return made;
    }();
    return *formatter;
}

// After blanks and a sign, a digit or a decimal point and a digit.
bool startsWithNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Traced: " -.5 km" trims to "-.5 km", the sign moves `at` to 1, the point moves it to 2, and
    // '5' is a digit, so true; "km" and a lone "-" give false.
    qsizetype at = trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (at < trimmed.size() && (trimmed[at] == QLatin1Char('.') || trimmed[at] == QLatin1Char(',')))
        ++at;
    return at < trimmed.size() && trimmed[at].isDigit();
}

// Maps the value slot to what the archive holds: a date stays a date, doubles and floats go as
// doubles, bools as bools, any other valid value as a 64-bit integer (the usages count), and an
// invalid value as nil.
CodedValue codedValue(const QVariant& value)
{
    if (isDateValue(value))
        return CodedValue(value.value<Date>());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return CodedValue(value.toDouble());
    case QMetaType::Bool:
        return CodedValue(value.toBool());
    default:
        return value.isValid() ? CodedValue(value.toLongLong()) : CodedValue();
    }
}

} // namespace

// An unknown type gives nothing rather than a fallback name, so callers decide what to show.
std::optional<QString> TarvikLocalizedMaintenanceCheckTypeName(qint32 type)
{
    switch (type) {
    case MaintenanceCheckTypeDistance:
        return platform::localized(QStringLiteral("UI-EQ-CK:Mileage"));
    case MaintenanceCheckTypeDuration:
        return platform::localized(QStringLiteral("UI-EQ-CK:Duration"));
    case MaintenanceCheckTypeUsages:
        return platform::localized(QStringLiteral("UI-EQ-CK:Usages"));
    case MaintenanceCheckTypeExpiration:
        return platform::localized(QStringLiteral("UI-EQ-CK:Expiration"));
    default:
        return std::nullopt;
    }
}

const platform::KeyTable& Check::staticKeyTable()
{
    // valueStr depends on type and value, and valueUnit on type, so observers of the derived keys
    // are told when those stored keys change; valueUnit has no setter.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Check>(&Object::staticKeyTable())
            .property(kTypeKey, &Check::type, &Check::setType)
            .property(kFiredKey, &Check::fired, &Check::setFired)
            .property(kValueKey, &Check::value, &Check::setValue)
            .property(kMessageKey, &Check::message, &Check::setMessage)
            .property(kSoundKey, &Check::sound, &Check::setSound)
            .property(QStringLiteral("valueStr"), &Check::valueStr, &Check::setValueStr)
            .readOnly(QStringLiteral("valueUnit"), &Check::valueUnit)
            .dependsOn(QStringLiteral("valueStr"), {kTypeKey, kValueKey})
            .dependsOn(QStringLiteral("valueUnit"), {kTypeKey})
            .build();
    return table;
}

Check::Ref Check::maintenanceCheckWithType(qint32 type)
{
    auto check = std::make_shared<Check>();
    check->setType(type);
    return check;
}

void Check::setType(qint32 type)
{
    // Clearing the value before storing the type means observers never see the old value paired
    // with the new type, such as a date under a distance type.
    setValue(QVariant());
    setStoredType(type);
    switch (type) {
    case MaintenanceCheckTypeDistance:
        setValue(0.0);
        break;
    case MaintenanceCheckTypeDuration:
        // 18000 seconds is five hours.
        setValue(18000.0);
        break;
    case MaintenanceCheckTypeUsages:
        setValue(qint64(10));
        break;
    case MaintenanceCheckTypeExpiration:
        // The default is the current moment from the platform clock.
        setValue(QVariant::fromValue(platform::Clock::current().now()));
        break;
    default:
        // An unknown type is stored with no value.
        break;
    }
    // Changing the type always re-arms the check, even when it was fired under the old type.
    setFired(false);
}

std::optional<QString> Check::valueStr() const
{
    // Gives nothing when the value is missing or its kind does not fit the type: a date under a
    // counter type, or a number under expiration.
    if (!m_value.isValid())
        return std::nullopt;
    switch (m_type) {
    case MaintenanceCheckTypeDistance: {
        if (isDateValue(m_value))
            return std::nullopt;
        // The transformer turns metres into the display distance unit; an invalid result gives
        // nothing rather than an empty text.
        const QVariant shown = DistanceValueTransformer().transformedValue(m_value);
        return shown.isValid() ? std::optional(platform::transformer::stringValue(shown)) : std::nullopt;
    }
    case MaintenanceCheckTypeDuration: {
        if (isDateValue(m_value))
            return std::nullopt;
        const QVariant shown = TimeIntervalValueTransformer().transformedValue(m_value);
        return shown.isValid() ? std::optional(shown.toString()) : std::nullopt;
    }
    case MaintenanceCheckTypeUsages:
        // Uses are shown as a whole number, so a stored double is cut to its integer part.
        return isDateValue(m_value) ? std::nullopt : std::optional(QString::number(m_value.toLongLong()));
    case MaintenanceCheckTypeExpiration:
        return isDateValue(m_value) ? std::optional(shortDateFormatter().stringFromDate(m_value.value<Date>()))
                                    : std::nullopt;
    default:
        return std::nullopt;
    }
}

void Check::setValueStr(const std::optional<QString>& text)
{
    // Lenient number reading would take any text for 0, which is due at once.
    const QVariant input = text && startsWithNumber(*text) ? QVariant(*text) : QVariant();
    switch (m_type) {
    case MaintenanceCheckTypeDistance:
        setValue(DistanceValueTransformer().reverseTransformedValue(input));
        break;
    case MaintenanceCheckTypeDuration:
        setValue(TimeIntervalValueTransformer().reverseTransformedValue(input));
        break;
    case MaintenanceCheckTypeUsages:
        // An invalid input leaves the check without a threshold instead of zero; otherwise the
        // original text is parsed.
        setValue(input.isValid() ? QVariant(platform::NumberParsing::longLongValue(*text)) : QVariant());
        break;
    case MaintenanceCheckTypeExpiration: {
        // Dates skip the number test: the trimmed text goes to the short-date formatter, and a
        // text it cannot read leaves no value.
        const std::optional<Date> date = text ? shortDateFormatter().dateFromString(text->trimmed()) : std::nullopt;
        setValue(date ? QVariant::fromValue(*date) : QVariant());
        break;
    }
    default:
        setValue(QVariant());
        break;
    }
    // Every edit of the text re-arms the check, whatever the text parsed to.
    setFired(false);
}

std::optional<QString> Check::valueUnit() const
{
    switch (m_type) {
    case MaintenanceCheckTypeDistance:
        // Follows the user's distance unit preference, so the unit shown changes with that
        // setting.
        return AppPreferences::sharedPreferences().distanceUnitName();
    case MaintenanceCheckTypeDuration:
        return platform::localized(QStringLiteral("UNIT:d:h:m:s"));
    case MaintenanceCheckTypeUsages:
        return platform::localized(QStringLiteral("UI-EQ:times"));
    default:
        return std::nullopt;
    }
}

// ---- archive ----

void Check::registerCoding()
{
    // Registers the class only once per process, even when the library registration runs again.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<Check>(QStringLiteral("MaintenanceCheck"), platform::ArchiveClass::Object,
                                             &Check::decode);
    });
}

void Check::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInt32(m_type, kTypeKey);
    coder.encodeBool(m_fired, kFiredKey);
    // The value is written through codedValue, so a missing value is archived as nil.
    coder.encodeObject(codedValue(m_value), kValueKey);
    coder.encodeObject(codedOptional(m_message), kMessageKey);
    coder.encodeObject(codedOptional(m_sound), kSoundKey);
}

Check::Ref Check::decode(platform::KeyedUnarchiver& coder)
{
    const qint32 type = coder.decodeInt32(kTypeKey);
    const bool fired = coder.decodeBool(kFiredKey);
    const CodedValue value =
        coder.decodeObjectOfClasses({platform::ArchiveClass::Number, platform::ArchiveClass::Date}, kValueKey);
    const std::optional<QString> message = decodeOptionalString(coder, kMessageKey);
    const std::optional<QString> sound = decodeOptionalString(coder, kSoundKey);

    auto check = std::make_shared<Check>();
    // The fields are set directly, not through setType, so the archived value is kept rather than
    // replaced by the type's default, and no change notices go out.
    check->m_type = type;
    check->m_fired = fired;
    // Any other kind, including nil, leaves the value invalid.
    if (value.kind() == CodedValue::Kind::Date)
        check->m_value = QVariant::fromValue(value.toDate());
    else if (value.kind() == CodedValue::Kind::Number)
        check->m_value = value.scalar();
    check->m_message = message;
    check->m_sound = sound;
    return check;
}
