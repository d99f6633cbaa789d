#pragma once

#include "framework/controls/QZBorderedImageView.h"
#include "framework/controls/QZLabelTextField.h"
#include "framework/controls/QZViewController.h"
#include "platform/core/Object.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TokenField.h"
#include "platform/ui/Validation.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"

#include <memory>
#include <optional>
#include <vector>

class AppPreferences;
class EquipmentDetailsKeyFilter;
class QZFixedBindingComboBox;
class TarvikSelectionChoices;

namespace platform {
class ArrayController;
class Button;
class DatePicker;
class PopUpButton;
class TabView;
class TextField;
} // namespace platform

inline const char kEquipmentDetailsViewControllerUnitOptionsChangeContext[] =
    "kEquipmentDetailsViewControllerUnitOptionsChangeContext";
inline const char kEquipmentDetailsViewControllerPictureChangeContext[] = "kEquipmentDetailsViewControllerPictureChangeContext";
inline const char kEquipmentDetailsViewControllerArrangedObjectChangeContext[] =
    "kEquipmentDetailsViewControllerArrangedObjectChangeContext";

// The editor of one or several equipment items ("EquipmentDetailsView"): picture, names with
// completion, tags, parts, lock and usage. The fields edit the selection of the items
// controller, which always covers every edited item; the store records each change for undo.
// Made with std::make_shared; its owner calls tearDown before letting go.
class EquipmentDetailsViewController : public QZViewController,
                                       public platform::Object,
                                       public platform::KeyValueObserver,
                                       public QZBorderedImageViewDelegate,
                                       public QZLabelTextFieldBackgroundViewDelegate,
                                       public platform::TokenFieldDelegate,
                                       public platform::MenuDelegate,
                                       public platform::MenuItemValidation {
    PLATFORM_KEY_TABLE
    PLATFORM_ACTION_TABLE
public:
    using ItemList = QList<Equipment::Ref>;

    explicit EquipmentDetailsViewController(TarvikData::Ref tarvikData);
    ~EquipmentDetailsViewController() override;
    // Ends every observation and detaches the fields and the top area from this controller.
    void tearDown();

    // ---- state ----
    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    AppPreferences& preferences() const { return *m_preferences; }
    const std::shared_ptr<platform::ArrayController>& equipmentItemsController() const { return m_itemsController; }
    const ItemList& equipmentItems() const { return m_items; }
    void setEquipmentItems(const ItemList& items);
    const std::shared_ptr<TarvikSelectionChoices>& selectionChoices() const { return m_selectionChoices; }
    void setSelectionChoices(std::shared_ptr<TarvikSelectionChoices> choices);
    bool lockButtonHidden() const { return m_lockButtonHidden; }
    void setLockButtonHidden(bool hidden);
    Equipment* firstEquipmentItem() const;

    // ---- top area and picture ----
    platform::View* topContainerView() const;
    platform::Color topContainerViewColor();
    void setTopContainerViewColor(const platform::Color& color) { m_topContainerViewColor = color; }
    platform::Color labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView& view) override;
    platform::Image lockImage() const;

    // ---- updates ----
    void updateDisplay();
    void updatePicture();
    // Announces the values shown in units, so that they are read again in the current ones.
    void triggerChanges();
    void triggerChangeForKey(const QString& key);
    void releaseCaches();
    // Commits pending edits and lets go of the items and choices.
    void disconnectObject();
    void cancelEdits();

    // ---- actions ----
    void toggleLock(const platform::ActionArgument& sender = nullptr);
    void clearPicture(const platform::ActionArgument& sender = nullptr);
    void resetCounters(const platform::ActionArgument& sender = nullptr);
    void assignPart(const platform::ActionArgument& sender);
    bool validateMenuItem(platform::MenuItem& item) override;

    // ---- picture drops ----
    void QZBorderedImageViewDidReceiveDroppedImage(QZBorderedImageView& view, const platform::Image& image) override;
    void QZBorderedImageViewDidReceiveDoubleClick(QZBorderedImageView&) override {}

    // ---- names, tags and parts ----
    // A delete key in a combo box: an emptied field then clears every item. Never consumes it.
    bool doCommandBySelector(platform::TextField& control, const QString& selector);
    std::optional<QStringList> tagCompletionsForSubstring(const QString& substring, const QStringList& possibleChoices) const;
    QStringList completionsForSubstring(platform::TokenField& field, const QString& substring, int tokenIndex) override;
    QString displayStringForRepresentedObject(platform::TokenField& field, const QVariant& object) override;
    QVariant representedObjectForEditingString(platform::TokenField& field, const QString& text) override;
    QVariantList shouldAddObjects(platform::TokenField& field, const QVariantList& objects, int index) override;
    void menuNeedsUpdate(platform::Menu& menu) override;

    // ---- outlets ----
    QZLabelTextFieldBackgroundView* basicContainer() const { return m_basicContainer; }
    QZBorderedImageView* pictureView() const { return m_pictureView; }
    platform::Button* lockButton() const { return m_lockButton; }
    QZFixedBindingComboBox* nameCombo() const { return m_nameCombo; }
    QZFixedBindingComboBox* brandCombo() const { return m_brandCombo; }
    QZFixedBindingComboBox* storeCombo() const { return m_storeCombo; }
    QZFixedBindingComboBox* kindCombo() const { return m_kindCombo; }
    platform::TokenField* tagsField() const { return m_tagsField; }
    platform::TokenField* partIdsField() const { return m_partIdsField; }
    platform::PopUpButton* partsMenuButton() const { return m_partsMenuButton; }
    const std::shared_ptr<platform::Menu>& partsMenu() const { return m_partsMenu; }
    platform::TabView* tabView() const { return m_tabView; }
    // The field bound to the item key (counters, offsets, rating, weight, price), or null.
    platform::TextField* fieldForKey(const QString& key) const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

private:
    friend class EquipmentDetailsKeyFilter;
    // The layout and bindings of the form (EquipmentDetailsViewInterface.cpp).
    void buildInterface(platform::View& root);
    void bindFields();
    void bindUnitFields();
    void unbindFields();
    void updateUnitLabels();
    void updateCompleters();
    void updateLockButton();

    void awakeFromNib();
    void selectAllItems();
    void observePictures(bool observe);
    bool isEditedItemId(const QString& equipmentId) const;
    bool isPartOfEditedItem(const QString& equipmentId) const;
    QList<platform::ObjectRef> itemObjects() const;

    TarvikData::Ref m_tarvikData;
    AppPreferences* m_preferences;
    std::shared_ptr<platform::ArrayController> m_itemsController;
    ItemList m_items;
    std::shared_ptr<TarvikSelectionChoices> m_selectionChoices;
    std::optional<QStringList> m_tagsCached;
    platform::Color m_topContainerViewColor;
    bool m_lockButtonHidden = false;
    bool m_observingPictures = false;
    bool m_awake = false;
    EquipmentDetailsKeyFilter* m_keyFilter = nullptr;
    std::shared_ptr<platform::Menu> m_partsMenu;

    QZLabelTextFieldBackgroundView* m_basicContainer = nullptr;
    QZBorderedImageView* m_pictureView = nullptr;
    platform::Button* m_lockButton = nullptr;
    QZFixedBindingComboBox* m_nameCombo = nullptr;
    QZFixedBindingComboBox* m_brandCombo = nullptr;
    QZFixedBindingComboBox* m_storeCombo = nullptr;
    QZFixedBindingComboBox* m_kindCombo = nullptr;
    platform::TextField* m_activityTypeLabel = nullptr;
    platform::TabView* m_tabView = nullptr;
    platform::TokenField* m_tagsField = nullptr;
    platform::TokenField* m_partIdsField = nullptr;
    platform::PopUpButton* m_partsMenuButton = nullptr;
    platform::Button* m_retiredSwitch = nullptr;
    platform::Button* m_autoAssignSwitch = nullptr;
    platform::Button* m_resetCountersButton = nullptr;
    platform::TextField* m_notesField = nullptr;
    // The date pickers by item key.
    std::vector<std::pair<QString, platform::DatePicker*>> m_datePickers;
    // Number fields by item key, with their unit label (null for plain numbers).
    struct NumberField {
        QString key;
        platform::TextField* field;
        platform::TextField* unitLabel;
    };
    std::vector<NumberField> m_numberFields;
};
