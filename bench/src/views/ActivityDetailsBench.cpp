// The activity details inspector opened for 1,000 selected activities (its form, bindings and
// choice lists), against a plain array controller reading one shared value of the same
// activities; and the time-zone list with its display names, against the Qt calls it makes.
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/views/ActivityDetailsViewController.h"
#include "src/views/ActivityDetailsViewControllerTimeZones.h"
#include "tests/src/views/ViewsTestDocument.h"

#include "platform/ui/ArrayController.h"
#include "platform/ui/TextField.h"

#include <QApplication>
#include <QLocale>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSelected = 1000;

struct Document {
    tarvik::test::ViewsTestDocument fixture;
    TarvikData::ActivityList activities;

    Document()
    {
        const char* types[] = {"Running", "Biking", "Swimming", "Hiking"};
        const char* moods[] = {"fine", "normal", "poor"};
        for (int i = 0; i < kSelected; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setActivityTypeId(QString::fromUtf8(types[i % 4]));
            activity->setDate(platform::Date(788947200.0 + i * 43200.0));
            activity->setDistance(1000.0 + (i * 7919) % 50000);
            activity->setAverageSpeed(2.0 + (i % 30) / 10.0);
            activity->setMood(QString::fromUtf8(moods[i % 3]));
            activity->setLocation(QStringLiteral("Place %1").arg(i % 300));
            activity->setTags({QStringLiteral("tag%1").arg(i % 40)});
            activity->setTimeZoneName(QStringLiteral("Europe/Oslo"));
            activities << activity;
        }
        fixture.data->addActivitiesNotUndoable(activities);
    }
};

Document& document()
{
    static Document made;
    return made;
}

void BM_OpenInspectorFor1000Activities(benchmark::State& state)
{
    Document& doc = document();
    ActivityDetailsViewControllerTimeZones::sharedTimeZones(); // made once per run, measured below
    bool complete = true;
    for (auto _ : state) {
        auto inspector = std::make_shared<ActivityDetailsViewController>(doc.fixture.data);
        inspector->setSelectionChoices(std::make_shared<TarvikSelectionChoices>(doc.fixture.data.get()));
        inspector->setActivities(doc.activities);
        inspector->view();
        // The whole work: every activity selected, the differing distances marked, the lists built.
        complete = complete && inspector->activitiesController()->selectedObjects().size() == kSelected
                   && inspector->distanceField()->stringValue().isEmpty() && inspector->moodDescriptions()
                   && inspector->moodDescriptions()->size() >= 3;
        inspector->tearDown();
    }
    if (!complete)
        state.SkipWithError("the inspector did not show the 1,000 activities");
}
BENCHMARK(BM_OpenInspectorFor1000Activities)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reference: a plain array controller over the same activities reading selection.distance.
void BM_ReferenceArrayControllerSelectionDistance(benchmark::State& state)
{
    Document& doc = document();
    const QList<platform::ObjectRef> objects(doc.activities.begin(), doc.activities.end());
    bool marked = true;
    for (auto _ : state) {
        auto controller = std::make_shared<platform::ArrayController>();
        controller->setContent(objects);
        controller->setSelectionIndexes(platform::IndexSet::range(0, objects.size()));
        const QVariant distance = controller->valueForKeyPath(QStringLiteral("selection.distance"));
        marked = marked && platform::isSelectionMarker(distance);
        benchmark::DoNotOptimize(distance);
    }
    if (!marked)
        state.SkipWithError("the selection did not read every activity");
}
BENCHMARK(BM_ReferenceArrayControllerSelectionDistance)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The list as the application makes it once: every zone with the title its menu shows. The
// localised names are made when first read.
void BM_BuildTimeZoneListOnce(benchmark::State& state)
{
    qsizetype characters = 0;
    size_t count = 0;
    for (auto _ : state) {
        ActivityDetailsViewControllerTimeZones list;
        for (const auto& zone : list.timezones())
            characters += zone->title().size();
        count = list.timezones().size();
    }
    benchmark::DoNotOptimize(characters);
    if (count != static_cast<size_t>(QTimeZone::availableTimeZoneIds().size()))
        state.SkipWithError("not every zone is listed");
    state.counters["zones"] = static_cast<double>(count);
}
BENCHMARK(BM_BuildTimeZoneListOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every localised name of a new list read once: the same calls as the reference below.
void BM_TimeZoneListLocalizedNames(benchmark::State& state)
{
    qsizetype characters = 0;
    for (auto _ : state) {
        ActivityDetailsViewControllerTimeZones list;
        for (const auto& zone : list.timezones())
            characters += zone->localizedName().size();
    }
    benchmark::DoNotOptimize(characters);
}
BENCHMARK(BM_TimeZoneListLocalizedNames)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reference: every identifier of QTimeZone and its display name, the plain calls.
void BM_ReferenceQtTimeZoneIdsAndDisplayNames(benchmark::State& state)
{
    qsizetype characters = 0;
    for (auto _ : state) {
        const QLocale locale;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
            characters += QTimeZone(id).displayName(QTimeZone::StandardTime, QTimeZone::LongName, locale).size();
    }
    benchmark::DoNotOptimize(characters);
}
BENCHMARK(BM_ReferenceQtTimeZoneIdsAndDisplayNames)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same again, now that the system's zone data is loaded.
BENCHMARK(BM_BuildTimeZoneListOnce)->Name("BM_BuildTimeZoneListWarm")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TimeZoneListLocalizedNames)->Name("BM_TimeZoneListLocalizedNamesWarm")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReferenceQtTimeZoneIdsAndDisplayNames)->Name("BM_ReferenceQtTimeZonesWarm")->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
