#include "framework/map/QZMapCountryNames.h"

// The application's string-table lookup joins here once it exists; until then every
// country shows the table's English name.
std::optional<QString> QZMapLocalizedCountryName(const QString& /*iso3Code*/)
{
    return std::nullopt;
}
