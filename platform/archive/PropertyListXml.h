#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// The XML form of property lists, behind PropertyList::read and toXml.
// Invalid QVariant / empty array on failure, with the reason in `error`.
QVariant readXmlPropertyList(const QByteArray& data, int maxDepth, QString* error);
QByteArray writeXmlPropertyList(const QVariant& root, QString* error);

} // namespace platform
