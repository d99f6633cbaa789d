/*
 * A search control built on a hosted QLineEdit. Typing, the clear button, Return and the leading
 * search icon all update the control's value and send its action. performSearch records the string
 * among the recent searches. Those are capped at a maximum and, when an autosave name is set,
 * stored in user defaults under a key built from that name. searchMenu rebuilds a menu from the
 * template on every call, putting the current recents in place of the recents item.
 * objectValueDidChange writes the value back into the editor, with m_syncing stopping its own
 * textChanged signal from re-entering.
 */
#include "platform/ui/SearchField.h"

#include "platform/archive/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QLineEdit>
#include <QStyle>

namespace platform {

namespace {
// Both names are matched by respondsToAction and performAction, and used as menu item actions.
const QString SelectRecentAction = QStringLiteral("selectRecentSearch:");
const QString ClearRecentsAction = QStringLiteral("clearRecentSearches:");
} // namespace

SearchField::SearchField(const QRectF& frame) : Control(frame)
{
    auto* edit = new QLineEdit;
    edit->setClearButtonEnabled(true);
    setHostedWidget(edit);
    QAction* search = edit->addAction(edit->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    // The editor is the connection's context, so these lambdas are disconnected when it is
    // destroyed.
    QObject::connect(search, &QAction::triggered, edit, [this] { clickSearchButton(); });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& text) {
        if (m_syncing)
            return;
        // Emptying a non-empty field counts as cancelling. This covers the clear button and also
        // deleting the last character.
        if (text.isEmpty() && !stringValue().isEmpty()) {
            cancelSearch(); // the cancel button
            return;
        }
        typeText(text);
    });
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] { performSearch(); });
}

QLineEdit* SearchField::lineEditor() const
{
    return static_cast<QLineEdit*>(hostedWidget());
}

QString SearchField::placeholderString() const
{
    return lineEditor()->placeholderText();
}

void SearchField::setPlaceholderString(const QString& text)
{
    lineEditor()->setPlaceholderText(text);
}

UserDefaults& SearchField::defaults() const
{
    // An injected defaults object, when set, replaces the standard one.
    return m_defaults ? *m_defaults : UserDefaults::standard();
}

QString SearchField::recentsKey() const
{
    // Example: the autosave name "Find" gives the key "NSSearchFieldRecents Find".
    return QStringLiteral("NSSearchFieldRecents ") + m_autosaveName;
}

void SearchField::setRecentSearches(const QStringList& searches)
{
    // mid() trims the list to the maximum, and a maximum of 0 empties it. An empty list is written
    // as an invalid QVariant.
    m_recents = searches.mid(0, m_maximumRecents);
    if (!m_autosaveName.isEmpty())
        defaults().setObject(m_recents.isEmpty() ? QVariant() : QVariant(m_recents), recentsKey());
}

void SearchField::setMaximumRecents(int maximum)
{
    m_maximumRecents = std::max(0, maximum);
    // Applying the old list again trims it to the new maximum and saves it.
    setRecentSearches(m_recents);
}

void SearchField::setRecentsAutosaveName(const QString& name)
{
    m_autosaveName = name;
    // A name loads the stored recents in place of the current ones; an empty name keeps them but
    // stops saving.
    if (!name.isEmpty())
        m_recents = defaults().stringArrayForKey(recentsKey()).mid(0, m_maximumRecents);
}

void SearchField::addRecent(const QString& search)
{
    if (search.isEmpty() || m_maximumRecents == 0)
        return;
    QStringList recents = m_recents;
    // Moves a duplicate to the front instead of repeating it. Example: ["a","b"] plus "b" →
    // ["b","a"].
    recents.removeAll(search);
    recents.prepend(search);
    setRecentSearches(recents);
}

std::shared_ptr<Menu> SearchField::searchMenu()
{
    // Without a template there is no menu, and clickSearchButton falls back to performSearch.
    if (!m_template)
        return nullptr;
    auto menu = Menu::make(m_template->title());
    const bool hasRecents = !m_recents.isEmpty();
    for (const auto& item : m_template->items()) {
        const int tag = item->tag();
        if (tag == SearchFieldRecentsMenuItemTag) {
            // The template's recents item is a placeholder. It becomes one item per recent, or
            // none; each targets this field and carries its string as the represented object.
            for (const QString& recent : std::as_const(m_recents)) {
                MenuItem* entry = menu->addItem(recent, SelectRecentAction);
                entry->setTarget(this);
                entry->setRepresentedObject(recent);
                entry->setTag(SearchFieldRecentsMenuItemTag);
            }
            continue;
        }
        // The title and clear items show only when there are recents; the no-recents item shows
        // only when there are none.
        if ((tag == SearchFieldRecentsTitleMenuItemTag || tag == SearchFieldClearRecentsMenuItemTag) && !hasRecents)
            continue;
        if (tag == SearchFieldNoRecentsMenuItemTag && hasRecents)
            continue;
        // The menu is built from copies, so the template's items are not changed.
        auto copy = item->isSeparatorItem() ? MenuItem::separatorItem() : MenuItem::make(item->title(), item->action(), item->keyEquivalent());
        copy->setTag(tag);
        copy->setTarget(item->target());
        copy->setRepresentedObject(item->representedObject());
        // A clear item without its own action gets this field's clear action.
        if (tag == SearchFieldClearRecentsMenuItemTag && item->action().isEmpty()) {
            copy->setAction(ClearRecentsAction);
            copy->setTarget(this);
        }
        if (tag == SearchFieldRecentsTitleMenuItemTag || tag == SearchFieldNoRecentsMenuItemTag)
            copy->setEnabled(false);
        menu->addItem(copy);
    }
    return menu;
}

void SearchField::setSearchButtonTarget(ActionTarget* target, const QString& action)
{
    m_searchButtonTarget = target;
    m_searchButtonAction = action;
}

void SearchField::clickSearchButton()
{
    // Order of choice: an explicit search-button action, then the search menu, then a plain
    // search.
    if (!m_searchButtonAction.isEmpty())
        Application::shared().sendAction(m_searchButtonAction, m_searchButtonTarget.get(), this);
    else if (std::shared_ptr<Menu> menu = searchMenu())
        menu->popUpMenuPositioningItem(nullptr, QPointF(0, 0), this);
    else
        performSearch();
}

void SearchField::typeText(const QString& text)
{
    userChangedValue(text, false);
    objectValueDidChange();
    // Without whole-string mode, every keystroke sends the action; with it, only Return or a
    // search does.
    if (!m_sendsWholeSearchString)
        sendAction();
}

void SearchField::performSearch()
{
    // The string is recorded as a recent before the action is sent.
    addRecent(stringValue());
    sendAction();
}

void SearchField::cancelSearch()
{
    // The action is sent with an empty value, and nothing is added to the recents.
    userChangedValue(QString(), false);
    objectValueDidChange();
    sendAction();
}

bool SearchField::respondsToAction(const QString& action) const
{
    return action == SelectRecentAction || action == ClearRecentsAction || Control::respondsToAction(action);
}

bool SearchField::performAction(const QString& action, const ActionArgument& argument)
{
    if (action == ClearRecentsAction) {
        clearRecentSearches();
        return true;
    }
    if (action == SelectRecentAction) {
        const auto* item = argument.senderAs<MenuItem>();
        // From a menu the string is the item's represented object; otherwise it is the argument's
        // value.
        const QString text = item ? item->representedObject().toString() : argument.value().toString();
        userChangedValue(text, false);
        objectValueDidChange();
        performSearch();
        return true;
    }
    return Control::performAction(action, argument);
}

void SearchField::objectValueDidChange()
{
    // Returning when the editor already shows the value avoids a setText call and the signal it
    // would emit.
    if (!lineEditor() || lineEditor()->text() == stringValue())
        return;
    // The flag makes the textChanged handler ignore the change setText causes.
    m_syncing = true;
    lineEditor()->setText(stringValue());
    m_syncing = false;
}

} // namespace platform
