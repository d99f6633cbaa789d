/*
 * Runs each library's registration function from one fixed table, in table order, and lists the
 * table's names. startUpLibraries walks the table inside std::call_once, so later calls in the
 * same process do nothing and concurrent first calls wait for the one that runs.
 * startUpLibraryNames reads the same table, so the order it reports is the run order.
 * AppLaunchOptions::fromArguments sorts command-line arguments into the new-document flag, the
 * arguments passed on, and whether any of them names a file.
 */
#include "src/app/StartUp.h"

#include "framework/chart/QZChartRegistration.h"
#include "framework/common/SecureUnarchivingSubstitutes.h"
#include "framework/common/transformers/ValueTransformerRegistration.h"
#include "framework/drawing/StickyColorValueTransformer.h"
#include "framework/map/GeoCoderAdditions.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/archive/PredicateArchiving.h"
#include "platform/graphics/ArchivedImage.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/calc/TarvikBackgroundTask.h"
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ActivityServices.h"
#include "src/core/model/ModelRegistration.h"
#include "src/views/ActivityTrackDrawer.h"

#include <mutex>
#include <utility>

namespace {

using StartUpFunction = void (*)();

// Lowest layer first; a library without registrations has no entry.
const std::pair<const char*, StartUpFunction> kLibraryStartUps[] = {
    {"platform_archive", [] { platform::registerPredicateCoding(); }},
    {"platform_graphics", [] { platform::registerArchivedImageCoding(); }},
    {"framework_common",
     [] {
         registerCommonValueTransformers();
         registerSecureUnarchivingSubstitutes();
     }},
    {"framework_drawing", [] { registerDrawingValueTransformers(); }},
    {"framework_chart", [] { registerChartValueTransformers(); }},
    {"framework_map", [] { registerGeoCodingClasses(); }},
    {"framework_services", [] { QZServiceConfiguration::registerDefaults(); }},
    {"core_model", [] { registerModelClasses(); }},
    {"core_library", [] { registerLibraryClasses(); }},
    {"core_calc",
     [] {
         TarvikBackgroundTask::registerCoding();
         TarvikDataZonesDistributionIndex::registerCoding();
         TarvikSegments::registerCoding();
         // Activities compute their derived figures through this hook; without it they have none.
         TarvikActivityCalculations::install();
     }},
    {"core_data", [] { TarvikData::registerCoding(); }},
    // Activities draw their track thumbnails through this hook; without it they have none.
    {"views", [] { ActivityServices::installThumbnailRenderer(std::make_shared<TrackThumbnailRenderer>()); }},
};

} // namespace

void startUpLibraries()
{
    static std::once_flag once;
    // With call_once, one run per process holds even across threads; if a registration throws, the
    // flag stays unset and the next call runs the whole table again from its first entry.
    std::call_once(once, [] {
        for (const auto& [name, startUp] : kLibraryStartUps)
            startUp();
    });
}

QStringList startUpLibraryNames()
{
    QStringList names;
    // Names are converted from Latin-1, the encoding the table's plain literals are read in.
    for (const auto& entry : kLibraryStartUps)
        names.append(QString::fromLatin1(entry.first));
    return names;
}

AppLaunchOptions AppLaunchOptions::fromArguments(const QStringList& arguments)
{
    AppLaunchOptions options;
    for (const QString& argument : arguments) {
        // The flag is consumed: it never appears in arguments, however often it is given.
        if (argument == QLatin1String("--new-document")) {
            options.newDocument = true;
            continue;
        }
        // Every other argument is kept, options included, in the order given.
        options.arguments.append(argument);
        // Files (not URLs, not options) count as documents named at launch.
        if (argument.startsWith(QLatin1String("file:")) ||
            (!argument.startsWith(QLatin1Char('-')) && !argument.contains(QLatin1String("://"))))
            options.opensDocuments = true;
    }
    return options;
}
