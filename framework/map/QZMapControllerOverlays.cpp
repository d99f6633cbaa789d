/*
 * Creates, positions, shows and removes the map's floating overlays and related views: attribution
 * text, status message, navigation button, zoom control, configuration button, coordinate readout,
 * current-location beacon and the accessory window opened from the configuration button. The
 * status overlay, navigation button and beacon are made lazily on first use; the two overlays
 * start off screen and slide in. A status message hides itself through a main-queue timer that a
 * new message or hideStatusMessage cancels. Visibility changes for the controls are grouped in one
 * graphics transaction.
 */
#include "framework/map/QZMapController.h"

#include "framework/controls/QZShapeWindowController.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapAccessoryWindowController.h"
#include "framework/map/QZMapButton.h"
#include "framework/map/QZMapCurrentLocationBeacon.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapRulerOverlay.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/View.h"

// Attribution.

void QZMapController::updateCopyrightOverlay()
{
    if (!m_copyrightOverlay)
        return;
    // In performance mode the overlay is only moved into place without animation; its content is
    // refreshed only in normal mode.
    if (inPerformanceMode())
        m_copyrightOverlay->moveIntoPlaceWithAnimation(false);
    else
        m_copyrightOverlay->updateContentAndPosition();
}

void QZMapController::updateCopyrightOverlayText()
{
    if (!m_copyrightOverlay)
        return;
    const QZMapProviderRef& base = preferences()->mapProvider();
    const QString baseText = preferences()->copyrightForProvider(base);
    QString text = baseText;
    // With an overlay provider its attribution comes first, so the text reads as the overlay line,
    // a newline and then the base line.
    if (const QZMapProviderRef& overlay = preferences()->mapOverlayProvider())
        text = QStringLiteral("%1\n%2").arg(preferences()->copyrightForProvider(overlay), baseText);
    m_copyrightOverlay->setText(text);
    m_copyrightOverlay->updateContentAndPosition();
}

void QZMapController::updateOverlays(bool sizeChanged)
{
    // On a size change the configuration, navigation and status overlays are repositioned; the
    // attribution and the zoom control are updated on every call.
    if (sizeChanged) {
        if (m_configurationButton)
            m_configurationButton->updateContentAndPosition();
        if (m_navigationButton)
            m_navigationButton->moveIntoPlaceWithAnimation(false);
        if (m_statusMessageOverlay)
            m_statusMessageOverlay->moveIntoPlaceWithAnimation(false);
    }
    updateCopyrightOverlay();
    if (m_zoomControl)
        m_zoomControl->moveIntoPlaceWithAnimation(false);
}

// Status text.

void QZMapController::showStatusMessage(const QString& text, double timeout)
{
    // The earlier message's timer is cancelled so it cannot slide out the new message.
    m_statusMessageTimeout.cancel();
    if (!m_statusMessageOverlay) {
        // The overlay is created off screen at the top centre, so the first message slides in.
        m_statusMessageOverlay = std::make_shared<QZMapTextOverlay>(preferences(), m_map, m_rootLayer.get(), true, true);
        m_statusMessageOverlay->setAttachmentArea(QZMapAttachmentTopCentre);
        m_statusMessageOverlay->setOffScreen(true);
    }
    m_statusMessageOverlay->setText(text);
    // A message that is already showing gets its text replaced in place.
    if (m_statusMessageOverlay->offScreen())
        m_statusMessageOverlay->slideIn();
    else
        m_statusMessageOverlay->updateContentAndPosition();
    // The timer restarts on each call, so the timeout counts from the latest message.
    m_statusMessageTimeout =
        platform::MainQueue::after(timeout, [this] { statusMessageTimeoutExpired(); }, this);
}

void QZMapController::statusMessageTimeoutExpired()
{
    // The handle is cleared before sliding out so no finished timer is held.
    m_statusMessageTimeout = {};
    if (m_statusMessageOverlay)
        m_statusMessageOverlay->slideOut();
}

void QZMapController::hideStatusMessage()
{
    m_statusMessageTimeout.cancel();
    if (m_statusMessageOverlay && !m_statusMessageOverlay->offScreen())
        m_statusMessageOverlay->slideOut();
}

// Buttons.

void QZMapController::showNavigationButtonWithText(const QString& text)
{
    // The button is created once; its focus ring reflects m_isFirstResponder only at creation
    // time, and later calls change only the text.
    if (!m_navigationButton) {
        m_navigationButton = std::make_shared<QZMapButton>(preferences(), m_map, m_rootLayer.get(),
                                                           QSizeF(kNavigationButtonSide, kNavigationButtonSide));
        m_navigationButton->setAttachmentArea(QZMapAttachmentTopCentre);
        m_navigationButton->setOffScreen(true);
        m_navigationButton->setImage(preferences()->navigationButtonImage());
        m_navigationButton->setFocusRing(m_isFirstResponder);
    }
    m_navigationButton->setText(text);
    if (m_navigationButton->offScreen())
        m_navigationButton->slideIn();
}

void QZMapController::hideNavigationButton()
{
    if (m_navigationButton)
        m_navigationButton->slideOut();
}

void QZMapController::setControlsHidden(bool hidden, bool animated)
{
    // All the controls move in one transaction: with animation they use kControlsSlideDuration,
    // otherwise actions are disabled so they jump. The status and attribution overlays are
    // untouched.
    platform::ScopedTransaction transaction;
    if (animated)
        platform::Transaction::setAnimationDuration(kControlsSlideDuration);
    else
        platform::Transaction::setDisableActions(true);
    for (QZMapInfoOverlay* control : {static_cast<QZMapInfoOverlay*>(m_zoomControl.get()),
                                      static_cast<QZMapInfoOverlay*>(m_configurationButton.get()),
                                      static_cast<QZMapInfoOverlay*>(m_navigationButton.get())}) {
        if (!control)
            continue;
        if (hidden)
            control->slideOut();
        else
            control->slideIn();
    }
}

void QZMapController::removeControls()
{
    if (m_zoomControl) {
        // The zoom control's back-link to this controller is cleared before its layer is removed.
        m_zoomControl->setController(nullptr);
        m_zoomControl->removeLayer();
    }
    if (m_navigationButton)
        m_navigationButton->removeLayer();
    m_zoomControl.reset();
    m_navigationButton.reset();
    // The pressed flag is reset with the control so no later event sees a press on a removed
    // control.
    m_zoomControlPressed = false;
    removeConfigurationButton();
}

void QZMapController::removeConfigurationButton()
{
    if (!m_configurationButton)
        return;
    m_configurationButton->removeLayer();
    m_configurationButton.reset();
}

void QZMapController::updateCursorOverlayCoordinate(const Ref<QZMapCoordinate>& coordinate)
{
    // A null coordinate, as sent by mouseExited, empties the readout.
    if (!preferences()->showsCoordinateOverlay() || !m_coordinateOverlay)
        return;
    m_coordinateOverlay->setText(coordinate ? coordinate->description() : QString());
    m_coordinateOverlay->updateContentAndPosition();
}

// Current location.

void QZMapController::updateCurrentLocationBeacon()
{
    const auto& location = preferences()->currentLocation();
    // Without a location the beacon is removed and released; a later location creates a new one.
    if (!location) {
        if (m_currentLocationBeacon)
            m_currentLocationBeacon->removeLayer();
        m_currentLocationBeacon.reset();
        return;
    }
    // Only a newly made beacon zooms the map to kCurrentLocationZoom centred on the location;
    // later updates pan only when auto-pan is on.
    const bool made = !m_currentLocationBeacon;
    if (made)
        m_currentLocationBeacon = std::make_shared<QZMapCurrentLocationBeacon>(preferences(), m_rootLayer.get());
    m_currentLocationBeacon->setCurrentLocation(*location);
    m_currentLocationBeacon->updateWithMap(*m_map);
    m_currentLocationBeacon->pulseWithColor(preferences()->pulseColorGPS());
    if (made)
        m_map->zoomToCenter(*location, kCurrentLocationZoom, false);
    else if (preferences()->autoPanToCurrentLocation())
        m_map->ensureCoordinateVisible(*location);
}

void QZMapController::updateBeacons()
{
    if (m_currentLocationBeacon)
        m_currentLocationBeacon->updateWithMap(*m_map);
}

void QZMapController::pulseLocationBeaconWithColor(const platform::Color& color)
{
    if (m_currentLocationBeacon)
        m_currentLocationBeacon->pulseWithColor(color);
}

// Accessory window.

void QZMapController::displayAccessoryWindowWithAnchor(const QRectF& anchor)
{
    // Nothing opens without a button delegate, the configuration button, a container view and its
    // window, or when the delegate returns no view controller.
    if (!m_buttonDelegate || !m_configurationButton || !m_containerView || !m_containerView->window())
        return;
    std::unique_ptr<QZShapeWindowViewController> viewController =
        m_buttonDelegate->mapControllerNeedsAccessoryWindowViewController(*this);
    if (!viewController)
        return;
    // The anchor is converted from container-view coordinates into window coordinates for the
    // window controller.
    const QRectF anchorInWindow = m_containerView->convertRectToView(anchor, nullptr);
    // The window deletes itself once closed; nothing here refers to it.
    auto* window = new QZMapAccessoryWindowController(m_configurationButton, std::move(viewController),
                                                      m_containerView->window(), anchorInWindow);
    window->setAutoreleasesWhenClosed(true);
    window->setClosesWhenLoosingKey(true);
    window->orderFrontWindow();
    // The button is unhighlighted and unpressed after opening, so it does not stay lit while the
    // window shows.
    m_configurationButton->setHighlit(false);
    m_configurationButton->setPressed(false);
}
