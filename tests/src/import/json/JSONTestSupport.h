#pragma once

#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONImport.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <memory>

namespace tarvik::test {

// A JSON fixture of tests/data/import/json.
inline QByteArray jsonFixture(const QString& name)
{
    QFile file(fixturePath(QStringLiteral("import/json/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QJsonObject jsonFixtureObject(const QString& name)
{
    return QJsonDocument::fromJson(jsonFixture(name)).object();
}

// A data set that reads JSON only, so that no other reader takes the bytes.
inline std::unique_ptr<TarvikDataImport> jsonOnlyImport()
{
    ImportReaders readers;
    readers.json = JSONImport::importJSONData;
    readers.jsonDictionary = JSONImport::importJSONMap;
    return std::make_unique<TarvikDataImport>(std::move(readers), nullptr);
}

inline Activity& importedActivity(TarvikDataImport& data, qsizetype index)
{
    return *data.data().activities().at(index);
}

inline const TrackPoint& importedPoint(TarvikDataImport& data, qsizetype activity, size_t index)
{
    return (*importedActivity(data, activity).track())[index];
}

inline QVariantMap importedLap(TarvikDataImport& data, qsizetype activity, qsizetype index)
{
    return importedActivity(data, activity).originalLapData().at(index).toMap();
}

// A UTC time as a date.
inline platform::Date utcDate(int year, int month, int day, int hour, int minute, int second = 0)
{
    return platform::Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()));
}

// The type id the data set's types give a built-in type's id or name.
inline std::optional<QString> typeIdFor(TarvikDataImport& data, const QString& idOrName)
{
    const auto type = data.activityTypes()->activityTypeForIdOrName(idOrName, false);
    return type ? std::optional(type->uniqueId()) : std::nullopt;
}

} // namespace tarvik::test
