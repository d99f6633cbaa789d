/*
 * Translates an item's key equivalent into Qt terms and matches it against key events, and keeps
 * the represented object and the submenu links consistent. keyEquivalentText turns the single
 * character into a Qt key through qtKeyFor and the mask into Qt modifiers, while
 * matchesKeyEquivalent compares the event against the same effectiveMask, so the text shown and
 * the keys accepted agree on when Shift is needed. A represented value is stored either as a weak
 * object reference or as a plain QVariant, and setting one clears the other.
 */
#include "platform/ui/MenuItem.h"

#include "platform/core/Object.h"
#include "platform/ui/Menu.h"

#include <QKeySequence>

namespace platform {
namespace {

constexpr EventModifierFlags kMenuItemKeyModifiers = ShiftKeyMask | ControlKeyMask | OptionKeyMask | CommandKeyMask;

// Qt's key for a key-equivalent character.
int qtKeyFor(QChar character)
{
    // Special characters are looked up in the table first; function keys and ordinary characters
    // are computed below.
    const char16_t c = character.unicode();
    struct Special {
        char16_t character;
        int key;
    };
    static constexpr Special specials[] = {
        {FunctionKey::UpArrow, Qt::Key_Up},         {FunctionKey::DownArrow, Qt::Key_Down},
        {FunctionKey::LeftArrow, Qt::Key_Left},     {FunctionKey::RightArrow, Qt::Key_Right},
        {FunctionKey::Insert, Qt::Key_Insert},      {FunctionKey::Delete, Qt::Key_Delete},
        {FunctionKey::Home, Qt::Key_Home},          {FunctionKey::End, Qt::Key_End},
        {FunctionKey::PageUp, Qt::Key_PageUp},      {FunctionKey::PageDown, Qt::Key_PageDown},
        {KeyCharacter::Tab, Qt::Key_Tab},           {KeyCharacter::BackTab, Qt::Key_Backtab},
        {KeyCharacter::Return, Qt::Key_Return},     {KeyCharacter::Enter, Qt::Key_Enter},
        {KeyCharacter::Backspace, Qt::Key_Backspace}, {KeyCharacter::Escape, Qt::Key_Escape},
        {KeyCharacter::Space, Qt::Key_Space},
    };
    for (const Special& special : specials)
        if (special.character == c)
            return special.key;
    // Qt's F1 to F35 keys are consecutive, so an offset maps across: the character four past F1
    // gives Key_F5.
    if (c >= FunctionKey::F1 && c < FunctionKey::F1 + 35)
        return Qt::Key_F1 + (c - FunctionKey::F1);
    // Letters become upper case because Qt's letter keys use upper-case codes: "s" gives Key_S;
    // other characters keep their code.
    return character.toUpper().unicode();
}

// The modifiers an item's key equivalent needs: an upper-case letter implies Shift.
EventModifierFlags effectiveMask(const QString& key, EventModifierFlags mask)
{
    mask &= kMenuItemKeyModifiers;
    // "I" with mask Command becomes Command|Shift; "i" stays Command.
    if (key.size() == 1 && key.at(0).isLetter() && key.at(0).isUpper())
        mask |= ShiftKeyMask;
    return mask;
}

} // namespace

MenuItem::MenuItem(QString title, QString action, QString keyEquivalent)
    : m_title(std::move(title)), m_action(std::move(action)), m_keyEquivalent(std::move(keyEquivalent))
{
}

std::shared_ptr<MenuItem> MenuItem::separatorItem()
{
    auto item = std::make_shared<MenuItem>();
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

QVariant MenuItem::representedObject() const
{
    // An object that is gone answers an invalid QVariant rather than a stale reference.
    if (m_representsObject) {
        ObjectRef object = m_representedObject.lock();
        return object ? QVariant::fromValue(object) : QVariant();
    }
    return m_representedValue;
}

void MenuItem::setRepresentedObject(const QVariant& object)
{
    // Only a non-null ObjectRef is held weakly; any other value, including an invalid QVariant, is
    // stored and returned as given.
    m_representsObject = object.canConvert<ObjectRef>() && object.value<ObjectRef>() != nullptr;
    m_representedObject = m_representsObject ? object.value<ObjectRef>() : nullptr;
    m_representedValue = m_representsObject ? QVariant() : object;
}

bool MenuItem::representedObjectIsGone() const
{
    return m_representsObject && m_representedObject.expired();
}

void MenuItem::setSubmenu(const std::shared_ptr<Menu>& submenu)
{
    // The old submenu is detached; the new one's supermenu is this item's menu, null until
    // insertItem places the item and sets it.
    if (m_submenu)
        m_submenu->m_supermenu = nullptr;
    m_submenu = submenu;
    if (m_submenu)
        m_submenu->m_supermenu = m_menu;
}

QString MenuItem::keyEquivalentText() const
{
    // Only single-character keys are shown; an empty or longer key gives no shortcut text.
    if (m_keyEquivalent.size() != 1)
        return {};
    const EventModifierFlags mask = effectiveMask(m_keyEquivalent, m_keyMask);
    Qt::KeyboardModifiers modifiers;
    if (mask & CommandKeyMask)
        modifiers |= Qt::ControlModifier;
    if (mask & OptionKeyMask)
        modifiers |= Qt::AltModifier;
    if (mask & ControlKeyMask)
        modifiers |= Qt::MetaModifier;
    if (mask & ShiftKeyMask)
        modifiers |= Qt::ShiftModifier;
    const QKeyCombination combination(modifiers, static_cast<Qt::Key>(qtKeyFor(m_keyEquivalent.at(0))));
    // Example: key "I" with mask Command gives "Ctrl+Shift+I"; PortableText keeps the English key
    // names whatever the locale.
    return QKeySequence(combination).toString(QKeySequence::PortableText);
}

bool MenuItem::matchesKeyEquivalent(const Event& event) const
{
    // Separators, items without a key and anything but key-down never match.
    if (event.type() != EventType::KeyDown || m_keyEquivalent.isEmpty() || m_separator)
        return false;
    // Case-insensitive, so "I" matches typed "i" and Shift is then settled by the masks.
    if (m_keyEquivalent.compare(event.charactersIgnoringModifiers(), Qt::CaseInsensitive) != 0)
        return false;
    EventModifierFlags wanted = effectiveMask(m_keyEquivalent, m_keyMask);
    EventModifierFlags held = event.modifierFlags() & kMenuItemKeyModifiers;
    // Shift is part of the character for keys that are not letters ("?" is Shift+/).
    if (!m_keyEquivalent.at(0).isLetter() && !(m_keyMask & ShiftKeyMask))
        held &= ~ShiftKeyMask, wanted &= ~ShiftKeyMask;
    // Example: key "?" with mask Command, typed with Command+Shift: Shift is dropped from both
    // sides, leaving Command on each, so it matches; a mask that names Shift keeps it required.
    return held == wanted;
}

} // namespace platform
