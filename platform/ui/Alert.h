#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/ModalResponse.h"
#include "platform/ui/ModalSession.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;
class QWidget;

namespace platform {

class Window;

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

// A message that asks the user: a sheet on a window or application-modal. Its buttons answer
// 1000, 1001, … in the order they were added; Return presses the first, Escape the one set as
// the escape button, else the one titled "Cancel" (nothing without one). An alert without
// buttons gets one OK button.
class Alert {
public:
    Alert();
    ~Alert();
    Alert(const Alert&) = delete;
    Alert& operator=(const Alert&) = delete;

    const QString& messageText() const { return m_messageText; }
    void setMessageText(const QString& text) { m_messageText = text; }
    const QString& informativeText() const { return m_informativeText; }
    void setInformativeText(const QString& text) { m_informativeText = text; }
    AlertStyle alertStyle() const { return m_style; }
    void setAlertStyle(AlertStyle style) { m_style = style; }
    // Without one the alert shows its style's standard icon.
    const Image& icon() const { return m_icon; }
    void setIcon(const Image& icon) { m_icon = icon; }

    QPushButton* addButtonWithTitle(const QString& title);
    std::vector<QPushButton*> buttons() const;
    // The button Escape presses (one of this alert's).
    void setEscapeButton(QPushButton* button);

    bool showsSuppressionButton() const { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows) { m_showsSuppressionButton = shows; }
    QCheckBox* suppressionButton();
    // Shown between the texts and the buttons; the alert owns it.
    QWidget* accessoryView() const { return m_accessory.data(); }
    void setAccessoryView(QWidget* view);

    // Builds the window from the texts and buttons; showing does it too.
    void layout();
    Window* window();

    using Completion = std::function<void(long response)>;
    void beginSheetModalForWindow(Window& window, Completion completion);
    // Runs until a button answers; the platform clock's timers keep running meanwhile.
    long runModal();
    // What pressing a button does: ends the alert with its answer.
    void respond(long response);
    bool isRunning() const;

private:
    class AlertWindow;
    QPushButton* buttonForKey(bool cancel) const;
    QString m_messageText;
    QString m_informativeText;
    AlertStyle m_style = AlertStyle::Warning;
    Image m_icon;
    bool m_showsSuppressionButton = false;
    QPointer<QWidget> m_accessory;
    std::unique_ptr<AlertWindow> m_window;
    std::vector<QPointer<QPushButton>> m_buttons;
    QPointer<QCheckBox> m_suppression;
    QPointer<QPushButton> m_escapeButton;
    bool m_laidOut = false;
    // Declared after the window: a session still running at destruction ends with it shown.
    ModalSession m_session{0};
};

} // namespace platform
