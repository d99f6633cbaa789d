#pragma once

#include <QString>

// A named choice of an integer setting, for menus.
struct QZMapPreferenceIndexDescription {
    QString name;
    qint64 index = 0;

    static QZMapPreferenceIndexDescription indexDescriptionWithName(const QString& name, qint64 index)
    {
        return {name, index};
    }
    bool operator==(const QZMapPreferenceIndexDescription&) const = default;
};
