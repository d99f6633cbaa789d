#pragma once

#include <QString>
#include <optional>

// The display formats of measured values shared by the formatted metrics and the
// status figures: localisation keys that spell their format and unit.
namespace metrictexts {

inline const QString kDistanceFormat = QStringLiteral("METR-DIST:%.2f\\U200A%@");
inline const QString kSmallDistanceFormat = QStringLiteral("METR-SDIST:%.0f\\U200A%@");
inline const QString kSpeedFormat = QStringLiteral("METR-SPEED:%.1f\\U200A%@");
inline const QString kPaceFormat = QStringLiteral("METR-PACE:%@\\U200A%@");
inline const QString kHeartrateFormat = QStringLiteral("METR-HRv:%ld\\U200Abpm");
inline const QString kCaloriesFormat = QStringLiteral("METR-CALv:%ld\\U200Akcal");
inline const QString kLongCadenceFormat = QStringLiteral("METR-CADv:%ld\\U200Arpm");
inline const QString kShortCadenceFormat = QStringLiteral("METR-CAD:%ld\\U200Ar");
inline const QString kLongPowerFormat = QStringLiteral("METR-POWv:%ld\\U200AWatt");
inline const QString kShortPowerFormat = QStringLiteral("METR-POW:%ld\\U200AW");
inline const QString kEnergyFormat = QStringLiteral("METR-ENE:%.0f\\U200AkJ");

// The integer value of a figure, truncated; absent and NaN give 0.
qint64 wholeNumber(std::optional<double> value);
// Metres or feet with the small distance unit; the sign stays (descents are negative).
QString smallDistanceText(double metres);
QString caloriesText(qint64 calories);
// "first / second" with hair spaces.
QString twoValues(const QString& first, const QString& second);

} // namespace metrictexts
