/*
 * Shared helpers for text import tests: reading fixtures, creating an importer with the built-in
 * readers, and reaching the points and times of an imported activity's track. TextImportTest
 * silences logging and forces metric unit options for each test, then restores the saved options
 * afterwards.
 */
#pragma once

#include "framework/common/AppPreferences.h"
#include "platform/core/Log.h"
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik::test {

// A fixture of tests/data/import/text.
inline QByteArray textFixture(const QString& name)
{
    QFile file(fixturePath(QStringLiteral("import/text/") + name));
    // A fixture that cannot be opened gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The application's readers, as a dropped file meets them.
inline std::unique_ptr<TarvikDataImport> textImport()
{
    return std::make_unique<TarvikDataImport>(ImportReaders::builtIn(), nullptr);
}

inline const TrackPoint& textPoint(TarvikDataImport& data, size_t index, qsizetype activity = 0)
{
    // Needs an activity at that index with a track, and a point index within it.
    return (*data.data().activities().at(activity)->track())[index];
}

inline size_t textPointCount(TarvikDataImport& data, qsizetype activity = 0)
{
    const TrackRef track = data.data().activities().at(activity)->track();
    // A trackless activity counts as 0 points.
    return track ? track->size() : 0;
}

inline double textTime(TarvikDataImport& data, size_t index, qsizetype activity = 0)
{
    return textPoint(data, index, activity).timeStamp()->timeIntervalSinceReferenceDate();
}

// Silences the readers' log and keeps the unit options of the run.
class TextImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setLogSink([](const QString&) {});
        m_units = AppPreferences::sharedPreferences().unitOptions();
        // Metric options make expected values independent of the stored preferences; m_units keeps
        // the previous ones for TearDown.
        AppPreferences::sharedPreferences().setUnitOptions(kMetricUnitOptions);
    }
    void TearDown() override
    {
        AppPreferences::sharedPreferences().setUnitOptions(m_units);
        platform::setLogSink(nullptr);
    }

private:
    qint64 m_units = 0;
};

} // namespace tarvik::test
