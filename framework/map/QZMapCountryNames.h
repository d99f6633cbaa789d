#pragma once

#include <QString>

#include <optional>

// The translation of a three-letter country code in the "Countries" string table,
// or nothing when the table has no entry for it.
std::optional<QString> QZMapLocalizedCountryName(const QString& iso3Code);
