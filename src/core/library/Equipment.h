#pragma once

#include "src/core/library/MaintenanceCheck.h"
#include "src/core/model/TarvikOrderedSelectionObject.h"

#include "platform/archive/Coding.h"
#include "platform/core/Comparison.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"
#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Activity;
class TarvikActivityType;
class TarvikEquipment;

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// User-info keys of a maintenance reminder.
inline const QString kTarvikEquipmentUserNotificationDocumentIdKey =
    QStringLiteral("kTarvikEquipmentUserNotificationDocumentIdKey");
inline const QString kTarvikEquipmentUserNotificationEquipmentIdKey =
    QStringLiteral("kTarvikEquipmentUserNotificationEquipmentIdKey");

class Equipment;

// Takes the values that a recount wants to set, instead of the item.
class EquipmentApplyDelegate {
public:
    virtual ~EquipmentApplyDelegate() = default;
    virtual void equipmentNeedsToApplyValue(Equipment& item, const QVariant& value, const QString& key) = 0;
};

// One piece of gear of a document: shoes, a bike, a part of a bike. Descriptive fields, a
// picture with thumbnails, tags, parts, maintenance checks and five usage counters
// (distance m, duration s, uses, ascent and descent m) that are totals including the
// offsets entered for use before the item was tracked. The store adds, observes, records
// and archives it; counting activities in and out and firing checks are its own (below).
// Absent numbers read as 0 or NO. Main thread only; lives in a std::shared_ptr.
class Equipment : public platform::Object, public platform::Coding, public TarvikOrderedSelectionObject {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<Equipment>;
    using CheckList = QList<MaintenanceCheck::Ref>;
    using ActivityList = QList<platform::Ref<Activity>>;
    // The counters of a recount by key ("distance", "duration", "usageCount", "ascent", "descent").
    using Counters = QVariantMap;

    // A new item: a new id, in use and purchased now, no checks.
    Equipment();
    static Ref equipmentNamed(const QString& name);
    ~Equipment() override;

    // The store holding the item; set by the store.
    TarvikEquipment* tarvikEquipment() const { return m_tarvikEquipment; }

    qint64 selectionOrderIndex() const override { return m_selectionOrderIndex; }
    void setSelectionOrderIndex(qint64 index) override;

    // ---- fields ----
    const QString& uniqueId() const { return m_uniqueId; }
    const std::optional<QString>& name() const { return m_name; }
    void setName(std::optional<QString> name) { setAndNotify(m_name, std::move(name), QStringLiteral("name")); }
    const std::optional<QString>& brand() const { return m_brand; }
    void setBrand(std::optional<QString> brand) { setAndNotify(m_brand, std::move(brand), QStringLiteral("brand")); }
    const std::optional<QString>& kind() const { return m_kind; }
    void setKind(std::optional<QString> kind) { setAndNotify(m_kind, std::move(kind), QStringLiteral("kind")); }
    const std::optional<QString>& activityTypeId() const { return m_activityTypeId; }
    void setActivityTypeId(std::optional<QString> typeId)
    {
        setAndNotify(m_activityTypeId, std::move(typeId), QStringLiteral("activityTypeId"));
    }
    const std::optional<platform::Date>& purchasedOn() const { return m_purchasedOn; }
    void setPurchasedOn(std::optional<platform::Date> date) { setAndNotify(m_purchasedOn, date, QStringLiteral("purchasedOn")); }
    const std::optional<QString>& store() const { return m_store; }
    void setStore(std::optional<QString> store) { setAndNotify(m_store, std::move(store), QStringLiteral("store")); }
    // A decimal amount; archived in the platform's decimal form.
    const std::optional<double>& price() const { return m_price; }
    void setPrice(std::optional<double> price) { setAndNotify(m_price, price, QStringLiteral("price")); }
    // In use since; filled from the first activity counted into an item without one.
    const std::optional<platform::Date>& date() const { return m_date; }
    void setDate(std::optional<platform::Date> date) { setAndNotify(m_date, date, QStringLiteral("date")); }
    const std::optional<bool>& retired() const { return m_retired; }
    void setRetired(std::optional<bool> retired) { setAndNotify(m_retired, retired, QStringLiteral("retired")); }
    bool isRetired() const { return m_retired.value_or(false); }
    const std::optional<bool>& autoAssign() const { return m_autoAssign; }
    void setAutoAssign(std::optional<bool> autoAssign)
    {
        setAndNotify(m_autoAssign, autoAssign, QStringLiteral("autoAssign"));
    }

#define TARVIK_EQUIPMENT_NUMBER(name, Name, Type)                                                              \
    const std::optional<Type>& name() const { return m_##name; }                                               \
    void set##Name(std::optional<Type> value) { setAndNotify(m_##name, value, QStringLiteral(#name)); }
    TARVIK_EQUIPMENT_NUMBER(duration, Duration, double)
    TARVIK_EQUIPMENT_NUMBER(distance, Distance, double)
    TARVIK_EQUIPMENT_NUMBER(usageCount, UsageCount, qint64)
    TARVIK_EQUIPMENT_NUMBER(ascent, Ascent, double)
    TARVIK_EQUIPMENT_NUMBER(descent, Descent, double)
    TARVIK_EQUIPMENT_NUMBER(initialDuration, InitialDuration, double)
    TARVIK_EQUIPMENT_NUMBER(initialDistance, InitialDistance, double)
    TARVIK_EQUIPMENT_NUMBER(initialUsageCount, InitialUsageCount, qint64)
    TARVIK_EQUIPMENT_NUMBER(initialAscent, InitialAscent, double)
    TARVIK_EQUIPMENT_NUMBER(initialDescent, InitialDescent, double)
    TARVIK_EQUIPMENT_NUMBER(rating, Rating, double)
    TARVIK_EQUIPMENT_NUMBER(weight, Weight, double)
#undef TARVIK_EQUIPMENT_NUMBER

    const std::optional<QStringList>& tags() const { return m_tags; }
    void setTags(std::optional<QStringList> tags) { setAndNotify(m_tags, std::move(tags), QStringLiteral("tags")); }
    const std::optional<QString>& notes() const { return m_notes; }
    void setNotes(std::optional<QString> notes) { setAndNotify(m_notes, std::move(notes), QStringLiteral("notes")); }
    bool editable() const { return m_editable; }
    void setEditable(bool editable) { setAndNotify(m_editable, editable, QStringLiteral("editable")); }
    // Never counted: it stands for its parts.
    bool isUmbrellaItem() const { return m_isUmbrellaItem; }
    void setIsUmbrellaItem(bool umbrella) { setAndNotify(m_isUmbrellaItem, umbrella, QStringLiteral("isUmbrellaItem")); }
    // Ids of other items of the store; none (never empty) without parts.
    const std::optional<QStringList>& partIds() const { return m_partIds; }
    void setPartIds(std::optional<QStringList> ids) { setAndNotify(m_partIds, std::move(ids), QStringLiteral("partIds")); }
    const std::optional<platform::Date>& modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(std::optional<platform::Date> date)
    {
        setAndNotify(m_modifiedDate, date, QStringLiteral("modifiedDate"));
    }
    // The user chose the picture: pictures of the parts never replace it.
    bool userAssignedPicture() const { return m_userAssignedPicture; }
    void setUserAssignedPicture(bool assigned)
    {
        setAndNotify(m_userAssignedPicture, assigned, QStringLiteral("userAssignedPicture"));
    }

    // ---- pictures ----
    // Made from the archived PNG on first use; null without picture.
    platform::Image picture() const;
    // Drops the PNG (made again when archived) and renews the thumbnails.
    void setPicture(const platform::Image& picture);
    const QByteArray& picturePng() const { return m_picturePng; }
    platform::Image pictureOrPlaceHolder() const;
    const platform::Image& scaledPicture() const { return m_scaledPicture; }
    const platform::Image& scaledGrayscalePicture() const { return m_scaledGrayscalePicture; }
    // The 144-point thumbnail (the whole picture fitted in, aspect kept) and its grey copy.
    void updateScaledPictures();

    // ---- derived ----
    std::optional<QString> nameDependingOnSelectionOrderIndex() const { return m_name; }
    // The name, the brand, or both joined by "METR-EQUIP:N%@, B%@"; nothing without either.
    std::optional<QString> nameAndBrand() const;
    // The tags joined by "TAGLIST:, %@"; nothing without tags.
    std::optional<QString> tagList() const;
    // Pieces between commas, trimmed, empty ones dropped; the empty text clears the tags.
    void setTagList(const std::optional<QString>& text);
    std::optional<QString> localizedActivityType() const;
    platform::Ref<TarvikActivityType> activityType() const;
    // Section groups of lists and tiles: the usage-count bucket, and the lower bounds of
    // the duration band (s, equipment scale) and the mileage band (m, scale 20).
    qint64 usageCountGroup() const;
    qint64 durationGroup() const;
    qint64 distanceGroup() const;
    std::optional<QString> plainNotes() const { return m_notes; }
    bool hasFiredChecks() const;
    // Items without name and brand first, then by nameAndBrand in the user's locale.
    platform::ComparisonResult nameAndBrandSortComparator(const Equipment& other) const;
    // Removes the id from the parts (none when it was the last) or appends it.
    void togglePartId(const QString& partId);

    // ---- maintenance checks (each check's owner is this item) ----
    const CheckList& maintenanceChecks() const { return m_maintenanceChecks; }
    qsizetype countOfMaintenanceChecks() const { return m_maintenanceChecks.size(); }
    MaintenanceCheck::Ref objectInMaintenanceChecksAtIndex(qsizetype index) const
    {
        return m_maintenanceChecks.value(index);
    }
    CheckList getMaintenanceChecks(qsizetype index, qsizetype length) const
    {
        return m_maintenanceChecks.mid(index, length);
    }
    void insertObjectInMaintenanceChecksAtIndex(const MaintenanceCheck::Ref& check, qsizetype index);
    void removeObjectFromMaintenanceChecksAtIndex(qsizetype index);
    void replaceObjectInMaintenanceChecksAtIndex(qsizetype index, const MaintenanceCheck::Ref& check);
    // Observed insertion and removal; the store records them for undo.
    void undoableAddMaintenanceCheck(const MaintenanceCheck::Ref& check);
    void undoableRemoveMaintenanceCheck(const MaintenanceCheck::Ref& check);

    // ---- counting activities (each change goes through key-value coding) ----
    // `direction` +1 counts in, -1 counts out. Umbrella items never change. Counting in
    // also fills a missing in-use date and activity type from the activity.
    void takeNoteOfActivity(const Activity& activity, double direction);
    void takeNoteOfActivity(const Activity& activity) { takeNoteOfActivity(activity, 1.0); }
    // An absent, zero or non-number amount changes nothing; a counter never goes below 0.
    void changeCounterValueForKey(const QString& key, const QVariant& value, double direction, bool isDouble);
    // Moves one counter after its offset changed; never below 0.
    void applyCounterDelta(double delta, const QString& key);

    // ---- recount from the activities that carry the item's id ----
    void resetCountersUsingAssignedActivitiesFrom(const ActivityList& activities, EquipmentApplyDelegate* delegate);
    // The counters start at the offsets (absent for 0).
    void presetCounters(Counters& counters) const;
    void increaseCounters(Counters& counters, const Activity& activity) const;
    static void increaseCounterWithKey(const QString& key, Counters& counters, double value);
    static void increaseCounterWithKey(const QString& key, Counters& counters, qint64 value);
    void applyCounters(const Counters& counters, EquipmentApplyDelegate* delegate);
    // Differences below 0.01 change nothing; a counter above what the activities account
    // for keeps its total through a new offset when the item has none.
    void applyValueInCounters(const Counters& counters, const QString& key, const QString& initialValueKey,
                              EquipmentApplyDelegate* delegate);

    // ---- maintenance reminders ----
    // Never for a check without value or of an unknown type.
    bool maintenanceCheckSatisfiesFiringCriteria(const MaintenanceCheck& check) const;
    // The armed checks that are due, in list order; nothing when none.
    std::optional<CheckList> maintenanceChecksSatisfyingFiringCriteria() const;
    // Marks them fired and schedules a reminder for each, between announcements of "hasFiredChecks".
    void fireMaintenanceChecks(const CheckList& checks, const std::optional<QString>& documentId);
    // A user notification 10 s from now; an empty user info without document id.
    void postUserNotificationForMaintenanceCheck(const MaintenanceCheck& check,
                                                 const std::optional<QString>& documentId) const;
    // Re-arms the fired checks, between announcements of "hasFiredChecks".
    void resetMaintenanceChecks();

    QString debugDescription() const;

    // ---- archive "Equipment" ----
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("Equipment"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    friend class TarvikEquipment;
    struct FromArchive {};
    explicit Equipment(FromArchive) {}

    void setTarvikEquipment(TarvikEquipment* store) { m_tarvikEquipment = store; }
    void applyValue(const QVariant& value, const QString& key, EquipmentApplyDelegate* delegate);

    TarvikEquipment* m_tarvikEquipment = nullptr;
    qint64 m_selectionOrderIndex = NSNotFound;
    QString m_uniqueId;
    std::optional<QString> m_name;
    std::optional<QString> m_brand;
    std::optional<QString> m_kind;
    // The picture as archived; made from the picture at the next archiving when empty.
    mutable QByteArray m_picturePng;
    mutable platform::Image m_picture;
    platform::Image m_scaledPicture;
    platform::Image m_scaledGrayscalePicture;
    std::optional<QString> m_activityTypeId;
    std::optional<platform::Date> m_purchasedOn;
    std::optional<QString> m_store;
    std::optional<double> m_price;
    std::optional<platform::Date> m_date;
    std::optional<bool> m_retired;
    std::optional<bool> m_autoAssign;
    std::optional<double> m_duration;
    std::optional<double> m_distance;
    std::optional<qint64> m_usageCount;
    std::optional<double> m_ascent;
    std::optional<double> m_descent;
    std::optional<double> m_initialDuration;
    std::optional<double> m_initialDistance;
    std::optional<qint64> m_initialUsageCount;
    std::optional<double> m_initialAscent;
    std::optional<double> m_initialDescent;
    std::optional<QStringList> m_tags;
    std::optional<double> m_rating;
    std::optional<double> m_weight;
    CheckList m_maintenanceChecks;
    std::optional<QString> m_notes;
    bool m_editable = false;
    bool m_isUmbrellaItem = false;
    std::optional<QStringList> m_partIds;
    std::optional<platform::Date> m_modifiedDate;
    bool m_userAssignedPicture = false;
};
