/*
 * Tests the track configuration popover controller against its own QZMapPreferences, which holds
 * three base providers in two groups and two overlay providers in two further groups. Each test
 * builds its controller through make, which loads the view before any control is read. The tests
 * check the pop-ups' rows, tags and selection, and check that choosing a row or setting an index
 * set writes the chosen provider back into the preferences. Other tests cover the provider-only
 * form's layout, the opacity, thickness and peaks controls writing the track settings, and the tab
 * index remembered for the whole class.
 */
#include "src/charts/TrackConfigurationViewController.h"

#include "tests/src/views/ViewsTestDocument.h"

#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include "framework/map/QZMapProvider.h"
#include "platform/core/Localization.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabView.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Only the name and the group vary; the other arguments are the same for every test provider.
QZMapProviderRef testProvider(const QString& name, int group)
{
    return QZMapProvider::mapProviderWithName(name, name, false, QString(), false, group, false, 7.0);
}

// A pop-up as text: "-" for a separator, else the title and the tag.
QStringList popupRows(const PopUpButton& popup)
{
    QStringList rows;
    for (int i = 0; i < popup.numberOfItems(); ++i) {
        const MenuItem* item = popup.itemAtIndex(i);
        rows << (item->isSeparatorItem() ? QStringLiteral("-")
                                         : item->title() + QStringLiteral(" ") + QString::number(item->tag()));
    }
    return rows;
}

class TrackConfigurationViewControllerTest : public tarvik::test::UiTest {
protected:
    TrackConfigurationViewControllerTest()
    {
        // Streets and Terrain share group 0 and Sky is in group 1; Terrain, at index 1, starts
        // selected.
        preferences->setMapProviders({testProvider("Streets", 0), testProvider("Terrain", 0), testProvider("Sky", 1)});
        preferences->setMapProvider(preferences->mapProviders().at(1));
        // The overlays lie in groups 2 and 3, and Sea starts as the chosen overlay.
        preferences->setMapOverlayProviders({testProvider("Trails", 2), testProvider("Sea", 3)});
        preferences->setMapOverlayProvider(preferences->mapOverlayProviders().at(1));
    }

    std::unique_ptr<TrackConfigurationViewController> make(bool providersOnly)
    {
        // Calling view() builds the controls, so the pop-ups and containers exist before the tests
        // read them.
        auto controller = std::make_unique<TrackConfigurationViewController>(item, preferences, providersOnly);
        controller->view();
        return controller;
    }

    ViewsTestDocument doc;
    TarvikDocumentVariableConfigurationItem::Ref item =
        doc.data->preferences()->variableConfiguration()->activeConfiguration();
    std::shared_ptr<QZMapPreferences> preferences = std::make_shared<QZMapPreferences>();
};

TEST_F(TrackConfigurationViewControllerTest, ThePopupsListTheProvidersInGroupsWithNoneFirstForTheOverlay)
{
    auto controller = make(false);
    const QString none = localized(QStringLiteral("TRACK-OVERLAY:None"));
    EXPECT_EQ(none, QStringLiteral("None"));
    // The "none" item's tag is the largest int, set apart from every provider index.
    const QString noneTag = QString::number(std::numeric_limits<int>::max());
    // The fixture's providers have no open tile source, so each item says it shows placeholders.
    const auto row = [](const char* name, int tag) {
        return QStringLiteral("%1 (no open tiles, placeholders only) %2").arg(QLatin1String(name)).arg(tag);
    };
    // The base list starts with its group 0 directly; each new group is set off by a separator.
    EXPECT_EQ(popupRows(*controller->mapProviderPopup()),
              (QStringList{row("Streets", 0), row("Terrain", 1), "-", row("Sky", 2)}));
    EXPECT_EQ(controller->mapProviderPopup()->indexOfSelectedItem(), 1);
    // Tags are provider indexes, not row numbers: Sky has tag 2 while sitting in row 3 after a
    // separator.
    EXPECT_EQ(popupRows(*controller->mapOverlayProviderPopup()),
              (QStringList{none + " " + noneTag, "-", row("Trails", 0), "-", row("Sea", 1)}));
    // Sea sits in row 4, after None, a separator, Trails and a second separator.
    EXPECT_EQ(controller->mapOverlayProviderPopup()->indexOfSelectedItem(), 4);

    // Without an overlay the "none" item is selected.
    preferences->setMapOverlayProvider(nullptr);
    // setupMapProviders reads the preferences again and reselects from them.
    controller->setupMapProviders();
    EXPECT_EQ(controller->mapOverlayProviderPopup()->indexOfSelectedItem(), 0);
}

TEST_F(TrackConfigurationViewControllerTest, ChoosingAProviderOrNoneSwitchesTheMap)
{
    auto controller = make(false);
    // Row 3 is Sky, because row 2 is the separator between groups.
    controller->mapProviderPopup()->chooseItemAtIndex(3);
    EXPECT_EQ(preferences->mapProvider()->name(), QStringLiteral("Sky"));
    controller->mapOverlayProviderPopup()->chooseItemAtIndex(2);
    EXPECT_EQ(preferences->mapOverlayProvider()->name(), QStringLiteral("Trails"));
    // Choosing row 0, the "none" item, clears the overlay to null.
    controller->mapOverlayProviderPopup()->chooseItemAtIndex(0);
    EXPECT_EQ(preferences->mapOverlayProvider(), nullptr);

    // The index sets follow the map and set it; an empty overlay set removes the overlay.
    EXPECT_EQ(controller->selectedMapProviderIndexes(), IndexSet{2});
    EXPECT_EQ(controller->selectedMapOverlayProviderIndexes(), IndexSet());
    controller->setSelectedMapOverlayProviderIndexes(IndexSet{1});
    EXPECT_EQ(preferences->mapOverlayProvider()->name(), QStringLiteral("Sea"));
    controller->setSelectedMapOverlayProviderIndexes(IndexSet());
    EXPECT_EQ(preferences->mapOverlayProvider(), nullptr);
    // An empty base set leaves the provider as it was, unlike an empty overlay set, which removes
    // the overlay.
    controller->setSelectedMapProviderIndexes(IndexSet());
    EXPECT_EQ(preferences->mapProvider()->name(), QStringLiteral("Sky"));
    controller->setSelectedMapProviderIndexes(IndexSet{0});
    EXPECT_EQ(preferences->mapProvider()->name(), QStringLiteral("Streets"));
}

TEST_F(TrackConfigurationViewControllerTest, TheProviderOnlyFormHidesTheSettings)
{
    const auto full = make(false);
    const auto providersOnly = make(true);
    const double settingsHeight = full->settingsControlsContainer()->frame().height();
    EXPECT_FALSE(full->settingsControlsContainer()->isHidden());
    EXPECT_TRUE(providersOnly->settingsControlsContainer()->isHidden());
    // The provider-only view is shorter by exactly the settings container's height, and the
    // provider controls move up by the same amount.
    EXPECT_DOUBLE_EQ(providersOnly->view()->frame().height(), full->view()->frame().height() - settingsHeight);
    EXPECT_DOUBLE_EQ(providersOnly->mapProviderControlsContainer()->frame().y(),
                     full->mapProviderControlsContainer()->frame().y() - settingsHeight);
}

TEST_F(TrackConfigurationViewControllerTest, ShortcutsAndTheStepperWriteTheTrackSettings)
{
    auto controller = make(false);
    TarvikDocumentTrackPreferences& track = *item->trackConfiguration();
    track.setShowPeaks(false);
    // The stepper's action is called by hand after stepping, and stepping up turns the peaks on.
    controller->numberOfPeaksStepper()->stepUp();
    controller->numberOfPeaksStepperAction();
    EXPECT_TRUE(track.showPeaks());

    controller->setOpacityToMinimum();
    // The minimum opacity equals the slider's minimum, while the maximum is exactly 1.0.
    EXPECT_DOUBLE_EQ(track.trackOpacity(), controller->opacitySlider()->minValue());
    controller->setOpacityToMaximum();
    EXPECT_DOUBLE_EQ(track.trackOpacity(), 1.0);
    controller->setThicknessToMaximum();
    // The thickness bounds come from the map preferences given to the controller.
    EXPECT_DOUBLE_EQ(track.trackThickness(), preferences->maximumTrackThickness());
    controller->setThicknessToMinimum();
    EXPECT_DOUBLE_EQ(track.trackThickness(), preferences->minimumTrackThickness());
}

TEST_F(TrackConfigurationViewControllerTest, TheNextPopoverOpensOnTheTabLastUsed)
{
    const auto first = make(false);
    ASSERT_EQ(first->settingsTabView()->numberOfTabViewItems(), 2);
    // Clicking tab 1 stores the index class-wide, not in this one controller.
    EXPECT_TRUE(first->settingsTabView()->clickTabViewItemAtIndex(1));
    EXPECT_EQ(TrackConfigurationViewController::selectedTabIndex(), 1);
    // A controller created afterwards opens on tab 1.
    EXPECT_EQ(make(false)->settingsTabView()->indexOfSelectedTabViewItem(), 1);
    // The stored index is reset so that other tests start on tab 0.
    TrackConfigurationViewController::setSelectedTabIndex(0);
}

} // namespace
