#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

class QLineEdit;

namespace platform {

class UserDefaults;

// Tags that place the recent searches in a search field's menu template: the title shown
// above them, where they go, the item that clears them, and the item shown when there are none.
enum SearchFieldMenuItemTag : int {
    SearchFieldRecentsTitleMenuItemTag = 1000,
    SearchFieldRecentsMenuItemTag = 1001,
    SearchFieldClearRecentsMenuItemTag = 1002,
    SearchFieldNoRecentsMenuItemTag = 1003,
};

// A text field for searching, with a search button (opening the recents menu) and a
// cancel button that empties it. Sends its action on Return (whole-string) or on every
// change (incremental). Recent searches are kept in the user defaults under an autosave name.
class SearchField : public Control {
public:
    explicit SearchField(const QRectF& frame = QRectF());

    QLineEdit* lineEditor() const;
    bool sendsWholeSearchString() const { return m_sendsWholeSearchString; }
    void setSendsWholeSearchString(bool whole) { m_sendsWholeSearchString = whole; }
    QString placeholderString() const;
    void setPlaceholderString(const QString& text);

    const QStringList& recentSearches() const { return m_recents; }
    void setRecentSearches(const QStringList& searches);
    int maximumRecents() const { return m_maximumRecents; }
    void setMaximumRecents(int maximum);
    const QString& recentsAutosaveName() const { return m_autosaveName; }
    // Loads the searches saved under the name; later changes are saved there.
    void setRecentsAutosaveName(const QString& name);
    // The defaults the recents are saved in; the application's unless set (tests).
    void setUserDefaults(UserDefaults* defaults) { m_defaults = defaults; }

    const std::shared_ptr<Menu>& searchMenuTemplate() const { return m_template; }
    void setSearchMenuTemplate(const std::shared_ptr<Menu>& menu) { m_template = menu; }
    // The menu the search button opens: the template with the recent searches in place.
    std::shared_ptr<Menu> searchMenu();
    // When set, the search button sends this action (with the field as sender) instead of
    // opening the menu; a null target means the first responder that answers.
    void setSearchButtonTarget(ActionTarget* target, const QString& action);
    const QString& searchButtonAction() const { return m_searchButtonAction; }
    ActionTarget* searchButtonTarget() const { return m_searchButtonTarget.get(); }
    // A click on the search button, as the user makes it.
    void clickSearchButton();

    // What the user does: types text, presses Return, clicks the cancel button.
    void typeText(const QString& text);
    void performSearch();
    void cancelSearch();
    void clearRecentSearches() { setRecentSearches({}); }

    bool respondsToAction(const QString& action) const override;
    bool performAction(const QString& action, const ActionArgument& argument) override;

protected:
    void objectValueDidChange() override;

private:
    UserDefaults& defaults() const;
    QString recentsKey() const;
    void addRecent(const QString& search);

    bool m_sendsWholeSearchString = false;
    QStringList m_recents;
    int m_maximumRecents = 10;
    QString m_autosaveName;
    UserDefaults* m_defaults = nullptr;
    std::shared_ptr<Menu> m_template;
    WeakPtr<ActionTarget> m_searchButtonTarget;
    QString m_searchButtonAction;
    bool m_syncing = false;
};

} // namespace platform
