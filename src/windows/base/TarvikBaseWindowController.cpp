/*
 * Shows the save-progress sheet while the document performs a long save, and keeps the order in
 * which objects were selected. windowDidLoad, and setDocument once the window is loaded, register
 * the start and finish observers for the current document, and the window's becoming main shows a
 * sheet that was made while the window was in the background. The selection functions compare
 * selections by object identity. They number kept objects after their earlier order and append new
 * ones in the order of the new selection. Each index is stored on the object itself, so removed
 * objects, and on destruction all remaining ones, are set back to no position.
 */
#include "src/windows/base/TarvikBaseWindowController.h"
#include "src/windows/base/ProgressSheetController.h"
#include "src/windows/base/TarvikDocumentServices.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Document.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <unordered_set>

using namespace platform;

namespace {

using Members = std::unordered_set<const TarvikOrderedSelectionObject*>;

// Identity set of the non-null objects; duplicates collapse, so [a, a, b] and [b, a] give the same
// members.
Members membersOf(const TarvikBaseWindowController::Selection& selection)
{
    Members members;
    for (const auto& object : selection)
        if (object)
            members.insert(object.get());
    return members;
}

// Numbering that starts at no position stays there, which is how a selection of one object gets no
// index.
qint64 nextIndex(qint64 index)
{
    return index == kTarvikNoSelectionOrderPosition ? index : index + 1;
}

} // namespace

TarvikBaseWindowController::TarvikBaseWindowController(Window* window) : WindowController(window) {}

// The objects can outlive the controller, so their indices are cleared here rather than left
// describing a selection that no longer exists.
TarvikBaseWindowController::~TarvikBaseWindowController()
{
    m_startingObservation.reset();
    m_finishedObservation.reset();
    m_becameMainObservation.reset();
    resetSelectionOrderOfObjects(m_selectionOrder);
    m_selectionOrder.clear();
}

Object* TarvikBaseWindowController::tarvikDataObject() const
{
    return tarvikDataObjectOfDocument(document());
}

void TarvikBaseWindowController::windowDidLoad()
{
    WindowController::windowDidLoad();
    // The document observers and the becoming-main callback are only set once the window exists;
    // the callback listens only to this window.
    observeDocument();
    m_becameMainObservation = NotificationCenter::defaultCenter().observe(
        WindowDidBecomeMainNotification, windowIfLoaded(), [this](const Notification& n) { documentWindowDidBecomeMainNotification(n); });
}

void TarvikBaseWindowController::setDocument(Document* document)
{
    WindowController::setDocument(document);
    // Before the window is loaded nothing is observed yet, and windowDidLoad will observe whatever
    // document is set by then.
    if (isWindowLoaded())
        observeDocument();
}

void TarvikBaseWindowController::observeDocument()
{
    // Drops the previous document's observers first, so after a document switch only the new
    // document's saves are followed.
    m_startingObservation.reset();
    m_finishedObservation.reset();
    const void* document = this->document();
    if (!document)
        return; // a null object would observe every document
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_startingObservation = center.observe(kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName, document,
                                           [this](const Notification& n) { documentIsStartingTimeIntensiveSaveOperation(n); });
    m_finishedObservation = center.observe(kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName, document,
                                           [this](const Notification& n) { documentFinishedTimeIntensiveSaveOperation(n); });
}

void TarvikBaseWindowController::documentIsStartingTimeIntensiveSaveOperation(const Notification&)
{
    prepareForTimeIntensiveSaveOperation();
}

void TarvikBaseWindowController::documentFinishedTimeIntensiveSaveOperation(const Notification&)
{
    finalizeTimeIntensiveSaveOperation();
}

void TarvikBaseWindowController::prepareForTimeIntensiveSaveOperation()
{
    // A second start while a sheet exists keeps the existing one instead of making another.
    if (m_saveProgressSheetController)
        return;
    m_saveProgressSheetController = std::make_shared<DocumentSaveProgressSheetController>(document());
    Window* window = windowIfLoaded();
    // Only a main window shows the sheet at once; a background window shows it later, in
    // documentWindowDidBecomeMainNotification.
    if (window && window->isMainWindow())
        m_saveProgressSheetController->displaySheetForWindow(window);
    // Otherwise shown when the window becomes main.
}

void TarvikBaseWindowController::finalizeTimeIntensiveSaveOperation()
{
    // Out of the field first: ending the sheet makes the window main again, which must not
    // show the sheet anew.
    std::shared_ptr<DocumentSaveProgressSheetController> sheetController = std::move(m_saveProgressSheetController);
    if (!sheetController)
        return;
    Window* sheet = sheetController->windowIfLoaded();
    // A sheet that was never attached to the window has nothing to end.
    if (sheet && sheet->isSheet())
        sheetController->dismissProgress();
    // Released after the current event, when the sheet's end has been handled.
    MainQueue::async([sheetController = std::move(sheetController)] {});
}

void TarvikBaseWindowController::documentWindowDidBecomeMainNotification(const Notification&)
{
    // After finalize the field is empty, so the window's becoming main again cannot bring the
    // sheet back.
    if (!m_saveProgressSheetController)
        return;
    Window* sheet = m_saveProgressSheetController->windowIfLoaded();
    // Shows a sheet that is still waiting, but does not show one that is already attached a second
    // time.
    if (!sheet || !sheet->isSheet())
        m_saveProgressSheetController->displaySheetForWindow(windowIfLoaded());
}

bool TarvikBaseWindowController::didSelectionChangeWithNewSelection(const Selection& newSelection) const
{
    // Compares sets of pointers, so a reordered or duplicated selection with the same members
    // counts as unchanged.
    return membersOf(newSelection) != membersOf(m_selectionOrder);
}

void TarvikBaseWindowController::updateSelectionOrderWithNewSelection(const Selection& newSelection)
{
    const Members old = membersOf(m_selectionOrder);
    const Members chosen = membersOf(newSelection);
    Selection removed, added, kept;
    // Walks the old order so that kept objects stay in it, and collects the dropped objects so
    // they lose their indices.
    for (const auto& object : m_selectionOrder) {
        if (chosen.count(object.get()))
            kept.push_back(object);
        else
            removed.push_back(object);
    }
    Members addedMembers;
    // Objects that are new to the selection, each taken once, in the order of the new selection.
    for (const auto& object : newSelection)
        if (object && !old.count(object.get()) && addedMembers.insert(object.get()).second)
            added.push_back(object);
    // Example: old [a, b] with indices 0 and 1, new [c, b]. This gives kept [b] and added [c], two
    // objects in all, so b gets 0, c gets 1, and a is reset. A new [b] alone gives one object, so
    // b gets no position.
    const qint64 start = kept.size() + added.size() < 2 ? kTarvikNoSelectionOrderPosition : 0;
    // Sorting by the indices from the last update keeps the kept objects in their earlier relative
    // order.
    const qint64 next = reindexSelectionOrder(kept, start);
    addObjectsOrderedLike(added, newSelection, kept, next);
    resetSelectionOrderOfObjects(removed);
    m_selectionOrder = std::move(kept);
}

qint64 TarvikBaseWindowController::reindexSelectionOrder(Selection& objects, qint64 startIndex)
{
    // Stable, so objects with equal indices keep their order in the vector.
    std::stable_sort(objects.begin(), objects.end(), [](const SelectionObject& a, const SelectionObject& b) {
        return a->selectionOrderIndex() < b->selectionOrderIndex();
    });
    qint64 index = startIndex;
    for (const auto& object : objects) {
        object->setSelectionOrderIndex(index);
        index = nextIndex(index);
    }
    return index;
}

void TarvikBaseWindowController::addObjectsOrderedLike(const Selection& objects, const Selection& orderedLike,
                                                       Selection& selection, qint64 startingAtIndex)
{
    // Erasing from the pending set succeeds only once per object, so an object repeated in
    // orderedLike is numbered and appended once, and objects missing from orderedLike are never
    // added.
    Members pending = membersOf(objects);
    qint64 index = startingAtIndex;
    for (const auto& object : orderedLike) {
        if (!object || !pending.erase(object.get()))
            continue;
        object->setSelectionOrderIndex(index);
        index = nextIndex(index);
        selection.push_back(object);
    }
}

void TarvikBaseWindowController::resetSelectionOrderOfObjects(const Selection& objects)
{
    for (const auto& object : objects)
        if (object)
            object->setSelectionOrderIndex(kTarvikNoSelectionOrderPosition);
}
