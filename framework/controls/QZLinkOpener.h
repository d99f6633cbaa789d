#pragma once

#include <QString>
#include <QUrl>

// Opens the addresses of links that text shows. Links may come from downloaded or stored
// data, so only web and mail addresses (and the application's own scheme, once set) are
// handed to the desktop; anything else is refused with a log line.
class QZLinkOpener {
public:
    virtual ~QZLinkOpener() = default;

    // Hands a checked address to the desktop.
    virtual void openURL(const QUrl& url) = 0;

    // The opener in use: the desktop's unless a test set another (null restores it).
    static QZLinkOpener& shared();
    static void setShared(QZLinkOpener* opener);
    // A scheme of the application's own that links may also open (empty: none).
    static void setApplicationScheme(const QString& scheme);

    static bool isAllowed(const QUrl& url);
    // Opens the address when it is allowed; false (logged) when it is not.
    static bool openLink(const QString& address);
};

// Opens through the desktop's URL handlers.
class QZDesktopLinkOpener : public QZLinkOpener {
public:
    void openURL(const QUrl& url) override;
};
