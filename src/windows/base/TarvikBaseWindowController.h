#pragma once

#include "src/core/model/TarvikOrderedSelectionObject.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "platform/ui/WindowController.h"

#include <memory>
#include <vector>

class DocumentSaveProgressSheetController;

// The base of the main, summary and equipment window controllers: shows the save-progress
// sheet while the document performs a long save, and keeps the order in which the user
// selected activities or equipment items.
class TarvikBaseWindowController : public platform::WindowController {
public:
    using SelectionObject = std::shared_ptr<TarvikOrderedSelectionObject>;
    using Selection = std::vector<SelectionObject>;

    explicit TarvikBaseWindowController(platform::Window* window = nullptr);
    // Every selected object loses its position.
    ~TarvikBaseWindowController() override;

    // The data root of the controller's document; null without one.
    platform::Object* tarvikDataObject() const;

    // Long saves: the document's notifications (object: the document) start and end them.
    void documentIsStartingTimeIntensiveSaveOperation(const platform::Notification& notification);
    void documentFinishedTimeIntensiveSaveOperation(const platform::Notification& notification);
    void prepareForTimeIntensiveSaveOperation();
    void finalizeTimeIntensiveSaveOperation();
    void documentWindowDidBecomeMainNotification(const platform::Notification& notification);
    DocumentSaveProgressSheetController* saveProgressSheetController() const { return m_saveProgressSheetController.get(); }

    // Selection order: objects keep their earlier relative order, newly selected ones follow
    // in display order, and a selection of one object carries no position.
    const Selection& selectionOrder() const { return m_selectionOrder; }
    // Whether the members differ (order does not matter).
    bool didSelectionChangeWithNewSelection(const Selection& newSelection) const;
    void updateSelectionOrderWithNewSelection(const Selection& newSelection);
    // Numbers the objects by their present order from `startIndex`; answers the next index
    // (which stays "no position" from there).
    static qint64 reindexSelectionOrder(Selection& objects, qint64 startIndex);
    static void addObjectsOrderedLike(const Selection& objects, const Selection& orderedLike, Selection& selection,
                                      qint64 startingAtIndex);
    static void resetSelectionOrderOfObjects(const Selection& objects);

    void setDocument(platform::Document* document) override;

protected:
    void windowDidLoad() override;

private:
    void observeDocument();

    Selection m_selectionOrder;
    std::shared_ptr<DocumentSaveProgressSheetController> m_saveProgressSheetController;
    platform::NotificationObservation m_startingObservation;
    platform::NotificationObservation m_finishedObservation;
    platform::NotificationObservation m_becameMainObservation;
};
