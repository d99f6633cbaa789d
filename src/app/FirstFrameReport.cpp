/*
 * Reports start-up time once. An event filter on the whole application waits for the first paint
 * of a top-level window that belongs to a TarvikDocument. On the next turn of the event loop it
 * prints the monotonic time and the document's activity count, then quits.
 */
#include "src/app/FirstFrameReport.h"

#include "platform/ui/DocumentController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "src/app/TarvikDocument.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

const TarvikDocument* documentOfWindowWidget(const QWidget* widget)
{
    // Scans every document's window controllers and skips windows not yet loaded. A window of no
    // document, or of a document that isn't a TarvikDocument, gives null.
    for (const auto& document : platform::DocumentController::shared().documents())
        for (const auto& controller : document->windowControllers())
            if (const platform::Window* window = controller->windowIfLoaded(); window && window->widget() == widget)
                return dynamic_cast<const TarvikDocument*>(document.get());
    return nullptr;
}

class FirstFrameReport : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Always returns false, so no paint is ever held back from its widget.
        if (m_reported || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        const TarvikDocument* document = widget && widget->isWindow() ? documentOfWindowWidget(widget) : nullptr;
        if (!document)
            return false;
        // Set before scheduling, so paints that arrive before the timer fires report nothing a
        // second time.
        m_reported = true;
        const qsizetype activities = document->tarvikData() ? qsizetype(document->tarvikData()->activities().size()) : 0;
        // After the paint: the frame is complete when the event loop turns again.
        QTimer::singleShot(0, qApp, [activities] {
            timespec now{};
            // Nanoseconds = seconds × 10^9 + nanoseconds; for example, 2 s and 5 ns print
            // 2000000005.
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "first frame at %lld ns, %lld activities\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                         static_cast<long long>(activities));
            std::fflush(stderr);
            QCoreApplication::quit();
        });
        return false;
    }

private:
    bool m_reported = false;
};

} // namespace

void installFirstFrameReportFromEnvironment()
{
    // An unset or empty variable disables the report; qApp becomes the filter's parent.
    if (qEnvironmentVariableIsEmpty("TARVIK_FIRST_FRAME_REPORT"))
        return;
    qApp->installEventFilter(new FirstFrameReport(qApp));
}
