#pragma once

#include "framework/controls/QZHyperLinkTextField.h"
#include "framework/controls/QZUIProgressView.h"
#include "framework/controls/QZViewController.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/Action.h"
#include "platform/ui/TextField.h"

#include <QPointer>
#include <optional>

struct AppLinks;

// One page of the welcome panel of an empty document: a title, a message, for the sync page
// the link to the supported devices and for the progress page a turning progress ring. The
// interface "EmptyDocumentMessage" is laid out in code.
class TarvikEmptyDocumentMessageViewController : public QZViewController {
    PLATFORM_ACTION_TABLE
public:
    enum Mode { Welcome = 0, Sync = 1, Progress = 2, Done = 3 };
    static constexpr double kWidth = 400.0;
    static constexpr double kHeight = 250.0;

    explicit TarvikEmptyDocumentMessageViewController(int mode);
    ~TarvikEmptyDocumentMessageViewController() override;

    static platform::Color headingTextColor();
    static platform::Color messageTextColor();
    // The supported-devices page under the maker's FAQ; empty when the build names no home page.
    static QString supportedDevicesAddress(const AppLinks& links);

    int mode() const { return m_mode; }
    // The welcome page's title of the upgrade button; with it the page offers the upgrade.
    const QString& auxiliaryButtonText() const { return m_auxiliaryButtonText; }
    void setAuxiliaryButtonText(const QString& text);
    // None hides the message label.
    void setMessage(const std::optional<QString>& message);
    void linkClicked(const platform::ActionArgument& sender = nullptr);

    platform::TextField* titleLabel() const { return m_titleLabel; }
    platform::TextField* messageLabel() const { return m_messageLabel; }
    QZHyperLinkTextField* linkLabel() const { return m_linkLabel; }
    QZUIProgressView* progressView() const { return m_progressView; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void updateTexts();

    int m_mode;
    platform::TextAttributes m_titleAttributes;
    platform::TextAttributes m_messageAttributes;
    QString m_auxiliaryButtonText;
    QPointer<platform::TextField> m_titleLabel;
    QPointer<platform::TextField> m_messageLabel;
    QPointer<QZHyperLinkTextField> m_linkLabel;
    QPointer<QZUIProgressView> m_progressView;
};
