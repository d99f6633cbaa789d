#include "src/charts/ChartSeriesPointsGeneration.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikAthlete.h"

namespace chartpoints {

std::shared_ptr<TarvikAthlete> athleteForAnotherThread(const TarvikAthlete* athlete)
{
    if (!athlete)
        return nullptr;
    platform::Ref<TarvikAthlete> copy = TarvikAthlete::initForImport();
    copy->copyDataForImportFrom(*athlete);
    return copy;
}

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
    const auto start = [athlete] { return athleteForAnotherThread(athlete); };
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
