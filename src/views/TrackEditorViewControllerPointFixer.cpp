// The point fixer: one value set for every selected row at once, through the proxy
// controller's selection, in a panel that slides in below the table.

#include "src/views/TrackEditorViewController.h"

#include "framework/controls/QZOutlineViewColumn.h"
#include "platform/core/Localization.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TreeController.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

// Only columns whose value binding path starts with this prefix can be fixed. The rest of the path
// is re-rooted on the proxy controller's selection, so "arrangedObjects.latitude" becomes
// "selection.latitude".
const QString kPointFixerRowsPrefix = QStringLiteral("arrangedObjects.");
// One duration, handed to the animation context for both sliding in and sliding out.
constexpr double kPointFixerSlideDuration = 0.25;

// The column's own menu item title wins over its header title. The same function feeds both the
// sort and the popup items, so the titles and their order agree.
QString pointFixerMenuTitle(TableColumn* column)
{
    if (auto* own = dynamic_cast<QZOutlineViewColumn*>(column); own && own->menuItem())
        return own->menuItem()->title();
    return column->title();
}

QString boundKeyPathOfColumn(TableColumn* column)
{
    // A null column gives an empty map and so an empty key path, which bindPointFixerValue treats
    // as unusable.
    const QVariantMap info = column ? column->infoForBinding(BindingName::Value) : QVariantMap();
    return info.value(ObservedKeyPathKey).toString();
}

} // namespace

// Keeps m_pointFixerColumns and the popup items in the same order, so a popup index is an index
// into m_pointFixerColumns. The list is the editable columns sorted by locale-aware title. The
// stable sort keeps table order for equal titles.
void TrackEditorViewController::setupPointFixerColumnSelector()
{
    // Cleared first, like the popup items, so a repeated call does not append the columns twice.
    m_pointFixerColumns.clear();
    for (TableColumn* column : m_outlineView->tableColumns())
        if (column->isEditable())
            m_pointFixerColumns.append(column);
    std::stable_sort(m_pointFixerColumns.begin(), m_pointFixerColumns.end(), [](TableColumn* a, TableColumn* b) {
        return QString::localeAwareCompare(pointFixerMenuTitle(a), pointFixerMenuTitle(b)) < 0;
    });
    m_pointFixerColumn->removeAllItems();
    for (TableColumn* column : m_pointFixerColumns) {
        m_pointFixerColumn->addItemWithTitle(pointFixerMenuTitle(column));
        // A "latitude" column becomes the default only if it is editable; otherwise the default
        // keeps whatever value it had.
        if (column->identifier() == u"latitude")
            m_defaultPointFixerColumn = column;
    }
}

void TrackEditorViewController::pointFixerColumnChosen(const ActionArgument&)
{
    const int index = m_pointFixerColumn->indexOfSelectedItem();
    // An index of -1, when nothing is chosen, or one past the list is ignored.
    if (index >= 0 && index < m_pointFixerColumns.size())
        setSelectedPointFixerColumn(m_pointFixerColumns.at(index));
}

void TrackEditorViewController::setSelectedPointFixerColumn(TableColumn* column)
{
    // Rebinding happens only on a real change. The remembered default and the popup selection are
    // refreshed on every non-null call. A null column unbinds and hides the controls but keeps the
    // old default.
    if (column != m_selectedPointFixerColumn) {
        m_selectedPointFixerColumn = column;
        bindPointFixerValue(column);
    }
    if (column) {
        m_defaultPointFixerColumn = column;
        if (m_pointFixerColumn)
            m_pointFixerColumn->selectItemAtIndex(int(m_pointFixerColumns.indexOf(column)));
    }
}

void TrackEditorViewController::bindPointFixerValue(TableColumn* column)
{
    if (!m_pointFixerValue)
        return;
    // Both controls are unbound before one is rebound, so at most one of them writes to the
    // selection.
    m_pointFixerValue->unbind(BindingName::Value);
    m_pointFixerCheckbox->unbind(BindingName::Value);
    const QString keyPath = boundKeyPathOfColumn(column);
    const bool usable = column && keyPath.startsWith(kPointFixerRowsPrefix);
    // An unusable column hides the popup as well as the value controls.
    m_pointFixerColumn->setHidden(!usable);
    if (!usable) {
        for (View* control : std::initializer_list<View*>{m_pointFixerValueLabel, m_pointFixerValue, m_pointFixerCheckbox})
            control->setHidden(true);
        return;
    }
    // The "-" placeholder shows when the selected rows differ. Enabling is left to
    // enablePointFixerControls, not to the binding.
    QVariantMap options{{BindingOption::RaisesForNotApplicableKeys, true},
                        {BindingOption::ConditionallySetsEditable, false},
                        {BindingOption::ConditionallySetsEnabled, false},
                        {BindingOption::MultipleValuesPlaceholder, QStringLiteral("-")}};
    const QVariantMap columnOptions = column->infoForBinding(BindingName::Value).value(OptionsKey).toMap();
    // The column's value transformer is copied so the field shows the same converted value as the
    // table cell.
    if (columnOptions.contains(BindingOption::ValueTransformer))
        options.insert(BindingOption::ValueTransformer, columnOptions.value(BindingOption::ValueTransformer));
    const QString selectionKeyPath = QStringLiteral("selection.%1").arg(keyPath.mid(kPointFixerRowsPrefix.size()));
    // Button-cell columns are flags: they get the check box titled like the column. Other columns
    // get the text field with the cell's formatter.
    const bool flag = column->dataCell().kind() == Cell::Kind::Button;
    m_pointFixerCheckbox->setHidden(!flag);
    m_pointFixerValueLabel->setHidden(flag);
    m_pointFixerValue->setHidden(flag);
    if (flag) {
        m_pointFixerCheckbox->setTitle(pointFixerMenuTitle(column));
        m_pointFixerCheckbox->bind(BindingName::Value, m_proxyController, selectionKeyPath, options);
    } else {
        m_pointFixerValue->setFormatter(column->dataCell().formatter());
        m_pointFixerValue->bind(BindingName::Value, m_proxyController, selectionKeyPath, options);
    }
}

void TrackEditorViewController::enablePointFixerControls()
{
    if (!m_pointFixerValue)
        return;
    // The controls write to the selection, so they are disabled while no rows are selected.
    const bool rowsSelected = !m_proxyController->selectionIndexPaths().isEmpty();
    for (Control* control : std::initializer_list<Control*>{m_pointFixerColumn, m_pointFixerValue, m_pointFixerCheckbox})
        control->setEnabled(rowsSelected);
}

void TrackEditorViewController::togglePointFixer(const ActionArgument&) { showPointFixer(!m_pointFixerVisible, true); }

void TrackEditorViewController::showPointFixer(bool show, bool animated)
{
    // Calls during a running slide are dropped, so the frames and m_pointFixerVisible cannot
    // disagree mid-animation.
    if (m_pointFixerAnimationRunning || !m_pointFixerContainer || !m_outlineView)
        return;
    View* panel = m_pointFixerContainer;
    View* table = m_outlineView;
    const double height = panel->frame().height();
    const QRectF tableFrame = table->frame();
    // The table's far edge y + height stays put while its near edge moves. Example: a panel of
    // height 60 and a table at y 0 with height 400: show gives the table y 60, height 340; hiding
    // again gives y 0, height 400.
    const double tableTop = tableFrame.y() + tableFrame.height();
    const QRectF panelFrame(panel->frame().x(), show ? 0.0 : -height, panel->frame().width(), height);
    const double tableBottom = show ? height : 0.0;
    // Clamped at 0 so a panel taller than the table cannot give it a negative height.
    const QRectF newTableFrame(tableFrame.x(), tableBottom, tableFrame.width(), std::max(0.0, tableTop - tableBottom));
    m_pointFixerVisible = show;
    m_pointFixerButton->setState(show ? ControlStateValueOn : ControlStateValueOff);
    if (!animated) {
        panel->setFrame(panelFrame);
        table->setFrame(newTableFrame);
        panel->setHidden(!show);
        layOutPointFixerHost();
        return;
    }
    // When showing, the panel starts from its hidden position and is unhidden before it slides.
    // When hiding, it stays visible until the completion block hides it.
    if (show) {
        panel->setFrame(QRectF(panelFrame.x(), -height, panelFrame.width(), height));
        panel->setHidden(false);
    }
    layOutPointFixerHost();
    m_pointFixerAnimationRunning = true;
    // A weak reference lets the completion block find out whether the controller still exists.
    const WeakPtr<Responder> alive(this);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(kPointFixerSlideDuration);
            context.setTimingFunction(show ? TimingFunction::easeOut() : TimingFunction::easeIn());
            Animator(*panel).setFrame(panelFrame);
            Animator(*table).setFrame(newTableFrame);
        },
        [alive, show] {
            auto* editor = dynamic_cast<TrackEditorViewController*>(alive.get());
            if (!editor)
                return;
            // Clearing the flag is what lets the next showPointFixer call run.
            editor->m_pointFixerAnimationRunning = false;
            if (!show && editor->m_pointFixerContainer)
                editor->m_pointFixerContainer->setHidden(true);
        });
}

void TrackEditorViewController::layOutPointFixerHost()
{
    // Centres the host across the panel, truncated to whole units, and pins it at x 0 when it is
    // wider. Example: panel 501, host 300 gives trunc(100.5) = 100.
    const QRectF panel = m_pointFixerContainer->bounds();
    const QRectF host = m_pointFixerHost->frame();
    const double x = panel.width() > host.width() ? std::trunc((panel.width() - host.width()) / 2) : 0.0;
    m_pointFixerHost->setFrame(QRectF(x, 0, host.width(), host.height()));
}
