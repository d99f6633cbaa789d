#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Action.h"

#include <QPointer>

class QColorDialog;

namespace platform {

// The shared colour picker: non-modal, sending its action to its target (or the first
// responder that answers it) continuously while the user picks.
class ColorPanel : public virtual Weakable {
public:
    static ColorPanel& shared();
    static bool sharedColorPanelExists();

    Color color() const { return m_color; }
    // Sets the colour shown, without sending the action.
    void setColor(const Color& color);
    bool showsAlpha() const { return m_showsAlpha; }
    void setShowsAlpha(bool shows);
    ActionTarget* target() const { return m_target.get(); }
    void setTarget(ActionTarget* target) { m_target = target; }
    const QString& action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    void orderFront();
    void close();
    bool isVisible() const;
    // What the picker does when the user picks `color`.
    void userPicked(const Color& color);
    QColorDialog* dialog();

private:
    ColorPanel() = default;
    Color m_color = Color::white();
    bool m_showsAlpha = false;
    WeakPtr<ActionTarget> m_target;
    QString m_action;
    bool m_continuous = true;
    bool m_settingColor = false;
    QPointer<QColorDialog> m_dialog;
};

} // namespace platform
