#pragma once

#include <QString>

// The maker's addresses, from the build configuration; empty when the build names none, and
// the menu items that open them are hidden then.
struct AppLinks {
    QString homePage;
    QString forum;
    QString socialPage;
    QString reviewPage;
    // Where a newer version can be downloaded (no updater runs here).
    QString downloadPage;

    // The FAQ page lives under the home page.
    QString faqPage() const;

    static AppLinks fromBuildConfiguration();
};
