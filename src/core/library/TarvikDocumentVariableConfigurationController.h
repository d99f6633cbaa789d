#pragma once

#include "src/core/library/ConfigurationPopup.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include "platform/ui/Action.h"

class TarvikDocumentVariableConfigurationController;

// The host of a configuration menu carries out what the user chose and then rebuilds the
// menu (setupConfigurationsMenu).
class TarvikDocumentVariableConfigurationControllerDelegate {
public:
    virtual ~TarvikDocumentVariableConfigurationControllerDelegate() = default;
    // Rename chosen; the controller always passes isNewItem NO.
    virtual void variableConfigurationControllerRequestsEditConfigurationItemWithKey(
        TarvikDocumentVariableConfigurationController& controller, const QString& key, const QString& name,
        bool isNewItem) = 0;
    virtual void variableConfigurationControllerRequestsNewConfiguration(
        TarvikDocumentVariableConfigurationController& controller) = 0;
    virtual void variableConfigurationControllerRequestsRemovalOfActiveConfiguration(
        TarvikDocumentVariableConfigurationController& controller) = 0;
    // A configuration entry was chosen; none for an entry that names none.
    virtual void variableConfigurationControllerRequestsSetActiveConfigurationKey(
        TarvikDocumentVariableConfigurationController& controller, const std::optional<QString>& key) = 0;
};

// Fills the host's pop-up button with the named configurations so that the user can switch
// the active one and, where editing is allowed, add, rename and delete configurations. It
// changes nothing itself: every choice goes to the delegate. Main thread.
class TarvikDocumentVariableConfigurationController : public platform::ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    TarvikDocumentVariableConfigurationController(TarvikDocumentVariableConfiguration::Ref configuration,
                                                  TarvikDocumentVariableConfigurationControllerDelegate* delegate);

    const TarvikDocumentVariableConfiguration::Ref& configuration() const { return m_configuration; }
    TarvikDocumentVariableConfigurationControllerDelegate* delegate() const { return m_delegate; }
    const std::shared_ptr<ConfigurationPopup>& popupButton() const { return m_popupButton; }
    void setPopupButton(std::shared_ptr<ConfigurationPopup> popupButton) { m_popupButton = std::move(popupButton); }
    bool canEditConfigurations() const { return m_canEditConfigurations; }
    void setCanEditConfigurations(bool value) { m_canEditConfigurations = value; }
    const QList<QVariantMap>& sortedConfigurationInfo() const { return m_sortedConfigurationInfo; }
    void setSortedConfigurationInfo(QList<QVariantMap> info) { m_sortedConfigurationInfo = std::move(info); }

    // The configuration's info entries sorted by name in the user's locale.
    void setupConfigurationInfo();
    // Rebuilds the pop-up button's menu from the configuration.
    void setupConfigurationsMenu();

    // ---- menu actions ----
    void setActiveConfiguration(const platform::ActionArgument& sender);
    void addNewConfiguration();
    void renameActiveConfiguration();
    void removeActiveConfiguration();

private:
    void addCommand(const char* titleKey, const QString& action);
    static QString keyOfEntry(const QVariantMap& entry);

    TarvikDocumentVariableConfiguration::Ref m_configuration;
    TarvikDocumentVariableConfigurationControllerDelegate* m_delegate;
    std::shared_ptr<ConfigurationPopup> m_popupButton;
    bool m_canEditConfigurations = true;
    QList<QVariantMap> m_sortedConfigurationInfo;
};
