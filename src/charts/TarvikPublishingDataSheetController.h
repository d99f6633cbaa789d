#pragma once

#include "src/charts/TarvikPublishingFolderView.h"
#include "src/windows/base/BaseSheetController.h"

#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

class Activity;
class TarvikDocumentPublishingPreferences;

namespace platform {
class OpenPanel;
class TextField;
} // namespace platform

// What the data sheet tells its delegate (the document) once it has closed.
class TarvikPublishingDataSheetDelegate {
public:
    virtual ~TarvikPublishingDataSheetDelegate() = default;
    virtual void publishingDataSheetDidClose(class TarvikPublishingDataSheetController& sheet) = 0;
};

// The first step of publishing: the output folder and the options, bound to the document's
// publishing preferences. A chosen folder is stored at once, so it stays when the sheet is
// then cancelled. Ends with 1 (Publish) or 0 (Cancel).
class TarvikPublishingDataSheetController : public BaseSheetController {
    PLATFORM_ACTION_TABLE
public:
    using ActivityRef = platform::Ref<Activity>;
    static constexpr long kReturnCodePublish = 1;
    static constexpr long kReturnCodeCancel = 0;

    TarvikPublishingDataSheetController(const platform::Ref<TarvikDocumentPublishingPreferences>& preferences,
                                        platform::Document* document, const ActivityRef& currentActivity,
                                        const QList<ActivityRef>& activities);
    ~TarvikPublishingDataSheetController() override;

    const platform::Ref<TarvikDocumentPublishingPreferences>& preferences() const { return m_preferences; }
    const ActivityRef& currentActivity() const { return m_currentActivity; }
    const QList<ActivityRef>& activities() const { return m_activities; }
    long returnCode() const { return m_returnCode; }
    const std::optional<QUrl>& outputURL() const { return m_outputURL; }
    // Keeps the folder and stores it in the preferences (which take only local absolute paths).
    void setOutputURL(const std::optional<QUrl>& url);

    void publish(const platform::ActionArgument& sender);
    void cancel(const platform::ActionArgument& sender);
    void chooseFolder(const platform::ActionArgument& sender);
    void folderFieldAction(const platform::ActionArgument& sender);
    void didEndSheetWithReturnCode(long returnCode) override;

    // The folder chooser while it is open.
    platform::OpenPanel* openPanel() const { return m_openPanel.get(); }
    // Outlets, set once the window is loaded.
    TarvikPublishingFolderView* folderView() const { return m_folderView; }
    platform::PopUpButton* fileNamesPopUp() const { return m_fileNamesPopUp; }
    platform::Button* publishButton() const { return m_publishButton; }
    platform::Button* cancelButton() const { return m_cancelButton; }

protected:
    void loadWindow() override;

private:
    void openPanelEnded(long response);
    platform::Button* addCheckBox(platform::View& content, const QRectF& frame, const char* key, const char* titleKey);
    platform::TextField* addNumberField(platform::View& content, const QRectF& frame, const char* key);

    platform::Ref<TarvikDocumentPublishingPreferences> m_preferences;
    ActivityRef m_currentActivity;
    QList<ActivityRef> m_activities;
    long m_returnCode = kReturnCodeCancel;
    std::optional<QUrl> m_outputURL;
    std::shared_ptr<platform::OpenPanel> m_openPanel;
    QPointer<TarvikPublishingFolderView> m_folderView;
    QPointer<platform::PopUpButton> m_fileNamesPopUp;
    QPointer<platform::Button> m_publishButton;
    QPointer<platform::Button> m_cancelButton;
};
