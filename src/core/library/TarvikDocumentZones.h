#pragma once

#include "src/core/library/TarvikDocumentZone.h"

#include "platform/core/ValueTransformer.h"

class Activity;
class TarvikAthlete;
class TarvikAthleteWeightHistoryItem;

// Posted by a heart-rate zone set (object: the set) around a change of its option.
inline const QString kTarvikDocumentZonesWillChangeZonesOptionsNotificationName =
    QStringLiteral("kTarvikDocumentZonesWillChangeZonesOptionsNotificationName");
inline const QString kTarvikDocumentZonesDidChangeZonesOptionsNotificationName =
    QStringLiteral("kTarvikDocumentZonesDidChangeZonesOptionsNotificationName");
// Posted by the variable configuration (object) when zone editing starts, finishes and
// changes zones; the zone set travels in the user info under the key below.
inline const QString kTarvikDocumentZonesWillStartEditingZonesNotificationName =
    QStringLiteral("kTarvikDocumentZonesWillStartEditingZonesNotificationName");
inline const QString kTarvikDocumentZonesDidFinishEditingZonesNotificationName =
    QStringLiteral("kTarvikDocumentZonesDidFinishEditingZonesNotificationName");
inline const QString kTarvikDocumentZonesDidChangeZonesNotificationName =
    QStringLiteral("kTarvikDocumentZonesDidChangeZonesNotificationName");
inline const QString kTarvikDocumentZonesChangedZonesNotificationUserinfoKey =
    QStringLiteral("kTarvikDocumentZonesChangedZonesNotificationUserinfoKey");

// Heart-rate zone options: how the bounds of a heart-rate set are stored.
enum TarvikZonesOption : qint64 {
    TarvikZonesOptionPercentOfMaximum = 0, // a fraction of the maximum heart rate
    TarvikZonesOptionPercentOfReserve = 1, // a fraction of the heart-rate reserve
    TarvikZonesOptionAbsolute = 2,         // beats per minute
};

// Options of the value texts.
enum TarvikZonesTextOption : int {
    TarvikZonesTextNegative = 1, // the negative side of a mirrored set
    TarvikZonesTextNautical = 2, // speeds in nautical units
};

// The zones of one chart type, in ascending order of bounds, with the rules their bounds
// follow. Bounds are stored in SI units (speed m/s, pace s/km, elevation m, gradient as a
// fraction) and, for heart rate, by the set's option. All stored zones are kept; the top
// zone index says how many are in use, so a set shrunk and grown again finds its old
// bounds. Every index into the zones is checked: an index without a zone answers none.
// Main thread only.
class TarvikDocumentZones : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentZones>;
    using ZoneRef = TarvikDocumentZone::Ref;
    using ZoneList = QList<ZoneRef>;
    using TransformerRef = std::shared_ptr<platform::ValueTransformer>;

    // An empty set of the chart type: no zones, option 0, no value rules yet.
    explicit TarvikDocumentZones(int type = 0);
    // Ten default zones of a zoned chart type (speed and pace in the speed units, elevation
    // in the elevation units chosen now); any other type is a programming error (assertion).
    static Ref zonesForChartType(int type);
    // The number of zones every default set holds.
    static int numberOfZonesInItems() { return 10; }

    // A set of the same type with copies of the zones, the same option and top zone index.
    Ref copy() const;

    int type() const { return m_type; }
    const ZoneList& items() const { return m_items; }
    // Replaces the zones, numbers nothing, and makes the last one the top zone.
    void setItems(const ZoneList& items);
    qint64 zonesOptions() const { return m_zonesOptions; }
    // Takes the option's value rules; the bounds are not converted.
    void setZonesOptions(qint64 option);
    const TransformerRef& valueTransformer() const { return m_valueTransformer; }
    void setValueTransformer(const TransformerRef& transformer)
    {
        setAndNotify(m_valueTransformer, transformer, QStringLiteral("valueTransformer"));
    }
    double minimumDifference() const { return m_minimumDifference; }
    bool valueIsInteger() const { return m_valueIsInteger; }
    bool allowsNegativeValues() const { return m_allowsNegativeValues; }
    qint64 topZoneIndex() const { return m_topZoneIndex; }
    // Stores without checks.
    void setTopZoneIndex(qint64 index) { setAndNotify(m_topZoneIndex, index, QStringLiteral("topZoneIndex")); }
    qint64 numberOfZones() const { return m_topZoneIndex + 1; }
    // At least three zones and at most the stored ones; growing pushes the bounds apart by
    // the minimum difference.
    void setNumberOfZones(qint64 count);
    // Gradients: a negative value falls into the zone of its absolute value.
    bool mirrorNegativeValues() const;
    QString chartTypeDescription() const;
    // The unit of the bounds as shown; null for a type without one.
    QString valueUnit() const;

    void setZoneValue(double value, qint64 index);
    // Spreads the zones in use over the whole palette.
    void reassignZoneColors();
    // Value rules, numbered zones and a top zone index within the zones.
    void ensureZonesIntegrity();
    // The value rules of the type and option: minimum difference, whole numbers,
    // negative bounds and the transformer of the texts.
    void setZonesParameters();
    // Leaves the three untouched for a type without rules.
    void zoneMinDiff(double& minimumDifference, bool& isInteger, bool& allowsNegative) const;
    // A new transformer for the bound texts; null for a type without one.
    TransformerRef valueTransformerForZonesType() const;

    // Heart-rate sets: converts every bound to the option with the log item's maximum and
    // resting heart rates (or sets the option's default bounds without them), posting the
    // will-change and did-change notifications around it. Nothing for the current option.
    void convertHeartrateZonesToOption(qint64 option, const TarvikAthleteWeightHistoryItem* item);
    // Beats per minute = stored bound × factor + constant; factor 0 and the constant left
    // alone for a set that is not of heart rate.
    double heartrateFactorWithHistoryItem(const TarvikAthleteWeightHistoryItem* item, double* addConstant) const;
    // Chart value = stored bound × factor + constant for the activity: speed 3.6 (m/s to
    // km/h); heart rate the heart-rate factor of the athlete's log item on the activity's
    // date; TRIMP maximum − resting and % HRmax the maximum heart rate of that item; 1 for
    // every other type and without a log item. Only speed and heart rate write the constant.
    double zonesValueFactorForActivity(const Activity& activity, const TarvikAthlete* athlete, double* addConstant) const;

    // The lowest zone in use whose bound holds the value; the top zone for a value above
    // them and for NaN.
    qint64 zoneIndexOfValue(double value) const;
    // Null when the index has no zone.
    ZoneRef zoneOfValue(double value) const;

    // Texts of bounds (options: TarvikZonesTextOption); null when there is none.
    QString descriptionOfValue(double value, int options) const;
    QString valueDescriptionOfZoneAtIndex(qint64 index, int options) const;
    // "<= a" for the first zone, "a - b" between, "> b" for the top zone.
    QString valueBoundsDescriptionOfZoneAtIndex(qint64 index, int options) const;

    // Archive class "TarvikDocumentZones", plain keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentZones"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    ZoneRef zoneAtIndex(qint64 index) const;
    void setDefaultHeartrateBounds(qint64 option);
    void convertBounds(qint64 from, qint64 to, double maximum, double resting);

    int m_type = 0;
    ZoneList m_items;
    qint64 m_zonesOptions = 0;
    TransformerRef m_valueTransformer;
    double m_minimumDifference = 0.0;
    bool m_valueIsInteger = false;
    bool m_allowsNegativeValues = false;
    qint64 m_topZoneIndex = 0;
};
