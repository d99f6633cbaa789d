#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// The tile sources the application answers itself when no map-info service is configured: a
// table shipped as resources/maps/tile-sources.json, one map-URL answer per provider name, each
// read through the service answer's checks.
namespace QZMapBuiltInTileSources {

// The provider's URL information; no value for a provider without an open tile source.
std::optional<QVariantMap> answerForProvider(const QString& providerName);
bool hasSourceForProvider(const QString& providerName);

} // namespace QZMapBuiltInTileSources
