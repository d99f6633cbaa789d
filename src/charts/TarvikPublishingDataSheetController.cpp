/*
 * Runs the publishing sheet. It builds the form in code, binds most controls directly to the
 * publishing preferences, and keeps the output folder apart, checking it before it is stored. The
 * folder can come from the typed path, a drop on the folder view, or an open panel shown over the
 * sheet, and each of these ends in setOutputURL. Publish first ends any field edit so that bound
 * values are written, then takes the typed folder and closes with its return code. On closing, the
 * code is stored and a delegate that implements the publishing delegate interface is told.
 */
#include "src/charts/TarvikPublishingDataSheetController.h"

#include "src/charts/TarvikPublishingFolderView.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QDir>

using namespace platform;

namespace {

// Selector names that the action table maps to member handlers; each control's setAction must use
// exactly the same string.
const QString kPublishAction = QStringLiteral("publish:");
const QString kCancelAction = QStringLiteral("cancel:");
const QString kChooseFolderAction = QStringLiteral("chooseFolder:");
const QString kFolderFieldAction = QStringLiteral("folderFieldAction:");

constexpr double kDataSheetWidth = 520.0;
constexpr double kDataSheetHeight = 392.0;
constexpr double kLabelX = 20.0;
constexpr double kLabelWidth = 120.0;
// Labels span 20 to 140 and controls start at 148, leaving a gap of 8.
constexpr double kControlX = 148.0;
// The step between the lines within a group; groups are 36 apart, and the prefix row sits 30 below
// the file names row.
constexpr double kRow = 24.0;

// Rows are counted from the top of the sheet; frames are y-up.
QRectF rowFrame(double top, double x, double width, double height)
{
    // For example, top 52 and height 26 give y = 392 - 52 - 26 = 314.
    return QRectF(x, kDataSheetHeight - top - height, width, height);
}

TextField* addRowLabel(View& content, double top, const QString& key)
{
    TextField* label = TextField::labelWithString(localized(key));
    // Moved down 3 so the 17-high label lines up with the taller control in its row.
    label->setFrame(rowFrame(top + 3, kLabelX, kLabelWidth, 17));
    label->setAlignment(Qt::AlignRight);
    content.addSubview(label);
    return label;
}

// Without keyboard focus (an inactive window) giving up the first responder ends no edit.
void commitEditedFields(View& view)
{
    for (View* subview : view.subviews()) {
        if (auto* field = dynamic_cast<TextField*>(subview); field && field->isEditing())
            field->commitEditing();
        // Recurses into every subview, so fields nested inside composite views such as the folder
        // view are reached too.
        commitEditedFields(*subview);
    }
}

} // namespace

const ActionTable& TarvikPublishingDataSheetController::staticActionTable()
{
    // Built once on first use and chained to WindowController's table, so inherited actions still
    // resolve.
    static const ActionTable table =
        ActionTableBuilder<TarvikPublishingDataSheetController>(&WindowController::staticActionTable())
            .action(kPublishAction, &TarvikPublishingDataSheetController::publish)
            .action(kCancelAction, &TarvikPublishingDataSheetController::cancel)
            .action(kChooseFolderAction, &TarvikPublishingDataSheetController::chooseFolder)
            .action(kFolderFieldAction, &TarvikPublishingDataSheetController::folderFieldAction)
            .build();
    return table;
}

TarvikPublishingDataSheetController::TarvikPublishingDataSheetController(
    const Ref<TarvikDocumentPublishingPreferences>& preferences, Document* document, const ActivityRef& currentActivity,
    const QList<ActivityRef>& activities)
    : BaseSheetController(QStringLiteral("PublishingData"), document), m_preferences(preferences),
      m_currentActivity(currentActivity), m_activities(activities),
      m_outputURL(preferences ? preferences->URL() : std::nullopt)
{
}

TarvikPublishingDataSheetController::~TarvikPublishingDataSheetController()
{
    // The panel is moved out before it is cancelled, so m_openPanel is already empty while cancel
    // runs.
    if (const std::shared_ptr<OpenPanel> panel = std::move(m_openPanel))
        panel->cancel();
}

void TarvikPublishingDataSheetController::setOutputURL(const std::optional<QUrl>& url)
{
    // An absent URL and an empty URL both clear the folder.
    const bool none = !url || url->isEmpty();
    // For example, a web URL or a relative local path is refused.
    if (!none && !(url->isLocalFile() && QDir::isAbsolutePath(url->toLocalFile()))) {
        // Not a folder on this machine: the field shows the stored folder again.
        if (m_folderView)
            m_folderView->setURL(m_outputURL.value_or(QUrl()));
        return;
    }
    if (m_preferences) {
        // The stored value is read back, so m_outputURL holds whatever the preferences kept.
        m_preferences->setURL(none ? std::nullopt : url);
        m_outputURL = m_preferences->URL();
    } else {
        // Without preferences the folder lives only in this controller.
        m_outputURL = url;
    }
    if (m_folderView)
        m_folderView->setURL(m_outputURL.value_or(QUrl()));
}

// The form: the heading, the folder row, the naming rows, the options, then Cancel and Publish
// at the bottom right. Options are bound to the publishing preferences.
void TarvikPublishingDataSheetController::loadWindow()
{
    std::unique_ptr<Window> window = makeSheetWindow(QSizeF(kDataSheetWidth, kDataSheetHeight));
    auto* content = new View(QRectF(0, 0, kDataSheetWidth, kDataSheetHeight));
    // The content view resizes with the sheet window.
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);

    TextField* heading = TextField::labelWithString(localized(QStringLiteral("UI:Publish:Title")));
    heading->setFont(Font::boldSystemFont(14.0));
    heading->setFrame(rowFrame(16, kLabelX, kDataSheetWidth - 2 * kLabelX, 20));
    content->addSubview(heading);

    // top counts down from the sheet's top edge: 52 for the folder row, then 36 between groups and
    // 24 or 30 within them.
    double top = 52;
    addRowLabel(*content, top, QStringLiteral("UI:Publish:Label:Folder"));
    m_folderView = new TarvikPublishingFolderView(rowFrame(top, kControlX, kDataSheetWidth - kControlX - 20, 26));
    m_folderView->pathField()->setTarget(this);
    m_folderView->pathField()->setAction(kFolderFieldAction);
    m_folderView->chooseButton()->setTarget(this);
    m_folderView->chooseButton()->setAction(kChooseFolderAction);
    // A dropped folder is ignored once the controller is gone.
    const WeakPtr<TarvikPublishingDataSheetController> self(this);
    m_folderView->onFolderDropped = [self](const QUrl& folder) {
        if (TarvikPublishingDataSheetController* sheet = self.get())
            sheet->setOutputURL(folder);
    };
    // The field first shows the stored folder, or an empty URL when there is none.
    m_folderView->setURL(m_outputURL.value_or(QUrl()));
    content->addSubview(m_folderView);

    top += 36;
    addRowLabel(*content, top, QStringLiteral("UI:Publish:Label:File Names"));
    m_fileNamesPopUp = new PopUpButton(rowFrame(top, kControlX, 220, 24));
    m_fileNamesPopUp->addItemsWithTitles({localized(QStringLiteral("UI:Publish:Menu:Date")),
                                          localized(QStringLiteral("UI:Publish:Menu:Date and Location"))});
    // The selected index, 0 or 1 in the order of the two items above, is stored in
    // baseFilenameKind.
    m_fileNamesPopUp->bind(BindingName::SelectedIndex, m_preferences, QStringLiteral("baseFilenameKind"));
    content->addSubview(m_fileNamesPopUp);
    top += 30;
    addRowLabel(*content, top, QStringLiteral("UI:Publish:Label:Prefix"));
    auto* prefix = new TextField(rowFrame(top, kControlX, 160, 22));
    prefix->bind(BindingName::Value, m_preferences, QStringLiteral("filenamePrefix"));
    content->addSubview(prefix);

    top += 36;
    addRowLabel(*content, top, QStringLiteral("UI:Publish:Label:Images"));
    addCheckBox(*content, rowFrame(top, kControlX, 160, 20), "createActivityIcon", "UI:Publish:Check:Activity Tile");
    addCheckBox(*content, rowFrame(top, kControlX + 170, 160, 20), "createLapIcons", "UI:Publish:Check:Lap Tiles");
    top += kRow;
    addCheckBox(*content, rowFrame(top, kControlX, 160, 20), "createChart", "UI:Publish:Check:Chart");
    // Raised by 1 so the 22-high fields sit level with the 20-high checkbox beside them.
    addNumberField(*content, rowFrame(top - 1, kControlX + 170, 60, 22), "chartSizeX");
    addNumberField(*content, rowFrame(top - 1, kControlX + 250, 60, 22), "chartSizeY");
    TextField* by = TextField::labelWithString(QStringLiteral("×"));
    by->setFrame(rowFrame(top + 2, kControlX + 234, 14, 17));
    content->addSubview(by);

    top += 36;
    addRowLabel(*content, top, QStringLiteral("UI:Publish:Label:Page"));
    addCheckBox(*content, rowFrame(top, kControlX, 160, 20), "createHTMLFile", "UI:Publish:Check:Web Page");
    addCheckBox(*content, rowFrame(top, kControlX + 170, 180, 20), "addTrack", "UI:Publish:Check:Map");
    top += kRow;
    addCheckBox(*content, rowFrame(top, kControlX, 160, 20), "createCSSFile", "UI:Publish:Check:Style Sheet");
    addCheckBox(*content, rowFrame(top, kControlX + 170, 200, 20), "overwriteCSSFile", "UI:Publish:Check:Overwrite Style Sheet");
    top += kRow;
    TextField* mapSize = TextField::labelWithString(localized(QStringLiteral("UI:Publish:Label:Map Size")));
    mapSize->setFrame(rowFrame(top + 3, kControlX, 160, 17));
    content->addSubview(mapSize);
    addNumberField(*content, rowFrame(top, kControlX + 170, 60, 22), "trackSizeX");
    addNumberField(*content, rowFrame(top, kControlX + 250, 60, 22), "trackSizeY");
    TextField* mapBy = TextField::labelWithString(QStringLiteral("×"));
    mapBy->setFrame(rowFrame(top + 3, kControlX + 234, 14, 17));
    content->addSubview(mapBy);

    top += 36;
    addCheckBox(*content, rowFrame(top, kControlX, 340, 20), "publishAll", "UI:Publish:Check:Publish All");

    // Buttons are placed from the bottom edge directly, 12 up, not through rowFrame; Cancel spans
    // 304 to 400 and Publish spans 408 to 504.
    m_cancelButton = new Button(Button::Type::Push, QRectF(kDataSheetWidth - 216, 12, 96, 28));
    m_cancelButton->setTitle(localized(QStringLiteral("UI:Button:Cancel")));
    m_cancelButton->setTarget(this);
    m_cancelButton->setAction(kCancelAction);
    m_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    content->addSubview(m_cancelButton);
    m_publishButton = new Button(Button::Type::Push, QRectF(kDataSheetWidth - 112, 12, 96, 28));
    m_publishButton->setTitle(localized(QStringLiteral("UI:Publish:Button:Publish")));
    m_publishButton->setTarget(this);
    m_publishButton->setAction(kPublishAction);
    m_publishButton->setKeyEquivalent(QStringLiteral("\r"));
    content->addSubview(m_publishButton);

    window->setContentView(content);
    // The controller takes ownership of the window, with its content view.
    setWindow(std::move(window));
}

Button* TarvikPublishingDataSheetController::addCheckBox(View& content, const QRectF& frame, const char* key,
                                                        const char* titleKey)
{
    auto* box = new Button(Button::Type::CheckBox, frame);
    box->setTitle(localized(QString::fromLatin1(titleKey)));
    // The check box's value is bound to the preference named by key, so ticking it writes there
    // with no action.
    box->bind(BindingName::Value, m_preferences, QString::fromLatin1(key));
    content.addSubview(box);
    return box;
}

TextField* TarvikPublishingDataSheetController::addNumberField(View& content, const QRectF& frame, const char* key)
{
    auto* field = new TextField(frame);
    field->setAlignment(Qt::AlignRight);
    field->bind(BindingName::Value, m_preferences, QString::fromLatin1(key));
    content.addSubview(field);
    return field;
}

void TarvikPublishingDataSheetController::publish(const ActionArgument&)
{
    // Ends the edit of whichever field has it, so that its value is stored first.
    if (Window* sheet = windowIfLoaded())
        sheet->makeFirstResponder(nullptr);
    // Then any field still editing is committed, which covers a window without keyboard focus.
    if (Window* sheet = windowIfLoaded(); sheet && sheet->contentView())
        commitEditedFields(*sheet->contentView());
    // The typed folder is stored only if it differs; a refused one is reset in the field, and the
    // sheet closes either way.
    if (m_folderView && m_folderView->typedURL() != m_outputURL.value_or(QUrl()))
        setOutputURL(m_folderView->typedURL());
    endSheetWithReturnCode(kReturnCodePublish);
}

void TarvikPublishingDataSheetController::cancel(const ActionArgument&)
{
    endSheetWithReturnCode(kReturnCodeCancel);
}

void TarvikPublishingDataSheetController::folderFieldAction(const ActionArgument&)
{
    if (m_folderView)
        setOutputURL(m_folderView->typedURL());
}

void TarvikPublishingDataSheetController::chooseFolder(const ActionArgument&)
{
    Window* sheet = windowIfLoaded();
    // Only one panel at a time, and only while the sheet window is loaded.
    if (!sheet || m_openPanel)
        return;
    m_openPanel = std::make_shared<OpenPanel>();
    m_openPanel->setAllowsMultipleSelection(false);
    m_openPanel->setCanChooseFiles(false);
    m_openPanel->setCanChooseDirectories(true);
    m_openPanel->setCanCreateDirectories(true);
    m_openPanel->setTitle(localized(QStringLiteral("UI:Publish:Label:Choose a directory")));
    m_openPanel->setPrompt(localized(QStringLiteral("UI:Button:Choose")));
    // The panel opens in the stored folder when there is one.
    if (m_outputURL)
        m_openPanel->setDirectoryURL(*m_outputURL);
    const WeakPtr<TarvikPublishingDataSheetController> self(this);
    // A weak pointer, so a panel that ends after the controller is gone calls nothing.
    m_openPanel->beginSheetModalForWindow(*sheet, [self](long response) {
        if (TarvikPublishingDataSheetController* controller = self.get())
            controller->openPanelEnded(response);
    });
}

void TarvikPublishingDataSheetController::openPanelEnded(long response)
{
    // Released after the panel's own event is done.
    std::shared_ptr<OpenPanel> panel = std::move(m_openPanel);
    // The empty task holds a copy of the panel until it runs on the main queue, so the panel
    // outlives this callback even though m_openPanel is already cleared.
    MainQueue::async([panel] {});
    // The panel can be missing here if it was already moved out, for example by the destructor.
    if (!panel)
        return;
    if (Window* window = panel->window())
        window->orderOut();
    const QList<QUrl> urls = panel->URLs();
    // Only a response of 1 with exactly one URL that is a local folder changes the folder; any
    // other outcome leaves it as it was.
    if (response == 1 && urls.size() == 1 && TarvikPublishingFolderView::isLocalFolder(urls.front()))
        setOutputURL(urls.front());
}

void TarvikPublishingDataSheetController::didEndSheetWithReturnCode(long returnCode)
{
    // The return code is stored before the delegate is told.
    m_returnCode = returnCode;
    // A delegate that does not implement the publishing delegate interface is not told.
    if (auto* delegate = dynamic_cast<TarvikPublishingDataSheetDelegate*>(this->delegate()))
        delegate->publishingDataSheetDidClose(*this);
}
