#pragma once
// What the chart benchmarks share: a program set up to read and calculate documents, and one long
// ride of loops and climbs with heart rate, cadence and power on every point, in a document of its
// own (so that its type resolves) that lives as long as the run.
#include "bench/support/OffscreenBenchmarks.h"
#include "fixtures/SyntheticTrack.h"

#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <QApplication>

#include <cmath>
#include <memory>

namespace tarvik::bench {

constexpr qint64 kLongRidePoints = 100000;

inline TarvikData& rideDocument()
{
    static const TarvikData::Ref data = TarvikData::makeNew();
    return *data;
}

inline const std::shared_ptr<Activity>& longRideActivity()
{
    static const std::shared_ptr<Activity> ride = [] {
        Track track = tarvik::test::SyntheticTrack()
                          .loop(double(kLongRidePoints - 1), 8.0, 25000.0)
                          .altitude([](double s) { return 400.0 + 120.0 * std::sin(s / 900.0); })
                          .heartrate([](double s) { return 130.0 + 20.0 * std::sin(s / 600.0); })
                          .cadence([](double s) { return 85.0 + 5.0 * std::sin(s / 300.0); })
                          .power([](double s) { return 220.0 + 40.0 * std::sin(s / 450.0); })
                          .build();
        auto activity = tarvik::test::activityWithTrack(std::move(track));
        activity->setActivityTypeId(QStringLiteral("Biking"));
        activity->setSelectionOrderIndex(0);
        rideDocument().addActivitiesNotUndoable({activity});
        return activity;
    }();
    return ride;
}

inline int runChartBenchmarks(int argc, char** argv)
{
    return runOffscreenBenchmarks<QApplication>(argc, argv, [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
    });
}

} // namespace tarvik::bench
