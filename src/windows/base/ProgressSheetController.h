#pragma once

#include "src/windows/base/BaseSheetController.h"
#include "framework/controls/QZSimpleImageView.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QPointer>

// The generic progress sheet: the application's icon, a main and a sub message, the round
// indicator and a stop button. Without a sub message or a button title the sheet shrinks by
// their rows.
class ProgressSheetController : public BaseSheetController {
    PLATFORM_ACTION_TABLE
public:
    static inline const QString kFormName = QStringLiteral("ProgressSheet");

    explicit ProgressSheetController(platform::Document* document);

    // Texts of the sheet; a null text leaves its field out.
    virtual QString mainMessage() const { return {}; }
    virtual QString subMessage() const { return {}; }
    virtual QString buttonTitle() const { return {}; }
    virtual void stopProgressClicked(const platform::ActionArgument& sender);

    // A message (not null) becomes the sub message; a negative progress shows the turning
    // indicator, any other the share reached (animated).
    void updateProgressWithMessage(const QString& message, double progress);
    void dismissProgress();
    void didEndSheetWithReturnCode(long returnCode) override;

    // Outlets, set once the window is loaded.
    QZSimpleImageView* iconView() const { return m_iconView; }
    platform::TextField* mainMessageField() const { return m_mainMessage; }
    platform::TextField* subMessageField() const { return m_subMessage; }
    platform::Button* stopButton() const { return m_stopButton; }
    QZUIProgressView* progressIndicator() const { return m_progressIndicator; }

protected:
    void loadWindow() override;
    void awakeFromNib() override;

private:
    void stopAction(const platform::ActionArgument& sender);

    QPointer<QZSimpleImageView> m_iconView;
    QPointer<platform::TextField> m_mainMessage;
    QPointer<platform::TextField> m_subMessage;
    QPointer<platform::Button> m_stopButton;
    QPointer<QZUIProgressView> m_progressIndicator;
};

// The progress of a long save of the document: follows the data root's saving progress,
// which may be posted from the saving thread.
class DocumentSaveProgressSheetController : public ProgressSheetController {
public:
    explicit DocumentSaveProgressSheetController(platform::Document* document);
    QString mainMessage() const override;
    // On any thread: hands the figures to the main queue, where a positive total updates the
    // sheet unless it has gone by then.
    static void documentLoadingProgressNotification(const platform::WeakPtr<DocumentSaveProgressSheetController>& sheet,
                                                    const platform::Notification& notification);

private:
    platform::NotificationObservation m_progressObservation;
};
