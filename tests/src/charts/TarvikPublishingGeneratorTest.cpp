/*
 * Checks the publishing generator's output for an activity. It writes an XHTML page, PNG tiles for
 * the activity and each lap and a chart PNG into a folder, and concludeOutputForActivities copies
 * the style sheet. The fixture makes a fresh document with a synthetic run for each test and
 * collects log lines through a sink. parsePage reads a page back with QXmlStreamReader into a
 * ParsedPage for the assertions. Both generation calls return the number of files that failed, so
 * the tests cover file names, escaping, name sanitising, the optional map script, style sheet
 * overwriting and failure counting.
 */
#include "fixtures/SyntheticTrack.h"

#include "platform/core/Log.h"
#include "src/charts/TarvikPublishingGenerator.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelRegistration.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QPainter>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using tarvik::test::constant;
using tarvik::test::SyntheticTrack;

namespace {

using Generator = TarvikPublishingGenerator;

// What a published page holds, read back with an XML parser.
struct ParsedPage {
    // Set only when the reader reached the end without error; it stays false when the file cannot
    // be opened.
    bool wellFormed = false;
    QString errorText;
    QString doctypePublicId;
    QString doctypeSystemId;
    QString title;
    // Text of h1 elements whose parent element has class heading.
    QString heading;
    QString bodyOnload;
    QStringList imageSources;
    // Text of every h1 inside body, one entry per text chunk the reader reports.
    QStringList sectionHeadings;
    // Text directly inside elements of class propertyname, in page order.
    QStringList propertyNames;
    int scripts = 0;
    int mapCanvases = 0;
    int boldElements = 0;
    QString scriptText;
};

// Walks the file once, keeping parallel stacks of open element names and their class attributes.
// An element without a class pushes an empty string, so the two stacks always have the same depth.
ParsedPage parsePage(const QString& path)
{
    QFile file(path);
    ParsedPage page;
    if (!file.open(QIODevice::ReadOnly))
        return page;
    QXmlStreamReader reader(&file);
    QStringList open;
    QStringList classes;
    while (!reader.atEnd()) {
        reader.readNext();
        // The DOCTYPE's public and system ids are what the tests compare.
        if (reader.isDTD()) {
            page.doctypePublicId = reader.dtdPublicId().toString();
            page.doctypeSystemId = reader.dtdSystemId().toString();
        } else if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            open << name;
            classes << reader.attributes().value(QLatin1String("class")).toString();
            // Because of the else-if chain, a map_canvas id is counted only on elements that are
            // not img, body, script or b.
            if (name == QLatin1String("img"))
                page.imageSources << reader.attributes().value(QLatin1String("src")).toString();
            else if (name == QLatin1String("body"))
                page.bodyOnload = reader.attributes().value(QLatin1String("onload")).toString();
            else if (name == QLatin1String("script"))
                ++page.scripts;
            else if (name == QLatin1String("b"))
                ++page.boldElements;
            else if (reader.attributes().value(QLatin1String("id")) == QLatin1String("map_canvas"))
                ++page.mapCanvases;
        } else if (reader.isEndElement()) {
            // An end element pops both stacks together.
            open.removeLast();
            classes.removeLast();
        } else if (reader.isCharacters() && !open.isEmpty()) {
            // Text belongs to the innermost open element; text split over several events is
            // appended.
            const QString& element = open.last();
            if (element == QLatin1String("title"))
                page.title += reader.text();
            else if (element == QLatin1String("h1") && open.contains(QLatin1String("body"))) {
                // The entry at size minus 2 is the class of the h1's parent.
                if (classes.size() >= 2 && classes.at(classes.size() - 2) == QLatin1String("heading"))
                    page.heading += reader.text();
                page.sectionHeadings << reader.text().toString();
            } else if (classes.last() == QLatin1String("propertyname"))
                page.propertyNames << reader.text().toString();
            else if (element == QLatin1String("script"))
                page.scriptText += reader.text();
        }
    }
    page.wellFormed = !reader.hasError();
    // The reader's message is kept for the assertion output.
    page.errorText = reader.errorString();
    return page;
}

QStringList filesIn(const QString& folder)
{
    // Files only, hidden ones included, sorted by name so the expected lists compare in that
    // order; a folder that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString sourceStyleSheet()
{
    // The repo's style sheet, two directories above the screenshot directory.
    return QStringLiteral(TARVIK_SCREENSHOT_DIR "/../../resources/tarvik_activity.css");
}

class PublishingGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        data = TarvikData::makeNew();
        preferences = std::make_shared<TarvikDocumentPreferences>();
        ASSERT_TRUE(root.isValid());
        // Output goes into a subfolder, so tests can check that nothing is written into root
        // beside it.
        folder = root.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The sink captures this, so TearDown removes it before the fixture and its log go away.
        platform::setLogSink([this](const QString& line) { log << line; });
    }
    void TearDown() override
    {
        platform::setLogSink(nullptr);
        ActivityServices::installCalculations(nullptr);
    }

    std::unique_ptr<Generator> makeGenerator(bool withMaps = true)
    {
        auto generator = std::make_unique<Generator>(preferences, nullptr, data->activityTypeStore().get());
        // Pages are only parsed and never loaded, so the maps URL just has to be set for map
        // output to appear; nullopt switches maps off.
        generator->setMapsServiceURL(withMaps ? std::optional<QUrl>(QUrl(QStringLiteral("http://127.0.0.1:9")))
                                              : std::nullopt);
        return generator;
    }

    // A run with `laps` laps, one point without a position, and the location given.
    platform::Ref<Activity> makeActivity(int laps, const std::optional<QString>& location, bool coordinates = true)
    {
        // 600 s at 3.0 m/s, which matches the 1800 m and 600 s set below.
        Track track = SyntheticTrack().straight(600, 3.0).heartrate(constant(140)).build();
        // Point 10 is always positionless; with coordinates false every point is cleared and the
        // activity has no position at all.
        track[10].coordinate() = GeoCoordinate();
        if (!coordinates)
            for (TrackPoint& point : track)
                point.coordinate() = GeoCoordinate();
        auto activity = tarvik::test::activityWithTrack(std::move(track));
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setLocation(location);
        activity->recalculateExtentsAndStartEndLocation();
        activity->setDistance(1800.0);
        activity->setDuration(600.0);
        activity->setAverageSpeed(3.0);
        activity->setAverageHeartrate(140.0);
        QList<platform::Ref<LapMetrics>> made;
        for (int lap = 0; lap < laps; ++lap) {
            // Laps have no point range (-1, -1) and split the totals evenly, for example 3 laps of
            // 600 m in 200 s; with 0 laps the loop never runs, so nothing divides by zero.
            auto one = LapMetrics::lapMetricsWithActivity(activity.get(), -1, -1, lap + 1);
            one->setDistance(1800.0 / laps);
            one->setDuration(600.0 / laps);
            made << one;
        }
        activity->setLaps(made);
        data->addActivitiesNotUndoable({activity});
        return activity;
    }

    // Tests change these settings before or after making the generator, and its output follows
    // them.
    TarvikDocumentPublishingPreferences& publishing() const { return *preferences->publishingPreferences(); }

    TarvikData::Ref data;
    TarvikDocumentPreferences::Ref preferences;
    QTemporaryDir root;
    QString folder;
    QStringList log;
};

} // namespace

TEST_F(PublishingGeneratorTest, ThreeLapActivityGivesPageTilesChartAndStyleSheet)
{
    auto generator = makeGenerator();
    const auto activity = makeActivity(3, QStringLiteral("Lakeside"));
    const QString base = generator->baseNameForActivity(*activity);
    // The default base name is the activity's local start date and time in yyyyMMdd-HHmmss form.
    EXPECT_EQ(base, activity->date()->toDateTime().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));

    EXPECT_EQ(generator->generateOutputForActivity(activity, folder), 0);
    EXPECT_EQ(generator->concludeOutputForActivities({activity}, folder, sourceStyleSheet()), 0);

    // Name order puts the page, tiles and chart before the style sheet, which only the conclude
    // step adds.
    EXPECT_EQ(filesIn(folder), (QStringList{base + ".html", base + "_activity.png", base + "_chart.png",
                                            base + "_lap01.png", base + "_lap02.png", base + "_lap03.png",
                                            QStringLiteral("tarvik_activity.css")}));
    EXPECT_EQ(QImage(QDir(folder).filePath(base + "_activity.png")).size(), QSize(226, 170));
    EXPECT_EQ(QImage(QDir(folder).filePath(base + "_lap02.png")).size(), QSize(180, 98));
    const QImage chart(QDir(folder).filePath(base + "_chart.png"));
    EXPECT_EQ(chart.size(), QSize(500, 200));
    QSet<QRgb> colours;
    // Samples every fifth pixel of the middle row, which gives 100 samples across a width of 500.
    for (int x = 0; x < chart.width(); x += 5)
        colours.insert(chart.pixel(x, chart.height() / 2));
    EXPECT_GT(colours.size(), 2); // the document's chart was drawn, not an empty image

    const ParsedPage page = parsePage(QDir(folder).filePath(base + ".html"));
    ASSERT_TRUE(page.wellFormed) << page.errorText.toStdString();
    EXPECT_EQ(page.doctypePublicId, QStringLiteral("-//W3C//DTD XHTML 1.0 Strict//EN"));
    EXPECT_EQ(page.doctypeSystemId, QStringLiteral("http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"));
    EXPECT_EQ(page.title, QStringLiteral("Lakeside"));
    // Only the chart is an img; the tiles are written but the page does not reference them.
    EXPECT_EQ(page.imageSources, QStringList{base + "_chart.png"});
    EXPECT_EQ(page.bodyOnload, QStringLiteral("initialize();"));
    EXPECT_EQ(page.scripts, 2);
    EXPECT_EQ(page.mapCanvases, 1);
    // Heading, summary and one section per lap; the summary's rows in page order.
    EXPECT_EQ(page.sectionHeadings.size(), 5);
    EXPECT_EQ(page.propertyNames.mid(0, 5), (QStringList{"Date", "Time", "Active Distance", "Active Duration",
                                                         "Average Speed"}));
    // The map centre comes from the synthetic track's coordinates.
    EXPECT_TRUE(page.scriptText.contains(QStringLiteral("var mapCenter = new google.maps.LatLng(47.")));
    // Every valid point once, the one without a position left out, the list still well-formed.
    const Track& track = *activity->track();
    const auto valid = std::count_if(track.begin(), track.end(), [](const TrackPoint& p) { return p.coordinate().isValid(); });
    EXPECT_EQ(valid, qsizetype(track.size()) - 1);
    // One LatLng per valid point plus three more, the map centre among them; 599 valid points give
    // 602.
    EXPECT_EQ(page.scriptText.count(QStringLiteral("new google.maps.LatLng(")), valid + 3);
    // A skipped point must not leave an empty list entry, which would show as a comma followed by
    // a blank line.
    EXPECT_FALSE(page.scriptText.contains(QStringLiteral(",\n\n")));
    EXPECT_TRUE(page.scriptText.contains(QStringLiteral("var border = new google.maps.Polyline")));
    EXPECT_TRUE(page.scriptText.contains(QStringLiteral("track.setMap(map);")));
}

TEST_F(PublishingGeneratorTest, HostileLocationIsEscapedAndEveryFileStaysInTheFolder)
{
    publishing().setBaseFilenameKind(1);
    // The "../" in the prefix becomes "___", so every written name starts with "___up-".
    publishing().setFilenamePrefix(QStringLiteral("../up-"));
    auto generator = makeGenerator();
    const QString location = QStringLiteral("<b>Tom & Jerry</b>/../../x");
    const auto activity = makeActivity(1, location);

    EXPECT_EQ(generator->generateOutputForActivity(activity, folder), 0);
    // Nothing may be written into root, and no folder may appear beside "out".
    EXPECT_EQ(filesIn(root.path()), QStringList());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("out")});
    const QStringList written = filesIn(folder);
    // With one lap and no conclude step: the page, the activity tile, one lap tile and the chart.
    ASSERT_EQ(written.size(), 4);
    for (const QString& name : written)
        EXPECT_TRUE(name.startsWith(QLatin1String("___up-"))) << name.toStdString();
    const QString page = *std::find_if(written.begin(), written.end(), [](const QString& n) { return n.endsWith(".html"); });
    // Slashes in the location become underscores, while <, > and & stay in the file name.
    EXPECT_TRUE(page.contains(QLatin1String("_<b>Tom & Jerry<_b>_.._.._x")));

    const ParsedPage parsed = parsePage(QDir(folder).filePath(page));
    ASSERT_TRUE(parsed.wellFormed) << parsed.errorText.toStdString();
    // The parsed title and heading equal the raw location and no b element is found, so the markup
    // was written as escaped text.
    EXPECT_EQ(parsed.title, location);
    EXPECT_EQ(parsed.heading, location);
    EXPECT_EQ(parsed.boldElements, 0);
}

TEST_F(PublishingGeneratorTest, NamePartsAndPathsCannotLeaveTheFolder)
{
    const struct {
        QString text;
        QString part;
    } cases[] = {
        {QStringLiteral("Bergen"), QStringLiteral("Bergen")},
        {QStringLiteral("../.."), QStringLiteral("___..")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c")},
        {QStringLiteral("line\nbreak\t"), QStringLiteral("line_break_")},
        {QString(300, QLatin1Char('x')), QString(80, QLatin1Char('x'))},
    };
    // "../.." keeps its last two dots after the first three characters become underscores;
    // newlines, tabs and both slash kinds become underscores; 300 characters are cut to 80.
    for (const auto& c : cases)
        EXPECT_EQ(Generator::safeNamePart(c.text), c.part) << c.text.toStdString();
    // A plain name gives the joined path; a name that goes up a level or into a subfolder gives an
    // empty result.
    EXPECT_EQ(Generator::pathInsideFolder(folder, QStringLiteral("a.html")), QDir(folder).filePath("a.html"));
    EXPECT_FALSE(Generator::pathInsideFolder(folder, QStringLiteral("../a.html")));
    EXPECT_FALSE(Generator::pathInsideFolder(folder, QStringLiteral("sub/a.html")));
    // Five characters are escaped, the single quote as &#39;.
    EXPECT_EQ(Generator::escapedText(QStringLiteral("<a href='x'>\"&\"</a>")),
              QStringLiteral("&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;"));
}

TEST_F(PublishingGeneratorTest, SixLapsAndAZeroChartSize)
{
    // A chart width of 0 means no chart PNG is written, yet the page still refers to _chart.png.
    publishing().setChartSizeX(0);
    auto generator = makeGenerator();
    const auto activity = makeActivity(6, std::nullopt);
    const QString base = generator->baseNameForActivity(*activity);
    EXPECT_EQ(generator->generateOutputForActivity(activity, folder), 0);

    QStringList expected{base + ".html", base + "_activity.png"};
    for (int lap = 1; lap <= 6; ++lap)
        expected << base + QStringLiteral("_lap0%1.png").arg(lap);
    EXPECT_EQ(filesIn(folder), expected);
    const ParsedPage page = parsePage(QDir(folder).filePath(base + ".html"));
    ASSERT_TRUE(page.wellFormed);
    EXPECT_EQ(page.imageSources, QStringList{base + "_chart.png"});
    // With no location, title and heading are both empty.
    EXPECT_TRUE(page.title.isEmpty());
    EXPECT_TRUE(page.heading.isEmpty());
}

TEST_F(PublishingGeneratorTest, MapOnlyWithCoordinatesAndAConfiguredService)
{
    const struct {
        bool coordinates;
        bool service;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        auto generator = makeGenerator(c.service);
        const auto activity = makeActivity(0, QStringLiteral("Indoor"), c.coordinates);
        // generateHTMLForActivity only returns the page text, so the test writes the file itself
        // to parse it.
        const QString html = generator->generateHTMLForActivity(activity, QStringLiteral("page"));
        QFile file(QDir(folder).filePath(QStringLiteral("page.html")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        file.close();
        const ParsedPage page = parsePage(file.fileName());
        ASSERT_TRUE(page.wellFormed);
        EXPECT_EQ(page.scripts, 0) << c.coordinates;
        EXPECT_TRUE(page.bodyOnload.isEmpty());
        EXPECT_EQ(page.mapCanvases, 0);
        // With zero laps the page has no laps section.
        EXPECT_FALSE(html.contains(QLatin1String("class=\"laps\"")));
    }
}

TEST_F(PublishingGeneratorTest, StyleSheetOverwriteAndPagesOff)
{
    auto generator = makeGenerator();
    const QString css = QDir(folder).filePath(QStringLiteral("tarvik_activity.css"));
    QFile old(css);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile source(sourceStyleSheet());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray fresh = source.readAll();

    // With overwrite off, an existing style sheet counts as one failure, logs one line and keeps
    // its old content.
    EXPECT_EQ(generator->concludeOutputForActivities({}, folder, sourceStyleSheet()), 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("Error while copying CSS resource \"%1\" to destination '%2\":\n")
                                           .arg(sourceStyleSheet(), css)));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();

    publishing().setOverwriteCSSFile(true);
    // With overwrite on, the file is replaced by the source bytes.
    EXPECT_EQ(generator->concludeOutputForActivities({}, folder, sourceStyleSheet()), 0);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), fresh);
    old.close();

    ASSERT_TRUE(QFile::remove(css));
    // With pages off, the result is three PNGs (activity tile, lap tile, chart) and neither a page
    // nor a style sheet, even after the conclude step.
    publishing().setCreateHTMLFile(false);
    const auto activity = makeActivity(1, QStringLiteral("Lakeside"));
    EXPECT_EQ(generator->generateOutputForActivity(activity, folder), 0);
    EXPECT_EQ(generator->concludeOutputForActivities({activity}, folder, sourceStyleSheet()), 0);
    const QStringList written = filesIn(folder);
    EXPECT_EQ(written.size(), 3);
    for (const QString& name : written)
        EXPECT_TRUE(name.endsWith(QLatin1String(".png"))) << name.toStdString();
}

TEST_F(PublishingGeneratorTest, UnwritableFoldersCountAndLogEveryFailedFile)
{
    auto generator = makeGenerator();
    const auto activity = makeActivity(2, QStringLiteral("Lakeside"));
    const QString vanished = root.filePath(QStringLiteral("vanished"));
    const struct {
        QString folder;
        bool readOnly;
    } cases[] = {{vanished, false}, {folder, true}};
    for (const auto& c : cases) {
        // Permissions do not bind the superuser, as on many build machines.
        if (c.readOnly && geteuid() == 0)
            continue;
        log.clear();
        if (c.readOnly)
            ASSERT_TRUE(QFile::setPermissions(c.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const int failures = generator->generateOutputForActivity(activity, c.folder);
        const int cssFailures = generator->concludeOutputForActivities({activity}, c.folder, sourceStyleSheet());
        if (c.readOnly)
            QFile::setPermissions(c.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // Page, activity tile, two lap tiles and the chart.
        EXPECT_EQ(failures, 5) << c.folder.toStdString();
        // The failed style sheet copy is counted on its own.
        EXPECT_EQ(cssFailures, 1);
        // One log line for each failed file, each one naming the folder.
        EXPECT_EQ(log.filter(QStringLiteral("Publishing: could not write '") + c.folder).size(), 5);
        EXPECT_TRUE(filesIn(c.folder).isEmpty());
    }
    // The generator does not create a folder that is missing.
    EXPECT_FALSE(QFileInfo::exists(vanished));
}
