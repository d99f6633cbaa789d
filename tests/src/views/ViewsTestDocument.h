#pragma once

// A small document data set for the list displays, made in memory: activities of several
// types with laps, weather, tags, equipment (one item retired), selection-order indexes and
// some missing values. Deterministic: the same ids, dates and numbers on every run.

#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelRegistration.h"
#include "src/core/model/WeatherData.h"

#include "platform/core/Date.h"
#include "platform/core/Predicate.h"

namespace tarvik::test {

struct ViewsTestDocument {
    // 1 January 2026, 08:00 UTC, in seconds since the reference date.
    static constexpr double kFirstDay = 788947200.0 + 8 * 3600.0;

    ViewsTestDocument()
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        data = TarvikData::makeNew();

        shoes = std::make_shared<Equipment>();
        shoes->setName(QStringLiteral("Trail shoes"));
        oldBike = std::make_shared<Equipment>();
        oldBike->setName(QStringLiteral("Old bike"));
        oldBike->setRetired(true);
        data->equipmentStore()->addEquipment(shoes);
        data->equipmentStore()->addEquipment(oldBike);

        struct Row {
            const char* type;
            int day;
            double distance;
            double duration;
            int laps;
            const char* location;
        };
        const Row rows[] = {
            {"Running", 0, 10200, 3050, 2, "Riverside"},   {"Biking", 1, 42100, 5400, 1, "Hill loop"},
            {"Swimming", 3, 1500, 1900, 0, "Town pool"},   {"Running", 5, 21097, 6300, 5, "City half"},
            {"Biking", 8, 80500, 10800, 3, "Coast road"}, {"Hiking", 12, 14300, 16200, 0, "Ridge walk"},
        };
        int index = 0;
        for (const Row& row : rows) {
            auto activity = std::make_shared<Activity>();
            activity->setActivityTypeId(QString::fromUtf8(row.type));
            activity->setDate(platform::Date(kFirstDay + row.day * 86400.0 + index * 1800.0));
            activity->setDistance(row.distance);
            activity->setDuration(row.duration);
            activity->setAverageSpeed(row.distance / row.duration);
            activity->setAscent(40.0 * (index + 1));
            activity->setAverageHeartrate(index % 3 == 2 ? std::optional<double>() : 128.0 + index * 4);
            activity->setCalories(300.0 + index * 150);
            activity->setLocation(QString::fromUtf8(row.location));
            if (index != 2) {
                activity->setRegionInfoCountryCode(QStringLiteral("NO"));
                activity->setRegionInfoDivision(QStringLiteral("Vestland"));
                activity->setRegionInfoCity(QStringLiteral("Bergen"));
            }
            activity->setTags(index % 2 ? QStringList{QStringLiteral("race")} : QStringList{});
            if (auto weather = activity->weatherData()) {
                weather->setTemperature(8.0 + index);
                weather->setCondition(QStringLiteral("overcast")); // a condition key, as documents store them
            }
            QList<platform::Ref<LapMetrics>> laps;
            for (int lap = 0; lap < row.laps; ++lap) {
                auto made = LapMetrics::lapMetricsWithActivity(activity.get(), -1, -1, lap + 1);
                made->setDistance(row.distance / row.laps);
                made->setDuration(row.duration / row.laps + lap * 7);
                made->setAverageSpeed(row.distance / row.duration);
                laps << made;
            }
            activity->setLaps(laps);
            activities << activity;
            ++index;
        }
        // Cycling on an item that has since been retired; the long run with the shoes.
        activities[4]->setEquipmentIds({oldBike->uniqueId()});
        activities[3]->setEquipmentIds({shoes->uniqueId()});
        // Compared in the main window's selection order.
        activities[1]->setSelectionOrderIndex(0);
        activities[3]->setSelectionOrderIndex(1);
        // Nothing but a type: every column shows its placeholder.
        undated = std::make_shared<Activity>();
        undated->setActivityTypeId(QStringLiteral("Running"));
        undated->setDate(std::nullopt);
        activities << undated;
        data->addActivitiesNotUndoable(activities);
    }
    ~ViewsTestDocument() { ActivityServices::installCalculations(nullptr); }

    QList<platform::ObjectRef> objects(std::initializer_list<int> indexes) const
    {
        QList<platform::ObjectRef> list;
        for (int index : indexes)
            list << activities.at(index);
        return list;
    }

    TarvikData::Ref data;
    QList<platform::Ref<Activity>> activities;
    platform::Ref<Activity> undated;
    platform::Ref<Equipment> shoes;
    platform::Ref<Equipment> oldBike;
};

// Activities of one type, as the sidebar's type groups select them.
inline platform::PredicateRef ofType(const char* type)
{
    return platform::ComparisonPredicate::withKeyPath(QStringLiteral("activityTypeId"), platform::PredicateOperatorType::EqualTo,
                                                      QString::fromUtf8(type));
}

} // namespace tarvik::test
