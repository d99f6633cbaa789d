#pragma once

#include "framework/common/ChartDataValues.h"
#include "src/core/model/Track.h"

#include "platform/core/ConcurrentPerform.h"

#include <QThread>
#include <algorithm>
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

// A copy of the athlete for one thread's generations: the athlete caches as it answers.
std::shared_ptr<TarvikAthlete> athleteForAnotherThread(const TarvikAthlete* athlete);

// body(index, state) for every index in [0, count) on every core, each taking thread starting
// with state = start(); the first exception in index order is raised once all are done.
template <class Start, class Body>
void sideBySide(qsizetype count, const Start& start, const Body& body)
{
    std::vector<std::exception_ptr> failures(static_cast<size_t>(count));
    platform::concurrentPerform(count, std::max(QThread::idealThreadCount(), 1), [&]() -> platform::ConcurrentBody {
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
