#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QStringList>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace tarvik::test {

// Every test starts with an application without key window, main menu or delegate, and
// the desktop menu runner; windows of a test are destroyed with it.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        QCoreApplication::processEvents(); // activation of windows shown earlier, before the test decides
        platform::Application& application = platform::Application::shared();
        application.resetLaunchState();
        application.setMainMenu(nullptr);
        application.setDelegate(nullptr);
        application.setDocumentControllerTarget(nullptr);
        application.setKeyWindow(nullptr);
        application.setMainWindow(nullptr);
        platform::Menu::setRunner(nullptr);
        platform::Event::setCurrentModifierFlags(0);
    }
};

// A view that notes the events and focus requests that reach it.
class RecordingView : public platform::View {
public:
    explicit RecordingView(const QString& name, const QRectF& frame = QRectF()) : View(frame), name(name) {}

    bool acceptsFirstResponder() const override
    {
        if (acceptsOnlyFromKeys) {
            const platform::Event* current = platform::Application::shared().currentEvent();
            return current && current->isKey();
        }
        return accepts;
    }
    void mouseDown(const platform::Event& event) override { note(QStringLiteral("down"), event); }
    void mouseDragged(const platform::Event& event) override { note(QStringLiteral("dragged"), event); }
    void mouseUp(const platform::Event& event) override { note(QStringLiteral("up"), event); }
    void rightMouseDown(const platform::Event& event) override
    {
        note(QStringLiteral("rightDown"), event);
        View::rightMouseDown(event);
    }
    void scrollWheel(const platform::Event& event) override { note(QStringLiteral("wheel"), event); }
    void keyDown(const platform::Event& event) override
    {
        note(QStringLiteral("keyDown"), event);
        View::keyDown(event);
    }

    void note(const QString& what, const platform::Event& event)
    {
        log << what;
        last = event;
    }

    QString name;
    bool accepts = false;
    bool acceptsOnlyFromKeys = false;
    QStringList log;
    platform::Event last;
};

// Records every menu that would pop up and chooses an item itself, without a real popup.
struct MenuRunnerLog {
    struct Shown {
        platform::MenuRunner::Request request;
        // The items as the user would see them: title, enabled, state, hidden.
        struct Item {
            QString title;
            bool enabled;
            int state;
            bool hidden;
        };
        std::vector<Item> items;
    };
    std::vector<Shown> shown;
    // Which item to choose; none by default.
    std::function<platform::MenuItem*(const platform::MenuRunner::Request&)> choose;
};

class RecordingMenuRunner : public platform::MenuRunner {
public:
    explicit RecordingMenuRunner(std::shared_ptr<MenuRunnerLog> log) : m_log(std::move(log)) {}
    platform::MenuItem* popUp(const Request& request) override
    {
        MenuRunnerLog::Shown shown{request, {}};
        for (const auto& item : request.menu->items())
            shown.items.push_back({item->title(), item->isEnabled(), item->state(), item->isHidden()});
        m_log->shown.push_back(shown);
        return m_log->choose ? m_log->choose(request) : nullptr;
    }

private:
    std::shared_ptr<MenuRunnerLog> m_log;
};

inline std::shared_ptr<MenuRunnerLog> installRecordingMenuRunner()
{
    auto log = std::make_shared<MenuRunnerLog>();
    platform::Menu::setRunner(std::make_unique<RecordingMenuRunner>(log));
    return log;
}

// The window as it shows while `open` runs a popup (a menu): the window's picture with the
// popup's drawn over it where it stands; a null image when no popup opened.
inline QImage grabWindowWithPopup(QWidget* windowWidget, const std::function<void()>& open)
{
    QImage composed;
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        composed = windowWidget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&composed);
        painter.drawImage(windowWidget->mapFromGlobal(popup->geometry().topLeft()), popup->grab().toImage());
        painter.end();
        popup->close();
    });
    open();
    return composed;
}

} // namespace tarvik::test
