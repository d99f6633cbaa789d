#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/SingleInstance.h"
#include "src/app/AppDelegate.h"
#include "src/app/FirstFrameReport.h"
#include "src/app/StartUp.h"
#include "src/network/TarvikNetwork.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    platform::installLogHandler();

    const AppLaunchOptions options = AppLaunchOptions::fromArguments(QApplication::arguments().mid(1));
    platform::SingleInstance instance;
    if (instance.forwardOrListen(options.arguments, QDir::currentPath()))
        return 0;

    startUpLibraries();
    installFirstFrameReportFromEnvironment();
    // The document controller takes the engine when the delegate makes it.
    TarvikNetworkEngine::setSharedNetwork(&TarvikNetwork::sharedNetwork());
    int result = 0;
    {
        AppDelegate delegate(options);
        platform::Application& application = platform::Application::shared();
        application.setDelegate(&delegate);
        application.finishLaunching(options.arguments);
        result = app.exec();
        // Work still queued may hold closed documents and their windows: it runs now, while the
        // delegate and QApplication are still there, not during their teardown.
        platform::MainQueue::drain();
        application.setDelegate(nullptr);
    }
    return result;
}
