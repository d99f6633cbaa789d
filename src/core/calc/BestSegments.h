#pragma once

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/CrunchedPoints.h"

#include "platform/core/Object.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

class Activity;
class TarvikActivitySegment;
class TarvikAthlete;

// The kinds of best segments an activity records.
enum TarvikActivitySegementType : qint32 {
    TarvikActivitySegementTypeFastestMetric = 0,   // m, average speed
    TarvikActivitySegementTypeFastestImperial = 1, // m (imperial and race distances), average speed
    TarvikActivitySegementTypeFastestDuration = 2, // s, average speed
    TarvikActivitySegementTypeLongestFlat = 3,     // the stretch's m, average speed
    TarvikActivitySegementTypePowerMetric = 4,     // m, W
    TarvikActivitySegementTypePowerImperial = 5,   // m, W
    TarvikActivitySegementTypePowerDuration = 6,   // s, W
    TarvikActivitySegementTypeTrimp = 7,           // s, TRIMP total
};

using TarvikActivitySegments = QList<platform::Ref<TarvikActivitySegment>>;

// A searched width; named ones carry the string key of their name.
struct BestSegmentWidth {
    double width = 0.0;
    const char* nameKey = nullptr;
};
// The widths of a type in the order its segments are added; none for the flat stretch.
const std::vector<BestSegmentWidth>& bestSegmentWidthsForType(int type);

// Recomputes every best segment; an empty result keeps the previous ones.
void calculateSegmentsWithAthlete(Activity& activity, const TarvikAthlete* athlete,
                                  const SharedStepDistances& steps = {});

// The points searched for a type (every type but the flat stretch, which raises an assertion
// like any unknown type).
std::optional<CrunchedValues> chartPointsForSegmentType(const Activity& activity, int type,
                                                        const TarvikAthlete* athlete,
                                                        const SharedStepDistances& steps = {});
// A sequence of the activity's track in the chart units.
std::optional<CrunchedValues> chartPointSequenceWithBasis(const Activity& activity, int basis, int chartType,
                                                          const TarvikAthlete* athlete,
                                                          const SharedStepDistances& steps = {});

// The best value of a window sliding over the points whose summed units reach the width: the
// summed values, or their average (weighted by units when valueIsAverage), inverted on
// request. 0 when no window reaches the width; the best window's track range goes to the
// out-indexes.
double biggestAverageOrTotalValueWithPoints(const CrunchedValues& points, double width, bool valueIsAverage,
                                            bool buildTotal, bool inverted, qint64* startIndex, qint64* endIndex);

// Each adds one segment of the width when its best value is positive.
void addFastestAverageSpeedSegmentToArray(TarvikActivitySegments& segments, const CrunchedValues& points,
                                          double width, int type, std::optional<QString> name = std::nullopt);
void addHighestAverageValueSegmentToArray(TarvikActivitySegments& segments, const CrunchedValues& points,
                                          double width, int type);
void addHighestValueTotalSegmentToArray(TarvikActivitySegments& segments, const CrunchedValues& points, double width,
                                        int type);

// The average speed of the longest run of flat minutes (60 s splits with a gradient of at most
// 2 %) among minutes 10 to 70; 0 when there is none.
double longestFlatAverageSpeedWithStartIndex(const Activity& activity, qint64* startIndex, qint64* endIndex,
                                             double* distance, const SharedStepDistances& steps = {});
void addLongestFlatAverageSpeed(const Activity& activity, TarvikActivitySegments& segments,
                                const SharedStepDistances& steps = {});

// Metres along the positioned points from one index to another; steps out of a stop mark do
// not count.
double distanceFromTrackIndex(const Activity& activity, qint64 fromIndex, qint64 toIndex,
                              const TrackStepDistances* steps = nullptr);

// Types 4 to 6, only with timed power; type 7, only with heart rates.
void calculatePowerSegments(const Activity& activity, TarvikActivitySegments& segments, const TarvikAthlete* athlete,
                            const SharedStepDistances& steps = {});
void calculateTrimpSegments(const Activity& activity, TarvikActivitySegments& segments, const TarvikAthlete* athlete,
                            const SharedStepDistances& steps = {});

// The best segments without those of the types; none when the activity has no best segments.
std::optional<TarvikActivitySegments> filteredSegments(const Activity& activity, const QList<int>& types);
std::optional<TarvikActivitySegments> powerSegmentsFilteredSegments(const Activity& activity);

// When estimated power is switched on or off.
void addPowerSegments(Activity& activity);
void removePowerSegments(Activity& activity);
