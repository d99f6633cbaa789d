#pragma once

#include "platform/core/Predicate.h"
#include "platform/core/ValueTransformer.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Validation.h"
#include "platform/ui/Window.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/windows/base/BaseSheetController.h"

#include <QPointer>

namespace platform {
class ArrayController;
class UndoManager;
} // namespace platform

// The search text of the types editor as the table's filter: the types whose name or
// category contains the text, ignoring case; none for an empty text or a value that is no text.
class ActivityTypesEditorFilterPredicateValueTransformer : public platform::ValueTransformer {
public:
    bool allowsReverseTransformation() const override { return false; }
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::Object; }
    QVariant transformedValue(const QVariant& value) const override;
    static platform::PredicateRef predicateForValue(const QVariant& value);
};

class ActivityTypesEditorWindowController;

// The opener of the editor (the main window): lets go of the sheet once it closed.
class ActivityTypesEditorWindowControllerDelegate {
public:
    virtual ~ActivityTypesEditorWindowControllerDelegate() = default;
    virtual void activityTypesEditorWindowControllerDidClose(ActivityTypesEditorWindowController& controller) = 0;
};

// The activity types sheet: a table of the document's types in which names, categories,
// colours and the other settings are edited in place, types are added and removed, and an
// image file or image data dropped on a row becomes that type's image. Every edit acts on
// the types at once and the types store records it in the document's undo manager, which
// the sheet answers, so Cancel and Done both just close.
class ActivityTypesEditorWindowController : public BaseSheetController,
                                            public platform::WindowDelegate,
                                            public platform::TableViewDataSource,
                                            public platform::TableViewDelegate,
                                            public platform::MenuItemValidation {
    PLATFORM_ACTION_TABLE
public:
    static constexpr QSizeF kTypeImageSize{32, 32};

    ActivityTypesEditorWindowController(platform::Ref<TarvikActivityTypes> types, platform::UndoManager* undoManager,
                                        platform::Document* document = nullptr);
    ~ActivityTypesEditorWindowController() override;

    const platform::Ref<TarvikActivityTypes>& activityTypes() const { return m_activityTypes; }
    platform::UndoManager* undoManager() const { return m_undoManager; }
    const QString& searchFilter() const { return m_searchFilter; }
    void setSearchFilter(const QString& text);
    bool settingColorInPanel() const { return m_settingColorInPanel; }
    void setEditorDelegate(ActivityTypesEditorWindowControllerDelegate* delegate) { m_editorDelegate = delegate; }

    platform::TableView* tableView() const { return m_tableView.data(); }
    platform::ArrayController* arrayController() const { return m_arrayController.get(); }
    platform::SearchField* searchField() const { return m_searchField.data(); }
    platform::Button* removeButton() const { return m_removeButton.data(); }
    platform::Button* defaultImageButton() const { return m_defaultImageButton.data(); }
    TarvikActivityTypes::TypeList selectedTypes() const;
    TarvikActivityTypes::TypeRef typeAtRow(int row) const;

    // Enabling: Remove needs a selection of which no type is in use; Default Image a selection.
    bool canRemoveSelectedTypes() const;
    bool validateMenuItem(platform::MenuItem& item) override;

    // Actions.
    void addActivityType(const platform::ActionArgument& sender = nullptr);
    void removeActivityType(const platform::ActionArgument& sender = nullptr);
    void useDefaultActivityImageForSelection(const platform::ActionArgument& sender = nullptr);
    void cancel(const platform::ActionArgument& sender = nullptr);
    void done(const platform::ActionArgument& sender = nullptr);
    // The shared colour panel's action, through the responder chain.
    void changeColor(const platform::ActionArgument& sender = nullptr);
    // A colour swatch was clicked: the panel shows its colour, with alpha.
    void colorClick(const platform::Color& color);
    // The table's click: a swatch opens the panel, the default check box toggles, the
    // intensity pop-up offers the assignments.
    void tableClicked(const platform::ActionArgument& sender = nullptr);
    void chooseIntensityAssignment(const platform::ActionArgument& sender = nullptr);

    void didEndSheetWithReturnCode(long returnCode) override;
    platform::UndoManager* windowWillReturnUndoManager(platform::Window&) override { return m_undoManager; }

    // Table delegate: fonts, and the name column's image and usage badges.
    void willDisplayCell(platform::TableView& table, platform::Cell& cell, platform::TableColumn* column, int row) override;
    void selectionDidChange(platform::TableView&) override { updateButtons(); }

    // Image drops onto rows: file names (only existing, readable local files come back from
    // the pasteboard) or TIFF data; null when the data is no image.
    static platform::Image draggedImageFromDraggingInfo(platform::DraggingInfo& info);
    unsigned validateDrop(platform::TableView& table, platform::DraggingInfo& info, int row,
                          platform::TableViewDropOperation operation) override;
    bool acceptDrop(platform::TableView& table, platform::DraggingInfo& info, int row,
                    platform::TableViewDropOperation operation) override;

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    void updateButtons();
    void popUpIntensityMenu(const TarvikActivityTypes::TypeRef& type);

    platform::Ref<TarvikActivityTypes> m_activityTypes;
    platform::UndoManager* m_undoManager = nullptr;
    std::shared_ptr<platform::ArrayController> m_arrayController;
    QString m_searchFilter;
    bool m_settingColorInPanel = false;
    // The type whose intensity pop-up is open.
    TarvikActivityTypes::TypeRef m_intensityMenuType;
    ActivityTypesEditorWindowControllerDelegate* m_editorDelegate = nullptr;
    QPointer<platform::TableView> m_tableView;
    QPointer<platform::SearchField> m_searchField;
    QPointer<platform::Button> m_removeButton;
    QPointer<platform::Button> m_defaultImageButton;
};
