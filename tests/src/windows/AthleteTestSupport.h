#pragma once

// A document's data with an athlete and a log made in memory, an undo manager, and the home
// folder in a temporary place (the user's account picture is read from there).

#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/ModelRegistration.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Date.h"
#include "platform/core/UndoManager.h"
#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace tarvik::test {

struct AthleteTestData {
    static constexpr double kDay = 86400.0;
    // 1 March 2026, 07:00 UTC; the test clock stands a day later.
    static constexpr double kLastEntry = 794041200.0;

    AthleteTestData()
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        data = TarvikData::makeNew();
        data->setUndoManager(&undo);
        athlete = data->athleteRef();
        previousHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        previousUnits = AppPreferences::sharedPreferences().unitOptions();
        AppPreferences::sharedPreferences().setMetricUnitsForWeight(true);
        AppPreferences::sharedPreferences().setMetricUnitsForBodySize(true);
    }
    ~AthleteTestData()
    {
        AppPreferences::sharedPreferences().setUnitOptions(previousUnits);
        qputenv("HOME", previousHome);
        data->setUndoManager(nullptr);
    }

    // An entry `daysBefore` the last one, added to the log without undo.
    TarvikAthleteWeightHistoryItem::Ref addEntry(double daysBefore, AthleteLogNumber weight, AthleteLogNumber restingHeartrate = {})
    {
        auto item = std::make_shared<TarvikAthleteWeightHistoryItem>(platform::Date(kLastEntry - daysBefore * kDay), weight,
                                                                     restingHeartrate, AthleteLogNumber(), AthleteLogNumber());
        athlete->appendToWeightHistory(item);
        return item;
    }
    // A year and more of weekly entries, slowly losing weight.
    void addLongLog(int weeks)
    {
        for (int week = weeks - 1; week >= 0; --week)
            addEntry(week * 7.0, 78.0 - (weeks - week) * 0.05 + (week % 3) * 0.3, qint64(52 + week % 5));
    }
    static platform::Image filledImage(const QColor& colour)
    {
        QImage bitmap(32, 32, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(colour);
        return platform::Image::fromBitmap(bitmap);
    }
    // The desktop's account picture of the temporary home.
    void writeAccountPicture(const QColor& colour) const
    {
        filledImage(colour).writePng(QDir(home.path()).filePath(QStringLiteral(".face")));
    }

    platform::UndoManager undo;
    TarvikData::Ref data;
    platform::Ref<TarvikAthlete> athlete;
    QTemporaryDir home;
    QByteArray previousHome;
    qint64 previousUnits = 0;
};

} // namespace tarvik::test
