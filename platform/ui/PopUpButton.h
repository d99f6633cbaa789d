#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

class QComboBox;

namespace platform {

// Chooses one item of a menu. A pull-down shows its first item as its title and keeps no
// selection. A click shows the menu itself (hidden items, check marks, separators) through the
// menu runner. Items are added by title: a title that an item already has replaces that item.
// Bindings: content (the objects), contentValues (their titles), selectedIndex,
// selectedObject, selectedTag, selectedValue, besides the controls' own.
class PopUpButton : public Control {
public:
    explicit PopUpButton(const QRectF& frame = QRectF(), bool pullsDown = false);
    ~PopUpButton() override;

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown);
    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    void setMenu(const std::shared_ptr<Menu>& menu);

    MenuItem* addItemWithTitle(const QString& title);
    void addItemsWithTitles(const QStringList& titles);
    void removeAllItems();
    QStringList itemTitles() const;
    int numberOfItems() const { return m_menu->numberOfItems(); }
    MenuItem* itemAtIndex(int index) const { return m_menu->itemAtIndex(index); }
    // Call after changing the menu's items directly.
    void synchronizeTitles();

    // A pull-down's title is its first item's (added when there is none); a pop-up selects the
    // item of that title, added when there is none.
    void setTitle(const QString& title);
    QString title() const;

    int indexOfSelectedItem() const { return m_selectedIndex; }
    MenuItem* selectedItem() const { return m_menu->itemAtIndex(m_selectedIndex); }
    QString titleOfSelectedItem() const;
    int selectedTag() const;
    void selectItemAtIndex(int index);
    // Null, or an item of another menu, selects nothing.
    void selectItem(const MenuItem* item);
    bool selectItemWithTag(int tag);
    void selectItemWithTitle(const QString& title);
    void selectItemWithRepresentedObject(const QVariant& object);

    // The user chose an item (as a click on it does).
    void chooseItemAtIndex(int index);
    // As a click: shows the menu under the button and chooses what the user picks. Items with
    // an action are validated first when the menu autoenables; the others keep their state.
    void popUpMenu();

    QStringList exposedBindings() const override;

protected:
    void boundValueChanged(const QString& binding) override;

private:
    void rebuildFromContent();
    void showSelection();
    void writeSelectionBindings();

    std::shared_ptr<Menu> m_menu;
    QComboBox* m_combo = nullptr;
    bool m_pullsDown = false;
    int m_selectedIndex = -1;
    bool m_syncing = false;
};

// An editable field with a list of suggested items; its value is the typed text.
class ComboBox : public Control {
public:
    explicit ComboBox(const QRectF& frame = QRectF());

    QStringList items() const;
    void addItemsWithObjectValues(const QStringList& items);
    void removeAllItems();
    bool completes() const { return m_completes; }
    void setCompletes(bool completes);
    // The first item that starts with the text, or empty.
    QString completedString(const QString& text) const;
    // A pull-down's title is its first item's (added when there is none); a pop-up selects the
    // item of that title, added when there is none.
    void setTitle(const QString& title);
    QString title() const;

    int indexOfSelectedItem() const;
    void selectItemAtIndex(int index);
    // Null, or an item of another menu, selects nothing.
    void selectItem(const MenuItem* item);
    // The user typed text (and the editor completed it, when it completes).
    void typeText(const QString& text);

    QStringList exposedBindings() const override;

protected:
    void objectValueDidChange() override;
    void boundValueChanged(const QString& binding) override;

private:
    QComboBox* combo() const;
    bool m_completes = false;
    bool m_syncing = false;
};

} // namespace platform
