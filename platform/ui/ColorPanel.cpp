/*
 * A single, process-wide colour picker that builds a non-native Qt colour dialog the first time it
 * is needed and keeps its own copy of the colour. User picks reach userPicked, which stores the
 * colour and sends the action through the application. setColor updates the dialog under a guard
 * flag, so its own change is not taken for a pick.
 */
#include "platform/ui/ColorPanel.h"

#include "platform/ui/Application.h"

#include <QColorDialog>

namespace platform {
namespace {

// A separate flag rather than a test of the panel pointer, so asking whether the panel exists
// never creates it.
bool& panelMade()
{
    static bool made = false;
    return made;
}

} // namespace

ColorPanel& ColorPanel::shared()
{
    // Made on the first call and never deleted; the flag is set in the same initialiser, so it
    // turns true exactly when the panel is made.
    static ColorPanel* panel = [] {
        panelMade() = true;
        return new ColorPanel();
    }();
    return *panel;
}

bool ColorPanel::sharedColorPanelExists()
{
    return panelMade();
}

QColorDialog* ColorPanel::dialog()
{
    if (!m_dialog) {
        auto* dialog = new QColorDialog();
        dialog->setOption(QColorDialog::DontUseNativeDialog, true);
        dialog->setOption(QColorDialog::NoButtons, true); // picking applies at once
        dialog->setOption(QColorDialog::ShowAlphaChannel, m_showsAlpha);
        dialog->setCurrentColor(m_color.toQColor());
        // The dialog is the connection's context, so the connection ends with it; m_settingColor
        // drops the changes that setColor causes.
        QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, [this](const QColor& color) {
            if (!m_settingColor)
                userPicked(Color::fromQColor(color));
        });
        m_dialog = dialog;
    }
    return m_dialog.data();
}

void ColorPanel::setColor(const Color& color)
{
    m_color = color;
    if (m_dialog) {
        // The guard spans the call, so a currentColorChanged it emits sends no action.
        m_settingColor = true;
        m_dialog->setCurrentColor(color.toQColor());
        m_settingColor = false;
    }
}

void ColorPanel::setShowsAlpha(bool shows)
{
    m_showsAlpha = shows;
    if (m_dialog)
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, shows);
}

void ColorPanel::userPicked(const Color& color)
{
    // Without the alpha control the pick is made opaque: a colour with alpha 0.5 is stored with
    // alpha 1.0.
    m_color = m_showsAlpha ? color : color.withAlpha(1.0);
    if (!m_action.isEmpty())
        Application::shared().sendAction(m_action, m_target.get(), ActionArgument(this));
}

void ColorPanel::orderFront()
{
    // dialog() creates the dialog on first use, so m_dialog is set by the next line.
    dialog()->show();
    m_dialog->raise();
}

void ColorPanel::close()
{
    if (m_dialog)
        m_dialog->hide();
}

bool ColorPanel::isVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

} // namespace platform
