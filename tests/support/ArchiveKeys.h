#pragma once

#include "platform/archive/BinaryPlistReader.h"

#include <QByteArray>
#include <QStringList>

namespace tarvik::test {

// The keys of the object under a top-level key of a keyed archive, in the order written,
// without "$class"; read from the property list itself, not through the unarchiver.
inline QStringList archivedObjectKeys(const QByteArray& data, QStringView rootKey = u"root")
{
    using Reader = platform::BinaryPlistReader;
    Reader reader;
    if (!reader.open(data))
        return {};
    const auto valueOf = [&reader](const Reader::Object& dictionary, QStringView key) {
        for (std::uint64_t i = 0; i < dictionary.count; ++i)
            if (reader.stringEquals(reader.object(reader.memberRef(dictionary, i)), key))
                return reader.object(reader.memberRef(dictionary, dictionary.count + i));
        return Reader::Object();
    };
    const Reader::Object top = reader.object(reader.topObject());
    const Reader::Object rootUid = valueOf(valueOf(top, u"$top"), rootKey);
    const Reader::Object objects = valueOf(top, u"$objects");
    const Reader::Object root = reader.object(reader.memberRef(objects, rootUid.unsignedInteger));
    QStringList keys;
    for (std::uint64_t i = 0; i < root.count; ++i) {
        const QString key = reader.string(reader.object(reader.memberRef(root, i)));
        if (!key.startsWith(u'$'))
            keys.append(key);
    }
    return keys;
}

} // namespace tarvik::test
