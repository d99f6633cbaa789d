#include "framework/map/QZMapCountryNames.h"

#include "platform/core/Localization.h"

std::optional<QString> QZMapLocalizedCountryName(const QString& iso3Code)
{
    // A text no table holds tells a missing entry from a translation.
    static const QString missing = QStringLiteral("\x01");
    const QString name = platform::localizedString(iso3Code, missing, QStringLiteral("Countries"));
    if (name == missing)
        return std::nullopt;
    return name;
}
