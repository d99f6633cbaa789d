/*
 * Tests the state QZMapController keeps and derives: the controls and attribution it builds, and
 * recorder mode without them. It also tests places held back during a drag, the current location
 * beacon, zoom to fit, track selections, timed status messages, control hiding, rendering to an
 * image, and layout of added tracks. Most tests call make() from MapControllerFixture first.
 * Preferences that change construction are set before it. Changes made through the preferences are
 * expected to reach the controller without further calls.
 */
#include "framework/map/QZMapButton.h"
#include "framework/map/QZMapCurrentLocationBeacon.h"
#include "framework/map/QZMapProvider.h"
#include "framework/map/QZMapRulerOverlay.h"
#include "framework/map/QZMapTextOverlay.h"
#include "framework/map/QZMapZoomControl.h"
#include "platform/graphics/Image.h"

#include "MapControllerFixture.h"

#include <QLineF>

namespace {

class QZMapControllerTest : public tarvik::test::MapControllerFixture {};

} // namespace

TEST_F(QZMapControllerTest, BuildsTheControlsAndTheAttributionOfTheBaseProvider)
{
    make();
    ASSERT_NE(controller->configurationButton(), nullptr);
    ASSERT_NE(controller->zoomControl(), nullptr);
    ASSERT_NE(controller->copyrightOverlay(), nullptr);
    EXPECT_EQ(controller->configurationButton()->attachmentArea(), QZMapAttachmentTopRight);
    // The configuration button is 26 by 26 at the top right. There is no status overlay or
    // navigation button until one is asked for, and the map takes the 800 by 600 frame.
    EXPECT_EQ(controller->configurationButton()->size(), QSizeF(26, 26));
    EXPECT_EQ(controller->zoomControl()->attachmentArea(), QZMapAttachmentTopLeft);
    EXPECT_EQ(controller->copyrightOverlay()->attachmentArea(), QZMapAttachmentBottomRight);
    EXPECT_EQ(controller->copyrightOverlay()->text(), preferences->mapProvider()->copyright());
    EXPECT_EQ(controller->statusMessageOverlay(), nullptr);
    EXPECT_EQ(controller->navigationButton(), nullptr);
    EXPECT_EQ(map().pixelSize(), QSizeF(800, 600));
    EXPECT_EQ(controller->rootLayer()->delegate(), controller.get());
}

TEST_F(QZMapControllerTest, RecorderModeHasNoControlsAndClicksThereReachTheMap)
{
    preferences->setRecorderMode(true);
    make();
    EXPECT_EQ(controller->configurationButton(), nullptr);
    EXPECT_EQ(controller->zoomControl(), nullptr);
    EXPECT_EQ(controller->copyrightOverlay(), nullptr);
    // Where the configuration button and the zoom control would be; messages to them do nothing.
    click(QPointF(780, 580));
    click(QPointF(30, 540));
    EXPECT_EQ(interactions.take(), QStringList({"click 780,580", "click 30,540"}));
    // These calls find no controls in recorder mode. The test only runs them and the following
    // pointer calls, with nothing to check.
    controller->setControlsHidden(true, false);
    controller->hideNavigationButton();
    controller->hideStatusMessage();
    controller->removeConfigurationButton();
    move(QPointF(780, 580));
    controller->mouseExited(nullptr);
}

TEST_F(QZMapControllerTest, PlacesSetDuringADragAppearAtMouseUpAndTheLaterListWins)
{
    make();
    const QZMapPlaceRef first = placeAt(QPointF(200, 200));
    const QZMapPlaceRef second = placeAt(QPointF(300, 300));
    down(QPointF(400, 300));
    drag(QPointF(410, 300));
    ASSERT_EQ(preferences->performanceMode(), 1);
    // During the drag the mode is 1, and places are held in pendingPlaces instead of shown. The
    // second list replaces the first, and mouse-up shows it and empties the pending list.
    controller->setPlaces({first}, false);
    controller->setPlaces({second}, false);
    EXPECT_FALSE(controller->placesController().hasPlaces());
    ASSERT_EQ(controller->pendingPlaces().size(), 1u);
    EXPECT_EQ(controller->pendingPlaces()[0], second);

    up(QPointF(410, 300));
    EXPECT_EQ(preferences->performanceMode(), 0);
    EXPECT_TRUE(controller->pendingPlaces().empty());
    ASSERT_EQ(controller->placesController().allPlaces().size(), 1u);
    EXPECT_EQ(controller->placesController().allPlaces()[0], second);
}

TEST_F(QZMapControllerTest, TheAttributionNamesTheOverlayProviderFirst)
{
    make();
    const QString base = preferences->mapProvider()->copyright();
    const QZMapProviderRef overlay = preferences->mapOverlayProviders().at(5);
    preferences->setMapOverlayProvider(overlay);
    EXPECT_EQ(controller->copyrightOverlay()->text(), overlay->copyright() + QLatin1Char('\n') + base);
    EXPECT_EQ(controller->copyrightOverlay()->text().count(QLatin1Char('\n')), 1);
    preferences->setMapOverlayProvider(nullptr);
    EXPECT_EQ(controller->copyrightOverlay()->text(), base);
    const QZMapProviderRef other = preferences->mapProviders().at(5);
    preferences->setMapProvider(other);
    EXPECT_EQ(controller->copyrightOverlay()->text(), other->copyright());
}

TEST_F(QZMapControllerTest, TheFirstLocationZoomsToFourteenLaterOnesOnlyPanWithAutoPan)
{
    make();
    const QZMapCoordinate home(47.0, 9.0);
    // The first location creates the beacon and jumps to zoom 14 without animation. The location
    // ends within a point of the view's centre, (400, 300).
    preferences->setCurrentLocation(home);
    ASSERT_NE(controller->currentLocationBeacon(), nullptr);
    EXPECT_DOUBLE_EQ(map().zoom(), 14.0);
    EXPECT_FALSE(map().isAnimating());
    EXPECT_LT(QLineF(map().devicePointForCoordinate(home), QPointF(400, 300)).length(), 1.0);

    // Far outside the view: auto-pan brings it in, at the same zoom.
    const QZMapCoordinate away(47.2, 9.3);
    preferences->setCurrentLocation(away);
    settle();
    EXPECT_DOUBLE_EQ(map().zoom(), 14.0);
    EXPECT_TRUE(map().contentLayoutRect().contains(map().devicePointForCoordinate(away)));

    // With auto-pan off, a later location moves neither the origin nor the zoom. Clearing the
    // location removes the beacon.
    preferences->setAutoPanToCurrentLocation(false);
    const QPointF origin = map().pixelOrigin();
    preferences->setCurrentLocation(QZMapCoordinate(47.6, 9.9));
    settle();
    EXPECT_EQ(map().pixelOrigin(), origin);
    EXPECT_DOUBLE_EQ(map().zoom(), 14.0);

    preferences->setCurrentLocation(std::nullopt);
    EXPECT_EQ(controller->currentLocationBeacon(), nullptr);
}

TEST_F(QZMapControllerTest, ZoomAllFitsAtOnceWithOptionFourAndAnimatesTwoSecondsWithOptionTwo)
{
    make();
    // The first fit, without animation, must bring both ends into the content rect. Its zoom is
    // kept to compare with the animated fit from zoom 9, which lasts 2 s and must end at the same
    // zoom.
    preferences->setAnimateZoomToTrack(false);
    // A track well away from the view, so that the fit must move and zoom.
    const Ref<QZMapCoordinate> a = std::make_shared<QZMapCoordinate>(48.0, 11.0);
    const Ref<QZMapCoordinate> b = std::make_shared<QZMapCoordinate>(48.05, 11.1);
    auto track = std::make_shared<QZMapExtents::Track>(QZMapExtents::Track{a, b});
    controller->addTrack(track, false, nullptr, nullptr, nullptr, false);

    ASSERT_TRUE(controller->zoomAllWithOption(QZMapController::ZoomAllNotAnimated, nullptr));
    EXPECT_FALSE(map().isAnimating());
    const QRectF content = map().contentLayoutRect();
    EXPECT_TRUE(content.contains(map().devicePointForCoordinate(*a)));
    EXPECT_TRUE(content.contains(map().devicePointForCoordinate(*b)));
    const double fittedZoom = map().zoom();

    // From near the track, so that the fit needs no pull-out.
    map().zoomToCenter(QZMapCoordinate(48.02, 11.04), 9.0, false);
    ASSERT_TRUE(controller->zoomAllWithOption(QZMapController::ZoomAllAnimated, nullptr));
    ASSERT_TRUE(map().isAnimating());
    EXPECT_DOUBLE_EQ(map().currentValueAnimation()->duration(), 2.0);
    settle();
    EXPECT_NEAR(map().zoom(), fittedZoom, 1e-6);

    // Nothing to fit: no tracks and no places.
    controller->removeAllTracks();
    EXPECT_FALSE(controller->zoomAllWithOption(QZMapController::ZoomAllAnimated, nullptr));
}

TEST_F(QZMapControllerTest, ZoomRequestsWithoutASizeAreIgnored)
{
    // With autoresizing off and no view, the controller has no size. Zooming in, zooming to
    // extents, adding a track and zoom to fit are all ignored, and the zoom is unchanged.
    preferences->setAutoresizesMap(false);
    controller = std::make_unique<QZMapController>(preferences, nullptr, nullptr);
    ASSERT_FALSE(controller->canZoom());
    const double zoom = controller->map().zoom();
    controller->zoomIn();
    controller->zoomToExtents(*QZMapExtents::mapExtentsWithValues(47, 8, 48, 9), false, 0);
    const auto track = std::make_shared<QZMapExtents::Track>(
        QZMapExtents::Track{std::make_shared<QZMapCoordinate>(47.0, 8.0), std::make_shared<QZMapCoordinate>(47.1, 8.1)});
    controller->addTrack(track, true, nullptr, nullptr, nullptr, false);
    EXPECT_FALSE(controller->zoomAllWithOption(QZMapController::ZoomAllNotAnimated, nullptr));
    EXPECT_FALSE(controller->map().isAnimating());
    EXPECT_EQ(controller->map().zoom(), zoom);
}

TEST_F(QZMapControllerTest, CurrentSelectionComesFromTheFirstTrackWithASelection)
{
    make();
    QZMapTrackController& plain = addTrack({{100, 100}, {200, 100}, {300, 100}});
    QZMapTrackController& selected = addTrack({{100, 200}, {200, 200}, {300, 200}, {400, 200}});
    // found is preset to show that a false result leaves it as it was.
    QZMapTrackController* found = &plain;
    std::vector<Ref<QZMapCoordinate>> coordinates;
    EXPECT_FALSE(controller->currentSelectionController(&found, &coordinates));
    EXPECT_EQ(found, &plain); // untouched

    // Start 3 and end 1 select indices 1 to 3, which gives three coordinates, first index 1. The
    // two tracks hold 3 + 4 = 7 points. Removing selections returns true only when some existed,
    // so the second call gives false.
    selected.addSelectionWithStartIndex(3, 1); // reversed: listed in track order
    ASSERT_TRUE(controller->currentSelectionController(&found, &coordinates));
    EXPECT_EQ(found, &selected);
    ASSERT_EQ(coordinates.size(), 3u);
    EXPECT_EQ(coordinates.front(), (*selected.track())[1]);
    EXPECT_TRUE(controller->hasAnyTrackSelection());
    EXPECT_EQ(controller->totalTrackpoints(), 7);
    EXPECT_TRUE(controller->removeAllTrackControllerSelections());
    EXPECT_FALSE(controller->removeAllTrackControllerSelections());
}

TEST_F(QZMapControllerTest, ASecondStatusMessageKeepsTheOverlayUntilItsOwnTimeout)
{
    make();
    // The status overlay sits at the top centre. The second message, at 1.5 s, replaces the text
    // and restarts the 2 s time-out. The overlay stays past 2.0 s, when the first time-out would
    // end, and is off screen at 3.6 s, which is 2.1 s after the second message.
    controller->showStatusMessage(QStringLiteral("Loading"), 2.0);
    QZMapTextOverlay* overlay = controller->statusMessageOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->attachmentArea(), QZMapAttachmentTopCentre);
    turn();
    elapse(0.5);
    EXPECT_FALSE(overlay->offScreen());
    elapse(1.0);
    controller->showStatusMessage(QStringLiteral("Still loading"), 2.0);
    EXPECT_EQ(overlay->text(), QStringLiteral("Still loading"));
    elapse(1.0); // past the first time-out
    EXPECT_FALSE(overlay->offScreen());
    elapse(1.1);
    EXPECT_TRUE(overlay->offScreen());

    // Hiding cancels the time-out; the controller's end cancels a pending one.
    controller->showStatusMessage(QStringLiteral("Offline"), 5.0);
    elapse(0.5);
    // Hiding 0.5 s into a 5 s message takes the overlay off screen at once. The last message is
    // still pending when the controller is destroyed, and the clock runs past its time-out.
    controller->hideStatusMessage();
    EXPECT_TRUE(overlay->offScreen());
    controller->showStatusMessage(QStringLiteral("Gone soon"), 1.0);
    controller.reset();
    elapse(2.0);
}

TEST_F(QZMapControllerTest, ControlsHideAndTheFocusRingFollowsTheResponder)
{
    make();
    controller->showNavigationButtonWithText(QStringLiteral("Back"));
    turn();
    elapse(1.0);
    ASSERT_NE(controller->navigationButton(), nullptr);
    EXPECT_FALSE(controller->navigationButton()->offScreen());
    // As first responder, all three controls show a focus ring. Hiding takes all three off screen,
    // and removing them leaves none.
    controller->setIsFirstResponder(true);
    EXPECT_TRUE(controller->zoomControl()->focusRing());
    EXPECT_TRUE(controller->configurationButton()->focusRing());
    EXPECT_TRUE(controller->navigationButton()->focusRing());
    controller->setControlsHidden(true, false);
    EXPECT_TRUE(controller->zoomControl()->offScreen());
    EXPECT_TRUE(controller->configurationButton()->offScreen());
    EXPECT_TRUE(controller->navigationButton()->offScreen());
    controller->removeControls();
    EXPECT_EQ(controller->zoomControl(), nullptr);
    EXPECT_EQ(controller->configurationButton(), nullptr);
    EXPECT_EQ(controller->navigationButton(), nullptr);
    // The attribution stays.
    EXPECT_NE(controller->copyrightOverlay(), nullptr);
}

TEST_F(QZMapControllerTest, TheImageShowsTheTrackOverTheBackground)
{
    make();
    controller->setControlsHidden(true, false);
    // The track is red on an 800 by 600 image at scale 1. A pixel on the line must be mostly red,
    // while one at y 100 must be opaque.
    preferences->setTrackColor(platform::Color::calibratedRGB(1.0, 0.0, 0.0));
    addTrack({{100, 300}, {700, 300}});
    const platform::Image image = controller->imageRepresentation(1.0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSizeF(800, 600));
    const QImage bitmap = image.bitmap();
    const QColor onTrack = bitmap.pixelColor(400, 300);
    EXPECT_GT(onTrack.red(), 150);
    EXPECT_LT(onTrack.green(), 100);
    // Away from the track: the background, opaque.
    EXPECT_EQ(bitmap.pixelColor(400, 100).alpha(), 255);
}

TEST_F(QZMapControllerTest, AddingATrackZoomsToItOrLaysItOutWhereTheMapStands)
{
    make();
    // Animation is off, so adding far with zoom moves the map at once until its first point lies
    // in the content rect. The track is also laid out.
    preferences->setAnimateZoomToTrack(false);
    const auto far = std::make_shared<QZMapExtents::Track>(
        QZMapExtents::Track{std::make_shared<QZMapCoordinate>(46.0, 7.0), std::make_shared<QZMapCoordinate>(46.02, 7.05)});
    QZMapTrackController& zoomed = *controller->addTrack(far, true, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(map().contentLayoutRect().contains(map().devicePointForCoordinate(*far->front())));
    EXPECT_NE(zoomed.currentTrackDetails(), 0);

    // Already fitted: no bounds change, the track is laid out all the same.
    const QPointF origin = map().pixelOrigin();
    // Adding a second track with the same points needs no move, so the origin is unchanged, but
    // the new track is still laid out.
    const auto again = std::make_shared<QZMapExtents::Track>(*far);
    QZMapTrackController& same = *controller->addTrack(again, true, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(map().pixelOrigin(), origin);
    EXPECT_NE(same.currentTrackDetails(), 0);

    // Removing the pressed track tidies the press; the map still pans.
    down(map().devicePointForCoordinate(*far->front()));
    ASSERT_NE(controller->clickedTrackController(), nullptr);
    controller->removeAllTracks();
    EXPECT_EQ(controller->clickedTrackController(), nullptr);
    EXPECT_EQ(controller->totalTrackpoints(), 0);
    turn();
}
