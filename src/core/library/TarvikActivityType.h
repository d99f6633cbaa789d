#pragma once

#include "src/core/library/TarvikActivityTypeAchievementCounter.h"
#include "src/core/model/ActivityTypeInfo.h"

#include "platform/archive/Coding.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <optional>

class Activity;
class ActivityDocument;
class TarvikActivityTypes;

// Category keys; each is also the localisation key of the category's name.
namespace ActivityCategory {
inline const QString Biking = QStringLiteral("AC:Biking");
inline const QString WaterSports = QStringLiteral("AC:Water Sports");
inline const QString Running = QStringLiteral("AC:Running");
inline const QString BallGame = QStringLiteral("AC:Ball Game");
inline const QString Outdoors = QStringLiteral("AC:Outdoors");
inline const QString WinterSports = QStringLiteral("AC:Winter Sports");
inline const QString Indoors = QStringLiteral("AC:Indoors");
inline const QString Misc = QStringLiteral("AC:Misc");
} // namespace ActivityCategory

// What a type's intensity, training stress and thresholds are computed from.
enum TarvikIntensityAssignment : qint32 {
    TarvikIntensityAssignmentNone = 0,
    TarvikIntensityAssignmentRunPace = 1,
    TarvikIntensityAssignmentPower = 2,
    TarvikIntensityAssignmentSwimPace = 3,
    TarvikIntensityAssignmentTrimp = 4,
};

// Bits of `localizedNamesFlags`: which part names the user has overridden.
enum TarvikActivityTypeLocalizedNameFlag : quint64 {
    TarvikActivityTypeLocalizedActivityPartNameFlag = 1,
    TarvikActivityTypeLocalizedExerciseNameFlag = 2,
    TarvikActivityTypeLocalizedExerciseGroupNameFlag = 4,
    TarvikActivityTypeLocalizedExerciseCountedUnitsNameFlag = 8,
    TarvikActivityTypeLocalizedExerciseIsActiveNameFlag = 16,
};

// Keys of the achievements a type has reached and not yet shown.
inline const QString kTarvikActivityTypeAchievementNumberOfActivitiesKey =
    QStringLiteral("kTarvikActivityTypeAchievementNumberOfActivitiesKey");
inline const QString kTarvikActivityTypeAchievementDistanceKey =
    QStringLiteral("kTarvikActivityTypeAchievementDistanceKey");
inline const QString kTarvikActivityTypeAchievementDurationKey =
    QStringLiteral("kTarvikActivityTypeAchievementDurationKey");

// The class of activities and equipment items, which name it by `uniqueId`: its name
// and category (localisation keys), colour and image, the settings that steer
// calculations and display, the names under which the parts of its activities are
// shown, two usage counters and its achievement state. Held by the document's store
// (its owner, which indexes names and categories and records changes for undo). Two
// type objects are the same type only when they are the same object.
//
// By key, "color" and "image" are what the user set (nil when none), so that an
// undo record of a change restores "none"; color() answers what is drawn.
class TarvikActivityType : public platform::Object, public platform::Coding, public ActivityTypeInfo {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikActivityType>;
    using CounterRef = platform::Ref<TarvikActivityTypeAchievementCounter>;

    // Every field empty: no id, not active. The store's placeholder is one.
    TarvikActivityType();
    // An empty id is replaced by a new one; active, counters 0, no part names.
    TarvikActivityType(TarvikActivityTypes* owner, const QString& uniqueId, const QString& name,
                       const QString& imageName, const platform::Color& color, const QString& category,
                       qint32 intensityAssignment, bool usesNauticalUnits, bool alwaysUsesLocalTimezone);
    static Ref activityTypeWithOwner(TarvikActivityTypes* owner, const QString& uniqueId, const QString& name,
                                     const QString& imageName, const platform::Color& color, const QString& category,
                                     qint32 intensityAssignment, bool usesNauticalUnits, bool alwaysUsesLocalTimezone);
    // The same with the category before the colour.
    static Ref activityTypeWithOwner(TarvikActivityTypes* owner, const QString& uniqueId, const QString& name,
                                     const QString& imageName, const QString& category, const platform::Color& color,
                                     qint32 intensityAssignment, bool usesNauticalUnits, bool alwaysUsesLocalTimezone);

    // A new id: a UUID in its 36-character upper-case form.
    static QString newUniqueId();

    // A new type with the same id and copies of every field, without owner and user image.
    Ref copy() const;
    // Name, category, colour, intensity assignment and the two flags of another type.
    void copyUserfacingPropertiesFrom(const TarvikActivityType& other);

    // The store that holds the type; not kept alive by it. Null for a type of no store.
    TarvikActivityTypes* owner() const { return m_owner; }
    void setOwner(TarvikActivityTypes* owner) { m_owner = owner; }

    const QString& uniqueId() const { return m_uniqueId; }
    size_t hash() const { return qHash(m_uniqueId); }

    // Names and category (through the owner, which normalises typed texts and indexes them).
    const QString& name() const { return m_name; }
    void setName(const QString& name) { setAndNotify(m_name, name, QStringLiteral("name")); }
    QString localizedName() const override;
    void setLocalizedName(const QString& text);
    // Hands the proposal to the owner, which may replace it; always succeeds.
    bool validateLocalizedName(QVariant& value, platform::Error* error = nullptr) const;
    const QString& category() const { return m_category; }
    void setCategory(const QString& category) { setAndNotify(m_category, category, QStringLiteral("category")); }
    QString localizedCategory() const;
    void setLocalizedCategory(const QString& text);

    // Appearance.
    const QString& imageName() const { return m_imageName; }
    void setImageName(const QString& name) { setAndNotify(m_imageName, name, QStringLiteral("imageName")); }
    // The colour of its own, else its category's default colour (none for an unknown category).
    platform::Color color() const;
    const platform::Color& storedColor() const { return m_color; }
    void setColor(const platform::Color& color) { setAndNotify(m_color, color, QStringLiteral("color")); }
    static platform::Color defaultColorForCategory(const QString& category);
    // The user's image; null when the built-in image is shown.
    const platform::Image& image() const { return m_image; }
    void setImage(const platform::Image& image) { setAndNotify(m_image, image, QStringLiteral("image")); }
    void resetImage() { setImage(platform::Image()); }
    // The user's image as a template filled with the colour, else the built-in image tinted.
    // A zero (or no) size gives the natural size; null when there is no image.
    platform::Image imageWithColor(const platform::Color& color, QSizeF size) const;

    // Settings.
    bool isActive() const { return m_active; }
    void setActive(bool active) { setAndNotify(m_active, active, QStringLiteral("active")); }
    qint32 intensityAssignment() const { return m_intensityAssignment; }
    void setIntensityAssignment(qint32 value)
    {
        setAndNotify(m_intensityAssignment, value, QStringLiteral("intensityAssignment"));
    }
    bool usesNauticalUnits() const { return m_usesNauticalUnits; }
    void setUsesNauticalUnits(bool value) { setAndNotify(m_usesNauticalUnits, value, QStringLiteral("usesNauticalUnits")); }
    bool alwaysUsesLocalTimezone() const { return m_alwaysUsesLocalTimezone; }
    void setAlwaysUsesLocalTimezone(bool value)
    {
        setAndNotify(m_alwaysUsesLocalTimezone, value, QStringLiteral("alwaysUsesLocalTimezone"));
    }
    bool deriveTimezoneFromData() const { return true; }

    // Whether it is its owner's default type; setting asks the owner.
    bool isDefault() const;
    void setIsDefault(bool isDefault);

    // Numbers of activities and equipment items of this type, kept by the grouping trees.
    qint64 activityUsageCounter() const { return m_activityUsageCounter; }
    qint64 equipmentUsageCounter() const { return m_equipmentUsageCounter; }
    void increaseActivityUsageCounterBy(qint64 amount);
    void increaseEquipmentUsageCounterBy(qint64 amount);
    // Their sum; none when it is 0 or less.
    std::optional<qint64> usageCounterTotal() const;

    bool isSwimmingActivity() const override { return m_uniqueId == u"Swimming"; }
    // Whether the owner shows speeds of this type as pace.
    bool isRunningActivity() const;

    // Localisation keys of the part names; empty when the type has none.
    const QString& activityPartName() const { return m_activityPartName; }
    const QString& exerciseName() const { return m_exerciseName; }
    const QString& exerciseGroupName() const { return m_exerciseGroupName; }
    const QString& exerciseCountedUnitsName() const { return m_exerciseCountedUnitsName; }
    const QString& exerciseIsActiveName() const { return m_exerciseIsActiveName; }
    void setPartNameKeys(const QString& activityPartName, const QString& exerciseName, const QString& exerciseGroupName,
                         const QString& exerciseCountedUnitsName, const QString& exerciseIsActiveName);

    // The user's override when its bit is set (even an empty one), else the translated key.
    QString localizedActivityPartName() const;
    QString localizedExerciseName() const;
    QString localizedExerciseGroupName() const;
    QString localizedExerciseCountedUnitsName() const;
    QString localizedExerciseIsActiveName() const;
    // Store the override and set its bit for good.
    void setLocalizedActivityPartName(const QString& text);
    void setLocalizedExerciseName(const QString& text);
    void setLocalizedExerciseGroupName(const QString& text);
    void setLocalizedExerciseCountedUnitsName(const QString& text);
    void setLocalizedExerciseIsActiveName(const QString& text);
    quint64 localizedNamesFlags() const { return m_localizedNamesFlags; }
    void setLocalizedNameFlag(quint64 flag) { m_localizedNamesFlags |= flag; }
    // Whether all bits of `flags` are set.
    bool hasLocalizedNameFlagSet(quint64 flags) const { return (m_localizedNamesFlags & flags) == flags; }
    bool hasParts() const { return !localizedActivityPartName().isEmpty(); }
    bool hasExercise() const { return !localizedExerciseName().isEmpty(); }
    bool hasExerciseGroup() const { return !localizedExerciseGroupName().isEmpty(); }
    bool hasExerciseCountedUnits() const { return !localizedExerciseCountedUnitsName().isEmpty(); }
    bool hasExerciseIsActiveFlag() const { return !localizedExerciseIsActiveName().isEmpty(); }
    bool hasPartDetails() const
    {
        return hasExercise() || hasExerciseGroup() || hasExerciseCountedUnits() || hasExerciseIsActiveFlag();
    }

    // Achievements: the totals of the latest import and of all the type's activities,
    // the keys reached and not yet shown, and how many distance and duration
    // achievements were shown.
    const CounterRef& importCounter() const { return m_importCounter; }
    void setImportCounter(const CounterRef& counter) { setAndNotify(m_importCounter, counter, QStringLiteral("importCounter")); }
    const CounterRef& totalsCounter() const { return m_totalsCounter; }
    void setTotalsCounter(const CounterRef& counter) { setAndNotify(m_totalsCounter, counter, QStringLiteral("totalsCounter")); }
    qint64 numberOfAchievements() const { return m_numberOfAchievements; }
    void setNumberOfAchievements(qint64 value)
    {
        setAndNotify(m_numberOfAchievements, value, QStringLiteral("numberOfAchievements"));
    }
    const QSet<QString>& pendingAchievements() const { return m_pendingAchievements; }
    void setPendingAchievements(const QSet<QString>& keys)
    {
        setAndNotify(m_pendingAchievements, keys, QStringLiteral("pendingAchievements"));
    }

    qint64 numberOfActivitiesAchievementStep() const { return 50; }
    // Metres; the biking step comes before the nautical one. Reads the distance units at each call.
    double distanceAchievementStep() const;
    double durationAchievementStep() const { return 180000.0; }

    void resetImportCounter();
    void takeNoteOfNewActivityImport(const Activity& activity);
    void makeTotalsWithActivities(const QStringList& activityIds, const ActivityDocument& data);
    // The totals over the given activities, then the achievements the latest import reached.
    void calculateAchievementsWithActivities(const QStringList& activityIds, const ActivityDocument& data);
    // Whether going from one total to another reaches an achievement of the key.
    bool accomplishedAchievementWithKey(const QString& key, double before, double after) const;
    void calculateAccomplishedAchievements();
    // Empties the pending set, counting its distance and duration keys as shown.
    void consumePendingAchievements();

    // Archive class "TarvikActivityType". The owner, the totals and the usage counters are not archived.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikActivityType"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    QString overridableName(quint64 flag, const QString& override, const QString& key) const;
    void setOverride(quint64 flag, QString& field, const QString& text, const QString& key);

    TarvikActivityTypes* m_owner = nullptr;
    QString m_uniqueId;
    platform::Image m_image;
    QString m_name;
    QString m_imageName;
    platform::Color m_color;
    QString m_category;
    bool m_active = false;
    qint32 m_intensityAssignment = 0;
    bool m_usesNauticalUnits = false;
    bool m_alwaysUsesLocalTimezone = false;
    qint64 m_activityUsageCounter = 0;
    qint64 m_equipmentUsageCounter = 0;
    QString m_activityPartName;
    QString m_exerciseName;
    QString m_exerciseGroupName;
    QString m_exerciseCountedUnitsName;
    QString m_exerciseIsActiveName;
    quint64 m_localizedNamesFlags = 0;
    QString m_localizedActivityPartName;
    QString m_localizedExerciseName;
    QString m_localizedExerciseGroupName;
    QString m_localizedExerciseCountedUnitsName;
    QString m_localizedExerciseIsActiveName;
    CounterRef m_importCounter;
    CounterRef m_totalsCounter;
    qint64 m_numberOfAchievements = 0;
    QSet<QString> m_pendingAchievements;
};
