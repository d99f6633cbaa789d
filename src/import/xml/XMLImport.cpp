/*
 * Parses XML data and sends it, by the name of its root element, to the matching format importer.
 * ParsedXML parses the bytes in place into a buffer that each thread reuses, wraps data that has a
 * prolog in the fix root, and for GPX may parse only a skeleton, leaving track segments for the
 * scanner to read from the original bytes. importParsedXMLData checks the parse result and hands
 * the real root to importXMLRoot, which dispatches to TCX, GPX and other readers. GPX points come
 * either from the scanner or from the tree through pointTexts, and both paths end in
 * importGPXTrackPoint. A ParsedXML holds the thread's kept buffer until it is destroyed, so a
 * nested parse on the same thread gets a buffer of its own.
 */
#include "src/import/xml/XMLImport.h"

#include "framework/common/DateParsing.h"
#include "framework/common/QZXMLDocument.h"
#include "platform/core/HugePages.h"
#include "platform/core/Log.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/GPXSegmentScanner.h"
#include "src/import/xml/XMLValues.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <pugixml.hpp>
#include <vector>

namespace XMLImport {

namespace {

// Data shorter than kMinimumRerootSize is never re-rooted, and the prolog search in
// rangeOfXMLHeaderInData stops before kPrologScanEnd.
constexpr qsizetype kMinimumRerootSize = 81;
constexpr qsizetype kPrologScanEnd = 74;

// As the callers use it, the first name is that of `from` itself and each later name is a child
// under the previous one.
QZXMLElement findPath(const QZXMLElement& from, std::initializer_list<const char*> names)
{
    QStringList path;
    for (const char* name : names)
        path.append(QString::fromLatin1(name));
    return from.findNodeWithPath(path);
}

// Prefixes the element and its ancestors bind to Garmin's TrackPointExtension namespace (Garmin's
// own GPX uses "ns3:"), "gpxtpx" always among them for files that do not declare it.
QStringList trackPointExtensionPrefixes(const QZXMLElement& element)
{
    // Walks from the element up through its element ancestors, collecting each "xmlns:" prefix
    // bound to either version of the extension schema; mid(6) drops "xmlns:". A prefix is added
    // only once, and the default comes first.
    QStringList prefixes{QStringLiteral("gpxtpx")};
    for (pugi::xml_node node(element.parsedElement()); node.type() == pugi::node_element; node = node.parent())
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        const QString value = QString::fromUtf8(attribute.value());
        if (name.startsWith(QLatin1String("xmlns:")) &&
            (value == QLatin1String("http://www.garmin.com/xmlschemas/TrackPointExtension/v1") ||
             value == QLatin1String("http://www.garmin.com/xmlschemas/TrackPointExtension/v2"))) {
            const QString prefix = name.mid(6);
            if (!prefixes.contains(prefix))
                prefixes.append(prefix);
        }
    }
    return prefixes;
}

// The prefixes as UTF-8, in the order they are tried.
std::vector<QByteArray> utf8Prefixes(const QStringList& prefixes)
{
    // Keeps the order of the list, which decides which prefix wins when several are present.
    std::vector<QByteArray> result;
    for (const QString& prefix : prefixes)
        result.push_back(prefix.toUtf8());
    return result;
}

// For each local name, the first child element named "<prefix>:<local>" with the earliest of
// `prefixes` that has one (as trying the prefixes one after the other), in one pass.
template <size_t N>
void firstPrefixedChildren(const pugi::xml_node& parent, const std::vector<QByteArray>& prefixes,
                           const char* const (&locals)[N], pugi::xml_node (&found)[N])
{
    // rank[i] is the index of the prefix of the child chosen for locals[i], and prefixes.size()
    // means none yet. Only a strictly earlier prefix replaces a choice: with {gpxtpx, ns3}, a
    // child "ns3:hr" is taken first, a later "gpxtpx:hr" replaces it, and a second "ns3:hr" is
    // ignored.
    size_t rank[N];
    std::fill(std::begin(rank), std::end(rank), prefixes.size());
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        // strrchr splits at the last colon, so everything before it counts as the prefix;
        // unprefixed children are never matched.
        const char* colon = std::strrchr(name, ':');
        if (!colon)
            continue;
        for (size_t i = 0; i < N; ++i) {
            // Comparing the first letter first skips most non-matching names before the full
            // strcmp.
            if (colon[1] != locals[i][0] || std::strcmp(colon + 1, locals[i]) != 0)
                continue;
            const QByteArrayView prefix(name, colon - name);
            for (size_t p = 0; p < rank[i]; ++p) {
                if (prefixes[p] == prefix) {
                    rank[i] = p;
                    found[i] = child;
                    break;
                }
            }
            // A child's local name equals at most one of the locals, so the search stops after the
            // first hit whether or not its prefix ranked.
            break;
        }
    }
}

// The element's own text: empty when it has none, null when there is no element.
const char* elementText(const pugi::xml_node& element)
{
    return element ? element.child_value() : nullptr;
}

TrackPointNumber integerNumber(std::string_view text)
{
    // A view without data means "not given" and gives an absent number; an empty but present text
    // is still parsed.
    return text.data() ? TrackPointNumber(wholeNumberOrZero(text)) : TrackPointNumber();
}

TrackPointNumber doubleNumber(std::string_view text)
{
    return text.data() ? TrackPointNumber(numberOrZero(text)) : TrackPointNumber();
}

// A text of the tree as a view: without data when null.
std::string_view textView(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

struct GPXNames {
    GPXSegmentNames segment;
    QByteArray name, desc;
};

// Namespaced files put "gpx:" before every name; routes use rte and rtept in place of trkseg and
// trkpt, while time, ele, extensions, name and desc are shared.
GPXNames gpxNames(bool namespaced, bool route)
{
    const QByteArray prefix = namespaced ? QByteArray("gpx:") : QByteArray();
    return {{prefix + (route ? "rte" : "trkseg"), prefix + (route ? "rtept" : "trkpt"), prefix + "time", prefix + "ele",
             prefix + "extensions"},
            prefix + "name",
            prefix + "desc"};
}

// The texts the reader reads of a point in the tree.
GPXPointTexts pointTexts(const pugi::xml_node& point, const GPXSegmentNames& names,
                         const std::vector<QByteArray>& tpxPrefixes)
{
    // The views point into the parsed tree's strings, so they are valid only while that document
    // is alive.
    GPXPointTexts texts;
    const char* const childNames[] = {names.time.constData(), names.ele.constData(), names.extensions.constData()};
    pugi::xml_node children[3];
    firstChildElements(point, childNames, children);
    texts.time = textView(contentOf(children[0]));
    texts.elevation = textView(contentOf(children[1]));
    if (const pugi::xml_attribute latitude = point.attribute("lat"))
        texts.latitude = latitude.value();
    if (const pugi::xml_attribute longitude = point.attribute("lon"))
        texts.longitude = longitude.value();
    const pugi::xml_node extensions = children[2];
    if (!extensions)
        return texts;
    // Set whenever an extensions element exists, even an empty one; importGPXTrackPoint reads
    // extension values only when it is true.
    texts.hasExtensions = true;
    texts.gpxdataHeartrate = textView(childContent(extensions, "gpxdata:hr"));
    texts.gpxdataCadence = textView(childContent(extensions, "gpxdata:cadence"));
    texts.gpxdataDistance = textView(childContent(extensions, "gpxdata:distance"));
    static constexpr const char* extensionNames[] = {"TrackPointExtension", "distance"};
    pugi::xml_node inExtensions[2];
    // Both the extension element and a prefixed distance are found in one pass, each with the
    // earliest prefix that has one.
    firstPrefixedChildren(extensions, tpxPrefixes, extensionNames, inExtensions);
    texts.distance = textView(elementText(inExtensions[1]));
    if (const pugi::xml_node tpx = inExtensions[0]) {
        texts.hasTrackPointExtension = true;
        static constexpr const char* valueNames[] = {"hr", "cad", "power", "atemp"};
        pugi::xml_node values[4];
        firstPrefixedChildren(tpx, tpxPrefixes, valueNames, values);
        texts.heartrate = textView(elementText(values[0]));
        texts.cadence = textView(elementText(values[1]));
        texts.power = textView(elementText(values[2]));
        texts.temperature = textView(elementText(values[3]));
    }
    return texts;
}

void importGPXTrackPoint(TarvikDataImport& data, const GPXPointTexts& texts,
                         const std::optional<QVariantMap>& heartrates, bool pointIsStop)
{
    TrackPointNumber heartrate, cadence, distance, power, temperature;
    // A heart-rate map keyed by time text replaces the extension data: when it is given, cadence,
    // distance, power and temperature stay absent and the heart rate comes only from the map.
    if (heartrates) {
        const QString key = texts.time.data() ? QString::fromUtf8(texts.time.data(), qsizetype(texts.time.size()))
                                              : QString();
        if (heartrates->contains(key)) {
            // bpm is a named local because the string_view built from it must not outlive its
            // bytes.
            const QByteArray bpm = heartrates->value(key).toString().toUtf8();
            heartrate = integerNumber(std::string_view(bpm.constData()));
        }
    } else if (texts.hasExtensions) {
        heartrate = integerNumber(texts.gpxdataHeartrate);
        cadence = integerNumber(texts.gpxdataCadence);
        distance = doubleNumber(texts.gpxdataDistance);
        // The extension's values are used only when neither gpxdata:hr nor gpxdata:cadence exists;
        // a gpxdata distance is kept unless the extension also gives one.
        if (!texts.gpxdataHeartrate.data() && !texts.gpxdataCadence.data() && texts.hasTrackPointExtension) {
            heartrate = integerNumber(texts.heartrate);
            cadence = integerNumber(texts.cadence);
            power = integerNumber(texts.power);
            temperature = doubleNumber(texts.temperature);
            if (texts.distance.data())
                distance = doubleNumber(texts.distance);
        }
    }
    // A point without both coordinates is dropped after its values were read, and nothing is
    // imported for it.
    if (!texts.latitude.data() || !texts.longitude.data())
        return;
    double altitude = 0.0;
    if (texts.elevation.data())
        altitude = numberOrZero(texts.elevation);
    // GPX points have no lap offset, speed or split mark; pointIsStop comes from the caller and
    // marks the first point of a later segment.
    data.importTrackPointWithTimestamp(texts.time.data() ? dateFromGPSText(texts.time) : std::nullopt, 0.0,
                                       numberOrZero(texts.latitude), numberOrZero(texts.longitude), altitude,
                                       distance, {}, temperature, heartrate, cadence, power, false, pointIsStop);
}

// The Suunto logs: their paths start at the document's own root, so they are found only in
// re-rooted data.
bool importSuuntoRoot(TarvikDataImport& data, const QZXMLElement& documentRoot)
{
    // The device-log layout under sml/DeviceLog is tried first and needs both Header and Samples;
    // otherwise the older layout with a lower-case header is used, and without that nothing is
    // imported.
    const QZXMLElement header = findPath(documentRoot, {"fixroot", "sml", "DeviceLog", "Header"});
    const QZXMLElement samples = findPath(documentRoot, {"fixroot", "sml", "DeviceLog", "Samples"});
    if (header.isElementNodeWithName(QStringLiteral("Header")) && samples.isElementNodeWithName(QStringLiteral("Samples")))
        return SuuntoImport::importSuuntoMovescount2XML(data, header, {}, {}, samples,
                                                       findPath(documentRoot, {"fixroot", "sml", "DeviceLog", "R-R"}));
    const QZXMLElement oldHeader = findPath(documentRoot, {"fixroot", "header"});
    if (!oldHeader.isElementNodeWithName(QStringLiteral("header")))
        return false;
    return SuuntoImport::importSuuntoMovescount2XML(
        data, oldHeader, findPath(documentRoot, {"fixroot", "samples"}), findPath(documentRoot, {"fixroot", "Laps"}),
        findPath(documentRoot, {"fixroot", "Samples"}), findPath(documentRoot, {"fixroot", "R-R"}));
}

} // namespace

// Returns the offset of the root element's '<': after a "<?xml " declaration found within the
// window, the first '<' not followed by '!', so comments and doctypes are passed over. For `<?xml
// version="1.0"?>` followed by a newline and `<gpx>`, the declaration is at 0, the scan resumes at
// 6, and 22 is returned.
std::optional<qsizetype> rangeOfXMLHeaderInData(const QByteArray& data)
{
    if (data.size() < kMinimumRerootSize)
        return std::nullopt;
    bool declarationSeen = false;
    qsizetype offset = 0;
    while (offset < kPrologScanEnd) {
        if (!declarationSeen) {
            // The declaration may begin anywhere before kPrologScanEnd, so bytes before it, such
            // as a byte-order mark, are passed over.
            if (QByteArrayView(data).sliced(offset).startsWith("<?xml ")) {
                declarationSeen = true;
                offset += 6;
                continue;
            }
        } else if (data.at(offset) == '<' && data.at(offset + 1) != '!') {
            return offset;
        }
        ++offset;
    }
    return std::nullopt;
}

namespace {

// The data wrapped in the fix root after its prolog, appended to `out`.
void appendRerooted(const QByteArray& data, qsizetype prolog, QByteArray& out)
{
    const QByteArray root = kFixRootName.toUtf8();
    out.reserve(out.size() + data.size() + 2 * root.size() + 5);
    // The advice is given after reserving so it covers the buffer's final capacity.
    platform::adviseHugePages(out.constData(), size_t(out.capacity()));
    out.append(data.constData(), prolog);
    out.append('<').append(root).append('>');
    out.append(data.constData() + prolog, data.size() - prolog);
    out.append("</").append(root).append('>');
}

void appendWhole(const QByteArray& data, QByteArray& out)
{
    // The data is appended unchanged for input without a prolog, with the same reservation and
    // advice as a re-rooted copy.
    out.reserve(out.size() + data.size());
    platform::adviseHugePages(out.constData(), size_t(out.capacity()));
    out.append(data);
}

// Each thread parses into one buffer that it keeps between files, so that a folder of files does
// not fault fresh pages in for every file. Import threads live on, so a buffer grown by an
// unusually large file is let go rather than held.
constexpr qsizetype kKeptParseBufferSize = 16 * 1024 * 1024;

// The tree's defaults (escapes, line ends and attribute white space as the general tree reads
// them), with an element's leading text kept in the element rather than in a node of its own:
// the readers read texts only as an element's first text, which is the same either way, and
// the tree of a track shrinks by a third.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// inUse marks a buffer as lent to a live ParsedXML, so a second parse on the same thread does not
// overwrite a tree still in use.
struct ParseBuffer {
    QByteArray bytes;
    bool inUse = false;
};

} // namespace

// Returns no value when no prolog is found, rather than the unchanged data.
std::optional<QByteArray> rerootXMLData(const QByteArray& data)
{
    const std::optional<qsizetype> prolog = rangeOfXMLHeaderInData(data);
    if (!prolog)
        return std::nullopt;
    QByteArray result;
    appendRerooted(data, *prolog, result);
    return result;
}

QZXMLElement rootElementInDocument(const QZXMLDocument& document, bool usingFixRoot)
{
    return rootElementOf(document.rootElement(), usingFixRoot);
}

QZXMLElement rootElementOf(const QZXMLElement& documentRoot, bool usingFixRoot)
{
    // With a fix root, the document element is the wrapper and the real root is its first child.
    return usingFixRoot ? documentRoot.firstChild() : documentRoot;
}

namespace {

// The data parsed into its thread's kept buffer (or a buffer of its own while that one is in use
// by an outer parse), re-rooted when it has a prolog. A GPX file's track segments are left out
// of the tree where the scanner reads them exactly: only the rest of the file (the skeleton) is
// parsed.
struct ParsedXML {
    ParsedXML(const QByteArray& bytes, XMLParsing parsing)
    {
        thread_local ParseBuffer kept;
        // A parse nested inside another on the same thread finds the kept buffer in use and parses
        // into its own member buffer.
        buffer = kept.inUse ? &own : &kept;
        buffer->inUse = true;
        const std::optional<qsizetype> prolog = rangeOfXMLHeaderInData(bytes);
        usingFixRoot = prolog.has_value();
        // The skeleton is tried only for scanning parses, and only when makeGPXSkeleton reports
        // success after filling the buffer; otherwise the full data is parsed below.
        if (parsing == XMLParsing::ScanningGPXSegments &&
            makeGPXSkeleton(bytes, prolog, buffer->bytes, skeleton.bodies)) {
            // load_buffer_inplace parses within the buffer itself, so the tree's strings point
            // into buffer->bytes, which must stay unchanged while the document lives.
            result = document.load_buffer_inplace(buffer->bytes.data(), size_t(buffer->bytes.size()), kParseOptions,
                                                  pugi::encoding_auto);
            // The scanner reads UTF-8; an error is reported as the whole file gives it.
            if (result && result.encoding == pugi::encoding_utf8) {
                // skeleton.data holds the original bytes the scanner reads, and a set
                // skeleton.parsed is what makes gpxSkeleton() non-null.
                skeleton.data = bytes;
                skeleton.parsed = buffer->bytes.constData();
                return;
            }
            // The partial tree and segment bodies are discarded, and the full data is parsed as if
            // no skeleton had been tried.
            document.reset();
            skeleton.bodies.clear();
        }
        // The buffer is emptied so the fallback or full parse writes into it from the start.
        buffer->bytes.resize(0);
        if (prolog)
            appendRerooted(bytes, *prolog, buffer->bytes);
        else
            appendWhole(bytes, buffer->bytes);
        result = document.load_buffer_inplace(buffer->bytes.data(), size_t(buffer->bytes.size()), kParseOptions,
                                              pugi::encoding_auto);
    }
    ~ParsedXML()
    {
        // The document goes first because its nodes point into the buffer that may be released
        // next.
        document.reset();
        // A buffer grown past kKeptParseBufferSize is released; a smaller one keeps its capacity
        // for the thread's next file.
        if (buffer->bytes.capacity() > kKeptParseBufferSize)
            buffer->bytes = QByteArray();
        // Clearing the flag lets the next parse on this thread reuse the kept buffer.
        buffer->inUse = false;
    }
    ParsedXML(const ParsedXML&) = delete;
    ParsedXML& operator=(const ParsedXML&) = delete;

    // Non-null only after a successful skeleton parse, which tells the GPX importer to scan
    // segment bodies instead of reading them from the tree.
    const GPXSkeleton* gpxSkeleton() const { return skeleton.parsed ? &skeleton : nullptr; }

    ParseBuffer own;
    ParseBuffer* buffer = nullptr;
    bool usingFixRoot = false;
    pugi::xml_document document;
    pugi::xml_parse_result result;
    GPXSkeleton skeleton;
};

} // namespace

bool isJSONText(const QByteArray& bytes)
{
    // A UTF-8 byte-order mark and leading spaces, tabs and line ends are skipped; empty or blank
    // data counts as not JSON.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r'))
        ++i;
    return i < bytes.size() && (bytes[i] == '{' || bytes[i] == '[');
}

bool cannotBeXML(const QByteArray& bytes)
{
    // Data without any '<' cannot hold an element.
    return isJSONText(bytes) || !bytes.contains('<');
}

std::shared_ptr<void> parseXMLData(const QByteArray& bytes)
{
    // A JSON or plain text would be scanned to its end before the parser gives up.
    if (cannotBeXML(bytes))
        return nullptr;
    return parseXMLDataWith(bytes, XMLParsing::ScanningGPXSegments);
}

// The result is type-erased and holds a ParsedXML; importParsedXMLData casts it back, so a
// prepared pointer must come from these functions.
std::shared_ptr<void> parseXMLDataWith(const QByteArray& bytes, XMLParsing parsing)
{
    return std::make_shared<ParsedXML>(bytes, parsing);
}

bool scansGPXSegments(const std::shared_ptr<void>& parsed)
{
    // A null pointer or a parse that fell back to the full tree both give false.
    return parsed && static_cast<const ParsedXML*>(parsed.get())->gpxSkeleton();
}

bool importXMLData(TarvikDataImport& data, const QByteArray& bytes)
{
    // The logged message matches the parser's own error for such data, with the offset at the
    // data's end.
    if (cannotBeXML(bytes)) {
        // What the parser would say after reading it all.
        platform::logLine(QStringLiteral("Error in XML document: No document element found at offset %1").arg(bytes.size()));
        return false;
    }
    // Whatever takePreparedData returns for these bytes is used; a null pointer makes
    // importParsedXMLData parse them here.
    return importParsedXMLData(data, bytes, data.takePreparedData(bytes));
}

bool importParsedXMLData(TarvikDataImport& data, const QByteArray& bytes, std::shared_ptr<void> prepared)
{
    std::shared_ptr<ParsedXML> parsed = std::static_pointer_cast<ParsedXML>(std::move(prepared));
    if (!parsed)
        parsed = std::make_shared<ParsedXML>(bytes, XMLParsing::ScanningGPXSegments);
    // A failed parse, or one without a document element, is logged with the parser's description
    // and byte offset and imports nothing.
    const pugi::xml_node root = parsed->result ? parsed->document.document_element() : pugi::xml_node();
    if (!root) {
        platform::logLine(QStringLiteral("Error in XML document: %1 at offset %2")
                              .arg(QString::fromUtf8(parsed->result.description()))
                              .arg(parsed->result.offset));
        return false;
    }
    const QZXMLElement documentRoot(root.internal_object());
    // documentRoot is the fix-root wrapper when one was added, and root is the element the format
    // is recognised by.
    return importXMLRoot(data, documentRoot, rootElementOf(documentRoot, parsed->usingFixRoot), parsed->gpxSkeleton());
}

bool importXMLDocument(TarvikDataImport& data, const QZXMLDocument& document, bool usingFixRoot)
{
    return importXMLRoot(data, document.rootElement(), rootElementInDocument(document, usingFixRoot));
}

bool importXMLRoot(TarvikDataImport& data, const QZXMLElement& documentRoot, const QZXMLElement& root,
                   const GPXSkeleton* skeleton)
{
    // True means the format was recognised and its importer ran; for most formats that holds even
    // when no activity was added.
    if (root.isNull())
        return false;
    const QString name = root.name();
    // TCX layouts are tried in order: activities, a multisport session, then history run tracks,
    // where each track is imported as its own activity.
    if (name == QLatin1String("TrainingCenterDatabase")) {
        if (const QZXMLElement activity = findPath(root, {"TrainingCenterDatabase", "Activities", "Activity"})) {
            importTCXActivities(data, activity);
            return true;
        }
        if (const QZXMLElement first =
                findPath(root, {"TrainingCenterDatabase", "Activities", "MultiSportSession", "FirstSport"})) {
            importTCXMultiSportSession(data, first);
            return true;
        }
        if (const QZXMLElement track =
                findPath(root, {"TrainingCenterDatabase", "History", "Running", "Run", "Lap", "Track"})) {
            importTCXTracks(data, track, true, std::nullopt);
            return true;
        }
        return false;
    }
    if (name == QLatin1String("gpx") || name == QLatin1String("gpx:gpx")) {
        const bool namespaced = name == QLatin1String("gpx:gpx");
        std::optional<QVariantMap> heartrates;
        std::optional<QVariantList> splits;
        std::optional<QVariantMap> info;
        // Only unprefixed GPX is checked for the activity extension and for lap start times.
        if (!namespaced) {
            importGPXSportTracksData(root, heartrates, splits, info);
            // Lap start times serve as splits only when the activity extension gave none.
            if (!splits)
                importAscentData(root, splits);
        }
        const QZXMLElement track = namespaced ? findPath(root, {"gpx:gpx", "gpx:trk"}) : findPath(root, {"gpx", "trk"});
        if (track) {
            importGPXTracks(data, track, heartrates, splits, info, namespaced, false, skeleton);
            return true;
        }
        if (findPath(root, {"gpx", "rte"})) {
            // For routes the root itself is passed, so the import loop finds the rte children
            // under it.
            importGPXTracks(data, root, heartrates, splits, info, namespaced, true, skeleton);
            return true;
        }
        platform::logLine(QStringLiteral("GPX data without a track or a route: nothing to import"));
        return false;
    }
    if (name == QLatin1String("FitnessWorkbook")) {
        const QZXMLElement activity = findPath(root, {"FitnessWorkbook", "AthleteLog", "Activity"});
        if (!activity)
            return false;
        importFitlogActivities(data, activity);
        return true;
    }
    if (name == QLatin1String("sportsData")) {
        importNikePlusSportsData(data, root);
        return true;
    }
    if (name == QLatin1String("plusService")) {
        const QZXMLElement sportsData = findPath(root, {"plusService", "sportsData"});
        if (!sportsData)
            return false;
        importNikePlusSportsData(data, sportsData);
        return true;
    }
    if (name == QLatin1String("Logbook")) {
        const QZXMLElement history = findPath(root, {"Logbook", "Athlete", "History"});
        if (!history.isElementNodeWithName(QStringLiteral("History")))
            return false;
        importLogBookHistory(data, history);
        return true;
    }
    if (name == QLatin1String("pwx")) {
        const QZXMLElement workout = findPath(root, {"pwx", "workout"});
        if (!workout.isElementNodeWithName(QStringLiteral("workout")))
            return false;
        importPeakswareWorkout(data, workout);
        return true;
    }
    if (name == QLatin1String("MovesCount"))
        return SuuntoImport::importSuuntoMovesCount(data, root);
    if (name == QLatin1String("polar-exercise-data")) {
        const QZXMLElement exercise = findPath(root, {"polar-exercise-data", "calendar-items", "exercise"});
        return exercise.isElementNodeWithName(QStringLiteral("exercise")) && importPolarXML(data, exercise);
    }
    // Any of these names as the first element means device-log data, which is looked up from the
    // document's own root.
    if (name == QLatin1String("sml") || name == QLatin1String("header") || name == QLatin1String("samples") ||
        name == QLatin1String("Laps") || name == QLatin1String("Samples"))
        return importSuuntoRoot(data, documentRoot);
    return false;
}

void importGPXSportTracksData(const QZXMLElement& root, std::optional<QVariantMap>& heartrates,
                              std::optional<QVariantList>& splits, std::optional<QVariantMap>& info)
{
    // Heart rates come as a map from each sample's time text to its bpm text; the map is set, even
    // empty, whenever the heart-rate track exists.
    if (root.name() != QLatin1String("gpx"))
        return;
    if (const QZXMLElement track = findPath(root, {"gpx", "extensions", "st:activity", "st:heartRateTrack"})) {
        QVariantMap map;
        for (QZXMLElement child = track.firstChild(); child; child = child.nextSibling()) {
            if (!child.isElementNodeWithName(QStringLiteral("st:heartRate")))
                continue;
            const QString time = child.attributeForName(QStringLiteral("time"));
            const QString bpm = child.attributeForName(QStringLiteral("bpm"));
            if (!time.isNull() && !bpm.isNull())
                map.insert(time, bpm);
        }
        heartrates = map;
    }
    const QZXMLElement activity = findPath(root, {"gpx", "extensions", "st:activity"});
    if (!activity.isElementNodeWithName(QStringLiteral("st:activity")))
        return;
    QVariantMap values;
    auto copy = [&](const char* attribute, const QString& key) {
        const QString text = activity.attributeForName(QString::fromLatin1(attribute));
        if (!text.isNull())
            values.insert(key, text);
    };
    // These attributes are stored under their own names.
    for (const char* own : {"dataSource", "created", "startTime", "distanceEntered", "timeEntered"})
        copy(own, QString::fromLatin1(own));
    copy("location", QStringLiteral("location"));
    copy("notes", QStringLiteral("notes"));
    copy("intensity", QStringLiteral("intensity"));
    // A weather name missing from the table gives a null string and is left out.
    const QString weather = mapSporttracksWeatherCondition(activity.attributeForName(QStringLiteral("weather")));
    if (!weather.isNull())
        values.insert(QStringLiteral("weather"), weather);
    info = values;
    const QZXMLElement splitsElement = findPath(root, {"gpx", "extensions", "st:activity", "st:splits"});
    if (splitsElement && dateWithGPSTimeStamp(values.value(QStringLiteral("startTime")).toString())) {
        QVariantList list;
        for (QZXMLElement child = splitsElement.firstChild(); child; child = child.nextSibling()) {
            const QString time = child.attributeForName(QStringLiteral("time"));
            if (child.isElementNodeWithName(QStringLiteral("st:split")) && !time.isNull())
                list.append(time.trimmed().toDouble());
        }
        splits = list;
    }
}

void importAscentData(const QZXMLElement& root, std::optional<QVariantList>& splits)
{
    // Starts at the first gpxdata:lap and checks its siblings too; laps with a start time that
    // does not parse are skipped, and with no such lap splits stay unset.
    const QZXMLElement first = findPath(root, {"gpx", "extensions", "gpxdata:lap"});
    for (QZXMLElement lap = first; lap; lap = lap.nextSibling()) {
        if (!lap.isElementNodeWithName(QStringLiteral("gpxdata:lap")))
            continue;
        if (const auto start = dateWithGPSTimeStamp(lap.nodeContentForSubNode(QStringLiteral("startTime")))) {
            if (!splits)
                splits = QVariantList();
            splits->append(QVariant::fromValue(*start));
        }
    }
}

void importGPXTracks(TarvikDataImport& data, const QZXMLElement& first, const std::optional<QVariantMap>& heartrates,
                     std::optional<QVariantList> splits, std::optional<QVariantMap> info, bool namespaced, bool route,
                     const GPXSkeleton* skeleton)
{
    // Walks `first` and its siblings; segment children become track points, name and desc children
    // feed info, and each element that started an activity is added as one.
    const GPXNames names = gpxNames(namespaced, route);
    const std::vector<QByteArray> tpxPrefixes = utf8Prefixes(trackPointExtensionPrefixes(first));
    for (QZXMLElement element = first; element; element = element.nextSibling()) {
        // pointIsStop is true for the first point of every segment after the first, marking the
        // gap between segments.
        bool firstSegment = true;
        for (QZXMLElement child = element.firstChild(); child; child = child.nextSibling()) {
            if (child.isElementNodeWithName(QUtf8StringView(names.segment.segment))) {
                bool firstPoint = true;
                const pugi::xml_node segment(child.parsedElement());
                // A segment whose body was left out of the tree has a skeleton entry found by its
                // element name; its point count then comes from the skeleton instead of the tree.
                const GPXSegmentBody* const body = skeleton ? skeleton->bodyOf(segment.name()) : nullptr;
                qsizetype remaining = body ? body->childElements : countChildElements(segment);
                bool reserved = false;
                const auto importPoint = [&](const GPXPointTexts& texts) {
                    importGPXTrackPoint(data, texts, heartrates, firstPoint && !firstSegment);
                    firstPoint = false;
                    --remaining;
                    // As with TCX tracks, the rest of the segment is reserved once, after the
                    // first point has started an activity.
                    if (!reserved && data.currentImportActivity()) {
                        reserveTrackPoints(data, remaining);
                        reserved = true;
                    }
                };
                if (body) {
                    // The scanner reads the points from the original bytes, starting at the body's
                    // offset, and calls importPoint for each.
                    scanGPXSegment(skeleton->data, body->begin, names.segment, tpxPrefixes, importPoint);
                } else {
                    for (pugi::xml_node point = segment.first_child(); point; point = point.next_sibling()) {
                        if (point.type() == pugi::node_element &&
                            std::strcmp(point.name(), names.segment.point.constData()) == 0)
                            importPoint(pointTexts(point, names.segment, tpxPrefixes));
                    }
                }
                firstSegment = false;
            } else if (child.isElementNodeWithName(QUtf8StringView(names.name))) {
                const QString text = child.stringValue();
                if (text.isEmpty())
                    continue;
                QString notes, type;
                // A name with a "----" separator yields notes and a type; when both come out empty
                // the name is ignored.
                decodeiPhoneGPXName(text, notes, type);
                if (notes.isEmpty() && type.isEmpty())
                    continue;
                if (!info)
                    info = QVariantMap();
                // Notes are written even when empty as long as a type was found; a later desc
                // overwrites them, so whichever of name and desc comes last wins.
                info->insert(QStringLiteral("notes"), notes);
                if (!type.isEmpty())
                    info->insert(QStringLiteral("activityType"), type);
            } else if (child.isElementNodeWithName(QUtf8StringView(names.desc))) {
                const QString text = child.stringValue();
                if (text.isEmpty())
                    continue;
                if (!info)
                    info = QVariantMap();
                info->insert(QStringLiteral("notes"), text);
            }
        }
        // No activity is added for an element whose segments imported no points.
        if (data.currentImportActivity())
            data.addImportedActivityWithSplits(splits.value_or(QVariantList()), {}, info.value_or(QVariantMap()));
    }
}

// For "Morning run ---- Running" notes become "Morning run" and type "Running"; without the
// separator notes are the whole trimmed name and type is left untouched.
void decodeiPhoneGPXName(const QString& name, QString& notes, QString& type)
{
    notes = name.trimmed();
    const qsizetype separator = name.indexOf(QLatin1String("----"));
    if (separator < 0)
        return;
    notes = name.left(separator).trimmed();
    const QString rest = name.mid(separator + 4).trimmed();
    if (!rest.isEmpty())
        type = rest;
}

// Several source names share one description, such as "Clouds" and "ChanceRain" both giving
// "overcast"; an unknown name gives a null QString.
QString mapSporttracksWeatherCondition(const QString& name)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Clear"), QStringLiteral("clear")},
        {QStringLiteral("ScatterClouds"), QStringLiteral("scattered clouds")},
        {QStringLiteral("PartClouds"), QStringLiteral("partly cloudy")},
        {QStringLiteral("Overcast"), QStringLiteral("overcast")},
        {QStringLiteral("MostClouds"), QStringLiteral("mostly cloudy")},
        {QStringLiteral("Clouds"), QStringLiteral("overcast")},
        {QStringLiteral("ChanceRain"), QStringLiteral("overcast")},
        {QStringLiteral("LightDrizzle"), QStringLiteral("light drizzle")},
        {QStringLiteral("LightRain"), QStringLiteral("light rain")},
        {QStringLiteral("Rain"), QStringLiteral("rain")},
        {QStringLiteral("HeavyRain"), QStringLiteral("heavy rain")},
        {QStringLiteral("ChanceThunder"), QStringLiteral("thunderstorm")},
        {QStringLiteral("Thunder"), QStringLiteral("thunderstorm")},
        {QStringLiteral("Snow"), QStringLiteral("snow")},
        {QStringLiteral("Haze"), QStringLiteral("haze")},
        {QStringLiteral("Foggy"), QStringLiteral("fog")},
        {QStringLiteral("Hail"), QStringLiteral("hail")},
        {QStringLiteral("Frosty"), QStringLiteral("clear")},
    };
    const auto found = table.constFind(name);
    return found == table.constEnd() ? QString() : *found;
}

} // namespace XMLImport
