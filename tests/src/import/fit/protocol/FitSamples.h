#pragma once

#include "support/TestData.h"

#include <QDir>
#include <QFile>

// The real FIT files among the samples: the fit/, fit-large/ and same-activity/ folders.
namespace fit::test {

using tarvik::test::readSample;

inline QStringList fitSamples()
{
    QStringList paths;
    for (const QString folder : {"fit", "fit-large", "same-activity"}) {
        const QDir dir(tarvik::test::samplePath(folder));
        for (const QString& name : dir.entryList({"*.fit", "*.FIT"}, QDir::Files, QDir::Name))
            paths << folder + '/' + name;
    }
    return paths;
}

} // namespace fit::test
