// The track editor in the main window: the commands that open and close it, the menu item's
// title and enabling, and its link with the map, which edits the same track while it shows.
#include "src/app/TarvikWindowController.h"

#include "src/charts/TrackViewController.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/SegmentOutlineViewController.h"
#include "src/views/TrackEditorViewController.h"

#include "platform/core/Localization.h"
#include "platform/ui/MenuItem.h"

namespace {

// The selector the toggle command is registered under; the validation rows match menu items by
// this same string.
const QString kShowActivityTrackDataAction = QStringLiteral("showActivityTrackData:");

} // namespace

void TarvikWindowController::addTrackEditorActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    // Each selector is paired with the member that runs it, so the menu's
    // "showActivityTrackData:", "switchToTrackEditor:" and "closeTrackEditor:" items reach the
    // three commands below.
    builder.action(kShowActivityTrackDataAction, &TarvikWindowController::showActivityTrackData)
        .action(QStringLiteral("switchToTrackEditor:"), &TarvikWindowController::switchToTrackEditor)
        .action(QStringLiteral("closeTrackEditor:"), &TarvikWindowController::closeTrackEditor);
}

// Returns the segment outline only while it is the display controller now in use; if it exists but
// another display is current, the result is nullptr.
SegmentOutlineViewController* TarvikWindowController::currentSegmentOutline() const
{
    return m_segmentOutlineViewController && m_currentActivityDisplayController == m_segmentOutlineViewController.get()
               ? m_segmentOutlineViewController.get()
               : nullptr;
}

// Acts as a toggle: while editing it closes the editor, otherwise it opens it only when there is a
// current activity, and with neither it does nothing.
void TarvikWindowController::showActivityTrackData(const platform::ActionArgument& sender)
{
    if (m_documentPreferences->editingTrackData())
        closeTrackEditor(sender);
    else if (currentActivity())
        switchToTrackEditor(sender);
}

void TarvikWindowController::switchToTrackEditor(const platform::ActionArgument&)
{
    // Without a current activity nothing changes, so the editor never opens with nothing to edit.
    if (!currentActivity())
        return;
    // The dashboard is hidden as the editor opens, so the two never cover the window at once.
    m_documentPreferences->setDashboardVisible(false);
    m_documentPreferences->setEditingTrackData(true);
    setToolbarItemsEnabled(false, true, false);
}

void TarvikWindowController::closeTrackEditor(const platform::ActionArgument&)
{
    // Nothing is checked here: calling it when the editor is already closed still clears the flag
    // and resets the toolbar.
    m_documentPreferences->setEditingTrackData(false);
    setToolbarItemsEnabled(true, true, false);
}

// ---- the map while the editor shows ---------------------------------------------------------

void TarvikWindowController::linkTrackEditorWithMap()
{
    // Both controllers must exist; if either is missing, no link is made on either side.
    if (!m_trackEditorController || !m_trackViewController)
        return;
    TrackViewManagementController& manager = m_trackViewController->controller();
    // The link runs both ways: the editor keeps the map's management controller, and the manager
    // takes the editor as its delegate.
    m_trackEditorController->setTrackViewManagementController(&manager);
    manager.setEditorDelegate(m_trackEditorController.get());
}

void TarvikWindowController::unlinkTrackEditorFromMap()
{
    // The delegate is cleared only if it is still this editor, so a delegate that something else
    // has set meanwhile is left alone.
    if (m_trackViewController && m_trackViewController->controller().editorDelegate() == m_trackEditorController.get())
        m_trackViewController->controller().setEditorDelegate(nullptr);
    // The editor drops its pointer to the manager even when the map is gone or the delegate had
    // already changed.
    if (m_trackEditorController)
        m_trackEditorController->setTrackViewManagementController(nullptr);
}

void TarvikWindowController::setMapEditing(bool editing)
{
    // setEditing is called only on a real change, so asking for the state the map already has does
    // nothing.
    if (m_trackViewController && m_trackViewController->isEditing() != editing)
        m_trackViewController->setEditing(editing);
}
