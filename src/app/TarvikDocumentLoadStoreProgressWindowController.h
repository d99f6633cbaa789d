#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/ui/WindowController.h"

#include <QList>
#include <QUrl>

class QZUIProgressView;
namespace platform {
class TextField;
}

// The open-progress panel: floats over the document windows while documents are read, names
// the first of them and shows how many of its activities have been read. Fed by the data's
// loading-progress notification, posted on the reading thread and applied on the main thread.
class TarvikDocumentLoadStoreProgressWindowController : public platform::WindowController {
public:
    TarvikDocumentLoadStoreProgressWindowController();
    ~TarvikDocumentLoadStoreProgressWindowController() override;

    // A URL already listed is ignored; the first one shows the panel with an empty bar.
    void startingToOpenURL(const QUrl& url);
    // The last one hides the panel; an unknown URL is ignored.
    void finishedOpeningURL(const QUrl& url);

    const QList<QUrl>& urls() const { return m_urls; }
    QString progressLabelText() const;
    // What the bar shows, or goes to while it animates.
    double progress() const { return m_progress; }
    bool isProgressShown() const;

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    void updateProgressLabel();
    void applyLoadingProgress(const QVariantMap& info);

    QList<QUrl> m_urls;
    double m_progress = 0.0;
    QZUIProgressView* m_progressView = nullptr;
    platform::TextField* m_progressLabel = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
