#pragma once

#include "framework/common/ChartDataValues.h"
#include "src/core/model/Track.h"

#include "platform/core/ConcurrentPerform.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

class TarvikAthlete;
class TarvikDataCruncher;
class TrackStepDistances;

// The track generations of a chart build, run side by side: every curve of every charted
// activity is an independent walk over one track, and a build of several long activities
// would otherwise wait for them one after another. Crunchers are made and configured on the
// caller's thread; only the generations run elsewhere, the caller working too.
namespace chartpoints {

// What one series asks of its cruncher.
struct Request {
    bool splits = false; // bars: splits of splitDistance; else one point per track step
    int basis = 0;
    double splitDistance = 0.0;
    int chartType = 0;
    int valueType = 0;
};

struct Result {
    std::optional<QZChartPoints> points;
    QZChartSections sections;
};

struct Job {
    std::unique_ptr<TarvikDataCruncher> cruncher;
    Request request;
};

// Copies of the athlete for the threads of one side-by-side run (the athlete caches as it
// answers), made on the calling thread before the run: one for each thread that can take part.
class AthleteCopies {
public:
    AthleteCopies(const TarvikAthlete* athlete, qsizetype items);
    // A copy of its own for the thread that asks (null without athlete).
    std::shared_ptr<TarvikAthlete> take();

private:
    const TarvikAthlete* m_athlete;
    std::vector<std::shared_ptr<TarvikAthlete>> m_copies;
    std::atomic<size_t> m_next{0};
};

// The number of threads a side-by-side run of `items` can use.
int sideBySideWidth(qsizetype items);

// body(index, state) for every index in [0, count) on every core, each taking thread starting
// with state = start(); the first exception in index order is raised once all are done.
template <class Start, class Body>
void sideBySide(qsizetype count, const Start& start, const Body& body)
{
    std::vector<std::exception_ptr> failures(static_cast<size_t>(count));
    platform::concurrentPerform(count, sideBySideWidth(count), [&]() -> platform::ConcurrentBody {
        auto state = start();
        return [&failures, &body, state](qsizetype i) {
            try {
                body(i, state);
            } catch (...) {
                failures[size_t(i)] = std::current_exception();
            }
        };
    });
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// One generation on the calling thread.
Result generate(TarvikDataCruncher& cruncher, const Request& request);

// Every job's generation, in the jobs' order. The athlete (may be null) caches as it answers,
// so each thread reads its own copy of it; an exception of a job is raised here, after the
// jobs before it are done.
std::vector<Result> generateSideBySide(std::vector<Job>& jobs, const TarvikAthlete* athlete);

// The step distances of each track (null for a null track), measured side by side.
std::vector<std::shared_ptr<const TrackStepDistances>> makeStepDistanceTables(const std::vector<TrackRef>& tracks);

} // namespace chartpoints
