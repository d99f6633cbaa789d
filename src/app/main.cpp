#include <QApplication>
#include <QLabel>

#include "platform/core/Log.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    platform::installLogHandler();

    const QString notice = QStringLiteral("Tarvik: application start-up is not built yet; no document is opened.");
    platform::logLine(notice);
    QLabel window(notice);
    window.setMargin(24);
    window.setWindowTitle(QStringLiteral("Tarvik"));
    window.show();
    return app.exec();
}
