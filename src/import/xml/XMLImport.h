#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "platform/core/Date.h"

class TarvikDataImport;
class QZXMLDocument;
class QZXMLElement;

// The XML entry of the reader dispatch: decides whether data is XML and hands the tree to the
// reader of its format, chosen by the root element.
namespace XMLImport {

struct GPXSkeleton;

inline const QString kFixRootName = QStringLiteral("fixroot");

// Length of the prolog before the root element; none when the data is shorter than 81 bytes or
// the declaration and the root start do not both lie within the first 74 bytes.
std::optional<qsizetype> rangeOfXMLHeaderInData(const QByteArray& data);
// Whether the bytes begin (after a byte-order mark and blanks) as a JSON object or array does.
bool isJSONText(const QByteArray& bytes);
// A JSON text, or bytes without any "<": no element can be in them.
bool cannotBeXML(const QByteArray& bytes);
// The data wrapped in the fix root after its prolog; none without a prolog.
std::optional<QByteArray> rerootXMLData(const QByteArray& data);
QZXMLElement rootElementInDocument(const QZXMLDocument& document, bool usingFixRoot);
// The element that decides the format: the document's root, or its first child under the fix root.
QZXMLElement rootElementOf(const QZXMLElement& documentRoot, bool usingFixRoot);
bool importXMLDocument(TarvikDataImport& data, const QZXMLDocument& document, bool usingFixRoot);
// The dispatch by the name of the deciding element (`root`); the Suunto rows search from the
// document's own root. The GPX reader reads the segments that `skeleton` left out of the tree
// from the file's bytes.
bool importXMLRoot(TarvikDataImport& data, const QZXMLElement& documentRoot, const QZXMLElement& root,
                   const GPXSkeleton* skeleton = nullptr);
bool importXMLData(TarvikDataImport& data, const QByteArray& bytes);

enum class XMLParsing {
    ScanningGPXSegments, // GPX track segments read by the scanner where it reads them exactly
    WholeTree,
};
// The parse importXMLData does first, which changes nothing else: the dispatch of a large file
// runs it while the file's digest is computed.
std::shared_ptr<void> parseXMLData(const QByteArray& bytes);
std::shared_ptr<void> parseXMLDataWith(const QByteArray& bytes, XMLParsing parsing);
// Whether a parse left track segments to the scanner.
bool scansGPXSegments(const std::shared_ptr<void>& parsed);
// importXMLData with the result of parseXMLData of the same bytes (or none: it parses them).
bool importParsedXMLData(TarvikDataImport& data, const QByteArray& bytes, std::shared_ptr<void> parsed);

// ---- TCX ----
// One activity per Activity element from `first` on.
void importTCXActivities(TarvikDataImport& data, const QZXMLElement& first);
void importTCXMultiSportSession(TarvikDataImport& data, const QZXMLElement& firstSport);
// The older History form: one activity per track when `perTrack`.
bool importTCXTracks(TarvikDataImport& data, const QZXMLElement& first, bool perTrack,
                     std::optional<platform::Date> lapStart);

// ---- GPX ----
void importGPXSportTracksData(const QZXMLElement& root, std::optional<QVariantMap>& heartrates,
                              std::optional<QVariantList>& splits, std::optional<QVariantMap>& info);
void importAscentData(const QZXMLElement& root, std::optional<QVariantList>& splits);
void importGPXTracks(TarvikDataImport& data, const QZXMLElement& first, const std::optional<QVariantMap>& heartrates,
                     std::optional<QVariantList> splits, std::optional<QVariantMap> info, bool namespaced,
                     bool route, const GPXSkeleton* skeleton = nullptr);
// Splits "notes ---- type"; both parts trimmed so an exported type is found again.
void decodeiPhoneGPXName(const QString& name, QString& notes, QString& type);
// The weather text of a SportTracks condition name, or null.
QString mapSporttracksWeatherCondition(const QString& name);

// ---- SportTracks fitlog ----
// One activity per Activity element from `first` on: with its track, else trackless.
void importFitlogActivities(TarvikDataImport& data, const QZXMLElement& first);

// ---- PWX ----
// The workout's samples as one activity; false without a readable start or without a sample.
bool importPeakswareWorkout(TarvikDataImport& data, const QZXMLElement& workout);

// ---- Polar exercise XML and Logbook ----
// Every exercise from `first` on; true when any formed an activity or went the trackless way.
bool importPolarXML(TarvikDataImport& data, const QZXMLElement& first);
// Every dated Entry of the History element as an item of the data set's athlete log.
void importLogBookHistory(TarvikDataImport& data, const QZXMLElement& history);

// ---- Nike+ XML ----
// One activity per sportsData element from `first` on.
void importNikePlusSportsData(TarvikDataImport& data, const QZXMLElement& first);
// A Nike+ date-time text ("2010-05-01T10:00:00+02:00") read in the blank-separated time stamp form.
std::optional<platform::Date> nikePlusDate(const QString& text);

} // namespace XMLImport
