/*
 * Builds a window-modal dialog with two lists: the allowed identifiers on the left and the
 * toolbar's current items on the right, with command buttons between them and a display-mode
 * chooser below. Each item command changes the Toolbar directly and then calls reload, so the
 * lists are re-read from the toolbar rather than edited in place. Rows in the right list therefore
 * match indices into the toolbar's items. Rows in the left list match m_allowedIdentifiers, which
 * reload refreshes from the delegate.
 */
#include "platform/ui/ToolbarCustomizationDialog.h"

#include "platform/core/Localization.h"
#include "platform/ui/Toolbar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace platform {

ToolbarCustomizationDialog::ToolbarCustomizationDialog(Toolbar& toolbar, QWidget* parent)
    : QDialog(parent), m_toolbar(toolbar)
{
    setWindowTitle(localized(QStringLiteral("Toolbar:Customize Toolbar")));
    // Window-modal blocks input to the parent window only, not to the whole application.
    setWindowModality(Qt::WindowModal);
    auto* grid = new QGridLayout(this);
    m_allowed = new QListWidget(this);
    m_current = new QListWidget(this);
    grid->addWidget(new QLabel(localized(QStringLiteral("Toolbar:Available items")), this), 0, 0);
    grid->addWidget(new QLabel(localized(QStringLiteral("Toolbar:Toolbar items")), this), 0, 2);
    // The lists span rows 1 to 4, so the four buttons in column 1 sit beside them, one per row.
    grid->addWidget(m_allowed, 1, 0, 4, 1);
    grid->addWidget(m_current, 1, 2, 4, 1);

    auto* add = new QPushButton(localized(QStringLiteral("Toolbar:Add")), this);
    auto* remove = new QPushButton(localized(QStringLiteral("Toolbar:Remove")), this);
    auto* up = new QPushButton(localized(QStringLiteral("Toolbar:Move Up")), this);
    auto* down = new QPushButton(localized(QStringLiteral("Toolbar:Move Down")), this);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(up, 3, 1);
    grid->addWidget(down, 4, 1, Qt::AlignTop);
    grid->setRowStretch(4, 1); // the lists take the height, not the labels

    auto* mode = new QComboBox(this);
    mode->addItem(localized(QStringLiteral("Toolbar:Icon and Text")), static_cast<int>(ToolbarDisplayMode::IconAndLabel));
    mode->addItem(localized(QStringLiteral("Toolbar:Icon Only")), static_cast<int>(ToolbarDisplayMode::IconOnly));
    mode->addItem(localized(QStringLiteral("Toolbar:Text Only")), static_cast<int>(ToolbarDisplayMode::LabelOnly));
    // Each combo entry carries its mode as int data. The Default mode has no entry, so findData
    // returns -1 and the first entry (Icon and Text) is shown.
    const int current = mode->findData(static_cast<int>(m_toolbar.displayMode()));
    mode->setCurrentIndex(current < 0 ? 0 : current);
    auto* defaults = new QPushButton(localized(QStringLiteral("Toolbar:Restore Default Set")), this);
    auto* done = new QPushButton(localized(QStringLiteral("Toolbar:Done")), this);
    done->setDefault(true);
    grid->addWidget(new QLabel(localized(QStringLiteral("Toolbar:Show")), this), 5, 0);
    grid->addWidget(mode, 6, 0);
    grid->addWidget(defaults, 6, 1);
    grid->addWidget(done, 6, 2, Qt::AlignRight);

    // Each button reads the current row when it is clicked. With no selection the row is -1, which
    // addAllowedItem rejects.
    connect(add, &QPushButton::clicked, this, [this] { addAllowedItem(m_allowed->currentRow()); });
    connect(remove, &QPushButton::clicked, this, [this] { removeItem(m_current->currentRow()); });
    // Up targets row - 1, so from row 0 the target is -1 and moveItem ignores it. Down from the
    // last row targets the item count and is ignored too.
    connect(up, &QPushButton::clicked, this, [this] { moveItem(m_current->currentRow(), m_current->currentRow() - 1); });
    connect(down, &QPushButton::clicked, this, [this] { moveItem(m_current->currentRow(), m_current->currentRow() + 1); });
    connect(defaults, &QPushButton::clicked, this, [this] { restoreDefaults(); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // This is connected after the initial index was set above, so filling the combo sends nothing
    // to the toolbar. Later selections apply the mode at once, without a reload.
    connect(mode, &QComboBox::currentIndexChanged, this, [this, mode](int) {
        m_toolbar.setDisplayMode(static_cast<ToolbarDisplayMode>(mode->currentData().toInt()));
    });
    resize(520, 340);
}

// Prefers the label of an item already in the toolbar. Otherwise a standard space or separator is
// made locally, because its palette label comes from the ToolbarItem constructor, and any other
// identifier is asked of the delegate with willBeInserted false. The raw identifier is the last
// fallback.
QString ToolbarCustomizationDialog::paletteLabel(const QString& identifier) const
{
    if (ToolbarItemRef item = m_toolbar.itemWithIdentifier(identifier))
        return item->paletteLabel();
    if (ToolbarDelegate* delegate = m_toolbar.delegate()) {
        ToolbarItemRef sample = identifier == ToolbarFlexibleSpaceItemIdentifier || identifier == ToolbarSpaceItemIdentifier
                                        || identifier == ToolbarSeparatorItemIdentifier
                                    ? std::make_shared<ToolbarItem>(identifier)
                                    : delegate->itemForItemIdentifier(m_toolbar, identifier, false);
        if (sample)
            return sample->paletteLabel();
    }
    return identifier;
}

void ToolbarCustomizationDialog::reload()
{
    ToolbarDelegate* delegate = m_toolbar.delegate();
    m_allowedIdentifiers = delegate ? delegate->allowedItemIdentifiers(m_toolbar) : QStringList();
    // The rows are saved before clear resets them, then restored clamped to the new counts. For
    // example, row 5 with 3 items left becomes row 2. An empty list gives min(row, -1) = -1,
    // meaning no selection.
    const int allowedRow = m_allowed->currentRow();
    const int currentRow = m_current->currentRow();
    m_allowed->clear();
    for (const QString& identifier : m_allowedIdentifiers)
        m_allowed->addItem(paletteLabel(identifier));
    m_current->clear();
    for (const ToolbarItemRef& item : m_toolbar.items())
        m_current->addItem(item->paletteLabel());
    m_allowed->setCurrentRow(std::min(allowedRow, m_allowed->count() - 1));
    m_current->setCurrentRow(std::min(currentRow, m_current->count() - 1));
}

void ToolbarCustomizationDialog::addAllowedItem(int allowedRow)
{
    if (allowedRow < 0 || allowedRow >= m_allowedIdentifiers.size())
        return;
    // Inserts after the selected toolbar item, or at the end when none is selected. With 4 items
    // and row 1 selected, the new item goes to index 2.
    const int at = m_current->currentRow() < 0 ? static_cast<int>(m_toolbar.items().size()) : m_current->currentRow() + 1;
    m_toolbar.insertItemWithItemIdentifier(m_allowedIdentifiers[allowedRow], at);
    reload();
    // The toolbar may skip the identifier, so the row to select is clamped to what the list
    // actually holds after reload.
    m_current->setCurrentRow(std::min(at, m_current->count() - 1));
}

void ToolbarCustomizationDialog::removeItem(int row)
{
    m_toolbar.removeItemAtIndex(row);
    reload();
}

void ToolbarCustomizationDialog::moveItem(int from, int to)
{
    if (to < 0 || to >= static_cast<int>(m_toolbar.items().size()))
        return;
    m_toolbar.moveItem(from, to);
    reload();
    // The moved item stays selected at its new row, so repeated Up or Down clicks keep moving the
    // same item.
    m_current->setCurrentRow(to);
}

void ToolbarCustomizationDialog::restoreDefaults()
{
    m_toolbar.restoreDefaultItems();
    reload();
}

} // namespace platform
