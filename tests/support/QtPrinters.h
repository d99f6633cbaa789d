/*
 * Gives GoogleTest readable output when assertions show Qt strings, byte arrays, variants and
 * string lists.
 */
#pragma once

// Readable GoogleTest output for Qt values; included into every test source by the build.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* out)
{
    *out << '"' << value.toStdString() << '"';
}

// The size counts every byte, but only the first 64 are shown in hex.
inline void PrintTo(const QByteArray& value, std::ostream* out)
{
    *out << "bytes(" << value.size() << "):" << value.left(64).toHex().toStdString();
}

inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << "QVariant<" << value.typeName() << ">(" << value.toString().toStdString() << ')';
}

inline void PrintTo(const QStringList& value, std::ostream* out)
{
    *out << '[';
    // The separator goes before every element but the first.
    for (qsizetype i = 0; i < value.size(); ++i)
        *out << (i ? ", " : "") << '"' << value.at(i).toStdString() << '"';
    *out << ']';
}
