/*
 * Implements save and open panels as a non-native QFileDialog embedded in a Panel window, built
 * once on first use. The dialog's accept, reject and folder-entry signals feed choose and cancel.
 * These filter candidates through the virtual acceptedURLs and end the modal session with OK or
 * Cancel; an empty answer leaves the panel open. OpenPanel overrides the filtering and the
 * dialog's modes, and a delegate can veto entries both in the listing and in the answer.
 */
#include "platform/ui/SavePanel.h"

#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {
namespace {

// Hides what the panel's delegate refuses.
class DelegateFilter : public QSortFilterProxyModel {
public:
    explicit DelegateFilter(SavePanel& panel) : m_panel(panel) {}

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        // Without a file-system model or a delegate, every row stays visible.
        if (!model || !m_panel.delegate())
            return true;
        const QString path = model->filePath(model->index(row, 0, parent));
        return m_panel.delegate()->shouldEnableURL(m_panel, QUrl::fromLocalFile(path));
    }

private:
    SavePanel& m_panel;
};

// Qt's dialog enters a folder that is chosen; where files and folders may both be chosen the
// accept button takes a selected folder as the answer instead (a double click still enters it).
class FolderChoosingDialog : public QFileDialog {
public:
    using ChooseFolders = std::function<bool(const QStringList& paths)>;
    explicit FolderChoosingDialog(QWidget* parent) : QFileDialog(parent) {}
    void setChooseFolders(ChooseFolders choose) { m_chooseFolders = std::move(choose); }

    void accept() override
    {
        const QStringList paths = selectedFiles();
        const bool folderAmongThem =
            std::any_of(paths.begin(), paths.end(), [](const QString& path) { return QFileInfo(path).isDir(); });
        // Returning early skips QFileDialog::accept, so accepted is not emitted and no second
        // choose follows.
        if (m_chooseFolders && folderAmongThem && m_chooseFolders(paths))
            return;
        QFileDialog::accept();
    }

private:
    ChooseFolders m_chooseFolders;
};

// "FIT, GPX (*.fit *.gpx)": the dialog shows the names before the patterns.
QString nameFilterForTypes(const QStringList& types)
{
    QStringList names, patterns;
    for (const QString& type : types) {
        names << type.toUpper();
        patterns << QStringLiteral("*.") + type;
    }
    return names.join(QStringLiteral(", ")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

SavePanel::SavePanel() = default;

SavePanel::~SavePanel() = default;

QUrl SavePanel::directoryURL() const
{
    const QString path = m_directory.isLocalFile() ? m_directory.toLocalFile() : QString();
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return m_directory;
    return QUrl::fromLocalFile(QDir::homePath());
}

void SavePanel::setAllowedFileTypes(const QStringList& types)
{
    m_allowedFileTypes = types;
    // A dialog that is already built takes the new filter at once; otherwise build applies it
    // later. An empty list clears the filter rather than producing " ()".
    if (m_dialog)
        m_dialog->setNameFilter(types.isEmpty() ? QString() : nameFilterForTypes(types));
}

void SavePanel::setAccessoryView(QWidget* view)
{
    // The panel owns its accessory: the previous one is deleted unless it is the same widget.
    if (m_accessory && m_accessory != view)
        delete m_accessory.data();
    m_accessory = view;
}

bool SavePanel::isPackage(const QString& path) const
{
    const QFileInfo info(path);
    // A folder named like an allowed document type, for example "Run.gpx" with types {"gpx"}, is a
    // package. With no allowed types, or with packagesAsDirectories set, nothing is.
    return !m_packagesAsDirectories && info.isDir() && !m_allowedFileTypes.isEmpty()
           && m_allowedFileTypes.contains(info.suffix(), Qt::CaseInsensitive);
}

bool SavePanel::isChoosable(const QUrl& url) const
{
    if (!url.isLocalFile())
        return false;
    if (m_delegate && !m_delegate->shouldEnableURL(const_cast<SavePanel&>(*this), url))
        return false;
    const QFileInfo info(url.toLocalFile());
    // Extensions compare case-insensitively, so "track.GPX" passes for "gpx"; an empty list allows
    // any extension.
    return m_allowedFileTypes.isEmpty() || m_allowedFileTypes.contains(info.suffix(), Qt::CaseInsensitive);
}

QList<QUrl> SavePanel::acceptedURLs(const QList<QUrl>& urls) const
{
    // Only the first URL counts in a save panel.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return {};
    QUrl url = urls.front();
    // A name typed without an extension gets the first allowed one.
    if (!m_allowedFileTypes.isEmpty() && QFileInfo(url.toLocalFile()).suffix().isEmpty())
        url = QUrl::fromLocalFile(url.toLocalFile() + QLatin1Char('.') + m_allowedFileTypes.front());
    if (m_delegate && !m_delegate->shouldEnableURL(const_cast<SavePanel&>(*this), url))
        return {};
    return isChoosable(url) ? QList<QUrl>{url} : QList<QUrl>{};
}

void SavePanel::configure(QFileDialog& dialog)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Without permission to create directories, the dialog is read-only.
    dialog.setOption(QFileDialog::ReadOnly, !m_canCreateDirectories);
    // A preset name is pre-filled in the name field.
    if (!m_name.isEmpty())
        dialog.selectFile(m_name);
}

QFileDialog* SavePanel::dialog()
{
    build();
    return m_dialog.data();
}

Window* SavePanel::window()
{
    build();
    return m_window.get();
}

void SavePanel::build()
{
    // Everything below runs once; the title, message and prompt are read only here.
    if (m_window)
        return;
    m_window = std::make_unique<Panel>(QRectF(0, 0, 640, 420)); // never main, so no menu bar
    m_window->setTitle(m_title);
    View* content = m_window->contentView();
    auto* dialog = new FolderChoosingDialog(content);
    dialog->setWindowFlags(Qt::Widget); // lives inside the panel's window
    // The non-native dialog is what allows embedding it and installing a proxy model.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setProxyModel(new DelegateFilter(*this));
    dialog->setDirectoryUrl(directoryURL());
    if (!m_allowedFileTypes.isEmpty())
        dialog->setNameFilter(nameFilterForTypes(m_allowedFileTypes));
    // Only when files and folders may both be chosen does accepting a selected folder answer the
    // panel.
    if (choosesFilesAndFolders())
        dialog->setChooseFolders([this](const QStringList& paths) {
            QList<QUrl> urls;
            for (const QString& path : paths)
                urls << QUrl::fromLocalFile(path);
            if (acceptedURLs(urls).isEmpty())
                return false; // nothing to answer: the folder is entered
            choose(urls);
            return true;
        });
    if (!m_prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, m_prompt);
    // configure runs after the shared setup, so the subclass's modes and options win.
    configure(*dialog);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_message.isEmpty()) {
        auto* message = new QLabel(m_message);
        message->setWordWrap(true);
        message->setContentsMargins(12, 8, 12, 0);
        layout->addWidget(message);
    }
    // The dialog takes all spare height; the message sits above it and the accessory below.
    layout->addWidget(dialog, 1);
    if (m_accessory) {
        // The accessory lines up with the dialog's own controls, off the panel's edges.
        auto* accessoryLayout = new QVBoxLayout;
        const QMargins margins = dialog->layout() ? dialog->layout()->contentsMargins() : QMargins(12, 12, 12, 12);
        accessoryLayout->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
        accessoryLayout->addWidget(m_accessory.data());
        layout->addLayout(accessoryLayout);
    }
    // These lambdas read m_dialog at signal time, after build has set it at the end.
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [this] { choose(m_dialog->selectedUrls()); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [this] { cancel(); });
    // A document package is chosen, not entered.
    QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, [this](const QString& path) {
        if (!isPackage(path))
            return;
        // Stepping back to the package's parent keeps the dialog from staying inside the package.
        m_dialog->setDirectory(QFileInfo(path).absolutePath());
        choose({QUrl::fromLocalFile(path)});
    });
    m_dialog = dialog;
}

void SavePanel::beginSheetModalForWindow(Window& parent, Completion completion)
{
    build();
    // The dialog needs an explicit show, since changing its window flags hid it.
    m_dialog->show();
    m_session.beginSheet(*m_window, parent, std::move(completion));
}

long SavePanel::runModal()
{
    build();
    m_dialog->show();
    return m_session.runModal(*m_window);
}

void SavePanel::choose(const QList<QUrl>& urls)
{
    m_urls = acceptedURLs(urls);
    if (m_urls.isEmpty())
        return; // nothing the panel may answer: it stays open
    finish(ModalResponseOK);
}

void SavePanel::cancel()
{
    // Clearing the answer means a cancelled panel reports no URLs.
    m_urls.clear();
    finish(ModalResponseCancel);
}

void SavePanel::finish(long response)
{
    m_session.end(response);
}

// Open panel ----------------------------------------------------------------------------------

OpenPanel::OpenPanel() = default;

bool OpenPanel::isChoosable(const QUrl& url) const
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    // Unlike a save panel, an open panel only accepts what exists.
    if (!info.exists())
        return false;
    // Packages count as files, so they need files to be allowed, not folders.
    const bool asFile = info.isFile() || isPackage(info.filePath());
    if (asFile ? !m_files : !m_directories)
        return false;
    if (!asFile)
        return !delegate() || delegate()->shouldEnableURL(const_cast<OpenPanel&>(*this), url);
    return SavePanel::isChoosable(url);
}

QList<QUrl> OpenPanel::acceptedURLs(const QList<QUrl>& urls) const
{
    QList<QUrl> accepted;
    for (const QUrl& url : urls)
        if (isChoosable(url))
            accepted << url;
    // Without multiple selection, only the first acceptable URL is kept.
    if (!m_multiple && accepted.size() > 1)
        accepted = accepted.mid(0, 1);
    return accepted;
}

bool OpenPanel::choosesFilesAndFolders() const
{
    return m_files && m_directories;
}

void OpenPanel::configure(QFileDialog& dialog)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Directory mode is used only when folders alone may be chosen; with both allowed, the file
    // modes are used and FolderChoosingDialog takes folders.
    if (m_directories && !m_files)
        dialog.setFileMode(QFileDialog::Directory);
    else
        dialog.setFileMode(m_multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, !canCreateDirectories());
}

} // namespace platform
