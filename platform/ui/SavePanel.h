#pragma once

#include "platform/ui/ModalResponse.h"
#include "platform/ui/ModalSession.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace platform {

class SavePanel;
class Window;

// Asked while the user browses: a URL it refuses can neither be seen nor chosen.
class OpenSavePanelDelegate {
public:
    virtual ~OpenSavePanelDelegate() = default;
    virtual bool shouldEnableURL(SavePanel& /*panel*/, const QUrl& /*url*/) { return true; }
};

// Chooses where to save, over Qt's own file dialog (never the desktop's), so that it runs as
// a sheet of a window and without a display. Answers 1 with a URL, or 0.
class SavePanel {
public:
    SavePanel();
    virtual ~SavePanel();
    SavePanel(const SavePanel&) = delete;
    SavePanel& operator=(const SavePanel&) = delete;

    // File name extensions without the dot; empty allows every file.
    const QStringList& allowedFileTypes() const { return m_allowedFileTypes; }
    // A panel on screen filters by the new types at once.
    void setAllowedFileTypes(const QStringList& types);
    bool canCreateDirectories() const { return m_canCreateDirectories; }
    void setCanCreateDirectories(bool can) { m_canCreateDirectories = can; }
    // Where browsing starts; a folder that does not exist falls back to the home folder.
    QUrl directoryURL() const;
    void setDirectoryURL(const QUrl& url) { m_directory = url; }
    const QString& nameFieldStringValue() const { return m_name; }
    void setNameFieldStringValue(const QString& name) { m_name = name; }
    bool isExtensionHidden() const { return m_extensionHidden; }
    void setExtensionHidden(bool hidden) { m_extensionHidden = hidden; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const QString& prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt) { m_prompt = prompt; }
    // A line above the browser saying what the panel is for.
    const QString& message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    // Shown under the browser; the panel owns it.
    QWidget* accessoryView() const { return m_accessory.data(); }
    void setAccessoryView(QWidget* view);
    OpenSavePanelDelegate* delegate() const { return m_delegate; }
    void setDelegate(OpenSavePanelDelegate* delegate) { m_delegate = delegate; }
    // Directories named with an allowed extension are documents: chosen, not entered.
    bool treatsFilePackagesAsDirectories() const { return m_packagesAsDirectories; }
    void setTreatsFilePackagesAsDirectories(bool on) { m_packagesAsDirectories = on; }

    // The chosen file (with an allowed extension added when it had none).
    QUrl URL() const { return m_urls.isEmpty() ? QUrl() : m_urls.front(); }

    using Completion = std::function<void(long response)>;
    void beginSheetModalForWindow(Window& window, Completion completion);
    long runModal();
    // What the dialog's buttons do: the user chose these (filtered as the panel allows) or
    // cancelled. Tests use them as the buttons would.
    void choose(const QList<QUrl>& urls);
    void cancel();

    QFileDialog* dialog();
    Window* window();
    // Whether the panel lets the user choose `url` (type, delegate, files or folders).
    virtual bool isChoosable(const QUrl& url) const;
    bool isPackage(const QString& path) const;

protected:
    virtual void configure(QFileDialog& dialog);
    virtual QList<QUrl> acceptedURLs(const QList<QUrl>& urls) const;
    // Whether the accept button takes a selected folder as the answer.
    virtual bool choosesFilesAndFolders() const { return false; }
    QList<QUrl> m_urls;

private:
    void build();
    void finish(long response);
    QStringList m_allowedFileTypes;
    bool m_canCreateDirectories = true;
    QUrl m_directory;
    QString m_name;
    bool m_extensionHidden = false;
    QString m_title;
    QString m_prompt;
    QString m_message;
    QPointer<QWidget> m_accessory;
    OpenSavePanelDelegate* m_delegate = nullptr;
    bool m_packagesAsDirectories = false;
    std::unique_ptr<Window> m_window;
    QPointer<QFileDialog> m_dialog;
    // Declared after the window: a session still running at destruction ends with it shown.
    ModalSession m_session{ModalResponseCancel};
};

// Chooses files or folders to open: one or many, of the allowed types.
class OpenPanel : public SavePanel {
public:
    OpenPanel();
    bool allowsMultipleSelection() const { return m_multiple; }
    void setAllowsMultipleSelection(bool allows) { m_multiple = allows; }
    bool canChooseFiles() const { return m_files; }
    void setCanChooseFiles(bool can) { m_files = can; }
    bool canChooseDirectories() const { return m_directories; }
    void setCanChooseDirectories(bool can) { m_directories = can; }
    const QList<QUrl>& URLs() const { return m_urls; }

    bool isChoosable(const QUrl& url) const override;

protected:
    void configure(QFileDialog& dialog) override;
    QList<QUrl> acceptedURLs(const QList<QUrl>& urls) const override;
    bool choosesFilesAndFolders() const override;

private:
    bool m_multiple = false;
    bool m_files = true;
    bool m_directories = false;
};

} // namespace platform
