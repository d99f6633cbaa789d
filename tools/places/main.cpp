// Builds the place index resources: world.index, one <ISO3>.border per country and
// cities.index. See README.md for the sources and how to regenerate.
#include "PlaceIndexBuilder.h"

#include "framework/map/QZMapCity.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

struct Probe {
    const char* label;
    double latitude, longitude;
};

// Places whose answer a person can judge at a glance.
const Probe kProbes[] = {
    {"Munich", 48.1372, 11.5756},      {"Paris", 48.8566, 2.3522},     {"Honolulu", 21.3069, -157.8583},
    {"open Pacific", -20.0, -140.0},   {"Berlin", 52.52, 13.405},      {"New Delhi", 28.6139, 77.209},
    {"Sydney", -33.8688, 151.2093},    {"Cape Town", -33.9249, 18.4241},
};

// Looks up each fixed probe in the given index and prints one slash-separated line per probe. A
// missing zone prints as "-" and a missing region as "(nothing)". Both the verify mode and the
// build path use it.
void printProbes(QZMapCountryIndex& index, QTextStream& out)
{
    for (const auto& probe : kProbes) {
        const auto region = index.regionForCoordinate(QZMapCoordinate(probe.latitude, probe.longitude));
        out << probe.label << ": ";
        if (!region)
            out << "(nothing)\n";
        else
            out << region->countryCode << " / " << region->divisionName << " / " << region->cityName << " / "
                << region->timezoneName.value_or(QStringLiteral("-")) << "\n";
    }
}

// One answer line per input line, so a check script can pair them up.
void answerLines(QZMapCountryIndex& index, QTextStream& out)
{
    // Reads standard input until end of file, so a check script can stream any number of
    // coordinates.
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
        // Skipping empty parts lets values be separated by several spaces. Any values after the
        // second are ignored.
        const QStringList values = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool latitudeRead = false, longitudeRead = false;
        const double latitude = values.value(0).toDouble(&latitudeRead);
        const double longitude = values.value(1).toDouble(&longitudeRead);
        std::optional<QZMapRegion> region;
        if (latitudeRead && longitudeRead)
            region = index.regionForCoordinate(QZMapCoordinate(latitude, longitude));
        // Every answer, even an empty one, has four tab-separated fields, so each input line maps
        // to exactly one output row.
        if (region)
            out << region->countryCode << '\t' << region->divisionName << '\t' << region->cityName << '\t'
                << region->timezoneName.value_or(QString()) << '\n';
        else
            out << "\t\t\t\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds the place index resources."));
    parser.addHelpOption();
    parser.addOptions({
        {"divisions", "Division rings from extract_divisions.py.", "file"},
        {"places", "GeoNames place table from convert_places.py.", "file"},
        {"corrections", "Name corrections: GeoNames id <tab> name.", "file"},
        {"output", "Folder to write the resources to.", "folder"},
        {"verify", "Reads a written folder back and prints the probe places.", "folder"},
        {"lookup", "Answers \"latitude longitude\" lines from standard input with a written folder: "
                   "country, division, city and zone, tab-separated, one line each (empty when nothing).",
         "folder"},
    });
    parser.process(application);

    QTextStream out(stdout);
    // verify and lookup exit as soon as one of them is set, so they never reach the build step. If
    // both are given, verify wins because it is tested first inside the loop.
    for (const char* mode : {"verify", "lookup"}) {
        if (!parser.isSet(mode))
            continue;
        auto index = QZMapCountryIndex::indexWithContentsOfURL(parser.value(mode) + QStringLiteral("/world.index"));
        if (!index) {
            out << "cannot read the world index\n";
            return 1;
        }
        // The per-country files are read from the same folder that held world.index.
        index->setCountryFilesURL(parser.value(mode));
        if (parser.isSet("verify"))
            printProbes(*index, out);
        else
            answerLines(*index, out);
        return 0;
    }
    // Only divisions and places are required. Exit code 2 with help text means missing inputs,
    // while 1 means a read or write failure.
    if (!parser.isSet("divisions") || !parser.isSet("places")) {
        out << parser.helpText();
        return 2;
    }
    PlaceIndexBuilder builder(out);
    // Short-circuit: places are not read when the divisions fail to load.
    if (!builder.readDivisions(parser.value("divisions"))
        || !builder.readPlaces(parser.value("places"), parser.value("corrections")))
        return 1;
    builder.assemble();
    // The probes come from the freshly built index in memory, so the check works even without
    // --output.
    printProbes(builder.worldIndex(), out);
    out.flush();
    // Without --output the build runs and reports probes but writes nothing.
    if (parser.isSet("output") && !builder.write(parser.value("output")))
        return 1;
    return 0;
}
