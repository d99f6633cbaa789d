#pragma once

#include <QString>

namespace platform {

// The application's read-only resources (string tables, images, colour list, place index).
// Looked up in $TARVIK_RESOURCES, then beside the executable (../share/tarvik/resources),
// then in the source tree's resources folder for builds that run uninstalled.
namespace Bundle {

QString resourcesPath();

// Path of "<name>.<type>" under the resources folder (optionally a subfolder), or empty when absent.
QString pathForResource(const QString& name, const QString& type, const QString& subdirectory = {});

// Overrides the resources folder (tests); empty restores the default lookup.
void setResourcesPath(const QString& path);

} // namespace Bundle
} // namespace platform
