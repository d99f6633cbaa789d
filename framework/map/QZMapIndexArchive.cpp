#include "framework/map/QZMapCityIndex.h"
#include "framework/map/QZMapCountryIndex.h"

// Keyed-archive reading and writing of the place index files joins here once the
// project's keyed archiver exists; until then nothing can be read or written.

Ref<QZMapCountry> QZMapCountry::countryWithContentsOfURL(const QString& /*path*/)
{
    return nullptr;
}

bool QZMapCountry::writeToURL(const QString& /*path*/) const
{
    return false;
}

std::unique_ptr<QZMapCountryIndex> QZMapCountryIndex::indexWithContentsOfURL(const QString& /*path*/)
{
    return nullptr;
}

bool QZMapCountryIndex::writeToURL(const QString& /*path*/) const
{
    return false;
}

std::unique_ptr<QZMapCityIndex> QZMapCityIndex::indexWithContentsOfURL(const QString& /*path*/)
{
    return nullptr;
}

bool QZMapCityIndex::writeToURL(const QString& /*path*/) const
{
    return false;
}
