#pragma once

#include <QString>
#include <QStringList>

// The maker's addresses, from the build configuration; empty when the build names none, and
// the menu items that open them are hidden then.
struct AppLinks {
    QString homePage;
    QString forum;
    QString socialPage;
    QString reviewPage;
    // Where a newer version can be downloaded (no updater runs here).
    QString downloadPage;
    // The server of the notice files (next version, phone app).
    QString noticeServer;

    // The FAQ page lives under the home page.
    QString faqPage() const;
    // The hosts of these addresses: a notice may only point to one of them.
    QStringList makerHosts() const;

    static AppLinks fromBuildConfiguration();
};
