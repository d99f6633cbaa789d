/*
 * Provides a pop-up or pull-down button, and an editable combo box, as Controls that host Qt combo
 * boxes. For PopUpButton, m_menu and m_selectedIndex are the model. synchronizeTitles copies the
 * menu into the QComboBox, showSelection mirrors the selection, and m_syncing stops the combo's
 * own signals from being taken for user choices. Real choices go through popUpMenu and
 * chooseItemAtIndex, which update the selection, write the bindings and send the actions. A
 * pull-down always shows its first item as its title and keeps its selection when an item is
 * chosen. ComboBox stores its value as a string and keeps the edit text in step with it.
 */
#include "platform/ui/PopUpButton.h"

#include "platform/ui/Application.h"
#include "platform/ui/MenuItem.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLineEdit>

namespace platform {

namespace {

// Shows the button's own menu in place of the combo box's list. Keys that would step
// through the items open the menu instead and the wheel does nothing, so that no item (a
// pull-down's command among them) is chosen without the menu showing.
class PopUpCombo : public QComboBox {
public:
    explicit PopUpCombo(PopUpButton& button) : m_button(button) {}
    // Any request for the combo's own list shows the platform menu instead.
    void showPopup() override { m_button.popUpMenu(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            m_button.popUpMenu();
            return;
        default:
            // Keys without text, such as Tab, keep the combo's normal handling. Typed characters
            // are ignored, so they reach the parent.
            if (event->text().isEmpty())
                QComboBox::keyPressEvent(event);
            else
                event->ignore(); // typing does not pick an item by its first letters
        }
    }
    // The ignored wheel event passes to the parent, so scrolling over the button scrolls its
    // container.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    PopUpButton& m_button;
};

} // namespace

PopUpButton::PopUpButton(const QRectF& frame, bool pullsDown) : Control(frame), m_menu(Menu::make()), m_pullsDown(pullsDown)
{
    m_combo = new PopUpCombo(*this);
    setHostedWidget(m_combo);
    // The connected handler accepts only user activations; index changes made while syncing are
    // skipped.
    QObject::connect(m_combo, &QComboBox::activated, m_combo, [this](int index) {
        if (!m_syncing)
            chooseItemAtIndex(index);
    });
}

PopUpButton::~PopUpButton() = default;

void PopUpButton::setPullsDown(bool pullsDown)
{
    // The selection is kept; only what the combo shows changes.
    m_pullsDown = pullsDown;
    synchronizeTitles();
}

void PopUpButton::setMenu(const std::shared_ptr<Menu>& menu)
{
    m_menu = menu ? menu : Menu::make();
    // A pop-up with items starts with its first item selected. A pull-down, or an empty menu,
    // starts with none.
    m_selectedIndex = m_menu->numberOfItems() > 0 && !m_pullsDown ? 0 : -1;
    synchronizeTitles();
}

MenuItem* PopUpButton::addItemWithTitle(const QString& title)
{
    // Titles stay unique: an existing item with the same title is removed and the new one is
    // appended. For example, with A, B, C and C selected (index 2), adding B removes index 1,
    // shifts the selection to 1 (still C) and appends B at index 2.
    if (const MenuItem* taken = m_menu->itemWithTitle(title)) {
        const int index = m_menu->indexOfItem(taken);
        m_menu->removeItem(taken);
        if (m_selectedIndex == index)
            m_selectedIndex = -1;
        else if (m_selectedIndex > index)
            --m_selectedIndex;
    }
    MenuItem* item = m_menu->addItem(title, QString());
    // In pop-up mode, the first item added to a button with no selection becomes selected.
    if (m_selectedIndex < 0 && !m_pullsDown)
        m_selectedIndex = 0;
    synchronizeTitles();
    return item;
}

void PopUpButton::addItemsWithTitles(const QStringList& titles)
{
    for (const QString& title : titles)
        addItemWithTitle(title);
}

void PopUpButton::removeAllItems()
{
    m_menu->removeAllItems();
    m_selectedIndex = -1;
    synchronizeTitles();
}

QStringList PopUpButton::itemTitles() const
{
    QStringList titles;
    for (const auto& item : m_menu->items())
        titles.append(item->title());
    return titles;
}

void PopUpButton::synchronizeTitles()
{
    m_syncing = true;
    m_combo->clear();
    for (const auto& item : m_menu->items()) {
        if (item->isSeparatorItem()) {
            // A separator also takes a combo index, so the combo's indexes stay equal to the
            // menu's.
            m_combo->insertSeparator(m_combo->count());
            continue;
        }
        m_combo->addItem(QIcon(QPixmap::fromImage(item->image().bitmap())), item->title());
    }
    m_syncing = false;
    showSelection();
}

void PopUpButton::showSelection()
{
    m_syncing = true;
    // A pull-down always shows item 0 as its title, whatever is selected.
    m_combo->setCurrentIndex(m_pullsDown ? 0 : m_selectedIndex);
    m_syncing = false;
    // The control's object value is the selected index, which is -1 when nothing is selected.
    setObjectValue(m_selectedIndex);
}

void PopUpButton::setTitle(const QString& title)
{
    // For a pop-up, setting the title selects the item with that title, adding it if needed. For a
    // pull-down, it renames item 0, or adds it when the menu is empty.
    if (!m_pullsDown) {
        if (!m_menu->itemWithTitle(title))
            addItemWithTitle(title);
        selectItemWithTitle(title);
        return;
    }
    if (MenuItem* first = m_menu->itemAtIndex(0)) {
        first->setTitle(title);
        synchronizeTitles();
    } else {
        addItemWithTitle(title);
    }
}

QString PopUpButton::title() const
{
    const MenuItem* item = m_pullsDown ? m_menu->itemAtIndex(0) : selectedItem();
    return item ? item->title() : QString();
}

QString PopUpButton::titleOfSelectedItem() const
{
    const MenuItem* item = selectedItem();
    return item ? item->title() : QString();
}

int PopUpButton::selectedTag() const
{
    const MenuItem* item = selectedItem();
    return item ? item->tag() : -1;
}

void PopUpButton::selectItemAtIndex(int index)
{
    // Any index outside the menu clears the selection.
    m_selectedIndex = index >= 0 && index < m_menu->numberOfItems() ? index : -1;
    showSelection();
}

void PopUpButton::selectItem(const MenuItem* item)
{
    selectItemAtIndex(item ? m_menu->indexOfItem(item) : -1);
}

bool PopUpButton::selectItemWithTag(int tag)
{
    const MenuItem* item = m_menu->itemWithTag(tag);
    selectItemAtIndex(item ? m_menu->indexOfItem(item) : -1);
    return item != nullptr;
}

void PopUpButton::selectItemWithTitle(const QString& title)
{
    // itemTitles covers separators too, so the index found is a menu index.
    selectItemAtIndex(itemTitles().indexOf(title));
}

void PopUpButton::selectItemWithRepresentedObject(const QVariant& object)
{
    // The first item whose represented object is equal wins. No match clears the selection.
    for (int i = 0; i < m_menu->numberOfItems(); ++i)
        if (m_menu->itemAtIndex(i)->representedObject() == object) {
            selectItemAtIndex(i);
            return;
        }
    selectItemAtIndex(-1);
}

void PopUpButton::chooseItemAtIndex(int index)
{
    MenuItem* item = m_menu->itemAtIndex(index);
    // Disabled items and indexes outside the menu (itemAtIndex gives null) are ignored.
    if (!item || !item->isEnabled())
        return;
    if (!m_pullsDown)
        m_selectedIndex = index;
    showSelection();
    // The bindings are written before either action is sent, so the action handlers see the new
    // selection.
    writeSelectionBindings();
    if (!item->action().isEmpty())
        Application::shared().sendAction(item->action(), item->target(), item);
    sendAction();
}

void PopUpButton::popUpMenu()
{
    if (!isEnabled() || m_menu->numberOfItems() == 0)
        return;
    // With autoenabling on, each item that has an action is validated just before the menu shows.
    if (m_menu->autoenablesItems())
        for (const auto& item : m_menu->items())
            if (!item->action().isEmpty())
                Menu::validate(*item);
    MenuRunner::Request request;
    request.menu = m_menu.get();
    request.view = this;
    // The anchor is the button's bottom edge in both flipped and unflipped coordinates.
    request.location = QPointF(0.0, isFlipped() ? bounds().height() : 0.0);
    request.screenPoint = qtGlobalPoint(request.location);
    // A pop-up lines its selected item up with the button. A pull-down opens from its anchor with
    // no item lined up.
    request.positioningItem = m_pullsDown ? nullptr : selectedItem();
    // The menu may be rebuilt by the action of the item chosen.
    const WeakPtr<MenuItem> chosen = Menu::runner().popUp(request);
    if (chosen)
        chooseItemAtIndex(m_menu->indexOfItem(chosen.get()));
}

void PopUpButton::writeSelectionBindings()
{
    const MenuItem* item = selectedItem();
    // The index is written even when it is -1. The other bindings are written only when an item is
    // selected.
    writeBinding(BindingName::SelectedIndex, m_selectedIndex);
    if (!item)
        return;
    writeBinding(BindingName::SelectedObject, item->representedObject());
    writeBinding(BindingName::SelectedTag, item->tag());
    writeBinding(BindingName::SelectedValue, item->title());
}

QStringList PopUpButton::exposedBindings() const
{
    return Control::exposedBindings()
           + QStringList{BindingName::Content, BindingName::ContentValues, BindingName::SelectedIndex, BindingName::SelectedObject,
                         BindingName::SelectedTag, BindingName::SelectedValue};
}

void PopUpButton::rebuildFromContent()
{
    const Binding* content = bindingNamed(BindingName::Content);
    const Binding* values = bindingNamed(BindingName::ContentValues);
    const QVariantList objects = content ? content->modelValue().toList() : QVariantList();
    // Without ContentValues, the content objects themselves supply the titles.
    const QVariantList titles = values ? values->modelValue().toList() : objects;
    m_menu->removeAllItems();
    // The list has as many items as the longer of the two lists. For example, 3 objects and 2
    // titles give a third item with an empty title; 2 objects and 3 titles give a third item with
    // no represented object.
    for (qsizetype i = 0; i < std::max(objects.size(), titles.size()); ++i) {
        const QVariant title = i < titles.size() ? titles.at(i) : QVariant();
        MenuItem* item = m_menu->addItem(title.toString(), QString());
        if (i < objects.size())
            item->setRepresentedObject(objects.at(i));
    }
    synchronizeTitles();
}

void PopUpButton::boundValueChanged(const QString& name)
{
    const Binding* binding = bindingNamed(name);
    if (!binding)
        return;
    if (name == BindingName::Content || name == BindingName::ContentValues) {
        rebuildFromContent();
        // Once the content is rebuilt, each bound selection is applied again so that it refers to
        // the new items. These names never rebuild, so the recursion stops after one level.
        for (const QString& selection : {BindingName::SelectedIndex, BindingName::SelectedObject, BindingName::SelectedTag,
                                         BindingName::SelectedValue})
            if (bindingNamed(selection))
                boundValueChanged(selection);
    } else if (name == BindingName::SelectedIndex) {
        // A missing model value clears the selection instead of selecting index 0.
        selectItemAtIndex(binding->modelValue().isValid() ? binding->modelValue().toInt() : -1);
    } else if (name == BindingName::SelectedObject) {
        selectItemWithRepresentedObject(binding->modelValue());
    } else if (name == BindingName::SelectedTag) {
        selectItemWithTag(binding->modelValue().toInt());
    } else if (name == BindingName::SelectedValue) {
        selectItemWithTitle(binding->modelValue().toString());
    } else {
        Control::boundValueChanged(name);
    }
}

// ComboBox -------------------------------------------------------------------------------

ComboBox::ComboBox(const QRectF& frame) : Control(frame)
{
    auto* combo = new QComboBox;
    combo->setEditable(true);
    // NoInsert keeps typed text out of the item list. Completion is off until setCompletes turns
    // it on.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    setHostedWidget(combo);
    // Only text changes that did not come from code are reported as user edits.
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [this](const QString& text) {
        if (!m_syncing)
            userChangedValue(text, false);
    });
    QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [this] { sendAction(); });
}

QComboBox* ComboBox::combo() const
{
    // The hosted widget is always the combo created in the constructor.
    return static_cast<QComboBox*>(hostedWidget());
}

QStringList ComboBox::items() const
{
    QStringList list;
    for (int i = 0; i < combo()->count(); ++i)
        list.append(combo()->itemText(i));
    return list;
}

void ComboBox::addItemsWithObjectValues(const QStringList& items)
{
    m_syncing = true;
    combo()->addItems(items);
    // Changing the items can alter the edit text, so the stored value is put back.
    combo()->setEditText(stringValue());
    m_syncing = false;
}

void ComboBox::removeAllItems()
{
    m_syncing = true;
    combo()->clear();
    combo()->setEditText(stringValue());
    m_syncing = false;
}

void ComboBox::setCompletes(bool completes)
{
    m_completes = completes;
    if (completes) {
        // The completer works over the combo's own item model, so it always follows the current
        // items.
        auto* completer = new QCompleter(combo()->model(), combo());
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        combo()->setCompleter(completer);
    } else {
        combo()->setCompleter(nullptr);
    }
}

QString ComboBox::completedString(const QString& text) const
{
    // Empty text never completes. Otherwise, the first item with the text as a case-insensitive
    // prefix is returned; for example, "ap" gives "Apple" from Apple and Apricot.
    if (text.isEmpty())
        return {};
    for (const QString& item : items())
        if (item.startsWith(text, Qt::CaseInsensitive))
            return item;
    return {};
}

int ComboBox::indexOfSelectedItem() const
{
    // The result is -1 when the current value matches no item exactly.
    return items().indexOf(stringValue());
}

void ComboBox::selectItemAtIndex(int index)
{
    // An index outside the list leaves the value unchanged, but the edit text is still resynced.
    if (index >= 0 && index < combo()->count())
        userChangedValue(combo()->itemText(index), true);
    objectValueDidChange();
}

void ComboBox::typeText(const QString& text)
{
    const QString completed = m_completes ? completedString(text) : QString();
    // With no completion found, the typed text itself becomes the value.
    userChangedValue(completed.isEmpty() ? text : completed, false);
    objectValueDidChange();
}

void ComboBox::objectValueDidChange()
{
    m_syncing = true;
    // m_syncing stops the currentTextChanged signal raised here from counting as a user change.
    if (combo()->currentText() != stringValue())
        combo()->setEditText(stringValue());
    m_syncing = false;
}

QStringList ComboBox::exposedBindings() const
{
    return Control::exposedBindings() + QStringList{BindingName::Content, BindingName::ContentValues};
}

void ComboBox::boundValueChanged(const QString& name)
{
    const Binding* binding = bindingNamed(name);
    // A change to either content binding replaces the whole list with that binding's values as
    // strings.
    if (binding && (name == BindingName::Content || name == BindingName::ContentValues)) {
        QStringList titles;
        for (const QVariant& value : binding->modelValue().toList())
            titles.append(value.toString());
        removeAllItems();
        addItemsWithObjectValues(titles);
        return;
    }
    Control::boundValueChanged(name);
}

} // namespace platform
