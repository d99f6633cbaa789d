#pragma once

#include <QString>
#include <QUuid>

// The display name this computer is announced under: the first block of a fresh UUID, a
// "-" and the computer name (its first 20 characters), cut to at most 63 UTF-8 bytes. An
// empty computer name stands in as "Unknown Device".
QString TarvikNetworkPeerNameForComputer(const QString& computerName, const QUuid& uuid = QUuid::createUuid());
