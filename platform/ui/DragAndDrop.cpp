/*
 * Runs drags for the views. beginDraggingSession builds a DraggingSession, whose items write their
 * data to its pasteboard, and hands it to the current DragRunner; by default that runner performs
 * a blocking QDrag. While a drag runs, one static pointer names the in-process session, which
 * currentInProcessDrag reports. TestDragSession drives the same source and window callbacks by
 * hand, either for a session of this process or for foreign MIME data with a fixed operation mask.
 * It ends on release or cancel, and its destructor cancels when neither has run.
 */
#include "platform/ui/DragAndDrop.h"

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>

namespace platform {
namespace {

DraggingSession*& inProcessDrag()
{
    // Set while a drag runs and cleared when it ends; null otherwise.
    static DraggingSession* session = nullptr;
    return session;
}

// The one operation a mask stands for when the drag ends without a destination choosing.
unsigned preferredOperation(unsigned mask)
{
    // The operations are checked in this order, so copy beats every other operation: Move|Copy
    // gives Copy, and Move|Delete gives Move.
    for (unsigned operation : {DragOperationCopy, DragOperationLink, DragOperationGeneric, DragOperationPrivate,
                               DragOperationMove, DragOperationDelete})
        if (mask & operation)
            return operation;
    return DragOperationNone;
}

Qt::DropActions qtActions(unsigned mask)
{
    Qt::DropActions actions;
    // Qt has fewer actions than there are operations: generic and private are offered as copy, and
    // delete as move.
    if (mask & (DragOperationCopy | DragOperationGeneric | DragOperationPrivate))
        actions |= Qt::CopyAction;
    if (mask & (DragOperationMove | DragOperationDelete))
        actions |= Qt::MoveAction;
    if (mask & DragOperationLink)
        actions |= Qt::LinkAction;
    return actions;
}

unsigned operationFromQt(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return DragOperationCopy;
    case Qt::MoveAction: return DragOperationMove;
    case Qt::LinkAction: return DragOperationLink;
    // Any other action, such as IgnoreAction, gives None.
    default: return DragOperationNone;
    }
}

// The desktop's drag: a QDrag, whose loop blocks until the drop.
class QtDragRunner : public DragRunner {
public:
    void run(std::shared_ptr<DraggingSession> session, QPointF screenPoint) override
    {
        View* view = session->sourceView();
        DraggingSource* source = session->source();
        if (!view || !source)
            return;
        // The drag is parented to the view, so deleting the view also deletes it.
        auto* drag = new QDrag(view);
        // QDrag takes ownership of the MIME data, hence the release.
        drag->setMimeData(session->draggingPasteboard().copyMimeData().release());
        if (!session->items().empty() && !session->items().front().image.isNull())
            drag->setPixmap(QPixmap::fromImage(session->items().front().image.bitmap()));
        const unsigned inside = source->draggingSourceOperationMask(*session, DraggingContext::WithinApplication);
        const unsigned outside = source->draggingSourceOperationMask(*session, DraggingContext::OutsideApplication);
        source->draggingSessionWillBegin(*session, screenPoint);
        inProcessDrag() = session.get();
        // Offers every operation allowed inside or outside the application; the default is Move
        // when moving is allowed inside, otherwise Copy. exec returns only after the drop or the
        // cancel.
        const Qt::DropAction result = drag->exec(qtActions(inside | outside), qtActions(inside) & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        inProcessDrag() = nullptr;
        // The source is read again after exec and skipped when the session gives none.
        if (DraggingSource* still = session->source())
            still->draggingSessionEnded(*session, QCursor::pos(), operationFromQt(result));
    }
};

std::unique_ptr<DragRunner>& installedRunner()
{
    static std::unique_ptr<DragRunner> runner;
    return runner;
}

} // namespace

DraggingSession* currentInProcessDrag()
{
    return inProcessDrag();
}

DraggingSession::DraggingSession(DraggingSource& source, std::vector<DraggingItem> items, View* sourceView)
    : m_source(&source), m_sourceView(sourceView), m_items(std::move(items))
{
    m_pasteboard.clearContents();
    for (const DraggingItem& item : m_items)
        if (item.write)
            item.write(m_pasteboard);
}

DraggingSource* DraggingSession::source() const
{
    return dynamic_cast<DraggingSource*>(m_source.get());
}

View* DraggingSession::sourceView() const
{
    return dynamic_cast<View*>(m_sourceView.get());
}

DragRunner& DragRunner::current()
{
    static QtDragRunner desktop;
    // An installed runner takes the place of the desktop one, and installing null restores the
    // desktop runner.
    return installedRunner() ? *installedRunner() : desktop;
}

void DragRunner::install(std::unique_ptr<DragRunner> runner)
{
    installedRunner() = std::move(runner);
}

std::shared_ptr<DraggingSession> beginDraggingSession(View& view, std::vector<DraggingItem> items, QPointF locationInWindow,
                                                      DraggingSource& source)
{
    auto session = std::make_shared<DraggingSession>(source, std::move(items), &view);
    // Without a window, the window point is passed on unchanged as the screen point.
    const QPointF screenPoint = view.window() ? view.window()->convertPointToScreen(locationInWindow) : locationInWindow;
    DragRunner::current().run(session, screenPoint);
    return session;
}

// The test drag -----------------------------------------------------------------------------

TestDragSession::TestDragSession(std::unique_ptr<QMimeData> data, unsigned sourceMask)
    : m_foreignData(std::move(data)), m_foreignMask(sourceMask)
{
    // The pasteboard gets a raw pointer, while m_foreignData keeps owning the data.
    m_foreign = std::make_unique<Pasteboard>(m_foreignData.get());
}

TestDragSession::TestDragSession(std::shared_ptr<DraggingSession> session) : m_session(std::move(session))
{
    // Marks this session as the in-process drag, as the desktop runner does around exec, and tells
    // the source that the drag begins.
    inProcessDrag() = m_session.get();
    if (DraggingSource* source = m_session->source())
        source->draggingSessionWillBegin(*m_session, QPointF());
}

TestDragSession::~TestDragSession()
{
    if (!m_ended)
        cancel();
}

unsigned TestDragSession::sourceMask(bool inside) const
{
    // Foreign data has one fixed mask, whatever the context.
    if (!m_session)
        return m_foreignMask;
    DraggingSource* source = m_session->source();
    return source ? source->draggingSourceOperationMask(*m_session, inside ? DraggingContext::WithinApplication
                                                                           : DraggingContext::OutsideApplication)
                  : DragOperationNone;
}

unsigned TestDragSession::moveTo(Window& window, QPointF location)
{
    // Moving to another window first sends draggingLeft to the previous one.
    if (m_window != &window)
        leaveWindow();
    m_window = &window;
    m_location = location;
    m_screenPoint = window.convertPointToScreen(location);
    Pasteboard& pasteboard = m_session ? m_session->draggingPasteboard() : *m_foreign;
    // An in-process session passes the mask for within the application; foreign data passes its
    // fixed mask.
    DraggingInfo info(pasteboard, m_session ? m_session->source() : nullptr, sourceMask(m_session != nullptr), &window, location);
    m_operation = window.draggingMoved(info);
    if (m_session)
        if (DraggingSource* source = m_session->source())
            source->draggingSessionMovedToPoint(*m_session, m_screenPoint);
    return m_operation;
}

void TestDragSession::moveOutside(QPointF screenPoint)
{
    leaveWindow();
    m_screenPoint = screenPoint;
    // Outside any window no destination chooses, so the operation is the one preferredOperation
    // picks from the outside mask.
    m_operation = preferredOperation(sourceMask(false));
    if (m_session)
        if (DraggingSource* source = m_session->source())
            source->draggingSessionMovedToPoint(*m_session, screenPoint);
}

void TestDragSession::leaveWindow()
{
    if (!m_window)
        return;
    Pasteboard& pasteboard = m_session ? m_session->draggingPasteboard() : *m_foreign;
    DraggingInfo info(pasteboard, m_session ? m_session->source() : nullptr, sourceMask(m_session != nullptr), m_window, m_location);
    m_window->draggingLeft(info);
    m_window = nullptr;
}

unsigned TestDragSession::release()
{
    unsigned operation = m_operation;
    // On a window, a refused drop ends with None. Over no window, the last operation from moveTo
    // or moveOutside stands.
    if (m_window) {
        Pasteboard& pasteboard = m_session ? m_session->draggingPasteboard() : *m_foreign;
        DraggingInfo info(pasteboard, m_session ? m_session->source() : nullptr, sourceMask(m_session != nullptr), m_window, m_location);
        if (!m_window->draggingDropped(info))
            operation = DragOperationNone;
        m_window->draggingEnded(&info);
        m_window = nullptr;
    }
    end(operation);
    return operation;
}

void TestDragSession::cancel()
{
    leaveWindow();
    end(DragOperationNone);
}

void TestDragSession::end(unsigned operation)
{
    // Later ends are ignored, so the source hears draggingSessionEnded only once.
    if (m_ended)
        return;
    m_ended = true;
    // Clears the in-process pointer only while it still names this session.
    if (inProcessDrag() == m_session.get())
        inProcessDrag() = nullptr;
    if (m_session)
        if (DraggingSource* source = m_session->source())
            source->draggingSessionEnded(*m_session, m_screenPoint, operation);
}

} // namespace platform
