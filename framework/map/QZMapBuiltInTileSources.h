#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// The tile sources the application answers itself when no map-info service is configured: a
// table shipped as resources/maps/tile-sources.json, one map-URL answer per provider name, each
// read through the service answer's checks.
namespace QZMapBuiltInTileSources {

// The environment variable that keeps these tiles on this machine (tests, the screenshot
// harness): a loopback base URL ("http://127.0.0.1:8080") takes the place of every template's
// scheme and host; any other value turns the table off. Unset, the table is used as shipped.
inline constexpr const char* kHostOverrideVariable = "TARVIK_TILE_HOST_OVERRIDE";

// The template on the base: "https://{s}.a.org/{z}/{x}/{y}.png" on "http://127.0.0.1:8080" gives
// "http://127.0.0.1:8080/{s}.a.org/{z}/{x}/{y}.png", so that the original host stays visible.
// Empty for a base that is not an http or https URL of a loopback host.
QString reroutedTemplate(const QString& urlTemplate, const QString& base);

// The provider's URL information; no value for a provider without an open tile source.
std::optional<QVariantMap> answerForProvider(const QString& providerName);
bool hasSourceForProvider(const QString& providerName);

} // namespace QZMapBuiltInTileSources
