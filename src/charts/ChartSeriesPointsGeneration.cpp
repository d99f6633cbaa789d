#include "src/charts/ChartSeriesPointsGeneration.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikAthlete.h"

#include "platform/core/ConcurrentPerform.h"

#include <QThread>
#include <algorithm>
#include <exception>

namespace chartpoints {

namespace {

int width()
{
    return std::max(QThread::idealThreadCount(), 1);
}

// Calls body(i) for every index on every core, each thread starting with start(); the first
// exception in index order is raised once all are done.
template <class Start, class Body>
void sideBySide(qsizetype count, const Start& start, const Body& body)
{
    std::vector<std::exception_ptr> failures(static_cast<size_t>(count));
    platform::concurrentPerform(count, width(), [&]() -> platform::ConcurrentBody {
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

} // namespace

Result generate(TarvikDataCruncher& cruncher, const Request& request)
{
    Result result;
    if (request.splits)
        result.points = cruncher.generateSplitsForBasis(request.basis, request.splitDistance, request.chartType,
                                                        request.valueType);
    else
        result.points = cruncher.generateSequenceForBasis(request.basis, request.chartType, request.valueType);
    result.sections = cruncher.chartSections();
    return result;
}

std::vector<Result> generateSideBySide(std::vector<Job>& jobs, const TarvikAthlete* athlete)
{
    std::vector<Result> results(jobs.size());
    if (jobs.size() == 1) {
        results.front() = generate(*jobs.front().cruncher, jobs.front().request);
        return results;
    }
    const auto start = [athlete]() -> std::shared_ptr<TarvikAthlete> {
        if (!athlete)
            return nullptr;
        platform::Ref<TarvikAthlete> copy = TarvikAthlete::initForImport();
        copy->copyDataForImportFrom(*athlete);
        return copy;
    };
    sideBySide(qsizetype(jobs.size()), start, [&](qsizetype i, const std::shared_ptr<TarvikAthlete>& own) {
        Job& job = jobs[size_t(i)];
        job.cruncher->setAthlete(own.get());
        results[size_t(i)] = generate(*job.cruncher, job.request);
        job.cruncher->setAthlete(athlete);
    });
    return results;
}

std::vector<std::shared_ptr<const TrackStepDistances>> makeStepDistanceTables(const std::vector<TrackRef>& tracks)
{
    std::vector<std::shared_ptr<const TrackStepDistances>> tables(tracks.size());
    sideBySide(qsizetype(tracks.size()), [] { return 0; }, [&](qsizetype i, int) {
        if (const TrackRef& track = tracks[size_t(i)])
            tables[size_t(i)] = std::make_shared<const TrackStepDistances>(*track);
    });
    return tables;
}

} // namespace chartpoints
