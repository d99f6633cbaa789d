/*
 * Builds a fresh document whose equipment store holds trainers, road bike, chain and spikes, with
 * spikes retired. The constructor registers the model, library and coding classes before making
 * the data, and add() fills in and stores each item in turn.
 */
#pragma once

// A document's data with four equipment items, made in memory, for the equipment list tests.

#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/Date.h"

namespace tarvik::test {

struct EquipmentOutlineTestData {
    EquipmentOutlineTestData()
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        data = TarvikData::makeNew();
        trainers = add("Trainers", "Northstep", "Running", 412000, 150000, 61, 4.0);
        roadBike = add("Road Bike", "Velox", "Biking", 2150000, 310000, 88, 5.0);
        chain = add("Chain", std::nullopt, "Biking", 830000, 120000, 35, std::nullopt);
        spikes = add("Spikes", "Northstep", "Running", 26000, 9000, 7, 3.0);
        spikes->setRetired(true);
    }

    // A missing brand leaves it unset, while a missing rating is passed on as empty.
    Equipment::Ref add(const char* name, std::optional<const char*> brand, const char* type, double distance,
                       double duration, qint64 uses, std::optional<double> rating)
    {
        auto item = Equipment::equipmentNamed(QString::fromUtf8(name));
        if (brand)
            item->setBrand(QString::fromUtf8(*brand));
        item->setActivityTypeId(QString::fromUtf8(type));
        item->setDistance(distance);
        item->setDuration(duration);
        item->setUsageCount(uses);
        item->setRating(rating);
        // Each item's date lies its usage count in days after a set base, so items with more uses
        // are dated later.
        item->setDate(platform::Date(760000000.0 + uses * 86400.0));
        data->equipmentStore()->addEquipment(item);
        return item;
    }

    TarvikData::Ref data;
    Equipment::Ref trainers, roadBike, chain, spikes;
};

} // namespace tarvik::test
