/*
 * Implements a toolbar's strip as a private QWidget that refers back to its Toolbar and lays out
 * one horizontal row from the toolbar's items. Toolbar::widget creates the strip lazily.
 * rebuildView, called from itemChanged, tears the row down and rebuilds it from the current items
 * and the display, size and selection settings. Item controls are lent to the strip and handed
 * back on each rebuild, while buttons and separators belong to the strip. height gives a fixed
 * value per display and size mode, independent of the strip's widgets.
 */
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Toolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

// The strip of buttons and controls a toolbar shows above its window's content.
namespace platform {

class Toolbar::View : public QWidget {
public:
    explicit View(Toolbar& toolbar) : m_toolbar(toolbar)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 2, 8, 2);
        layout->setSpacing(6);
        setAutoFillBackground(false);
    }

    void rebuild()
    {
        QLayout* row = layout();
        // takeAt(0) empties the layout from the front until it returns null. Each layout entry is
        // deleted, but its widget is first either handed back or scheduled for deletion.
        while (QLayoutItem* entry = row->takeAt(0)) {
            if (QWidget* widget = entry->widget()) {
                // Detached controls have no parent again, so the item's destructor or setView will
                // delete them later.
                if (isItemControl(widget))
                    widget->setParent(nullptr); // the item keeps its control
                else {
                    // hide makes the old widget vanish now, because deleteLater only deletes it
                    // once control returns to the event loop.
                    widget->hide();
                    widget->deleteLater(); // may be the button whose click rebuilt the strip
                }
            }
            delete entry;
        }
        auto* box = static_cast<QHBoxLayout*>(row);
        for (const ToolbarItemRef& item : m_toolbar.items())
            add(*box, item);
        // Without a flexible space, a trailing stretch packs the items to the left. With one, the
        // flexible space takes the extra width instead.
        if (!hasFlexibleSpace())
            box->addStretch(1);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), SystemColors::windowBackground().toQColor());
        // The separator is a one-pixel line along the bottom edge.
        if (m_toolbar.showsBaselineSeparator())
            painter.fillRect(QRect(0, height() - 1, width(), 1), SystemColors::grid().toQColor());
    }

private:
    bool isItemControl(QWidget* widget) const
    {
        for (const ToolbarItemRef& item : m_toolbar.items())
            if (item->view() == widget)
                return true;
        return false;
    }

    bool hasFlexibleSpace() const
    {
        for (const ToolbarItemRef& item : m_toolbar.items())
            if (item->itemIdentifier() == ToolbarFlexibleSpaceItemIdentifier)
                return true;
        return false;
    }

    void add(QHBoxLayout& box, const ToolbarItemRef& item)
    {
        const QString& identifier = item->itemIdentifier();
        // Flexible spaces become stretches that share the free width equally. Fixed spaces are 16
        // pixels wide. Separators are sunken vertical lines owned by the strip.
        if (identifier == ToolbarFlexibleSpaceItemIdentifier) {
            box.addStretch(1);
        } else if (identifier == ToolbarSpaceItemIdentifier) {
            box.addSpacing(16);
        } else if (identifier == ToolbarSeparatorItemIdentifier) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            box.addWidget(line);
        } else if (QWidget* control = item->view()) {
            // Once it is parented here, the item no longer deletes the control. An empty min or
            // max size (width or height zero or less) leaves the control's own limit in place.
            control->setParent(this);
            if (!item->minSize().isEmpty())
                control->setMinimumSize(item->minSize().toSize());
            if (!item->maxSize().isEmpty())
                control->setMaximumSize(item->maxSize().toSize());
            control->setToolTip(item->toolTip());
            control->setEnabled(item->isEnabled());
            box.addWidget(control, 0, Qt::AlignVCenter);
            // setParent hides a widget, so the control must be shown again.
            control->show();
        } else {
            box.addWidget(makeButton(item), 0, Qt::AlignVCenter);
        }
    }

    QToolButton* makeButton(const ToolbarItemRef& item)
    {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setText(item->label());
        button->setToolTip(item->toolTip());
        button->setEnabled(item->isEnabled());
        // Small size mode uses 18-pixel icons; the other modes use 24.
        const bool small = m_toolbar.sizeMode() == ToolbarSizeMode::Small;
        button->setIconSize(small ? QSize(18, 18) : QSize(24, 24));
        if (!item->image().isNull())
            button->setIcon(QIcon(QPixmap::fromImage(item->image().bitmap())));
        // Default and IconAndLabel both put the label under the icon.
        switch (m_toolbar.displayMode()) {
        case ToolbarDisplayMode::IconOnly: button->setToolButtonStyle(Qt::ToolButtonIconOnly); break;
        case ToolbarDisplayMode::LabelOnly: button->setToolButtonStyle(Qt::ToolButtonTextOnly); break;
        default: button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
        }
        const QString identifier = item->itemIdentifier();
        // Only the button of the selected identifier is checkable, and it starts checked. With an
        // empty selection, no button is checkable.
        button->setCheckable(!m_toolbar.selectedItemIdentifier().isEmpty() && identifier == m_toolbar.selectedItemIdentifier());
        button->setChecked(button->isCheckable());
        // The handler holds the item weakly, so a click on a button that outlives its item, such
        // as one still waiting for deleteLater, does nothing.
        std::weak_ptr<ToolbarItem> weak = item;
        QObject::connect(button, &QToolButton::clicked, button, [this, weak] {
            if (ToolbarItemRef clicked = weak.lock()) {
                // A click first selects the item when the delegate lists its identifier as
                // selectable, then sends the item's action.
                if (m_toolbar.delegate() && m_toolbar.delegate()->selectableItemIdentifiers(m_toolbar).contains(clicked->itemIdentifier()))
                    m_toolbar.setSelectedItemIdentifier(clicked->itemIdentifier());
                clicked->performAction();
            }
        });
        return button;
    }

    Toolbar& m_toolbar;
};

QWidget* Toolbar::widget()
{
    // The strip is created on first request and filled at once. m_view is a QPointer, so if the
    // strip's parent deletes it, the next call creates a new one.
    if (!m_view) {
        auto* view = new View(*this);
        m_view = view;
        view->rebuild();
    }
    return m_view.data();
}

// For example, IconOnly with Small gives 32, and LabelOnly at regular size gives 28. Default and
// IconAndLabel give 56, or 46 when small.
double Toolbar::height() const
{
    const bool small = m_sizeMode == ToolbarSizeMode::Small;
    switch (m_displayMode) {
    case ToolbarDisplayMode::IconOnly: return small ? 32 : 40;
    case ToolbarDisplayMode::LabelOnly: return small ? 24 : 28;
    default: return small ? 46 : 56;
    }
}

void Toolbar::rebuildView()
{
    // There is nothing to rebuild until widget has created the strip.
    if (m_view)
        static_cast<View*>(m_view.data())->rebuild();
}

void Toolbar::itemChanged(ToolbarItem&)
{
    // Any change to any item rebuilds the whole strip.
    rebuildView();
}

} // namespace platform
