#pragma once

#include "platform/ui/Control.h"

class QAbstractButton;

namespace platform {

// A push button, check box, radio button or switch. Check boxes, radios and switches hold
// their state as their value; radios of one superview with the same action form a group.
class Button : public Control {
public:
    enum class Type { Push, CheckBox, Radio, Switch };

    explicit Button(Type type = Type::Push, const QRectF& frame = QRectF());
    ~Button() override;

    Type type() const { return m_type; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    // A title shown in the font and colour of its first run; a plain title clears it.
    const std::optional<AttributedString>& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(const AttributedString& title);
    // A push button without border shows its title (and image) alone.
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    const Image& image() const { return m_image; }
    void setImage(const Image& image);
    int state() const { return objectValue().isValid() ? objectValue().toInt() : ControlStateValueOff; }
    void setState(int state) { setObjectValue(state); }
    bool allowsMixedState() const { return m_allowsMixedState; }
    void setAllowsMixedState(bool allows) { m_allowsMixedState = allows; }
    const QString& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key) { m_keyEquivalent = key; }
    EventModifierFlags keyEquivalentModifierMask() const { return m_keyMask; }
    void setKeyEquivalentModifierMask(EventModifierFlags mask) { m_keyMask = mask & DeviceIndependentModifierFlagsMask; }

    // A click: the next state, then the action.
    void performClick();
    bool performKeyEquivalent(const Event& event) override;

protected:
    void objectValueDidChange() override;

private:
    int nextState() const;
    QAbstractButton* button() const;

    Type m_type;
    QString m_title;
    std::optional<AttributedString> m_attributedTitle;
    bool m_bordered = true;
    Image m_image;
    bool m_allowsMixedState = false;
    QString m_keyEquivalent;
    EventModifierFlags m_keyMask = 0;
    bool m_syncing = false;
};

// Shows an image scaled down to fit, centred.
class ImageView : public Control {
public:
    explicit ImageView(const QRectF& frame = QRectF()) : Control(frame) {}
    const Image& image() const { return m_image; }
    void setImage(const Image& image);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    Image m_image;
    bool m_editable = false;
};

} // namespace platform
