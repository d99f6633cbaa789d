// Exporting activities to GPX, TCX or CSV: a save panel on the main window whose accessory
// picks the format and whether the whole filtered collection goes out instead of the selection.

#include "src/app/TarvikDocument.h"

#include "src/app/TarvikWindowController.h"
#include "src/import/export/TarvikExport.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <array>
#include <cmath>

namespace {

// One popup entry: the localization key for its title, and the file extension the save panel then
// allows.
struct ExportFormat {
    const char* titleKey;
    const char* extension;
};

// The popup's item index is the writer's format number.
constexpr std::array<ExportFormat, 4> kExportFormats{{
    {"GPX", "gpx"},                  // TarvikExport::FormatGPX
    {"TCX (Track)", "tcx"},          // TarvikExport::FormatTCXActivities
    {"TCX (Course)", "tcx"},         // TarvikExport::FormatTCXCourse
    {"CSV", "csv"},                  // TarvikExport::FormatText
}};

// Flexible right and top margins keep each control fixed to the accessory's left and bottom edges
// when it grows.
constexpr platform::AutoresizingMask kFlexibleRightAndTop = platform::ViewMaxXMargin | platform::ViewMaxYMargin;

// The last format picked in the popup, kept in the shared application preferences. It is not
// range-checked here.
qint64 storedFormatIndex()
{
    return AppPreferences::sharedPreferences().exportFormatSelectionIndex();
}

} // namespace

// Indices 0 to 3 pass through unchanged; anything else, such as -1 or 7, becomes GPX. This relies
// on the table order matching the writer's format numbers.
int TarvikDocument::exportFormatForIndex(qint64 index)
{
    return index >= 0 && index < qint64(kExportFormats.size()) ? int(index) : TarvikExport::FormatGPX;
}

// Index 2 gives "tcx". Index 9 falls back to GPX and gives "gpx".
QString TarvikDocument::exportFormatExtensionForIndex(qint64 index)
{
    return QString::fromLatin1(kExportFormats[size_t(exportFormatForIndex(index))].extension);
}

// Export needs a main window that has a current activity, and activityCommandsAvailable must
// agree.
bool TarvikDocument::canExportActivities() const
{
    const TarvikWindowController* main = mainWindowController();
    return main && main->currentActivity() && activityCommandsAvailable();
}

platform::View* TarvikDocument::makeExportFormatAccessory()
{
    // The frames below are provisional; the layout step further down moves each control into
    // place.
    auto* accessory = new platform::View(QRectF(0, 0, 360, 64));
    accessory->setMinimumSize(360, 64);
    const QRectF bounds = accessory->bounds();

    auto* popUp = new platform::PopUpButton(QRectF(120, 0, 120, 24));
    popUp->setAutoresizingMask(kFlexibleRightAndTop);
    for (const ExportFormat& format : kExportFormats)
        popUp->addItemWithTitle(platform::localized(QString::fromLatin1(format.titleKey)));
    const qint64 stored = storedFormatIndex();
    // An out-of-range stored value selects item 0, which agrees with the GPX fallback in
    // exportFormatForIndex.
    popUp->selectItemAtIndex(stored >= 0 && stored < popUp->numberOfItems() ? int(stored) : 0);
    // A new selection calls exportDataPanelSelectedFormatChanged, which stores the choice and
    // updates the panel's allowed type.
    popUp->setTarget(this);
    popUp->setAction(QStringLiteral("exportDataPanelSelectedFormatChanged:"));

    platform::TextField* label = platform::TextField::labelWithString(platform::localized(QStringLiteral("Format:")));
    label->setFrame(QRectF(10, 0, 110, 24));
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setAlignment(Qt::AlignRight);
    label->setAutoresizingMask(kFlexibleRightAndTop);
    label->sizeToFit();

    auto* allInFilter = new platform::Button(platform::Button::Type::Switch, QRectF(120, 0, 200, 20));
    allInFilter->setTitle(platform::localized(QStringLiteral("Export all in active filter")));
    // Kept so that exportPanelEnded can read the check box once the sheet has ended.
    m_exportPanelAllCheckbox = allInFilter;

    // Check box at the bottom, the popup centred above it, the label on the popup's text line.
    allInFilter->setFrameOrigin(QPointF(120, bounds.y() + 8));
    // With bounds at y 0 and height 64 and a popup 24 high, this gives 16 + trunc(20) = 36. The
    // popup therefore sits above the check box at y 8. A label 17 high then lands at 36 +
    // trunc(3.5) + 1 = 40.
    const double popUpY = bounds.y() + 16 + std::trunc((bounds.height() - popUp->frame().height()) * 0.5);
    popUp->setFrameOrigin(QPointF(120, popUpY));
    const double labelHeight = label->frame().height();
    label->setFrame(QRectF(10, popUpY + std::trunc((popUp->frame().height() - labelHeight) * 0.5) + 1, 110, labelHeight));

    accessory->addSubview(label);
    accessory->addSubview(popUp);
    accessory->addSubview(allInFilter);
    return accessory;
}

// Only one export panel at a time, and nothing happens without a main window.
void TarvikDocument::exportActivity(const platform::ActionArgument&)
{
    TarvikWindowController* main = mainWindowController();
    platform::Window* host = main ? main->window() : nullptr;
    if (!host || m_exportPanel)
        return;
    auto panel = std::make_shared<platform::SavePanel>();
    panel->setTitle(platform::localized(QStringLiteral("Export Activity")));
    panel->setMessage(platform::localized(QStringLiteral("Select a filename to export the current activity to.")));
    panel->setPrompt(platform::localized(QStringLiteral("Export")));
    m_exportPanel = panel;
    panel->setAccessoryView(makeExportFormatAccessory());
    // Starts from the stored choice, so the allowed type matches the popup's initial selection.
    panel->setAllowedFileTypes({exportFormatExtensionForIndex(storedFormatIndex())});
    // Held weakly so the completion does not keep the panel alive. The completion acts only if
    // this panel is still the document's current one.
    const std::weak_ptr<platform::SavePanel> weakPanel = panel;
    panel->beginSheetModalForWindow(*host, [this, weakPanel](long response) {
        if (weakPanel.lock() == m_exportPanel)
            exportPanelEnded(response);
    });
}

void TarvikDocument::exportDataPanelSelectedFormatChanged(const platform::ActionArgument& sender)
{
    const auto* popUp = sender.senderAs<platform::PopUpButton>();
    if (!popUp)
        return;
    // Stored immediately. exportPanelEnded takes the format from the preferences, not from the
    // popup.
    const int index = popUp->indexOfSelectedItem();
    AppPreferences::sharedPreferences().setExportFormatSelectionIndex(qint64(index));
    if (m_exportPanel)
        m_exportPanel->setAllowedFileTypes({exportFormatExtensionForIndex(index)});
}

void TarvikDocument::exportPanelEnded(long response)
{
    // The local copy keeps the panel alive after the member is reset. The check box is read before
    // its pointer is cleared.
    const std::shared_ptr<platform::SavePanel> panel = m_exportPanel;
    const bool allInFilter = m_exportPanelAllCheckbox && m_exportPanelAllCheckbox->state() == platform::ControlStateValueOn;
    // The panel may not be destroyed inside its own completion.
    platform::MainQueue::async([panel] {});
    m_exportPanel.reset();
    m_exportPanelAllCheckbox.clear();

    const TarvikWindowController* main = mainWindowController();
    const QString path = panel->URL().toLocalFile();
    // Only response 1 continues. An empty path, no allowed types or a vanished main window also
    // end the export silently.
    if (response != 1 || panel->allowedFileTypes().isEmpty() || !main || path.isEmpty())
        return;
    // With the check box on, the whole filtered collection is written; otherwise only the
    // selection.
    const QList<TarvikWindowController::ActivityRef> activities =
        allInFilter ? main->currentActivityCollection() : main->currentActivitySelection();
    // A returned error is shown to the user. Success returns no value.
    if (const std::optional<platform::Error> failure =
            TarvikExport::exportActivities(activities, path, exportFormatForIndex(storedFormatIndex())))
        presentError(*failure);
}
