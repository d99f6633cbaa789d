// Property-list reader: any input either reads or fails cleanly; what reads
// must write back and read again.
#include "platform/archive/PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Over libFuzzer's own buffer, which ends exactly at the input: a copy would have
    // slack behind the last byte that hides reads past the end.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::Error error;
    const QVariant root = platform::PropertyList::read(input, &error);
    if (!root.isValid())
        return 0;
    const QByteArray binary = platform::PropertyList::toBinary(root, &error);
    if (binary.isEmpty())
        std::abort(); // everything the reader returns must be writable
    if (!platform::PropertyList::read(binary).isValid())
        std::abort();
    return 0;
}
