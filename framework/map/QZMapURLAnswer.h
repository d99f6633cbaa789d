#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QVariantMap>
#include <optional>

// The body of a map-URL service answer: Base64 (other characters ignored) of gzip or zlib data
// holding a JSON object with "loresURL", "hiresURL" (strings) and "subdomains" (array).
namespace QZMapURLAnswer {

inline constexpr qsizetype kMaximumAnswerLength = 64 * 1024;
inline constexpr qsizetype kMaximumInflatedLength = 1024 * 1024;

// The URL information to keep: templates completed with their missing placeholders, an empty
// "hiresURL" removed, other keys kept. No value for anything short of a sound answer, including
// templates that are not http or https URLs with a host and subdomains that are not DNS labels.
std::optional<QVariantMap> parse(const QByteArray& body);
// The same checks for an answer already decoded (the application's own table of tile sources).
std::optional<QVariantMap> parseObject(const QJsonObject& object);

} // namespace QZMapURLAnswer
