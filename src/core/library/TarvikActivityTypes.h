#pragma once

#include "src/core/library/TarvikActivityType.h"

#include "framework/common/ChartTypes.h"
#include "platform/core/FileWrapper.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

class QZColorList;

namespace platform {
class UndoManager;
} // namespace platform

// Contexts of the store's observations (compared by address).
inline const QString kTarvikActivityTypePropertyChangeContext = QStringLiteral("kTarvikActivityTypePropertyChangeContext");
inline const QString kTarvikActivityTypesDefaultIdChangeContext =
    QStringLiteral("kTarvikActivityTypesDefaultIdChangeContext");
// Key paths of the undo records of an addition and a removal.
inline const QString kTarvikDataChangeActivityTypeAdded = QStringLiteral("TarvikDataChangeActivityTypeAdded");
inline const QString kTarvikDataChangeActivityTypeRemoved = QStringLiteral("TarvikDataChangeActivityTypeRemoved");

// The activity types of one document: their list, the indexes that resolve a type by id,
// name or translated name in any letter case, the categories, the default type, the types
// shown with pace and the intensity assignments offered for editing. Adds, removes and
// property changes are recorded for undo while it observes and has an undo manager.
// Lives in a std::shared_ptr (its undo records hold it). Main thread only.
class TarvikActivityTypes : public platform::Object, public platform::Coding, private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    using TypeRef = TarvikActivityType::Ref;
    using TypeList = QList<TypeRef>;

    // A new document's types: the built-in set, with the placeholder as default.
    TarvikActivityTypes();
    // An empty store with its placeholder, for copies.
    static platform::Ref<TarvikActivityTypes> initForCopying();
    ~TarvikActivityTypes() override;

    // Copies of every type in order; the default by id; no undo, no observation, no pace set.
    platform::Ref<TarvikActivityTypes> copy() const;

    // The view of the store that activities use (ActivityDocument::activityTypes).
    const ActivityTypeDirectory* activityTypeDirectory() const { return &m_directory; }

    const TypeList& items() const { return m_items; }
    const TypeRef& nullPlaceHolder() const { return m_nullPlaceHolder; }
    const TypeRef& defaultActivityType() const { return m_defaultActivityType; }
    // Sets the default as it is, without telling the types (undo replays this).
    void setDefaultActivityType(const TypeRef& type);
    // Makes the type the default, or clears the default when it is the type.
    void setActivityType(const TypeRef& type, bool isDefault);

    // Lookups; nothing for an unknown id.
    TypeRef activityTypeForId(const QString& typeId) const { return m_idIndex.value(typeId); }
    // By id, then lower-cased name, then lower-cased translated name; with `create`, a new
    // "AC:Misc" type of that name is added undoably. Nothing for an empty text.
    TypeRef activityTypeForIdOrName(const QString& text, bool create);
    std::optional<QString> localizedNameForId(const QString& typeId) const;
    platform::Color colorForId(const QString& typeId) const;
    std::optional<QString> imageFilenameForId(const QString& typeId) const;
    platform::Image imageForId(const QString& typeId, const platform::Color& color, QSizeF size) const;
    std::optional<QString> swimmingActivityTypeId() const;
    // The normalized name or category key of a typed text; the text itself when unknown.
    QString nameForLocalizedName(const QString& text) const;
    QString categoryForLocalizedCategory(const QString& text) const;
    // In the user's locale order; they change whenever `items` changes.
    TypeList sortedItems() const;
    TypeList sortedItemsWithPlaceholder() const;
    QStringList localizedCategories() const;
    // In list order the types used by activities (first flag) or equipment (second); none when none is.
    std::optional<TypeList> usedTypesInActivities(bool activities, bool equipment) const;

    // The colour-list entry of prefix + name in lower case with blanks as "_" (nothing when absent).
    static platform::Color colorWithName(const QString& name, const QString& prefix);
    static platform::Color colorWithName(const QString& name, const QString& prefix, const QZColorList& colors);

    // Types whose speeds are shown as pace. The toggle is neither recorded nor marks the store dirty.
    bool usesPaceForActivityType(const QString& typeId) const;
    void toggleUsesPaceForActivityType(const QString& typeId);
    const QSet<QString>& idsOfTypesUsingPace() const { return m_idsOfTypesUsingPace; }

    // Achievements: the types with pending keys and totals (none when there is none).
    std::optional<TypeList> activityTypesWithPendingAchievements() const;
    void consumePendingAchievementsOfTypes(const TypeList& types);

    // Indexes.
    void addActivityTypeToIndexes(const TypeRef& type);
    void addActivityTypeToNameIndexes(const TarvikActivityType& type);
    void addCategoryToIndex(const QString& category);
    void removeActivityTypeFromIndexes(const TarvikActivityType& type);
    void nameOfType(const TarvikActivityType& type, const QString& from, const QString& to);
    void categoryOfType(const TarvikActivityType& type, const QString& from, const QString& to);

    // Changing the set of types. The internal forms record nothing.
    void internalAddActivityType(const TypeRef& type);
    void internalRemoveActivityType(const TypeRef& type);
    void addActivityType(const TypeRef& type);
    // Removing the default type clears the default, undoably with the removal.
    void removeActivityType(const TypeRef& type);
    bool canRemoveActivityType(const TypeRef&) const { return true; }
    bool removeTypes(const TypeList& types);
    TypeRef addNewType();
    QString nextAvailableTypeName() const;
    // Takes over the other store's types whose ids are unknown here.
    void addUniqueTypesFrom(TarvikActivityTypes& other);
    void copyUserfacingPropertiesFrom(const TarvikActivityTypes& other);
    // A taken or empty display name is replaced by the type's current one, with the alert
    // sound; always succeeds.
    bool validateName(QVariant& value, const TarvikActivityType& type, platform::Error* error = nullptr) const;

    // Draws every type's image in black at 45 by 45 points; the number of images made.
    int prerenderSmallIOSImages() const;
    // A regular file "activityTypes" with the store archived under the root key "activityTypes".
    platform::FileWrapperRef fileWrapper() const;

    const QList<platform::Ref<TarvikEnumDescriptionMapping>>& availableIntensityAssignments() const
    {
        return m_availableIntensityAssignments;
    }

    // Undo and observation.
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager) { m_undoManager = undoManager; }
    bool observeData() const { return m_observeData; }
    void setObserveData(bool observe) { m_observeData = observe; }
    bool isDirty() const { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }
    void startObservingData();
    void stopObservingData();
    void startObservingActivityType(TarvikActivityType& type);
    void stopObservingActivityType(TarvikActivityType& type);
    void startObservingAllActivityTypes();
    void stopObservingAllActivityTypes();
    // Replays an undo record of object, key path and old value; what it changes records the redo.
    void executeUndo(const QVariantMap& record);

    // Archive class "TarvikActivityTypes"; older archives are upgraded when read.
    static void registerCoding();
    static platform::Ref<TarvikActivityTypes> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikActivityTypes"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

    // The observed keys of a type.
    static const QStringList& observedTypeKeys();

private:
    struct ForCopying {};
    explicit TarvikActivityTypes(ForCopying);

    // Entries of the translated-name indexes.
    struct NameEntry {
        QString uniqueId;
        QString normalizedName;
        QString name;
    };
    struct CategoryEntry {
        QString normalizedCategoryName;
        QString name;
    };

    class Directory final : public ActivityTypeDirectory {
    public:
        explicit Directory(const TarvikActivityTypes& types) : m_types(types) {}
        std::shared_ptr<ActivityTypeInfo> activityTypeForId(const QString& typeId) const override
        {
            return m_types.activityTypeForId(typeId);
        }

    private:
        const TarvikActivityTypes& m_types;
    };

    platform::Ref<TarvikActivityTypes> selfRef() const;
    TypeRef existingActivityTypeForIdOrName(const QString& text) const;
    void setupDefaults();
    static platform::Ref<const TarvikActivityTypes> builtInTypes();
    void adoptCopiesOf(const TarvikActivityTypes& other);
    void setupNullPlaceholder();
    void setupAvailableIntensityAssignments();
    TypeRef makeMiscType(const QString& name);
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void registerUndoForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change);
    void registerUndoForActivityType(const TypeRef& type, const QString& change);
    void registerUndo(const platform::ObjectRef& object, const QString& keyPath, const QVariant& value);

    TypeList m_items;
    QHash<QString, TypeRef> m_idIndex;
    QHash<QString, QString> m_nameIndex;
    QHash<QString, NameEntry> m_localizedNames;
    QHash<QString, CategoryEntry> m_localizedCategories;
    TypeRef m_nullPlaceHolder;
    TypeRef m_defaultActivityType;
    platform::UndoManager* m_undoManager = nullptr;
    QList<platform::Ref<TarvikEnumDescriptionMapping>> m_availableIntensityAssignments;
    QSet<QString> m_idsOfTypesUsingPace;
    bool m_observeData = false;
    bool m_isDirty = false;
    Directory m_directory{*this};
};
