/*
 * Declares a sheet that asks for the name of a summary configuration, and the delegate it reports
 * to when the sheet ends. The controller is made with an item key, the current name (which may be
 * absent), whether the item is new, and optionally a document. It keeps the name being edited
 * apart from the original so the end callback can report both a `changed` flag and the new name.
 * Its widgets are held in QPointer fields, which read as null once the widgets are destroyed.
 */
#pragma once

#include "src/windows/base/BaseSheetController.h"

#include <QPointer>
#include <optional>

class TarvikSummaryConfigurationSheetController;

namespace platform {
class Button;
class TextField;
} // namespace platform

// Derives virtually from platform::Weakable, so a class that mixes this protocol in with other
// Weakable bases still has a single Weakable part.
class TarvikSummaryConfigurationSheetControllerDelegate : public virtual platform::Weakable {
public:
    ~TarvikSummaryConfigurationSheetControllerDelegate() override = default;
    // `changed` only for Done with a name that is not empty and not the original one.
    virtual void tarvikSummaryConfigurationSheetControllerDidEnd(TarvikSummaryConfigurationSheetController& sheet,
                                                                 long returnCode, bool changed,
                                                                 const std::optional<QString>& newName) = 0;
};

// Asks for the name of a new summary configuration, or a new name for an existing one.
class TarvikSummaryConfigurationSheetController : public BaseSheetController {
    PLATFORM_ACTION_TABLE
public:
    TarvikSummaryConfigurationSheetController(const QString& itemKey, const std::optional<QString>& name, bool newItem,
                                              platform::Document* document = nullptr);

    const QString& itemKey() const { return m_itemKey; }
    const std::optional<QString>& originalName() const { return m_originalName; }
    const std::optional<QString>& configurationName() const { return m_configurationName; }
    void setConfigurationName(const std::optional<QString>& name);
    bool isNewItem() const { return m_isNewItem; }
    platform::TextField* nameField() const { return m_nameField; }
    platform::Button* actionButton() const { return m_actionButton; }
    platform::Button* cancelButton() const { return m_cancelButton; }

    void done(const platform::ActionArgument& sender);
    void cancelOperation(const platform::ActionArgument& sender);
    void didEndSheetWithReturnCode(long returnCode) override;

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    QString m_itemKey;
    std::optional<QString> m_originalName;
    // The name being edited, kept apart from m_originalName; the delegate's `changed` flag is
    // defined against the original.
    std::optional<QString> m_configurationName;
    bool m_isNewItem = false;
    QPointer<platform::TextField> m_nameField;
    QPointer<platform::TextField> m_fieldLabel;
    QPointer<platform::Button> m_cancelButton;
    QPointer<platform::Button> m_actionButton;
};
