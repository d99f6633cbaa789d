// Document data: a damaged or hostile "core" part of a package, or a legacy single-file
// document, must end in no data (with an error), never in a crash, a hang or an exception.
#include "src/core/data/TarvikData.h"

#include <QCoreApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_core_data";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics that its destructor uses may already be gone.
    static auto* application = new QCoreApplication(argc, argv);
    (void)application;
    const QByteArray archive = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    platform::Error error;
    TarvikData::dataFromCoreArchive(archive, &error);
    TarvikData::dataFromLegacyArchive(archive, QStringLiteral("data20"), &error);
    return 0;
}
