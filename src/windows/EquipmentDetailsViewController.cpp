/*
 * Drives the equipment editor's form, which edits one or several items at once. setEquipmentItems
 * puts the items into an array controller and selects all of them, so the bound fields read and
 * write every edited item. The top area's colour comes from the first item's picture and is cached
 * until updatePicture clears it; the lock image is tinted to contrast with that colour. Observers
 * on item pictures, on the controller's arranged objects and on the unit preferences call back
 * into observeValueForKeyPath. awakeFromNib must run after buildInterface has created the outlets,
 * and tearDown ends what it started.
 */
#include "src/windows/EquipmentDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZFixedBindingComboBox.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/core/library/TarvikEquipment.h"

#include <QPainter>

using namespace platform;

namespace {

const QString kEquipmentPictureKey = QStringLiteral("picture");
const QString kEquipmentLockImageKey = QStringLiteral("lockImage");

// The lock template tinted to stand out on the top area's colour.
Image tintedEquipmentLock(bool locked, const Color& tint)
{
    const Image image = QZImageCache::imageNamed(locked ? QStringLiteral("LockLockedTemplate") : QStringLiteral("LockUnlockedTemplate"));
    // With no template image or no tint, the untinted image is returned.
    if (image.isNull() || !tint)
        return image;
    // Draws at 16×16 points with scale 2.0. SourceIn composition paints the tint only where the
    // template already has alpha, so the lock keeps its shape but takes the tint.
    return Image::drawn(QSizeF(16, 16), 2.0, [&](QPainter& painter) {
        image.drawInRect(painter, QRectF(0, 0, 16, 16));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(0, 0, 16, 16), tint.toQColor());
    });
}

} // namespace

const KeyTable& EquipmentDetailsViewController::staticKeyTable()
{
    using Self = EquipmentDetailsViewController;
    // Built once and shared by all instances. "lockImage" is computed on each read, so observers
    // see a new image only after a will/did-change pair for that key, as in toggleLock and
    // updateDisplay.
    static const KeyTable table = KeyTableBuilder<Self>(&Object::staticKeyTable())
                                      .computed(QStringLiteral("lockImage"),
                                                [](const Self& self) { return QVariant::fromValue(self.lockImage()); })
                                      .readOnly(QStringLiteral("lockButtonHidden"), &Self::lockButtonHidden)
                                      .build();
    return table;
}

const ActionTable& EquipmentDetailsViewController::staticActionTable()
{
    using Self = EquipmentDetailsViewController;
    static const ActionTable table = ActionTableBuilder<Self>(&QZViewController::staticActionTable())
                                         .action(QStringLiteral("toggleLock:"), &Self::toggleLock)
                                         .action(QStringLiteral("clearPicture:"), &Self::clearPicture)
                                         .action(QStringLiteral("resetCounters:"), &Self::resetCounters)
                                         .action(QStringLiteral("assignPart:"), &Self::assignPart)
                                         .build();
    return table;
}

EquipmentDetailsViewController::EquipmentDetailsViewController(TarvikData::Ref tarvikData)
    : m_tarvikData(std::move(tarvikData)), m_preferences(&AppPreferences::sharedPreferences()),
      m_itemsController(std::make_shared<ArrayController>())
{
    m_itemsController->setAvoidsEmptySelection(false);
}

EquipmentDetailsViewController::~EquipmentDetailsViewController()
{
    // tearDown can also be called earlier by the owner; its m_awake and observation flags keep a
    // second run from removing observers twice.
    tearDown();
}

void EquipmentDetailsViewController::tearDown()
{
    // Only awakeFromNib adds these two observers and sets m_awake, so they are removed only if
    // they were added.
    if (m_awake) {
        m_itemsController->removeObserver(this, QStringLiteral("arrangedObjects"), kEquipmentDetailsViewControllerArrangedObjectChangeContext);
        m_preferences->removeObserver(this, QStringLiteral("unitOptions"), kEquipmentDetailsViewControllerUnitOptionsChangeContext);
        m_awake = false;
    }
    observePictures(false);
    if (m_basicContainer)
        m_basicContainer->setColorDelegate(nullptr);
    if (m_pictureView)
        m_pictureView->setTarget(nullptr);
    for (TokenField* field : {m_tagsField, m_partIdsField})
        if (field)
            field->setDelegate(nullptr);
    if (m_partsMenu)
        m_partsMenu->setDelegate(nullptr);
    unbindFields();
    m_selectionChoices.reset();
    // Drops the tag list built from the choices that were just released.
    releaseCaches();
}

// ---- state ------------------------------------------------------------------------------------

QList<ObjectRef> EquipmentDetailsViewController::itemObjects() const
{
    return {m_items.begin(), m_items.end()};
}

void EquipmentDetailsViewController::setEquipmentItems(const ItemList& items)
{
    // Same list: nothing changes, and observation and selection stay as they are.
    if (items == m_items)
        return;
    // Stop observing the old items before replacing the list, because observePictures walks
    // m_items and would otherwise try to remove observers from items it never observed.
    observePictures(false);
    m_items = items;
    m_itemsController->setContent(itemObjects());
    // Selects every item so that the fields edit all of them.
    selectAllItems();
    observePictures(true);
}

void EquipmentDetailsViewController::observePictures(bool observe)
{
    // This flag keeps an observer from being added twice or removed when it was never added.
    if (observe == m_observingPictures)
        return;
    for (const auto& item : m_items) {
        if (observe)
            item->addObserver(this, kEquipmentPictureKey, ObservingOptionNew, kEquipmentDetailsViewControllerPictureChangeContext);
        else
            item->removeObserver(this, kEquipmentPictureKey, kEquipmentDetailsViewControllerPictureChangeContext);
    }
    m_observingPictures = observe;
}

void EquipmentDetailsViewController::setSelectionChoices(std::shared_ptr<TarvikSelectionChoices> choices)
{
    m_selectionChoices = std::move(choices);
    // The cached tag list came from the previous choices.
    releaseCaches();
    // The completers attach to outlets, which exist only once awakeFromNib has run.
    if (m_awake)
        updateCompleters();
}

void EquipmentDetailsViewController::setLockButtonHidden(bool hidden)
{
    setAndNotify(m_lockButtonHidden, hidden, QStringLiteral("lockButtonHidden"));
    if (m_lockButton)
        m_lockButton->setHidden(hidden);
}

Equipment* EquipmentDetailsViewController::firstEquipmentItem() const
{
    const QList<ObjectRef> selected = m_itemsController->selectedObjects();
    // Null when the selection is empty or its first object is not an Equipment.
    return selected.isEmpty() ? nullptr : dynamic_cast<Equipment*>(selected.first().get());
}

void EquipmentDetailsViewController::selectAllItems()
{
    m_itemsController->setSelectionIndexes(IndexSet::range(0, m_itemsController->arrangedObjects().size()));
}

bool EquipmentDetailsViewController::isEditedItemId(const QString& equipmentId) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const auto& item) { return item->uniqueId() == equipmentId; });
}

bool EquipmentDetailsViewController::isPartOfEditedItem(const QString& equipmentId) const
{
    // partIds is optional; an item without a list never counts.
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const auto& item) { return item->partIds() && item->partIds()->contains(equipmentId); });
}

// ---- top area and picture ---------------------------------------------------------------------

View* EquipmentDetailsViewController::topContainerView() const
{
    return m_basicContainer;
}

Color EquipmentDetailsViewController::topContainerViewColor()
{
    // A null Color is false, so a missing colour is recomputed on each call until one is found.
    if (m_topContainerViewColor)
        return m_topContainerViewColor;
    const Equipment* first = firstEquipmentItem();
    if (!first)
        return Color();
    const Image picture = first->pictureOrPlaceHolder();
    if (picture.isNull())
        return Color();
    // The average that ignores white pixels is tried first. If it fails, the plain average is used
    // and made fully opaque.
    m_topContainerViewColor = averageColorIgnoringWhiteWithAlpha(picture, 1.0, true);
    if (!m_topContainerViewColor)
        if (const Color average = averageColor(picture))
            m_topContainerViewColor = average.withAlpha(1.0);
    return m_topContainerViewColor;
}

Color EquipmentDetailsViewController::labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView& view)
{
    // Only the top container is coloured; other background views get a null colour.
    return &view == m_basicContainer ? topContainerViewColor() : Color();
}

void EquipmentDetailsViewController::updatePicture()
{
    // Clears the cache first so the colour below is computed from the current picture.
    m_topContainerViewColor = Color();
    if (!m_pictureView)
        return;
    if (const Equipment* first = firstEquipmentItem()) {
        // The hint appears only when the item has no picture of its own and shows the placeholder.
        m_pictureView->setImageHint(first->picture().isNull() ? localized(QStringLiteral("OSX:UI:DRAG:IMAGE:HERE:HINT")) : QString());
        m_pictureView->setImage(first->pictureOrPlaceHolder());
    }
    // Makes the container ask its colour delegate again, which recomputes the colour cleared
    // above.
    m_basicContainer->viewDidUpdateBackgroundColor();
    // The border takes the inverse of the background so it stays visible.
    if (const Color color = topContainerViewColor())
        m_pictureView->setBorderColor(invertedColor(color));
    // The lock tint depends on the new background contrast.
    updateLockButton();
}

void EquipmentDetailsViewController::QZBorderedImageViewDidReceiveDroppedImage(QZBorderedImageView&, const Image& image)
{
    // A drop without a usable image beeps and leaves every item as it was.
    if (image.isNull()) {
        beep();
        return;
    }
    for (const auto& item : m_items) {
        item->setPicture(image);
        item->setUserAssignedPicture(true);
    }
}

void EquipmentDetailsViewController::clearPicture(const ActionArgument&)
{
    // An empty image leaves pictureOrPlaceHolder to show the placeholder, and the flag is set back
    // to false.
    for (const auto& item : m_items) {
        item->setPicture(Image());
        item->setUserAssignedPicture(false);
    }
}

// ---- lock -------------------------------------------------------------------------------------

Image EquipmentDetailsViewController::lockImage() const
{
    // A mixed selection shows the locked image.
    const QVariant value = m_itemsController->valueForKeyPath(QStringLiteral("selection.editable"));
    const bool editable = !isSelectionMarker(value) && value.toBool();
    // Without the top container the image stays untinted.
    const Color tint = m_basicContainer ? m_basicContainer->backgroundContrastColorForView(m_lockButton) : Color();
    return tintedEquipmentLock(!editable, tint);
}

void EquipmentDetailsViewController::updateLockButton()
{
    if (m_lockButton)
        m_lockButton->setImage(lockImage());
}

void EquipmentDetailsViewController::toggleLock(const ActionArgument&)
{
    willChangeValueForKey(kEquipmentLockImageKey);
    // Each item flips on its own, so a mixed selection stays mixed. For example, editable
    // true,false becomes false,true.
    for (const auto& item : m_items)
        item->setEditable(!item->editable());
    didChangeValueForKey(kEquipmentLockImageKey);
    updateLockButton();
}

// ---- counters ---------------------------------------------------------------------------------

void EquipmentDetailsViewController::resetCounters(const ActionArgument&)
{
    // With no items or no store, nothing is reset.
    if (m_items.isEmpty() || !m_tarvikData->equipmentStore())
        return;
    m_tarvikData->equipmentStore()->resetCountersForItems(m_items, m_tarvikData->activities(), nullptr);
}

// ---- menus ------------------------------------------------------------------------------------

bool EquipmentDetailsViewController::validateMenuItem(MenuItem& item)
{
    if (item.action() == u"assignPart:") {
        const QString partId = item.representedObject().toString();
        // The menu item is checked when its id is a part of any edited item.
        const bool isPart = !partId.isEmpty() && isPartOfEditedItem(partId);
        item.setState(isPart ? ControlStateValueOn : ControlStateValueOff);
        if (!isPart)
            return true;
        const auto part = m_tarvikData->equipmentStore()->findEquipmentWithId(partId);
        // An id that is not yet a part stays enabled. An existing part stays enabled unless the
        // store finds it and it is retired.
        return !part || !part->isRetired();
    }
    if (item.action() == u"clearPicture:") {
        const Equipment* first = firstEquipmentItem();
        // Enabled only when the first item has a picture of its own, not only the placeholder.
        return first && !first->picture().isNull();
    }
    return true;
}

// ---- updates ----------------------------------------------------------------------------------

void EquipmentDetailsViewController::triggerChangeForKey(const QString& key)
{
    // An empty will/did pair makes observers read the key again.
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

void EquipmentDetailsViewController::triggerChanges()
{
    for (const char* key : {"duration", "localizedActivityType", "distance", "rating", "weight"})
        triggerChangeForKey(QString::fromLatin1(key));
    // The unit fields exist only after awakeFromNib.
    if (m_awake)
        bindUnitFields();
}

void EquipmentDetailsViewController::updateDisplay()
{
    triggerChanges();
    triggerChangeForKey(kEquipmentLockImageKey);
    updatePicture();
}

void EquipmentDetailsViewController::releaseCaches()
{
    m_tagsCached.reset();
}

void EquipmentDetailsViewController::disconnectObject()
{
    if (!m_items.isEmpty()) {
        // Pending field edits are committed to the old items before the list is emptied, which
        // also ends picture observation.
        m_itemsController->commitEditing();
        setEquipmentItems({});
        if (m_pictureView)
            m_pictureView->setImage(Image());
    }
    m_selectionChoices.reset();
    releaseCaches();
}

void EquipmentDetailsViewController::cancelEdits()
{
    m_itemsController->discardEditing();
}

// ---- set-up -----------------------------------------------------------------------------------

void EquipmentDetailsViewController::loadView()
{
    auto* root = new View(QRectF());
    // buildInterface creates every outlet that awakeFromNib and the updates dereference.
    buildInterface(*root);
    setView(root);
}

void EquipmentDetailsViewController::viewDidLoad()
{
    QZViewController::viewDidLoad();
    // Binds and observes once the view and its outlets exist.
    awakeFromNib();
}

void EquipmentDetailsViewController::awakeFromNib()
{
    // Untouched names of several items keep each item's own value.
    if (m_items.size() > 1)
        for (QZFixedBindingComboBox* combo : {m_nameCombo, m_brandCombo, m_storeCombo})
            combo->setReturnMultiValuesMarkerWithEmptyObjectValue(true);
    // Fields are bound before all items are selected, so the bindings start on the full selection.
    bindFields();
    selectAllItems();
    m_itemsController->addObserver(this, QStringLiteral("arrangedObjects"), ObservingOptionNew,
                                   kEquipmentDetailsViewControllerArrangedObjectChangeContext);
    m_preferences->addObserver(this, QStringLiteral("unitOptions"), ObservingOptionNew, kEquipmentDetailsViewControllerUnitOptionsChangeContext);
    // Set right after the observers are added, so tearDown knows to remove them.
    m_awake = true;
    m_pictureView->setTarget(this);
    m_pictureView->setSmallSize(true);
    m_pictureView->setRoundBorder(true);
    m_pictureView->setBorderWidth(6);
    m_basicContainer->setColorDelegate(this);
    m_lockButton->setHidden(m_lockButtonHidden);
    updateCompleters();
    updatePicture();
}

void EquipmentDetailsViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    if (context == kEquipmentDetailsViewControllerUnitOptionsChangeContext) {
        // With no items there are no values to convert.
        if (!m_items.isEmpty())
            triggerChanges();
    } else if (context == kEquipmentDetailsViewControllerPictureChangeContext) {
        updatePicture();
    } else if (context == kEquipmentDetailsViewControllerArrangedObjectChangeContext) {
        // When the content changes, everything is selected again so the fields keep covering every
        // item.
        selectAllItems();
    }
}
