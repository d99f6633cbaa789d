#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace platform {

class Toolbar;

// Lets the user choose a toolbar's items among the allowed ones: adds, removes and reorders
// them and restores the default set. Every change applies to the toolbar at once.
class ToolbarCustomizationDialog : public QDialog {
public:
    ToolbarCustomizationDialog(Toolbar& toolbar, QWidget* parent);

    // Reads the toolbar's items and the allowed ones again.
    void reload();
    // The user's commands, also the buttons' and usable by tests.
    void addAllowedItem(int allowedRow);
    void removeItem(int row);
    void moveItem(int from, int to);
    void restoreDefaults();

    QListWidget* allowedList() const { return m_allowed; }
    QListWidget* currentList() const { return m_current; }

private:
    QString paletteLabel(const QString& identifier) const;
    Toolbar& m_toolbar;
    QListWidget* m_allowed = nullptr;
    QListWidget* m_current = nullptr;
    QStringList m_allowedIdentifiers;
};

} // namespace platform
