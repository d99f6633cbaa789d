#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Weak.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class View;
class Window;

// What a drag may do, as the platform numbers it.
enum DragOperation : unsigned {
    DragOperationNone = 0,
    DragOperationCopy = 1,
    DragOperationLink = 2,
    DragOperationGeneric = 4,
    DragOperationPrivate = 8,
    DragOperationMove = 16,
    DragOperationDelete = 32,
    DragOperationEvery = ~0u,
};

enum class DraggingContext { OutsideApplication = 0, WithinApplication = 1 };

class DraggingSession;

// The side a drag starts from: which operations it allows, and how the drag went.
class DraggingSource : public virtual Weakable {
public:
    virtual unsigned draggingSourceOperationMask(DraggingSession& session, DraggingContext context) = 0;
    virtual void draggingSessionWillBegin(DraggingSession& /*session*/, QPointF /*screenPoint*/) {}
    virtual void draggingSessionMovedToPoint(DraggingSession& /*session*/, QPointF /*screenPoint*/) {}
    virtual void draggingSessionEnded(DraggingSession& /*session*/, QPointF /*screenPoint*/, unsigned /*operation*/) {}
};

// What a destination learns of the drag over it.
class DraggingInfo {
public:
    DraggingInfo(Pasteboard& pasteboard, DraggingSource* source, unsigned sourceMask, Window* window, QPointF location)
        : m_pasteboard(pasteboard), m_source(source), m_mask(sourceMask), m_window(window), m_location(location) {}
    // In the destination window's coordinates, y up.
    QPointF draggingLocation() const { return m_location; }
    Pasteboard& draggingPasteboard() const { return m_pasteboard; }
    // The source, when the drag started in this application.
    DraggingSource* draggingSource() const { return m_source; }
    unsigned draggingSourceOperationMask() const { return m_mask; }
    Window* draggingDestinationWindow() const { return m_window; }

private:
    Pasteboard& m_pasteboard;
    DraggingSource* m_source;
    unsigned m_mask;
    Window* m_window;
    QPointF m_location;
};

// A view or window that accepts drops of the types it registered.
class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    virtual unsigned draggingEntered(DraggingInfo& info) = 0;
    virtual unsigned draggingUpdated(DraggingInfo& /*info*/) { return m_lastOperation; }
    virtual void draggingExited(DraggingInfo* /*info*/) {}
    virtual bool prepareForDragOperation(DraggingInfo& /*info*/) { return true; }
    virtual bool performDragOperation(DraggingInfo& info) = 0;
    virtual void concludeDragOperation(DraggingInfo* /*info*/) {}
    virtual void draggingEnded(DraggingInfo* /*info*/) {}

    // The operation draggingEntered answered last (what draggingUpdated repeats by default).
    unsigned m_lastOperation = DragOperationNone;
};

// One thing being dragged: its data, and the image shown at its frame (in the source view).
struct DraggingItem {
    std::function<void(Pasteboard&)> write;
    QRectF draggingFrame;
    Image image;
};

// A drag in progress, from beginDraggingSession until it ends.
class DraggingSession {
public:
    DraggingSession(DraggingSource& source, std::vector<DraggingItem> items, View* sourceView);
    Pasteboard& draggingPasteboard() { return m_pasteboard; }
    DraggingSource* source() const;
    View* sourceView() const;
    const std::vector<DraggingItem>& items() const { return m_items; }
    // Off: a cancelled drag does not slide its images back.
    bool animatesToStartingPositionsOnCancelOrFail() const { return m_slideBack; }
    void setAnimatesToStartingPositionsOnCancelOrFail(bool slide) { m_slideBack = slide; }

private:
    Pasteboard m_pasteboard;
    WeakPtr<Weakable> m_source;
    WeakPtr<Weakable> m_sourceView;
    std::vector<DraggingItem> m_items;
    bool m_slideBack = false;
};

// Carries a drag from its start to its end. The desktop's runs a QDrag (whose loop blocks);
// tests install TestDragRunner and move the drag themselves.
class DragRunner {
public:
    virtual ~DragRunner() = default;
    virtual void run(std::shared_ptr<DraggingSession> session, QPointF screenPoint) = 0;

    static DragRunner& current();
    // Null restores the desktop's.
    static void install(std::unique_ptr<DragRunner> runner);
};

// Starts a drag from `view` with the items; the runner carries it.
std::shared_ptr<DraggingSession> beginDraggingSession(View& view, std::vector<DraggingItem> items, QPointF locationInWindow,
                                                      DraggingSource& source);

// A drag that tests move over windows by hand: the destinations get exactly what the
// desktop's drag would give them.
class TestDragSession {
public:
    // A drag coming from another application, of the given data.
    explicit TestDragSession(std::unique_ptr<QMimeData> data, unsigned sourceMask = DragOperationEvery);
    // A drag started in this application.
    explicit TestDragSession(std::shared_ptr<DraggingSession> session);
    ~TestDragSession();

    // Over `window` at a point in its coordinates; answers the operation the destination chose.
    unsigned moveTo(Window& window, QPointF location);
    // Outside every window of the application.
    void moveOutside(QPointF screenPoint);
    // Releases where it is; answers the final operation.
    unsigned release();
    void cancel();

private:
    unsigned sourceMask(bool inside) const;
    void leaveWindow();
    void end(unsigned operation);
    std::shared_ptr<DraggingSession> m_session;
    std::unique_ptr<Pasteboard> m_foreign;
    std::unique_ptr<QMimeData> m_foreignData;
    unsigned m_foreignMask = DragOperationEvery;
    Window* m_window = nullptr;
    QPointF m_location;
    QPointF m_screenPoint;
    unsigned m_operation = DragOperationNone;
    bool m_ended = false;
};

// The runner that hands each drag to the test, which drives it with TestDragSession.
class TestDragRunner : public DragRunner {
public:
    void run(std::shared_ptr<DraggingSession> session, QPointF) override { started.push_back(std::move(session)); }
    std::vector<std::shared_ptr<DraggingSession>> started;
};

} // namespace platform
