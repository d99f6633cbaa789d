#pragma once

#include <QString>

namespace platform {

// The currency text of an amount in a locale ("$12.50" in American English,
// "12,50 €" in German), with the locale's own currency and rounding.
QString currencyStringFromNumber(double amount, const QString& localeIdentifier);
// The same in the application's locale.
QString currencyStringFromNumber(double amount);

} // namespace platform
