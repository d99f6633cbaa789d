#pragma once

// A document data set as the document holds it: real stores and calculations, an undo
// manager whose groups the test opens and closes, the test clock, and the activity
// issue's track-loader double until the document's own loader lands.

#include "src/core/data/TarvikData.h"
#include "src/core/data/TarvikWeatherLookup.h"
#include "src/core/model/ActivityTestDoubles.h"

#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/Clock.h"
#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

namespace tarvik::test {

// The only double of the weather service: records what it was asked to look up.
class RecordingWeatherLookup : public TarvikWeatherLookup {
public:
    void gatherWeatherInformationForActivity(Activity& activity) override { activities << activity.uniqueId(); }
    void gatherWeatherInformationForData(TarvikData& data) override { dataSets << &data; }
    QStringList activities;
    QList<TarvikData*> dataSets;
};

class DataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        undo.setGroupsByEvent(false);
        adopt(TarvikData::makeNew());
    }
    void TearDown() override { ActivityServices::installCalculations(nullptr); }

    void adopt(TarvikData::Ref newData)
    {
        data = std::move(newData);
        data->setTrackCoordinator(loader);
        data->setUndoManager(&undo);
    }

    // One user action: a top-level undo group around `edit`.
    template <class Edit>
    void act(Edit edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
    }

    platform::Ref<Activity> activity(std::optional<double> distance = 10000.0, std::optional<double> duration = 3600.0,
                                     const QString& typeId = QStringLiteral("Running"))
    {
        auto made = std::make_shared<Activity>();
        made->setDistance(distance);
        made->setDuration(duration);
        made->setActivityTypeId(typeId);
        return made;
    }

    QStringList ids() const
    {
        QStringList list;
        for (const auto& each : data->activities())
            list << each->uniqueId();
        return list;
    }

    platform::ScopedManualClock clock{platform::Date(800000000.0)};
    platform::UndoManager undo;
    std::shared_ptr<FakeTrackLoader> loader = std::make_shared<FakeTrackLoader>();
    TarvikData::Ref data;
};

} // namespace tarvik::test
