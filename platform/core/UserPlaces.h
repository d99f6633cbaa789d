#pragma once

#include <QStringList>
#include <optional>

// The places of the user's system that device sync looks at. Each can be overridden (tests point
// them at temporary trees); an override of none restores the system's answer.
namespace platform::UserPlaces {

// The mounted local volumes, root paths in the system's order.
QStringList mountedLocalVolumePaths();
// The user's application-support folder; empty when the system names none.
QString applicationSupportPath();
// The user's cache folder (XDG cache home); empty when the system names none.
QString cachesPath();
QString homePath();

void overrideMountedLocalVolumePaths(std::optional<QStringList> paths);
void overrideApplicationSupportPath(std::optional<QString> path);
void overrideCachesPath(std::optional<QString> path);
void overrideHomePath(std::optional<QString> path);

} // namespace platform::UserPlaces
