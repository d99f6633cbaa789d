// A small program over the platform that tests start as a separate process: a single
// instance that prints what reaches it, a window of one colour for the screenshot harness,
// (`--fill COLOUR [COLOUR AFTER A KEY]`), and the MIME types the desktop's database gives to file names.
#include "platform/ui/Application.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QThread>
#include <QWidget>
#include <cstdio>

namespace {

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString thread()
{
    return QThread::currentThread() == qApp->thread() ? QStringLiteral("main") : QStringLiteral("other");
}

// A window of one colour that takes another at the first key press.
class FillWindow : public QWidget {
public:
    FillWindow(const QColor& colour, const QColor& afterKey) : m_afterKey(afterKey)
    {
        setWindowTitle(QStringLiteral("Probe"));
        setAutoFillBackground(true);
        fill(colour);
        resize(400, 300);
    }

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        if (m_afterKey.isValid())
            fill(m_afterKey);
    }

private:
    void fill(const QColor& colour)
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
    }
    QColor m_afterKey;
};

class RecordingDelegate : public platform::ApplicationDelegate {
public:
    bool applicationShouldOpenUntitledFile() override { return false; }
    bool applicationOpenFile(const QString& path) override
    {
        print(QStringLiteral("open-file %1 %2").arg(path, thread()));
        return true;
    }
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override
    {
        print(QStringLiteral("reopen %1 %2").arg(hasVisibleWindows ? 1 : 0).arg(thread()));
        if (!m_window) {
            m_window = std::make_unique<platform::Window>();
            m_window->makeKeyAndOrderFront();
        }
        return true;
    }

private:
    std::unique_ptr<platform::Window> m_window;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik-probe"));
    QStringList arguments = QApplication::arguments().mid(1);

    if (arguments.value(0) == QLatin1String("--mime-types")) {
        const QMimeDatabase database;
        for (const QString& name : arguments.mid(1)) {
            const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
            print(QStringLiteral("%1 %2 %3").arg(name, type.name(), type.inherits(QStringLiteral("inode/directory")) ? "folder" : "file"));
        }
        return 0;
    }
    if (arguments.value(0) == QLatin1String("--fill")) {
        FillWindow window{QColor(arguments.value(1)), QColor(arguments.value(2))};
        window.show();
        return app.exec();
    }

    platform::SingleInstance instance;
    if (instance.forwardOrListen(arguments, QDir::currentPath()))
        return 0;
    if (!instance.isListening())
        return 2;
    print(QStringLiteral("listening %1").arg(instance.socketPath()));
    RecordingDelegate delegate;
    platform::Application& application = platform::Application::shared();
    application.setDelegate(&delegate);
    application.setURLHandler(QStringLiteral("tarvik-fitbit"),
                              [](const QString& url) { print(QStringLiteral("url %1 %2").arg(url, thread())); });
    application.finishLaunching(arguments);
    return app.exec();
}
