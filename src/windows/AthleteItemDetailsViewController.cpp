/*
 * Edits one or more athlete log entries at once. The entries sit in an ArrayController with every
 * entry selected, so bound fields write each change to all of them. The constructor loads that
 * content and watches the athlete's picture. viewDidLoad selects all entries, watches the arranged
 * objects and each entry's picture and weight, and binds the fields. For new entries it also
 * watches the adjustable body values, so dependent values are recomputed while the user types. The
 * key table derives a body-mass index and a placeholder weight, and the header colour comes from
 * the picture's average colour. editItems swaps entries while keeping the observation state, and
 * tearDown undoes every registration exactly once.
 */
#include "src/windows/AthleteItemDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/windows/UserAccountPicture.h"

#include <QApplication>
#include <QPalette>

using namespace platform;

namespace {

// Key names shared by the addObserver and removeObserver calls, so each registration and its
// removal always name the same key.
const QString kItemPictureKey = QStringLiteral("picture");
const QString kItemWeightKey = QStringLiteral("weight");

// The body values whose dependants a new entry recomputes while the user types.
const QStringList& adjustableItemKeys()
{
    // A function-local static, built once on first use and then shared.
    static const QStringList keys{QStringLiteral("bodyFatMass"), QStringLiteral("bodyFatPercent"),
                                  QStringLiteral("visceralFatMass"), QStringLiteral("visceralFatRating")};
    return keys;
}

} // namespace

const KeyTable& AthleteItemDetailsViewController::staticKeyTable()
{
    static const KeyTable table = [] {
        using Self = AthleteItemDetailsViewController;
        KeyTableBuilder<Self> builder(&Object::staticKeyTable());
        // The builder is chained onto Object's table, so the base keys stay visible alongside
        // these computed ones.
        builder.computed(QStringLiteral("items"), [](const Self& self) { return kvc::toVariant(self.items()); })
            .computed(QStringLiteral("bodyMassIndex"),
                      [](const Self& self) {
                          const std::optional<double> value = self.bodyMassIndex();
                          // A missing index becomes an invalid QVariant, so a bound field shows
                          // nothing instead of a number.
                          return value ? QVariant(*value) : QVariant();
                      })
            .computed(QStringLiteral("placeHolderWeight"), [](const Self& self) { return self.placeHolderWeight(); })
            .dependsOn(QStringLiteral("bodyMassIndex"), {QStringLiteral("items"), QStringLiteral("placeHolderWeight")});
        return builder.build();
    }();
    return table;
}

const ActionTable& AthleteItemDetailsViewController::staticActionTable()
{
    using Self = AthleteItemDetailsViewController;
    // Maps action names to member functions, chained onto the base controller's table so inherited
    // actions still resolve.
    static const ActionTable table = ActionTableBuilder<Self>(&QZViewController::staticActionTable())
                                         .action(QStringLiteral("setAthletePictureToUserPicture:"), &Self::setAthletePictureToUserPicture)
                                         .action(QStringLiteral("clearPicture:"), &Self::clearPicture)
                                         .action(QStringLiteral("selectGroup:"), &Self::selectGroup)
                                         .build();
    return table;
}

AthleteItemDetailsViewController::AthleteItemDetailsViewController(TarvikData::Ref tarvikData, const ItemList& items,
                                                                   bool newItems)
    : m_tarvikData(std::move(tarvikData)),
      m_athlete(m_tarvikData ? m_tarvikData->athleteRef() : nullptr),
      m_preferences(&AppPreferences::sharedPreferences()),
      m_items(items),
      m_newItems(newItems),
      m_itemsController(std::make_shared<ArrayController>())
{
    // Allows an empty selection, so the controller never picks a row on its own. The selection is
    // always set explicitly through selectAllItems.
    m_itemsController->setAvoidsEmptySelection(false);
    m_itemsController->setContent(itemObjects());
    // The flag is set only when a registration was actually made, so tearDown removes only what
    // exists.
    if (m_athlete) {
        m_athlete->addObserver(this, kItemPictureKey, ObservingOptionNew, kTarvikAthleteItemDetailsViewControllerAthletePictureChangeContext);
        m_observingAthlete = true;
    }
}

AthleteItemDetailsViewController::~AthleteItemDetailsViewController()
{
    tearDown();
}

// Each removal is guarded by its flag, and each flag is reset afterwards. Calling tearDown a
// second time therefore does nothing.
void AthleteItemDetailsViewController::tearDown()
{
    removeItemObservers();
    if (m_observingAthlete) {
        m_athlete->removeObserver(this, kItemPictureKey, kTarvikAthleteItemDetailsViewControllerAthletePictureChangeContext);
        m_observingAthlete = false;
    }
    if (m_observingArrangedObjects) {
        m_itemsController->removeObserver(this, QStringLiteral("arrangedObjects"), kAthleteItemDetailsViewControllerArrangedObjectsContext);
        m_observingArrangedObjects = false;
    }
    // Detaches the views from this controller, so a view that outlives it no longer calls back
    // into it.
    if (m_topBackgroundView)
        m_topBackgroundView->setColorDelegate(nullptr);
    if (m_itemImageView)
        m_itemImageView->setTarget(nullptr);
    // The BMI field's binding to this controller would keep it alive through its own view.
    if (m_bodyMassIndexField)
        m_bodyMassIndexField->unbind(BindingName::Value);
}

QList<ObjectRef> AthleteItemDetailsViewController::itemObjects() const
{
    return {m_items.begin(), m_items.end()};
}

void AthleteItemDetailsViewController::setItems(const ItemList& items)
{
    // The will/did pair brackets both the content change and the reselection. Observers of items,
    // and of the dependent bodyMassIndex, re-read only after both are done.
    willChangeValueForKey(QStringLiteral("items"));
    m_items = items;
    m_itemsController->setContent(itemObjects());
    selectAllItems();
    didChangeValueForKey(QStringLiteral("items"));
}

void AthleteItemDetailsViewController::selectAllItems()
{
    // Selects every arranged object, counting from 0 up to the current count. With no content the
    // selection is empty.
    m_itemsController->setSelectionIndexes(IndexSet::range(0, m_itemsController->arrangedObjects().size()));
}

void AthleteItemDetailsViewController::editItems(const ItemList& items)
{
    const bool observing = m_observingItems;
    // Observers must come off before the swap, because removeItemObservers walks m_items. Removing
    // them after setItems would target entries that were never observed and leave the old ones
    // registered.
    removeItemObservers();
    setItems(items);
    // Observers are restored only if they were active before, so an edit before viewDidLoad
    // registers nothing early.
    if (observing)
        addItemObservers();
    if (isViewLoaded()) {
        updatePicture();
        // The date picker is enabled only for exactly one entry; with none or several it is
        // disabled.
        setDatePickerEnabled(m_items.size() == 1);
    }
}

ObjectController* AthleteItemDetailsViewController::itemController() const
{
    return m_itemsController.get();
}

// ---- derived values ---------------------------------------------------------------------------

std::optional<double> AthleteItemDetailsViewController::bodyMassIndex() const
{
    // An unknown or non-positive height returns no value. The negated comparison also rejects NaN.
    const double size = m_athlete && m_athlete->size() ? *m_athlete->size() : 0.0;
    if (!(size > 0.0))
        return std::nullopt;
    double sum = 0.0;
    int counted = 0;
    // Averages weight divided by height squared over the entries, skipping any weight that
    // converts to zero or less. For a height of 1.8 and weights 72 and 81, the values are 22.22
    // and 25.0, so the result is 23.61.
    for (const auto& item : m_items) {
        const double weight = item->weight().toDouble();
        if (!(weight > 0.0))
            continue;
        sum += weight / (size * size);
        ++counted;
    }
    if (counted == 0 || !(sum / counted > 0.0))
        return std::nullopt;
    return sum / counted;
}

Image AthleteItemDetailsViewController::athleteOrItemPicture(bool* own) const
{
    // Only the first entry's picture counts. If it has none, the athlete's picture or placeholder
    // is used.
    const Item* first = m_items.isEmpty() ? nullptr : m_items.first().get();
    const bool hasOwn = first && first->hasPicture();
    if (own)
        *own = hasOwn;
    if (hasOwn)
        return first->picture();
    return m_athlete ? m_athlete->pictureOrPlaceHolder() : Image();
}

View* AthleteItemDetailsViewController::topContainerView() const
{
    return m_topBackgroundView;
}

Color AthleteItemDetailsViewController::topContainerViewColor() const
{
    const Image image = athleteOrItemPicture(nullptr);
    const Color average = image.isNull() ? Color() : averageColor(image);
    // Uses the opaque average colour of the picture. With no picture, or an average that tests
    // false, it falls back to green.
    return average ? average.withAlpha(1.0) : QZColors::greenColor();
}

Color AthleteItemDetailsViewController::labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView&)
{
    return topContainerViewColor();
}

// ---- updates ----------------------------------------------------------------------------------

void AthleteItemDetailsViewController::setDatePickerEnabled(bool enabled)
{
    if (!m_datePicker)
        return;
    m_datePicker->setEnabled(enabled);
    // The palette goes on the hosted editor when there is one, otherwise on the picker itself. The
    // base colour turns light grey while disabled.
    QWidget* editor = m_datePicker->hostedWidget() ? m_datePicker->hostedWidget() : m_datePicker;
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, enabled ? QApplication::palette().color(QPalette::Base) : Color::lightGray().toQColor());
    editor->setPalette(palette);
}

void AthleteItemDetailsViewController::updatePicture()
{
    if (!m_itemImageView)
        return;
    bool own = false;
    const Image image = athleteOrItemPicture(&own);
    m_itemImageView->setImage(image);
    // The border changes only when an average colour exists, so a missing image keeps the previous
    // border.
    if (const Color average = image.isNull() ? Color() : averageColor(image))
        m_itemImageView->setBorderColor(invertedColor(average.withAlpha(1.0)));
    // The drop hint shows only while the picture is borrowed from the athlete, not the entry's
    // own.
    m_itemImageView->setImageHint(own ? QString() : localized(QStringLiteral("OSX:UI:DRAG:IMAGE:HERE:HINT")));
    if (m_topBackgroundView)
        m_topBackgroundView->viewDidUpdateBackgroundColor();
}

void AthleteItemDetailsViewController::addItemObservers()
{
    // The guard makes repeated calls harmless, so no key is ever registered twice for the same
    // entry.
    if (m_observingItems)
        return;
    for (const auto& item : m_items) {
        item->addObserver(this, kItemPictureKey, ObservingOptionNew, kTarvikAthleteItemDetailsViewControllerItemPictureChangeContext);
        item->addObserver(this, kItemWeightKey, ObservingOptionNew, kTarvikAthleteItemDetailsViewControllerItemWeightChangeContext);
        // Adjustable keys are watched only for new entries. removeItemObservers tests the same
        // flag, and m_newItems is set only in the constructor here, so both sides always agree.
        if (m_newItems)
            for (const QString& key : adjustableItemKeys())
                item->addObserver(this, key, ObservingOptionNew, kTarvikAthleteItemDetailsViewControllerItemAdjustableValueChangeContext);
    }
    m_observingItems = true;
}

void AthleteItemDetailsViewController::removeItemObservers()
{
    if (!m_observingItems)
        return;
    for (const auto& item : m_items) {
        item->removeObserver(this, kItemPictureKey, kTarvikAthleteItemDetailsViewControllerItemPictureChangeContext);
        item->removeObserver(this, kItemWeightKey, kTarvikAthleteItemDetailsViewControllerItemWeightChangeContext);
        if (m_newItems)
            for (const QString& key : adjustableItemKeys())
                item->removeObserver(this, key, kTarvikAthleteItemDetailsViewControllerItemAdjustableValueChangeContext);
    }
    m_observingItems = false;
}

void AthleteItemDetailsViewController::autoAjustItem(Item& item, const QString& keyPath)
{
    // The entry's own updates come back here; they must not start a second adjustment.
    if (m_autoAdjustingDependendKeys)
        return;
    m_autoAdjustingDependendKeys = true;
    item.adjustDependendKeysForKey(keyPath);
    m_autoAdjustingDependendKeys = false;
}

void AthleteItemDetailsViewController::observeValueForKeyPath(const QString& keyPath, Object* object, const KeyValueChange&,
                                                              const void* context)
{
    if (context == kTarvikAthleteItemDetailsViewControllerAthletePictureChangeContext
        || context == kTarvikAthleteItemDetailsViewControllerItemPictureChangeContext) {
        updatePicture();
    } else if (context == kTarvikAthleteItemDetailsViewControllerItemWeightChangeContext) {
        // Nothing is stored here. The empty will/did pair only makes observers re-read
        // placeHolderWeight and, through the dependency, bodyMassIndex.
        willChangeValueForKey(QStringLiteral("placeHolderWeight"));
        didChangeValueForKey(QStringLiteral("placeHolderWeight"));
        // For new entries a weight change also recomputes the dependent values.
        if (m_newItems)
            if (auto* item = dynamic_cast<Item*>(object))
                autoAjustItem(*item, keyPath);
    } else if (context == kTarvikAthleteItemDetailsViewControllerItemAdjustableValueChangeContext) {
        if (auto* item = dynamic_cast<Item*>(object))
            autoAjustItem(*item, keyPath);
    } else if (context == kAthleteItemDetailsViewControllerArrangedObjectsContext) {
        // Any rearrangement reselects every entry, so bound fields keep writing to all of them.
        selectAllItems();
    }
}

void AthleteItemDetailsViewController::disconnectObject()
{
    // Pending field edits are committed into the entries, whereas cancelEdits throws them away.
    m_itemsController->commitEditing();
}

void AthleteItemDetailsViewController::cancelEdits()
{
    m_itemsController->discardEditing();
}

// ---- picture ----------------------------------------------------------------------------------

void AthleteItemDetailsViewController::setItemPictureOrBeep(const Image& image)
{
    if (image.isNull()) {
        // A null image only beeps and leaves every picture unchanged. Otherwise the same image
        // goes to every entry, and the picture observer then refreshes the view.
        beep();
        return;
    }
    for (const auto& item : m_items)
        item->setPicture(image);
}

void AthleteItemDetailsViewController::setAthletePictureToUserPicture(const ActionArgument&)
{
    setItemPictureOrBeep(userAccountPicture());
}

void AthleteItemDetailsViewController::clearPicture(const ActionArgument&)
{
    for (const auto& item : m_items)
        item->setPicture(Image());
}

void AthleteItemDetailsViewController::selectGroup(const ActionArgument&)
{
    // The segment index is used directly as the tab index. A negative index, meaning no segment is
    // selected, changes nothing.
    if (m_tabView && m_groupSegments && m_groupSegments->selectedSegment() >= 0)
        m_tabView->selectTabViewItemAtIndex(m_groupSegments->selectedSegment());
}

bool AthleteItemDetailsViewController::validateMenuItem(MenuItem& item)
{
    if (item.action() == u"clearPicture:")
        return !m_items.isEmpty() && m_items.first()->hasPicture();
    return true;
}

void AthleteItemDetailsViewController::QZBorderedImageViewDidReceiveDroppedImage(QZBorderedImageView&, const Image& image)
{
    setItemPictureOrBeep(image);
}

// ---- set-up -----------------------------------------------------------------------------------

void AthleteItemDetailsViewController::loadView()
{
    // The root starts with an empty rectangle, and buildInterface fills it with the subviews.
    auto* root = new View(QRectF());
    buildInterface(*root);
    setView(root);
}

void AthleteItemDetailsViewController::viewDidLoad()
{
    QZViewController::viewDidLoad();
    selectAllItems();
    m_itemsController->addObserver(this, QStringLiteral("arrangedObjects"), ObservingOptionNew,
                                   kAthleteItemDetailsViewControllerArrangedObjectsContext);
    m_observingArrangedObjects = true;
    addItemObservers();
    // m_itemImageView and m_topBackgroundView are used here without null checks, so buildInterface
    // must have created both.
    m_itemImageView->setTarget(this);
    m_itemImageView->setSmallSize(true);
    m_itemImageView->setBorderWidth(4);
    m_itemImageView->setRoundBorder(true);
    m_topBackgroundView->setColorDelegate(this);
    bindFields();
    updatePicture();
    setDatePickerEnabled(m_items.size() == 1);
}
