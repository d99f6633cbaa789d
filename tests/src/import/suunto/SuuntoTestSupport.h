/*
 * Helpers shared by the Suunto import tests. They load fixture bytes, build a TarvikDataImport
 * that reads only XML and JSON, reach an activity, its track points and its original lap data by
 * index, parse time texts into dates, and look up activity type ids. The accessors assume the
 * indexed activity, track and lap exist, so tests check counts first, as with suuntoPointCount.
 */
#pragma once

#include "framework/common/DateParsing.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONImport.h"
#include "src/import/xml/XMLImport.h"
#include "tests/support/TestData.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <memory>

namespace tarvik::test {

// A Suunto fixture of tests/data/import/suunto.
inline QByteArray suuntoFixture(const QString& name)
{
    QFile file(fixturePath(QStringLiteral("import/suunto/") + name));
    // A missing or unreadable fixture gives empty bytes here; the test's own assertions then fail
    // on it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A data set that reads XML and JSON only, as the Suunto files come.
inline std::unique_ptr<TarvikDataImport> suuntoImport()
{
    ImportReaders readers;
    readers.xml = XMLImport::importXMLData;
    readers.json = JSONImport::importJSONData;
    readers.jsonDictionary = JSONImport::importJSONMap;
    return std::make_unique<TarvikDataImport>(std::move(readers), nullptr);
}

inline Activity& suuntoActivity(TarvikDataImport& data, qsizetype index)
{
    return *data.data().activities().at(index);
}

inline const TrackPoint& suuntoPoint(TarvikDataImport& data, qsizetype activity, size_t index)
{
    // Dereferences the track without a null check; use it only when the activity has one.
    return (*suuntoActivity(data, activity).track())[index];
}

inline size_t suuntoPointCount(TarvikDataImport& data, qsizetype activity)
{
    const TrackRef track = suuntoActivity(data, activity).track();
    // An activity without a track counts zero points.
    return track ? track->size() : 0;
}

inline QVariantMap suuntoLap(TarvikDataImport& data, qsizetype activity, qsizetype index)
{
    return suuntoActivity(data, activity).originalLapData().at(index).toMap();
}

// A wall-clock time of the computer's zone, as the general parser reads it.
inline platform::Date localDate(const char* text)
{
    // The true flag selects the local-zone reading. The result is dereferenced, so the text must
    // parse.
    return *dateWithGPSTimeStamp(QString::fromLatin1(text), true);
}

inline platform::Date utcTime(const char* text)
{
    // Read as UTC; the text must parse, since the optional is dereferenced.
    return *dateWithGPSTimeStamp(QString::fromLatin1(text));
}

inline std::optional<QString> suuntoTypeIdFor(TarvikDataImport& data, const QString& idOrName)
{
    const auto type = data.activityTypes()->activityTypeForIdOrName(idOrName, false);
    // Gives the type's unique id, or nothing when neither id nor name matches a type.
    return type ? std::optional(type->uniqueId()) : std::nullopt;
}

} // namespace tarvik::test
