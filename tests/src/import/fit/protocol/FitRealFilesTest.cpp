#include "FitDecodeHelpers.h"
#include "FitTestWriter.h"

#include "support/TestData.h"

#include "src/import/fit/protocol/FitCrc.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace fit;
using namespace fit::test;

namespace {

QByteArray readSample(const QString& relative)
{
    QFile file(tarvik::test::samplePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList fitSamples()
{
    QStringList paths;
    for (const QString folder : {"fit", "fit-large", "same-activity"}) {
        const QDir dir(tarvik::test::samplePath(folder));
        for (const QString& name : dir.entryList({"*.fit", "*.FIT"}, QDir::Files, QDir::Name))
            paths << folder + '/' + name;
    }
    return paths;
}

} // namespace

TEST(FitRealFiles, Survey)
{
    TARVIK_REQUIRE_SAMPLES();
    for (const QString& path : fitSamples()) {
        const QByteArray data = readSample(path);
        const Decoded d = decodeFit(data);
        std::printf("%-60s crc=%d end=%d msgs=%zu %s @%llu\n", qPrintable(path),
                    fitFileCrcMatches(FitTestWriter::bytes(data), data.size()), int(d.end), d.messages.size(),
                    d.error.reason.c_str(), (unsigned long long)d.error.byteOffset);
    }
}
