#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Action.h"
#include "platform/ui/Event.h"
#include "platform/ui/Validation.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace platform {

class Menu;
class Object;

// The state of a control or menu item, with the platform's values.
enum ControlStateValue : int {
    ControlStateValueMixed = -1,
    ControlStateValueOff = 0,
    ControlStateValueOn = 1,
};

// One entry of a menu: a command (action and target), a separator, or the holder of a
// submenu. Shown as a QAction when the menu is shown; key equivalents are shown and bound
// with Command as Ctrl, Option as Alt and Control as Meta.
class MenuItem : public Weakable, public ValidatedUserInterfaceItem {
public:
    explicit MenuItem(QString title = {}, QString action = {}, QString keyEquivalent = {});
    static std::shared_ptr<MenuItem> make(QString title = {}, QString action = {}, QString keyEquivalent = {})
    {
        return std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
    }
    static std::shared_ptr<MenuItem> separatorItem();

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // Shown instead of the title when set (its text, with the first run's font).
    const std::optional<AttributedString>& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(std::optional<AttributedString> title) { m_attributedTitle = std::move(title); }
    const Image& image() const { return m_image; }
    void setImage(const Image& image) { m_image = image; }
    // Shown in place of the check mark while the state is on (a radio dot, for instance).
    const Image& onStateImage() const { return m_onStateImage; }
    void setOnStateImage(const Image& image) { m_onStateImage = image; }
    const QString& toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip) { m_toolTip = toolTip; }

    QString action() const override { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    // Not owned; null (or destroyed) sends the action to the first responder that answers it.
    ActionTarget* target() const { return m_target.get(); }
    void setTarget(ActionTarget* target) { m_target = target; }
    int tag() const override { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Any value. A model object (ObjectRef) is held weakly: once it is gone the item answers
    // an invalid value and validation disables it.
    QVariant representedObject() const;
    void setRepresentedObject(const QVariant& object);
    bool representedObjectIsGone() const;

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    int indentationLevel() const { return m_indentation; }
    void setIndentationLevel(int level) { m_indentation = std::clamp(level, 0, 15); }

    // The key, as the character it types ("s", "I" for Shift+I, "\x7f"…); empty for none.
    const QString& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key) { m_keyEquivalent = key; }
    EventModifierFlags keyEquivalentModifierMask() const { return m_keyMask; }
    void setKeyEquivalentModifierMask(EventModifierFlags mask) { m_keyMask = mask & DeviceIndependentModifierFlagsMask; }
    // The key equivalent as shown in menus: "Ctrl+Shift+I", "Alt+Meta+F2".
    QString keyEquivalentText() const;
    // Whether a key-down event types this item's key equivalent.
    bool matchesKeyEquivalent(const Event& event) const;

    // An alternate item replaces the item before it while its modifier mask is held.
    bool isAlternate() const { return m_alternate; }
    void setAlternate(bool alternate) { m_alternate = alternate; }

    bool isSeparatorItem() const { return m_separator; }
    const std::shared_ptr<Menu>& submenu() const { return m_submenu; }
    void setSubmenu(const std::shared_ptr<Menu>& submenu);
    bool hasSubmenu() const { return m_submenu != nullptr; }
    Menu* menu() const { return m_menu; }

private:
    friend class Menu;
    QString m_title;
    std::optional<AttributedString> m_attributedTitle;
    Image m_image;
    Image m_onStateImage;
    QString m_toolTip;
    QString m_action;
    WeakPtr<ActionTarget> m_target;
    int m_tag = 0;
    QVariant m_representedValue;
    std::weak_ptr<Object> m_representedObject;
    bool m_representsObject = false;
    int m_state = ControlStateValueOff;
    bool m_enabled = true;
    bool m_hidden = false;
    int m_indentation = 0;
    QString m_keyEquivalent;
    EventModifierFlags m_keyMask = CommandKeyMask;
    bool m_alternate = false;
    bool m_separator = false;
    std::shared_ptr<Menu> m_submenu;
    Menu* m_menu = nullptr;
};

} // namespace platform
