#pragma once

#include "framework/services/QZRemoteNotificationController.h"

#include <QStringList>
#include <memory>

class TarvikRemoteNotificationWindowController;

// One of the maker's notices: its file below the notice server and its user-defaults keys.
struct TarvikRemoteNotice {
    QString path;
    QString skipKey;
    QString shownKey;

    static const TarvikRemoteNotice& upgrade();
    static const TarvikRemoteNotice& phoneApp();
};

// A notice of the maker: the file names a page, which opens in the web browser beside a small
// notice window. Only an https page on one of the maker's hosts is shown.
class TarvikRemoteNotificationController : public QZRemoteNotificationController {
public:
    static constexpr double kRepeatInterval = 43200.0;

    TarvikRemoteNotificationController(TarvikRemoteNotice notice, QStringList makerHosts);
    ~TarvikRemoteNotificationController() override;

    // Checks the notice file below the notice server's address (empty: logged, nothing checked).
    void checkNotice(const QString& noticeServerAddress, bool force);
    // {"%lang%": the language part of the maker's addresses}.
    static QVariantMap noticeParameters();

    // Every parameter key in the text replaced by its value.
    QString replaceURLParameters(const QString& text) const;
    // The page address of a notice file, empty when it is not one to show.
    QString acceptedAddress(const QByteArray& data) const;

    TarvikRemoteNotificationWindowController* windowController() const { return m_windowController.get(); }

protected:
    bool checkDownloadedData(const QByteArray& data) override;
    void showNotificationWithData(const QByteArray& data) override;
    void orderFrontNotification() override;

private:
    TarvikRemoteNotice m_notice;
    QStringList m_makerHosts;
    std::unique_ptr<TarvikRemoteNotificationWindowController> m_windowController;
};
