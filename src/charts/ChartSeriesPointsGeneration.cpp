/*
 * Runs chart point generations and step-distance measurements over several threads, with the
 * calling thread taking part. generateSideBySide points each job's cruncher at a per-thread
 * athlete copy handed out by AthleteCopies, runs it, then points the cruncher back at the shared
 * athlete; results keep the jobs' order. Every parallel run goes through sideBySide, whose width
 * sideBySideWidth caps at the machine's thread count.
 */
#include "src/charts/ChartSeriesPointsGeneration.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikAthlete.h"

#include <QThread>
#include <algorithm>

namespace chartpoints {

namespace {

std::shared_ptr<TarvikAthlete> copyOf(const TarvikAthlete& athlete)
{
    // The import path gives a fresh athlete holding the same data, so its caches are its own.
    platform::Ref<TarvikAthlete> copy = TarvikAthlete::initForImport();
    copy->copyDataForImportFrom(athlete);
    return copy;
}

} // namespace

int sideBySideWidth(qsizetype items)
{
    // Never fewer than one thread or more than the ideal count: 3 items on 8 cores use 3, 20 items
    // use 8, and 0 items still use 1.
    return int(std::clamp<qsizetype>(items, 1, std::max(QThread::idealThreadCount(), 1)));
}

AthleteCopies::AthleteCopies(const TarvikAthlete* athlete, qsizetype items) : m_athlete(athlete)
{
    if (!athlete)
        return;
    // All copies are made here, on the calling thread, before any worker asks for one.
    for (int i = 0; i < sideBySideWidth(items); ++i)
        m_copies.push_back(copyOf(*athlete));
}

std::shared_ptr<TarvikAthlete> AthleteCopies::take()
{
    if (!m_athlete)
        return nullptr;
    // The atomic counter hands each asking thread a different slot.
    const size_t next = m_next.fetch_add(1);
    // More takers than threads do not happen; one would still get a copy of its own.
    return next < m_copies.size() ? m_copies[next] : copyOf(*m_athlete);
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
    // A single job runs right here, without threads or athlete copies.
    if (jobs.size() == 1) {
        results.front() = generate(*jobs.front().cruncher, jobs.front().request);
        return results;
    }
    AthleteCopies copies(athlete, qsizetype(jobs.size()));
    const auto start = [&copies] { return copies.take(); };
    sideBySide(qsizetype(jobs.size()), start, [&](qsizetype i, const std::shared_ptr<TarvikAthlete>& own) {
        Job& job = jobs[size_t(i)];
        // The cruncher reads the thread's own copy during the run and gets the shared athlete back
        // afterwards.
        job.cruncher->setAthlete(own.get());
        results[size_t(i)] = generate(*job.cruncher, job.request);
        job.cruncher->setAthlete(athlete);
    });
    return results;
}

std::vector<std::shared_ptr<const TrackStepDistances>> makeStepDistanceTables(const std::vector<TrackRef>& tracks)
{
    std::vector<std::shared_ptr<const TrackStepDistances>> tables(tracks.size());
    // No per-thread state is needed, so start returns a dummy value.
    sideBySide(qsizetype(tracks.size()), [] { return 0; }, [&](qsizetype i, int) {
        // A null track leaves its table null.
        if (const TrackRef& track = tracks[size_t(i)])
            tables[size_t(i)] = std::make_shared<const TrackStepDistances>(*track);
    });
    return tables;
}

} // namespace chartpoints
