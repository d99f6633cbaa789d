#pragma once

#include <QByteArray>
#include <optional>

// zlib and gzip streams. Each function returns empty input unchanged and no value
// when the stream cannot be set up or does not inflate completely. Inflated data may
// carry spare capacity: squeeze what is kept for long.

// Inflation of data read from files or peers stops at this size: a small stream
// can claim gigabytes.
inline constexpr qsizetype kDefaultInflateLimit = qsizetype(512) * 1024 * 1024;

std::optional<QByteArray> zlibDeflate(const QByteArray& data);
// zlib's fastest level: on archives of long tracks several times faster than the default,
// and the stream comes out no larger.
inline constexpr int kZlibFastestLevel = 1;
std::optional<QByteArray> zlibDeflateFast(const QByteArray& data);
// zlib streams only; gzip data gives no value.
std::optional<QByteArray> zlibInflate(const QByteArray& data, qsizetype maximumLength = kDefaultInflateLimit);

std::optional<QByteArray> gzipDeflate(const QByteArray& data);
// gzip or zlib streams, told apart by their header.
std::optional<QByteArray> gzipInflate(const QByteArray& data, qsizetype maximumLength = kDefaultInflateLimit);

// True when the data starts with the gzip magic bytes, for readers that accept both forms.
bool hasGzipHeader(const QByteArray& data);
