#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class TarvikDataImport;

// The readers the dispatch tries, by slot, in the dispatch order. Readers answer yes when they
// took the input and keep no state outside the data set they fill. An empty slot answers no.
struct ImportReaders {
    using DataReader = std::function<bool(TarvikDataImport&, const QByteArray&)>;
    // The lines share the decoded text, which lives only for the call: a reader that keeps a line's
    // text makes a copy of its own (QStringView::toString).
    using LinesReader = std::function<bool(TarvikDataImport&, const QStringList&, const std::optional<QUrl>&)>;
    using ObjectReader = std::function<bool(TarvikDataImport&, const QVariantMap&)>;
    // Work a reader does before it changes anything (parsing); what it returns the reader finds
    // with TarvikDataImport::preparedData.
    using DataPreparer = std::function<std::shared_ptr<void>(const QByteArray&)>;
    // Why a file's bytes cannot be read at all (a header that claims more than the file holds),
    // asked before the digest and every reader; nothing when they may be.
    using DataRefusal = std::function<std::optional<QString>(const QByteArray&)>;

    DataReader fit;
    DataReader xml;
    DataReader json;
    LinesReader csv;
    LinesReader nmea;
    LinesReader sdf;
    LinesReader hrm;
    // Run on a large file's bytes while its digest is computed on another thread.
    DataPreparer prepare;
    // Asked first about every file.
    DataRefusal refusal;
    // Downloaded dictionaries.
    ObjectReader jsonDictionary;

    // The readers the application has.
    static ImportReaders builtIn()
    {
        ImportReaders readers;
        readers.installBuiltInReaders();
        return readers;
    }
    // Puts the application's readers into their slots.
    void installBuiltInReaders();

    QList<DataReader> dataReaders() const { return {fit, xml, json}; }
    QList<LinesReader> linesReaders() const { return {csv, nmea, sdf, hrm}; }
};
