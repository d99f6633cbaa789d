#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/ValueTransformer.h"

#include <functional>

// Seconds as text: "1:02:03", "1 hour 2 minutes 3 seconds", "1 hr 2 min", "14 h"…
// which form is chosen by the flags; the day part follows the unit options.
class TimeIntervalValueTransformer : public platform::ValueTransformer, public platform::Coding {
public:
    // Keyed archives (interface files keep configured transformers): the flags only,
    // under the object's own registered class name, so that a pace transformer comes
    // back as one.
    QString codingClassName() const override { return className(QStringLiteral("TimeIntervalValueTransformer")); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // Reads the archived flags into a newly made object.
    void decodeWithCoder(platform::KeyedUnarchiver& coder);

    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return true; }
    // Seconds (anything answering doubleValue) to text; nil and non-finite values give nil.
    QVariant transformedValue(const QVariant& value) const override;
    // A colon text to seconds; nil and non-strings give nil.
    QVariant reverseTransformedValue(const QVariant& value) const override;

    bool longFormat() const { return m_longFormat; }
    void setLongFormat(bool value) { m_longFormat = value; }
    bool compactFormat() const { return m_compactFormat; }
    void setCompactFormat(bool value) { m_compactFormat = value; }
    bool standaloneFormat() const { return m_standaloneFormat; }
    void setStandaloneFormat(bool value) { m_standaloneFormat = value; }
    bool shortFormatUnits() const { return m_shortFormatUnits; }
    void setShortFormatUnits(bool value) { m_shortFormatUnits = value; }
    bool majorUnitOnly() const { return m_majorUnitOnly; }
    void setMajorUnitOnly(bool value) { m_majorUnitOnly = value; }
    bool spellOutUnits() const { return m_spellOutUnits; }
    void setSpellOutUnits(bool value) { m_spellOutUnits = value; }

    // The text of a finite interval under this object's flags.
    QString stringForTimeInterval(double seconds) const;
    // Fields separated by the time separator text, last field seconds, then minutes,
    // hours and days. A leading minus sign negates the whole interval, so that a
    // negative interval written by this class reads back unchanged.
    static double timeIntervalForString(const QString& text);

    // Archived flags in their stored order (shortFormatUnits is not archived).
    void encodeFlags(const std::function<void(const QString& key, bool value)>& encodeBool) const;
    // Reads the archived flags back; keys that are absent read as NO.
    void decodeFlags(const std::function<bool(const QString& key)>& decodeBool);

private:
    bool m_longFormat = false;
    bool m_compactFormat = false;
    bool m_standaloneFormat = false;
    bool m_shortFormatUnits = false;
    bool m_majorUnitOnly = false;
    bool m_spellOutUnits = false;
};

class VerboseCompactTimeIntervalValueTransformer : public TimeIntervalValueTransformer {
public:
    VerboseCompactTimeIntervalValueTransformer()
    {
        setLongFormat(true);
        setCompactFormat(true);
    }
};

// Speed in m/s as the time per kilometre or mile, or per 100 m or 100 yd for swimming.
class PaceValueTransformer : public TimeIntervalValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;

    bool usesSwimUnits() const { return m_usesSwimUnits; }
    void setUsesSwimUnits(bool value) { m_usesSwimUnits = value; }

    // Seconds per pace unit of a speed; 0 m/s gives 0.
    double paceForSpeed(double metresPerSecond) const;

private:
    bool m_usesSwimUnits = false;
};

class SwimPaceValueTransformer : public PaceValueTransformer {
public:
    SwimPaceValueTransformer() { setUsesSwimUnits(true); }
};
