// Property-list reader: any input either reads or fails cleanly; what reads
// must write back and read again.
#include "platform/archive/PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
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
