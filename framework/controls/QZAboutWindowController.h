#pragma once

#include "framework/controls/QZSimpleImageView.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowController.h"

#include <QPointer>
#include <memory>
#include <optional>

// What the About panel shows of the application: its name, version and build, copyright and
// the path of its credits document (empty for none).
struct QZAboutInfo {
    QString name;
    QString shortVersion;
    QString bundleVersion;
    QString copyright;
    QString creditsPath;
    // The running application's, with the version and build number that the build set.
    static QZAboutInfo mainBundle();
};

// The credits document as text with attributes; nothing when it is missing, unreadable or empty.
std::optional<platform::AttributedString> QZAttributedStringFromHTMLFile(const QString& path);

// The About panel's window: borderless, see-through around its rounded content, floating,
// movable by its background.
class QZAboutWindow : public platform::Panel {
public:
    explicit QZAboutWindow(const QRectF& contentRect);
};

// The small round close button of a borderless panel.
class QZWindowCloseButton : public platform::Button {
public:
    static constexpr double kSide = 14.0;
    explicit QZWindowCloseButton(const QRectF& frame = QRectF(0, 0, kSide, kSide));
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
};

// The About panel; one shared controller while it is open.
class QZAboutWindowController : public platform::WindowController {
    PLATFORM_ACTION_TABLE
public:
    static inline const QString kFormName = QStringLiteral("QZAbout");
    static constexpr double kCornerRadius = 12.0;

    explicit QZAboutWindowController(QZAboutInfo info = QZAboutInfo::mainBundle());
    ~QZAboutWindowController() override;

    // Makes the shared controller on first use and brings its panel to the front as key window.
    static void showAboutWindow();
    static QZAboutWindowController* sharedController();

    // Closes the panel and lets the shared controller go after the current event.
    void closeWindowButtonClicked(const platform::ActionArgument& sender);

    QZSimpleImageView* iconView() const { return m_iconView; }
    platform::TextField* nameLabel() const { return m_nameLabel; }
    platform::TextField* versionLabel() const { return m_versionLabel; }
    platform::TextField* copyrightLabel() const { return m_copyrightLabel; }
    platform::TextField* creditsLabel() const { return m_creditsLabel; }
    platform::Button* closeButton() const { return m_closeButton; }
    QZWindowCloseButton* windowCloseButton() const { return m_windowCloseButton; }

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    QZAboutInfo m_info;
    QPointer<QZSimpleImageView> m_iconView;
    QPointer<platform::TextField> m_nameLabel;
    QPointer<platform::TextField> m_versionLabel;
    QPointer<platform::TextField> m_copyrightLabel;
    QPointer<platform::TextField> m_creditsLabel;
    QPointer<platform::Button> m_closeButton;
    QPointer<QZWindowCloseButton> m_windowCloseButton;
};
