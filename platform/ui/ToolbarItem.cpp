/*
 * Implements a toolbar item. Its setters store the value and call changed, which asks the owning
 * toolbar, when there is one, to rebuild its strip. performAction and validate both ask the shared
 * Application for the receiver of the action, starting at the item's target. Standard spaces and
 * separators get localized palette labels and are skipped by validate.
 */
#include "platform/ui/ToolbarItem.h"

#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toolbar.h"

#include <QWidget>

namespace platform {

ToolbarItem::ToolbarItem(const QString& identifier) : m_identifier(identifier)
{
    if (identifier == ToolbarFlexibleSpaceItemIdentifier || identifier == ToolbarSpaceItemIdentifier) {
        m_paletteLabel = identifier == ToolbarSpaceItemIdentifier ? localized(QStringLiteral("Toolbar:Space")) : localized(QStringLiteral("Toolbar:Flexible Space"));
        m_autovalidates = false;
    } else if (identifier == ToolbarSeparatorItemIdentifier) {
        m_paletteLabel = localized(QStringLiteral("Toolbar:Separator"));
        m_autovalidates = false;
    }
}

ToolbarItem::~ToolbarItem()
{
    // The view is deleted only when it has no parent; once a widget parents it, that parent owns
    // it.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

bool ToolbarItem::isStandardSpaceOrSeparator() const
{
    return m_identifier == ToolbarFlexibleSpaceItemIdentifier || m_identifier == ToolbarSpaceItemIdentifier
           || m_identifier == ToolbarSeparatorItemIdentifier;
}

void ToolbarItem::changed()
{
    if (m_toolbar)
        m_toolbar->itemChanged(*this);
}

void ToolbarItem::setLabel(const QString& label)
{
    m_label = label;
    changed();
}

void ToolbarItem::setToolTip(const QString& toolTip)
{
    m_toolTip = toolTip;
    changed();
}

void ToolbarItem::setImage(const Image& image)
{
    m_image = image;
    changed();
}

void ToolbarItem::setEnabled(bool enabled)
{
    // Returning early on no change means repeated validation with the same result does not rebuild
    // the strip.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

void ToolbarItem::setView(QWidget* view)
{
    // The old view is deleted only when it is unowned and is not the view being set again.
    if (m_view && m_view != view && !m_view->parent())
        delete m_view.data();
    m_view = view;
    changed();
}

bool ToolbarItem::performAction()
{
    // Items without an action, or disabled items, send nothing and report false.
    if (m_action.isEmpty() || !m_enabled)
        return false;
    return Application::shared().sendAction(m_action, m_target.get(), ActionArgument(this));
}

void ToolbarItem::validate()
{
    if (!m_autovalidates || isStandardSpaceOrSeparator())
        return;
    if (m_view && m_action.isEmpty())
        return; // a control without action of its own keeps its state
    ActionTarget* taker = Application::shared().targetForAction(m_action, m_target.get(), ActionArgument(this));
    bool enabled = taker != nullptr;
    if (auto* validation = dynamic_cast<ToolbarItemValidation*>(taker))
        enabled = validation->validateToolbarItem(*this);
    else if (auto* general = dynamic_cast<UserInterfaceValidation*>(taker))
        enabled = general->validateUserInterfaceItem(*this);
    // Goes through setEnabled, so an unchanged result does not notify the toolbar.
    setEnabled(enabled);
}

} // namespace platform
