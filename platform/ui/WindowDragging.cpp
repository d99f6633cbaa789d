/*
 * Routes drag-and-drop over a window. Qt's drag events come in through handleQtDrag, which wraps
 * them in a DraggingInfo and drives draggingMoved, draggingDropped, draggingLeft and
 * draggingEnded. Each move picks the destination under the pointer: the deepest view registered
 * for an offered type, else the window's delegate or the window itself. When that destination
 * changes, the old one is sent exited and the new one entered; otherwise the current one is sent
 * updated. The accepted operation is masked by the source's operations and kept in m_lastOperation
 * for the drop. m_dragDestination is paired with the weak m_dragDestinationObject, so a
 * destination destroyed mid-drag is no longer called.
 */
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

// Drops on a window: the registered view under the pointer, else the window's destination.
namespace platform {
namespace {

// True on the first registered type that the drag offers; an empty list on either side gives
// false.
bool takesAny(const QStringList& registered, const QStringList& offered)
{
    for (const QString& type : registered)
        if (offered.contains(type))
            return true;
    return false;
}

unsigned operationFromQt(Qt::DropActions actions)
{
    unsigned mask = DragOperationNone;
    if (actions & Qt::CopyAction)
        mask |= DragOperationCopy;
    if (actions & Qt::MoveAction)
        mask |= DragOperationMove;
    if (actions & Qt::LinkAction)
        mask |= DragOperationLink;
    return mask;
}

// Preference order is copy, move, link; any other nonzero bit maps to copy and zero to ignore.
// Example: Move|Link gives MoveAction.
Qt::DropAction qtAction(unsigned operation)
{
    if (operation & DragOperationCopy)
        return Qt::CopyAction;
    if (operation & DragOperationMove)
        return Qt::MoveAction;
    if (operation & DragOperationLink)
        return Qt::LinkAction;
    return operation ? Qt::CopyAction : Qt::IgnoreAction;
}

} // namespace

// The drag that this application runs now, so that destinations learn its source.
DraggingSession* currentInProcessDrag();

void Window::registerForDraggedTypes(const QStringList& types)
{
    m_draggedTypes = types;
    m_widget->setAcceptDrops(true);
}

void Window::unregisterDraggedTypes()
{
    // Drops stay enabled on the widget; views registered for types still get them, while the
    // window-level fallback no longer matches anything.
    m_draggedTypes.clear();
}

DraggingDestination* Window::destinationAt(QPointF location, const QStringList& offered)
{
    View* content = contentView();
    // Walks from the hit view up through its superviews; the first view that is a destination and
    // takes an offered type wins, before any window-level destination.
    for (View* view = content ? content->hitTest(location) : nullptr; view; view = view->superview())
        if (auto* destination = dynamic_cast<DraggingDestination*>(view); destination && takesAny(view->registeredDraggedTypes(), offered))
            return destination;
    if (!takesAny(m_draggedTypes, offered))
        return nullptr;
    // At window level the delegate is preferred over the window itself, and either one counts only
    // if it implements DraggingDestination.
    if (auto* destination = dynamic_cast<DraggingDestination*>(m_delegate))
        return destination;
    return dynamic_cast<DraggingDestination*>(this);
}

unsigned Window::draggingMoved(DraggingInfo& info)
{
    if (m_dragDestination && !m_dragDestinationObject)
        m_dragDestination = nullptr; // it went away during the drag
    DraggingDestination* under = destinationAt(info.draggingLocation(), info.draggingPasteboard().acceptableTypes());
    if (under != m_dragDestination) {
        if (m_dragDestination)
            m_dragDestination->draggingExited(&info);
        m_dragDestination = under;
        m_dragDestinationObject = dynamic_cast<Weakable*>(under);
        if (!under)
            return DragOperationNone;
        // Example: the destination answers Copy|Move while the source allows only Move, so Move is
        // stored and returned.
        under->m_lastOperation = under->draggingEntered(info) & info.draggingSourceOperationMask();
        return under->m_lastOperation;
    }
    if (!under)
        return DragOperationNone;
    under->m_lastOperation = under->draggingUpdated(info) & info.draggingSourceOperationMask();
    return under->m_lastOperation;
}

void Window::draggingLeft(DraggingInfo& info)
{
    if (m_dragDestination && m_dragDestinationObject)
        m_dragDestination->draggingExited(&info);
    m_dragDestination = nullptr;
    m_dragDestinationObject = nullptr;
}

bool Window::draggingDropped(DraggingInfo& info)
{
    // A destination whose weak object is gone counts as none, and a last operation of none means
    // it refused; either way the drop is treated as a leave and reports failure.
    DraggingDestination* destination = m_dragDestinationObject ? m_dragDestination : nullptr;
    if (!destination || destination->m_lastOperation == DragOperationNone) {
        draggingLeft(info);
        return false;
    }
    // perform runs only after prepare succeeds, and conclude only if the destination still exists
    // after perform.
    const bool done = destination->prepareForDragOperation(info) && destination->performDragOperation(info);
    if (done && m_dragDestinationObject)
        destination->concludeDragOperation(&info);
    return done;
}

void Window::draggingEnded(DraggingInfo* info)
{
    if (m_dragDestination && m_dragDestinationObject)
        m_dragDestination->draggingEnded(info);
    m_dragDestination = nullptr;
    m_dragDestinationObject = nullptr;
}

// Qt's drag events on the window's widgets.
bool Window::handleQtDrag(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave) {
        Pasteboard none;
        // A leave carries an empty pasteboard, no source and the last known mouse location, since
        // Qt's leave event has no drag data.
        DraggingInfo info(none, nullptr, DragOperationNone, this, m_mouseLocation);
        draggingLeft(info);
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    Pasteboard pasteboard(drop->mimeData());
    DraggingSession* session = currentInProcessDrag();
    const QPointF location = windowPoint(m_widget.get(), drop->position());
    DraggingInfo info(pasteboard, session ? session->source() : nullptr, operationFromQt(drop->possibleActions()), this, location);
    if (type == QEvent::Drop) {
        // Read before draggingDropped, which on refusal calls draggingLeft and clears
        // m_dragDestination.
        const unsigned operation = m_dragDestination ? m_dragDestination->m_lastOperation : DragOperationNone;
        const bool done = draggingDropped(info);
        drop->setDropAction(done ? qtAction(operation) : Qt::IgnoreAction);
        drop->setAccepted(done);
        // Sent after every drop, whether it succeeded or not, so the destination hears the end and
        // the tracked destination is cleared.
        draggingEnded(&info);
        return true;
    }
    const unsigned operation = draggingMoved(info);
    drop->setDropAction(qtAction(operation));
    drop->setAccepted(operation != DragOperationNone);
    if (type == QEvent::DragEnter)
        static_cast<QDragEnterEvent*>(event)->setAccepted(true); // keep hearing moves over other views
    return true;
}

} // namespace platform
