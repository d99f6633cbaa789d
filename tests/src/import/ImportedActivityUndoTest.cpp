// Every editing operation undone alone on activities imported from real files must give
// back the activity exactly as it was: every stored value and every track point; its redo
// gives back the edited activity.
#include "src/import/GarminFitImport.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"

#include "src/core/data/DataTestSupport.h"
#include "src/core/model/TrackPointCoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/PropertyList.h"
#include "support/TestData.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace {

using tarvik::test::readSample;

// One line per value of a keyed archive, named by its path from the root, with the object
// references followed: unlike the archive's object table, independent of the order in which
// objects were written.
void appendValueLines(const QVariant& value, const QVariantList& objects, const QString& path, QStringList& lines,
                      int depth = 0)
{
    // A PlistUID is an index into the archive's object table. The object it names is walked under
    // the same path, so a line shows the value and never the index. Two kinds of reference give no
    // line at all: one more than 40 levels deep, which ends cycles, and one past the end of the
    // table.
    if (value.metaType() == QMetaType::fromType<platform::PlistUID>()) {
        const quint64 index = value.value<platform::PlistUID>().value;
        if (depth < 40 && index < quint64(objects.size()))
            appendValueLines(objects.at(qsizetype(index)), objects, path, lines, depth + 1);
        return;
    }
    // Each dictionary entry adds ".key" to the path. QVariantMap iterates in key order, so the
    // lines do not depend on the order in which the archive stored the keys. Entries under
    // "$class" are skipped, so class records add no lines.
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
            if (entry.key() != QLatin1String("$class"))
                appendValueLines(entry.value(), objects, path + u'.' + entry.key(), lines, depth + 1);
        return;
    }
    // List elements add their index to the path, such as "[2]", so two lists differ line by line
    // where their elements differ.
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            appendValueLines(list.at(i), objects, path + QStringLiteral("[%1]").arg(i), lines, depth + 1);
        return;
    }
    // Every other value is a leaf and becomes one line, such as ".distance = 12345".
    lines << path + QStringLiteral(" = ") + value.toString();
}

// Starts from the "$top" root, with "$objects" as the table that the references inside it point
// into.
QStringList archiveLines(const QByteArray& archive)
{
    const QVariantMap top = platform::PropertyList::read(archive).toMap();
    QStringList lines;
    appendValueLines(top.value(QStringLiteral("$top")), top.value(QStringLiteral("$objects")).toList(), QString(), lines);
    return lines;
}

// The activity's archived summary and track, one line a value.
QStringList dumpOf(const platform::Ref<Activity>& activity)
{
    // The first archive is the activity's own coding. Its track is encoded again into a second
    // archive under "track", so every point has its own lines. An activity without a track still
    // adds the lines of that finished, empty second archive.
    QStringList lines = archiveLines(platform::KeyedArchiver::archivedData(platform::CodedValue(activity)));
    platform::KeyedArchiver track;
    if (const TrackRef points = activity->track())
        encodeTrackForKey(track, *points, QStringLiteral("track"));
    // encodedData is read only after finishEncoding, so the archive is complete when it is read.
    track.finishEncoding();
    return lines << archiveLines(track.encodedData());
}

// The lines of one dump missing from the other, a few of each, for the failure message.
std::string differences(const QStringList& before, const QStringList& after)
{
    // The dumps are compared as sets, so a changed value shows as one "before" line and one
    // "after" line. A line that appears several times counts once. `shown` keeps counting past 6,
    // but at most 6 lines of each side are added to the text.
    const QSet<QString> had(before.cbegin(), before.cend()), has(after.cbegin(), after.cend());
    QString text;
    int shown = 0;
    for (const QString& line : before)
        if (!has.contains(line) && shown++ < 6)
            text += QStringLiteral("before: ") + line + u'\n';
    shown = 0;
    for (const QString& line : after)
        if (!had.contains(line) && shown++ < 6)
            text += QStringLiteral("after:  ") + line + u'\n';
    return text.toStdString();
}

// One named editing case. `before` may be empty; `edit` is the single action that the test undoes
// and then redoes.
struct Edit {
    const char* name;
    // Done first and not undone: the state the edit starts from.
    std::function<void(Activity&)> before;
    std::function<void(Activity&)> edit;
};

qint64 pointCount(const Activity& activity)
{
    return activity.numberOfTrackPoints();
}

// Sets heart rate 199 at index 5 and then every seventh of the track. For 70 points the step is
// 10, giving indices 5, 15, …, 65. The test requires more than 50 points, so the step is at least
// 7 and the loop ends.
void editHeartrates(Activity& activity)
{
    for (qint64 index = 5; index < pointCount(activity); index += pointCount(activity) / 7)
        activity.modifyTrackPoint(index, QStringLiteral("heartrate"), 199);
}

// A key with no stored value reads as false, so the first toggle stores true.
void toggle(Activity& activity, const char* key)
{
    const QString keyPath = QString::fromLatin1(key);
    activity.setValueForKey(!activity.valueForKey(keyPath).toBool(), keyPath);
}

const QList<Edit>& edits()
{
    // Trims cut at fractions of the current length. For 100 points, "trim start" cuts before 20,
    // "trim end" after 80, the typed-distance case before 33 and the point-edit case after 50.
    // "restore" starts from editHeartrates so that there are edited points.
    static const QList<Edit> list{
        {"typed distance", {}, [](Activity& a) { a.setValueForKey(12345.0, QStringLiteral("distance")); }},
        {"point edit", {}, [](Activity& a) { a.modifyTrackPoint(3, QStringLiteral("heartrate"), 199); }},
        {"listed point edits", {},
         [](Activity& a) {
             a.modifyTrackPointsWithChanges(
                 {makeTrackPointChangeDescription(4, QStringLiteral("coordinate.altitudeRaw"), 999.0),
                  makeTrackPointChangeDescription(9, QStringLiteral("coordinate.altitudeRaw"), 998.0)},
                 QStringLiteral("UNDO:Change Track"));
         }},
        {"channel edit", {},
         [](Activity& a) {
             a.modifyTrackPointChannel(TrackPoint::Channel::Heartrate, {2, 6, 2}, {150, 151, 152},
                                       QStringLiteral("UNDO:Change Track"));
         }},
        {"restore", editHeartrates, [](Activity& a) { a.restoreTrackPoints({5, 6}); }},
        {"trim start", {}, [](Activity& a) { a.trimTrackBefore(pointCount(a) / 5); }},
        {"trim end", {}, [](Activity& a) { a.trimTrackAfter(pointCount(a) * 4 / 5); }},
        {"trim after a typed distance", [](Activity& a) { a.setValueForKey(12345.0, QStringLiteral("distance")); },
         [](Activity& a) { a.trimTrackBefore(pointCount(a) / 3); }},
        {"trim after point edits", editHeartrates, [](Activity& a) { a.trimTrackAfter(pointCount(a) / 2); }},
        {"stop detection", {}, [](Activity& a) { toggle(a, "usesStopDetection"); }},
        {"elevation correction", {}, [](Activity& a) { toggle(a, "usesElevationCorrection"); }},
        {"original lap data", {}, [](Activity& a) { toggle(a, "usesOriginalLapData"); }},
        {"stop detection after a trim", [](Activity& a) { a.trimTrackBefore(pointCount(a) / 4); },
         [](Activity& a) { toggle(a, "usesStopDetection"); }},
        {"elevation correction after a trim", [](Activity& a) { a.trimTrackBefore(pointCount(a) / 4); },
         [](Activity& a) { toggle(a, "usesElevationCorrection"); }},
    };
    return list;
}

class ImportedActivityUndo : public tarvik::test::DataTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The file's first activity as an import leaves it in the document, with nothing to undo.
    platform::Ref<Activity> imported()
    {
        // The parameter is a sample path. Files ending in ".fit" go to the FIT reader and every
        // other file goes to the XML reader, which covers the TCX sample.
        const QString name = QString::fromLatin1(GetParam());
        TarvikDataImport reading;
        const QByteArray bytes = readSample(name);
        const bool read = name.endsWith(QStringLiteral(".fit")) ? importFitData(reading, bytes)
                                                                : XMLImport::importXMLData(reading, bytes);
        EXPECT_TRUE(read);
        TarvikData& found = reading.data();
        // Returning null makes the caller's ASSERT_TRUE end the test.
        if (!read || found.countOfActivities() < 1)
            return nullptr;
        // Each activity points at the reading data only while its properties are calculated. It is
        // unlinked again before the data move into the test's document.
        for (const auto& each : found.activities())
            each->setTarvikData(&found);
        found.calculatePropertiesForActivities(found.activities(), false, {});
        for (const auto& each : found.activities())
            each->setTarvikData(nullptr);
        // The addition runs as an action and its undo entry is then cleared. Without that, the
        // test's first undo could take back the import instead of the edit.
        act([&] { data->addTarvikData(found, false); });
        undo.removeAllActions();
        // adopt gives each edit a new document, so the first activity is the one just imported.
        return data->activities().first();
    }
};

TEST_P(ImportedActivityUndo, EachEditUndoneAloneRestoresEveryValueAndPoint)
{
    TARVIK_REQUIRE_SAMPLES();
    // Every edit starts from a fresh import, so no edit builds on another.
    for (const Edit& edit : edits()) {
        SCOPED_TRACE(edit.name);
        adopt(TarvikData::makeNew());
        const auto activity = imported();
        ASSERT_TRUE(activity);
        // More than 50 points keeps the trim fractions on distinct indices and the step of
        // editHeartrates above zero.
        ASSERT_GT(pointCount(*activity), 50);
        if (edit.before)
            act([&] { edit.before(*activity); });
        // The snapshot is taken after `before`, so undo is expected to return to the state that
        // `before` left, not to the plain import.
        const QStringList before = dumpOf(activity);
        act([&] { edit.edit(*activity); });
        ASSERT_TRUE(undo.canUndo());
        const QStringList edited = dumpOf(activity);
        // If the edit changed nothing in the dump, the equality after undo would prove nothing.
        EXPECT_NE(edited, before);
        undo.undo();
        const QStringList after = dumpOf(activity);
        EXPECT_TRUE(after == before) << differences(before, after);
        ASSERT_TRUE(undo.canRedo());
        undo.redo();
        const QStringList redone = dumpOf(activity);
        EXPECT_TRUE(redone == edited) << "redo\n" << differences(edited, redone);
    }
}

// Test names use the parameter's index (File0, File1, File2), not the sample path.
INSTANTIATE_TEST_SUITE_P(Samples, ImportedActivityUndo,
                         ::testing::Values("fit/sample-activity.fit", "fit/Edge810-Vector-2013-08-16-15-35-10.fit",
                                           "tcx/mapmyride_biking.tcx"),
                         [](const auto& info) { return "File" + std::to_string(info.index); });

} // namespace
