/*
 * Registers the library model's archive classes with the coder: the model's own classes first,
 * then each library class through its own registerCoding.
 */
#include "src/core/library/LibraryRegistration.h"

#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/library/TarvikEvents.h"
#include "src/core/model/ModelRegistration.h"

void registerLibraryClasses()
{
    // The library's archived objects hold model objects, so the model's classes are registered
    // here too.
    registerModelClasses();
    TarvikActivityTypes::registerCoding();
    TarvikAthlete::registerCoding();
    ActivityGroups::registerCoding();
    TarvikDocumentChartPreferences::registerCoding();
    TarvikDocumentPreferences::registerCoding();
    TarvikDocumentVariableConfiguration::registerCoding();
    TarvikEquipment::registerCoding();
    TarvikEvents::registerCoding();
}
