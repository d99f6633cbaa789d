#pragma once

#include "platform/graphics/Color.h"

#include <QHash>
#include <QString>

// The shared list of named colours read from the resource "QZColors" of type "clr":
// one colour a line, "name red green blue [alpha]" in calibrated RGB (0…1); lines
// starting with "#" and lines that do not read are skipped.
class QZColorList {
public:
    static QZColorList& sharedColorList();
    // Reads the list from a file; an unreadable file gives an empty list.
    explicit QZColorList(const QString& path);

    // The colour stored under `name`, or no colour.
    platform::Color colorWithName(const QString& name) const;
    int count() const { return static_cast<int>(m_colors.size()); }

private:
    QHash<QString, platform::Color> m_colors;
};
