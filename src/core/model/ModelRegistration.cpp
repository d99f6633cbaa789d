/*
 * Registers the activity archive classes and the model coordinate type once per process, however
 * many calls or threads reach it.
 */
#include "src/core/model/ModelRegistration.h"

#include "framework/common/transformers/CoordinateValueTransformer.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoCoordinate.h"

#include <mutex>

void registerModelClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Activity::registerCoding();
        CoordinateValueTransformer::registerCoordinateType<GeoCoordinate>();
    });
}
