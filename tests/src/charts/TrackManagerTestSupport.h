/*
 * Each test gets a fresh in-memory document, variable configuration, 900 by 600 map view with tile
 * loading off, and track-view management controller attached to that view. TearDown releases them
 * in reverse order. Tests build activities from synthetic tracks, add them to the document and
 * show them through the manager. They then read the manager's per-activity record through info(),
 * which holds the track's map coordinates and its map track controller. Each map coordinate
 * carries the index of the track point it stands for, so coordinateOfPoint and trackIndexAt
 * translate between map positions and track indexes.
 */
#pragma once

// A map track manager over a map view of its own (no tiles loaded), with activities made from
// synthetic tracks in an in-memory document whose edits go to an undo manager of the fixture.

#include "fixtures/SyntheticTrack.h"

#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <gtest/gtest.h>

namespace tarvik::test {

class TrackManagerTest : public ::testing::Test {
protected:
    // The model, library, coding and calculation registrations run before TarvikData::makeNew, so
    // the new document is built with them in place.
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        undo.setGroupsByEvent(false);
        data = TarvikData::makeNew();
        variableConfiguration = std::make_shared<TarvikDocumentVariableConfiguration>();
        view = std::make_unique<QZMapView>(QRectF(0, 0, 900, 600));
        view->preferences()->setTileLoadingDisabled(true);
        // The manager gets the fixture's variable configuration and the document's segments and
        // activity type store, and only sees a map after setMapView.
        manager = std::make_unique<TrackViewManagementController>(nullptr, variableConfiguration, nullptr,
                                                                  data->segments(), data->activityTypeStore());
        manager->setMapView(view.get());
    }
    void TearDown() override
    {
        // The manager goes before the view it was handed, then work it queued on the main queue is
        // drained, then the calculations installed in SetUp are removed.
        manager.reset();
        view.reset();
        platform::MainQueue::drain();
        ActivityServices::installCalculations(nullptr);
    }

    // Two laps of a minute's run each, shown on the map.
    platform::Ref<Activity> showTwoLapRun()
    {
        // 60 points, a split point, 60 more and a second split point, with a constant heart rate
        // of 140 throughout.
        auto activity = activityWithTrack(
            SyntheticTrack().straight(60, 3.0).splitPoint().straight(60, 3.0).splitPoint().heartrate(constant(140)).build());
        activity->setActivityTypeId(QStringLiteral("Running"));
        data->addActivitiesNotUndoable({activity});
        // The undo manager is attached only after the non-undoable add, so only later edits of the
        // activity reach it.
        activity->setUndoManager(&undo);
        manager->showActivities({activity}, {});
        return activity;
    }

    TrackViewManagementController::TrackInfoRef info(const platform::Ref<Activity>& activity) const
    {
        return manager->infoForActivity(activity.get());
    }
    // The map coordinate that stands for the track point, or null.
    Ref<QZMapCoordinate> coordinateOfPoint(const platform::Ref<Activity>& activity, qint64 trackIndex) const
    {
        // This is a linear scan in map order and returns null when no map coordinate stands for
        // the index, as for a point without a position.
        for (const auto& coordinate : *info(activity)->track)
            if (TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(*coordinate) == trackIndex)
                return coordinate;
        return nullptr;
    }
    static qint64 trackIndexAt(const QZMapTrackController& controller, qint64 position)
    {
        // The position counts map coordinates, not track points, and coordinateAtIndex is
        // dereferenced unchecked, so the position must lie within the controller's track.
        return TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(
            *controller.coordinateAtIndex(position));
    }

    platform::UndoManager undo;
    TarvikData::Ref data;
    TarvikDocumentVariableConfiguration::Ref variableConfiguration;
    std::unique_ptr<QZMapView> view;
    std::unique_ptr<TrackViewManagementController> manager;
};

} // namespace tarvik::test
