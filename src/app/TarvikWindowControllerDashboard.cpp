// The dashboard and the achievements celebration slide over the main window's content; the
// window owns at most one of them at a time. The plain dashboard follows the document
// preference "dashboardVisible", the celebration is not stored.
#include "src/app/TarvikWindowController.h"

#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/DashboardCelebrationController.h"
#include "src/windows/DashboardController.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/MenuItem.h"

void TarvikWindowController::addDashboardActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    // The dashboard has this one command; the celebration is opened through the three-argument
    // makeDashboardVisible.
    builder.action(QStringLiteral("toggleDashboard:"), &TarvikWindowController::toggleDashboard);
}

void TarvikWindowController::makeDashboardVisible(bool visible, bool animated)
{
    // The two-argument form always asks for the plain dashboard, never a celebration.
    makeDashboardVisible(visible, animated, std::nullopt);
}

void TarvikWindowController::makeDashboardVisible(bool visible, bool animated,
                                                  const std::optional<ActivityTypeList>& celebrationActivityTypes)
{
    platform::Window* window = this->window();
    // A controller is created only when none exists. A visible request while a dashboard or
    // celebration is already shown does not replace it, and a celebration is chosen only when
    // activity types are given.
    if (visible && !m_dashboardController && window && window->contentView()) {
        if (celebrationActivityTypes)
            m_dashboardController = std::make_shared<DashboardCelebrationController>(m_tarvikData, *celebrationActivityTypes,
                                                                                     window->contentView());
        else
            m_dashboardController = std::make_shared<DashboardController>(m_tarvikData, window->contentView());
        m_dashboardController->setDelegate(this);
        // Overlays that ask for it get no toolbar and a transparent titlebar.
        // dashboardControllerDidFinishOrderOut restores both.
        if (m_dashboardController->shouldHideToolbar()) {
            // Set before hiding: the toolbar observation keeps mainToolbarVisible while an overlay is shown.
            if (m_toolbar && m_toolbar->isVisible())
                m_toolbar->setVisible(false);
            window->setTitlebarAppearsTransparent(true);
        }
        // setStatusTextFaded(true) fades the status text out from this point on.
        m_dashboardController->orderInDashboard(animated);
        setStatusTextFaded(true);
    } else if (!visible && m_dashboardController) {
        // Hiding only starts the slide-out. The controller is released later, when it reports back
        // through dashboardControllerDidFinishOrderOut.
        m_dashboardController->orderOutDashboard();
    }
    // Toolbar items are disabled while visible and enabled while hidden. This and the segment
    // update run on every call, including calls that change nothing.
    setToolbarItemsEnabled(!visible, false, true);
    if (m_dashboardSegment)
        m_dashboardSegment->setSelected(visible, 0);
}

void TarvikWindowController::delayedMakeDashboardVisibleAnimated()
{
    makeDashboardVisible(true, true);
}

void TarvikWindowController::ensureDashboardClosed()
{
    // A plain dashboard is closed through its preference. A celebration is not reflected in the
    // preference, so it is ordered out directly.
    if (m_documentPreferences && m_documentPreferences->dashboardVisible())
        m_documentPreferences->setDashboardVisible(false); // the observation slides it out
    else if (m_dashboardController)
        makeDashboardVisible(false, true); // a celebration, which the preference does not know
}

void TarvikWindowController::toggleDashboard(const platform::ActionArgument&)
{
    // During a celebration the toggle closes it instead of flipping the preference. The
    // dynamic_cast yields null for the plain dashboard.
    if (dynamic_cast<DashboardCelebrationController*>(m_dashboardController.get()))
        ensureDashboardClosed();
    else if (m_documentPreferences)
        m_documentPreferences->setDashboardVisible(!m_documentPreferences->dashboardVisible());
}

void TarvikWindowController::dashboardControllerDidFinishOrderIn(DashboardBaseController&) {}

void TarvikWindowController::dashboardControllerDidFinishOrderOut(DashboardBaseController& controller)
{
    // The toolbar returns only if the app preference wants the main toolbar visible. The titlebar
    // is made opaque again either way.
    if (controller.shouldHideToolbar()) {
        if (m_toolbar && m_appPreferences->mainToolbarVisible())
            m_toolbar->setVisible(true);
        if (platform::Window* window = this->window())
            window->setTitlebarAppearsTransparent(false);
    }
    // Undoes the fading, disabling and segment selection set while the overlay was shown.
    setStatusTextFaded(false);
    setToolbarItemsEnabled(true, false, false);
    if (m_dashboardSegment)
        m_dashboardSegment->setSelected(false, 0);
    // The controller is still finishing its slide-out: let it go once that has returned.
    if (m_dashboardController.get() == &controller)
        platform::MainQueue::async([finished = std::move(m_dashboardController)] {});
    // The preference is cleared last, so a closed celebration or directly closed dashboard also
    // leaves it false. The controller member is already empty by then, so a hide request reaching
    // makeDashboardVisible finds nothing to order out.
    if (m_documentPreferences)
        m_documentPreferences->setDashboardVisible(false);
}

void TarvikWindowController::setStatusTextFaded(bool faded)
{
    // The status text's alpha is animated to 0 when faded and to 1 otherwise. Without a status
    // view controller or text, nothing happens.
    if (QZStatusTextView* text = m_statusViewController ? m_statusViewController->statusText() : nullptr)
        platform::animator(*text).setAlphaValue(faded ? 0.0 : 1.0);
}
