#pragma once

#include "framework/controls/QZBorderedImageView.h"
#include "framework/controls/QZLabelTextField.h"
#include "framework/controls/QZViewController.h"
#include "platform/core/Object.h"
#include "platform/ui/Validation.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include <memory>
#include <vector>

class AppPreferences;
class TarvikAthlete;
namespace platform {
class ArrayController;
class DatePicker;
class ObjectController;
class SegmentedControl;
class TabView;
class TextField;
} // namespace platform

inline const char kTarvikAthleteItemDetailsViewControllerAthletePictureChangeContext[] =
    "kTarvikAthleteItemDetailsViewControllerAthletePictureChangeContext";
inline const char kTarvikAthleteItemDetailsViewControllerItemPictureChangeContext[] =
    "kTarvikAthleteItemDetailsViewControllerItemPictureChangeContext";
inline const char kTarvikAthleteItemDetailsViewControllerItemWeightChangeContext[] =
    "kTarvikAthleteItemDetailsViewControllerItemWeightChangeContext";
inline const char kTarvikAthleteItemDetailsViewControllerItemAdjustableValueChangeContext[] =
    "kTarvikAthleteItemDetailsViewControllerItemAdjustableValueChangeContext";
inline const char kAthleteItemDetailsViewControllerArrangedObjectsContext[] =
    "kAthleteItemDetailsViewControllerArrangedObjectsContext";

// The editor of one or several athlete log entries ("AthleteItemDetailsView"): the date (one
// entry only), the measures in groups, a picture per entry and the body mass index. The
// fields edit the selection of the items controller, that is every edited entry at once.
// For new entries (the new-entry sheet) a typed body value also sets the values that depend
// on it; entries already in the log are left as typed. Made with std::make_shared (its
// fields bind to its own keys); its owner calls tearDown before letting go.
class AthleteItemDetailsViewController : public QZViewController,
                                         public platform::Object,
                                         public platform::KeyValueObserver,
                                         public QZLabelTextFieldBackgroundViewDelegate,
                                         public QZBorderedImageViewDelegate,
                                         public platform::MenuItemValidation {
    PLATFORM_KEY_TABLE
    PLATFORM_ACTION_TABLE
public:
    using Item = TarvikAthleteWeightHistoryItem;
    using ItemList = Item::List;

    AthleteItemDetailsViewController(TarvikData::Ref tarvikData, const ItemList& items, bool newItems);
    ~AthleteItemDetailsViewController() override;
    // Ends every observation and the bindings that refer back to this controller.
    void tearDown();

    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    TarvikAthlete* athlete() const { return m_athlete.get(); }
    AppPreferences* preferences() const { return m_preferences; }
    const ItemList& items() const { return m_items; }
    void setItems(const ItemList& items);
    bool newItems() const { return m_newItems; }
    void editItems(const ItemList& items);

    // Mean of weight / size² over the entries with a weight; none without a body size.
    std::optional<double> bodyMassIndex() const;
    // Always none: a weight change announces it so that the BMI is read again.
    QVariant placeHolderWeight() const { return {}; }

    // The first entry's own picture (own true), else the athlete's picture or placeholder.
    platform::Image athleteOrItemPicture(bool* own) const;
    platform::View* topContainerView() const;
    platform::Color topContainerViewColor() const;
    platform::Color labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView& view) override;

    void setDatePickerEnabled(bool enabled);
    void updatePicture();
    void addItemObservers();
    void removeItemObservers();
    void autoAjustItem(Item& item, const QString& keyPath);
    void disconnectObject();
    void cancelEdits();

    // Picture.
    void setItemPictureOrBeep(const platform::Image& image);
    void setAthletePictureToUserPicture(const platform::ActionArgument& sender = nullptr);
    void clearPicture(const platform::ActionArgument& sender = nullptr);
    void selectGroup(const platform::ActionArgument& sender = nullptr);
    bool validateMenuItem(platform::MenuItem& item) override;
    void QZBorderedImageViewDidReceiveDroppedImage(QZBorderedImageView& view, const platform::Image& image) override;
    void QZBorderedImageViewDidReceiveDoubleClick(QZBorderedImageView&) override {}

    // Outlets of the form.
    const std::shared_ptr<platform::ArrayController>& itemsController() const { return m_itemsController; }
    platform::ObjectController* itemController() const;
    QZLabelTextFieldBackgroundView* topBackgroundView() const { return m_topBackgroundView; }
    QZBorderedImageView* itemImageView() const { return m_itemImageView; }
    platform::DatePicker* datePicker() const { return m_datePicker; }
    platform::TextField* bodyMassIndexField() const { return m_bodyMassIndexField; }
    platform::SegmentedControl* groupSegments() const { return m_groupSegments; }
    platform::TabView* tabView() const { return m_tabView; }
    // The field bound to the measure's key, or null.
    platform::TextField* fieldForKey(const QString& key) const;

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void buildInterface(platform::View& root);
    void bindFields();
    void selectAllItems();
    QList<platform::ObjectRef> itemObjects() const;

    TarvikData::Ref m_tarvikData;
    platform::Ref<TarvikAthlete> m_athlete;
    AppPreferences* m_preferences = nullptr;
    ItemList m_items;
    bool m_newItems = false;
    bool m_autoAdjustingDependendKeys = false;
    bool m_observingItems = false;
    bool m_observingAthlete = false;
    bool m_observingArrangedObjects = false;
    std::shared_ptr<platform::ArrayController> m_itemsController;

    QZLabelTextFieldBackgroundView* m_topBackgroundView = nullptr;
    QZBorderedImageView* m_itemImageView = nullptr;
    platform::DatePicker* m_datePicker = nullptr;
    platform::TextField* m_bodyMassIndexField = nullptr;
    platform::SegmentedControl* m_groupSegments = nullptr;
    platform::TabView* m_tabView = nullptr;
    std::vector<std::pair<QString, platform::TextField*>> m_measureFields;
    platform::TextField* m_notesField = nullptr;
};
