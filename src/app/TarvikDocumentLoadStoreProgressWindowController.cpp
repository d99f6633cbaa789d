/*
 * A small borderless, floating panel that is shown while documents are being opened. Callers
 * report each document with startingToOpenURL and finishedOpeningURL. The list m_urls decides when
 * the panel appears and hides, and what its label reads: the first URL's file name, or else the
 * application name. Loading-progress notifications may be posted off the main thread, so each one
 * is re-queued onto the main queue. It moves the bar only when it concerns the first listed URL.
 * The window is built in loadWindow and styled in windowDidLoad.
 */
#include "src/app/TarvikDocumentLoadStoreProgressWindowController.h"

#include "framework/controls/QZUIProgressView.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "src/core/data/TarvikData.h"

#include <QCoreApplication>

using namespace platform;

// Queued blocks hold m_alive only weakly. Once the controller is destroyed, lock() fails and a
// late update is dropped instead of running on a freed object.
TarvikDocumentLoadStoreProgressWindowController::TarvikDocumentLoadStoreProgressWindowController()
{
    // Posted on the reading thread: applied on the main thread, later.
    std::weak_ptr<bool> alive = m_alive;
    NotificationCenter::defaultCenter().addObserver(
        this, kTarvikDataActivityDocumentLoadingProgressNotificationName, nullptr, [this, alive](const Notification& note) {
            const QVariantMap info = note.userInfo;
            MainQueue::async([this, alive, info] {
                if (alive.lock())
                    applyLoadingProgress(info);
            });
        });
}

TarvikDocumentLoadStoreProgressWindowController::~TarvikDocumentLoadStoreProgressWindowController()
{
    // Stops new notifications. Blocks already queued are stopped by the alive check instead.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void TarvikDocumentLoadStoreProgressWindowController::loadWindow()
{
    // The label and progress view are kept as raw pointers. The window itself is handed to the
    // controller by setWindow.
    auto window = std::make_unique<Window>(QRectF(0, 0, 320, 72));
    window->setStyleMask(WindowStyleBorderless);
    auto* content = new View(QRectF(0, 0, 320, 72));
    m_progressLabel = TextField::labelWithString(QString());
    m_progressLabel->setFrame(QRectF(68, 27, 232, 18));
    m_progressLabel->setFont(Font::boldSystemFont(13.0));
    m_progressLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    content->addSubview(m_progressLabel);
    m_progressView = new QZUIProgressView(QRectF(18, 16, 40, 40));
    content->addSubview(m_progressView);
    window->setContentView(content);
    setWindow(std::move(window));
}

void TarvikDocumentLoadStoreProgressWindowController::windowDidLoad()
{
    Window* panel = windowIfLoaded();
    panel->setLevel(WindowLevel::Floating);
    panel->setMovableByWindowBackground(false);
    panel->setOpaque(false);
    // White at zero alpha makes the window fully transparent, so only the layer's rounded white
    // box with its border shows.
    panel->setBackgroundColor(Color::calibratedWhite(0.0, 0.0));
    panel->setHasShadow(true);
    View* content = panel->contentView();
    content->setWantsLayer(true);
    Layer& layer = *content->layer();
    layer.setBorderWidth(1.0);
    layer.setBorderColor(Color::calibratedWhite(0.0, 0.5));
    layer.setBackgroundColor(Color::calibratedWhite(1.0));
    layer.setCornerRadius(12.0);
    layer.setMasksToBounds(true);
    // Fills the label as soon as it exists. Before then, updateProgressLabel returns without doing
    // anything.
    updateProgressLabel();
}

void TarvikDocumentLoadStoreProgressWindowController::startingToOpenURL(const QUrl& url)
{
    if (m_urls.contains(url))
        return;
    Window* panel = window();
    // The first URL of a batch resets the bar to empty without animation and brings the panel
    // forward. Later URLs only extend the list.
    if (m_urls.isEmpty()) {
        m_progress = 0.0;
        m_progressView->setProgress(0.0, false);
        m_progressView->setHidden(false);
        panel->orderFront();
    }
    m_urls.append(url);
    updateProgressLabel();
}

void TarvikDocumentLoadStoreProgressWindowController::finishedOpeningURL(const QUrl& url)
{
    // A URL is listed at most once, because startingToOpenURL skips duplicates, so one removal
    // clears it.
    if (!m_urls.removeOne(url))
        return;
    if (!m_urls.isEmpty()) {
        updateProgressLabel();
        return;
    }
    m_progressView->setHidden(true);
    window()->orderOut();
}

void TarvikDocumentLoadStoreProgressWindowController::updateProgressLabel()
{
    if (!m_progressLabel)
        return;
    // With a.gpx and b.tcx listed, the label reads "a.gpx". With none listed, it shows the
    // application name.
    m_progressLabel->setStringValue(m_urls.isEmpty() ? QCoreApplication::applicationName() : m_urls.front().fileName());
}

// Only the first document's progress moves the bar, and only with a total to divide by.
void TarvikDocumentLoadStoreProgressWindowController::applyLoadingProgress(const QVariantMap& info)
{
    if (m_urls.isEmpty() || !m_progressView)
        return;
    if (info.value(kTarvikDataActivityDocumentLoadingProgressURLKeyName).toUrl() != m_urls.front())
        return;
    const double total = info.value(kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName).toDouble();
    if (total <= 0.0)
        return;
    // For example, a counter of 30 with a total of 120 gives 0.25, which the bar animates to.
    m_progress = info.value(kTarvikDataActivityDocumentLoadingProgressCounterKeyName).toDouble() / total;
    m_progressView->setProgress(m_progress, true);
}

QString TarvikDocumentLoadStoreProgressWindowController::progressLabelText() const
{
    return m_progressLabel ? m_progressLabel->stringValue() : QString();
}

bool TarvikDocumentLoadStoreProgressWindowController::isProgressShown() const
{
    const Window* panel = windowIfLoaded();
    return panel && panel->isVisible() && !m_progressView->isHidden();
}
