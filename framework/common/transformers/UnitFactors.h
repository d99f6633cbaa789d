#pragma once

// Conversion factors of the unit transformers. Forward and reverse factors are
// exact reciprocals where both are written out, so a value survives a round trip.
namespace unitfactor {

inline constexpr double kFeetPerMetre = 3.2808399;
inline constexpr double kMetresPerFoot = 0.304799999536704;
inline constexpr double kYardsPerMetre = 1.0936133;
inline constexpr double kMetresPerYard = 0.9143999986101121;
inline constexpr double kNauticalMilesPerKilometre = 0.5399568034557235;
inline constexpr double kKilometresPerNauticalMile = 1.852;
inline constexpr double kMilesPerKilometre = 0.621371192237334;
inline constexpr double kKilometresPerMile = 1.609344;
inline constexpr double kPoundsPerKilogram = 2.20462262;
inline constexpr double kCholesterolDensityMgPerMmol = 38.67;
inline constexpr double kTriglycerideMgPerMmol = 88.57;
inline constexpr double kBloodSugarMgPerMmol = 18.02;

} // namespace unitfactor
