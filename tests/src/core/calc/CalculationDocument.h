/*
 * A document double for the calculation tests. Activity type lookups go through its own
 * TarvikActivityTypes instance, equipment weights come from a plain hash, and the athlete is
 * whatever the test puts in athleteRef. The constructor installs the calculations and the
 * destructor installs none, so calculations are only available while a document exists. adopt
 * hands the document to an activity's setTarvikData, which ties that activity's lookups to this
 * double.
 */
#pragma once

// A document double for the activity calculations: the real activity types store (built-in
// catalogue), an athlete and equipment weights; the calculations installed while it lives.

#include "CalcTestSupport.h"

#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/library/TarvikActivityTypes.h"

namespace tarvik::test {

class CalculationDocument : public ActivityDocument {
public:
    class Equipment : public ActivityEquipmentStore {
    public:
        // The double keeps no equipment lists or part relations, so these give nothing.
        std::optional<QString> makeEquipmentListForIds(const QStringList&) const override { return std::nullopt; }
        QStringList findPartsOf(const QStringList&) const override { return {}; }
        // Adds each id's weight from the hash; an unknown id adds 0.0 and a repeated id counts
        // each time, so {"a", "a"} with a at 2.5 gives 5.0.
        double weightForEquipmentWithIds(const QStringList& ids) const override
        {
            double sum = 0.0;
            for (const QString& id : ids)
                sum += weights.value(id);
            return sum;
        }
        QHash<QString, double> weights;
    };

    CalculationDocument() { TarvikActivityCalculations::install(); }
    // Clears the calculations that the constructor installed, so that no later test uses them.
    ~CalculationDocument() override { ActivityServices::installCalculations(nullptr); }

    // No track loader or document preferences: code under test must cope with null here.
    ActivityTrackLoader* trackCoordinator() override { return nullptr; }
    const ActivityEquipmentStore* equipment() const override { return &store; }
    TarvikAthlete* athlete() const override { return athleteRef.get(); }
    TarvikDocumentPreferences* preferences() const override { return nullptr; }
    bool isLatestImportActivityId(const QString&) const override { return false; }
    const ActivityTypeDirectory* activityTypes() const override { return types->activityTypeDirectory(); }
    std::optional<QString> activityTypeIdForIdOrName(const QString& idOrName) const override
    {
        const auto type = types->activityTypeForIdOrName(idOrName, false);
        // Unknown ids or names give nullopt; a match gives the type's unique id, not the name that
        // was passed.
        return type ? std::optional(type->uniqueId()) : std::nullopt;
    }
    std::optional<QString> defaultActivityTypeId() const override
    {
        const auto& type = types->defaultActivityType();
        return type ? std::optional(type->uniqueId()) : std::nullopt;
    }
    int intensityAssignmentForActivity(const Activity& activity) const override
    {
        // An activity without a type id is looked up under an empty id; when no type matches, the
        // assignment is 0.
        const auto type = types->activityTypeForId(activity.activityTypeId().value_or(QString()));
        return type ? type->intensityAssignment() : 0;
    }

    // The localized-name-independent name of the activity's type.
    QString typeNameOf(const Activity& activity) const
    {
        const auto type = types->activityTypeForId(activity.activityTypeId().value_or(QString()));
        return type ? type->name() : QString();
    }

    std::shared_ptr<Activity> adopt(std::shared_ptr<Activity> activity)
    {
        activity->setTarvikData(this);
        return activity;
    }

    // Each document gets its own types store, so changes to it do not leak between tests.
    platform::Ref<TarvikActivityTypes> types = std::make_shared<TarvikActivityTypes>();
    // Null until a test sets it, and then athlete() returns nullptr.
    platform::Ref<TarvikAthlete> athleteRef;
    Equipment store;
};

} // namespace tarvik::test
