#pragma once

#include <QString>

class QZMapPreferences;
class QZMapProvider;

// The map-info service that tells every map where its tiles come from, counts tiles and logs
// usage. Its host and request hash come from the user defaults and are empty unless the user sets
// them: then no request, count or usage report leaves the machine, and the built-in tile sources
// answer in its place.
namespace QZMapInfoService {

// User-defaults keys: the host ("tiles.example.org", or a base URL with scheme) and the hash.
inline constexpr const char* kHostDefaultsKey = "mapInfoServiceHost";
inline constexpr const char* kHashDefaultsKey = "mapInfoServiceHash";

enum class BuiltInTileSources { Used, NotUsed };

// Sets the map's service values (formats, client, version, hash, tile counter) from the user
// defaults. Without a configured host nothing is sent, and the built-in tile sources answer when
// they are used.
void setupMapInfoService(QZMapPreferences& preferences, BuiltInTileSources builtIn = BuiltInTileSources::Used);

// The base URL of the configured service; empty when there is none or it is not acceptable
// (plain http only to this machine, so the hash never crosses a network in the clear).
QString configuredServiceBase();

// The provider's menu title: a provider without a tile source says that it shows placeholders.
QString menuTitleForProvider(const QZMapProvider& provider);

} // namespace QZMapInfoService
