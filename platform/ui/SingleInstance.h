#pragma once

#include "platform/ui/InstanceMessage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

namespace platform {

// One running program per user. The first start listens on a local socket in the user's
// runtime folder that only the same user can open; a later start hands its files and URLs
// (or a reopen) to it and ends. Messages are read without blocking, each connection for a
// few seconds at most, and handed to the handler on the main thread in the order they came;
// malformed, oversized or foreign ones are logged and dropped.
class SingleInstance {
public:
    // `name` names the socket file in the runtime folder; by default the application's name.
    explicit SingleInstance(QString name = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    QString socketPath() const { return m_socketPath; }

    // Hands the launch items among `arguments` (or a reopen when there are none) to the
    // running instance: true once it acknowledged them, and the caller exits with 0. False
    // when no instance answered within the timeout; a stale socket is then removed.
    bool forwardToRunningInstance(const QStringList& arguments, const QString& workingDirectory);
    // Becomes the first instance: false when the socket cannot be made (logged).
    bool listen();
    bool isListening() const;

    // Where messages go; by default Application::handleInstanceMessage.
    using Handler = std::function<void(const InstanceMessage&)>;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // The shell's whole decision: forward and answer true (exit with 0), or listen and
    // answer false (go on starting).
    bool forwardOrListen(const QStringList& arguments, const QString& workingDirectory);

    static constexpr int kAnswerTimeoutMilliseconds = 2000;

private:
    void accept();
    QString m_socketPath;
    Handler m_handler;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace platform
