/*
 * Builds FIT byte streams in memory for decoder tests. define, data, compressed and raw append
 * messages to one record buffer in call order. define also stores each local type's fields and
 * byte order, which data and compressed look up to size and encode every field. file() wraps the
 * current records in a 12- or 14-byte header and a trailing file CRC. It is const, so the same
 * records can be emitted again with another header size or protocol version, and two writers'
 * files can be joined into a chained stream.
 */
#pragma once

#include "src/import/fit/protocol/FitBaseType.h"
#include "src/import/fit/protocol/FitCrc.h"

#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

// A small FIT writer for tests: definition and data messages in either architecture,
// compressed-timestamp headers, developer fields, 12- or 14-byte headers, chained files.
namespace fit::test {

struct FieldDef {
    std::uint8_t number;
    std::uint8_t size;
    std::uint8_t baseType; // the base-type byte, e.g. 0x84 for uint16
};

// The elements of one field; missing elements are written as 0xFF bytes.
struct FieldValue {
    std::vector<std::uint64_t> elements;
    // These constructors are implicit, so a call can pass a plain number, a braced list such as
    // {800, 810} for an array field, or {} for no elements, which leaves the whole field as 0xFF.
    FieldValue(std::uint64_t value) : elements{value} {}
    FieldValue(std::initializer_list<std::uint64_t> values) : elements(values) {}
    FieldValue(std::vector<std::uint64_t> values) : elements(std::move(values)) {}
};

class FitTestWriter {
public:
    void define(std::uint8_t local, std::uint16_t global, std::vector<FieldDef> fields, bool bigEndian = false,
                std::vector<FieldDef> developerFields = {})
    {
        // Bit 0x40 marks a definition, 0x20 flags developer fields, and the low bits carry the
        // local type.
        m_records.push_back(static_cast<char>(0x40 | (developerFields.empty() ? 0 : 0x20) | local));
        m_records.push_back(char(0));
        // An architecture byte of 1 makes the global number and all later values of this local
        // type big-endian.
        m_records.push_back(bigEndian ? 1 : 0);
        putInteger(global, 2, bigEndian);
        m_records.push_back(static_cast<char>(fields.size()));
        for (const FieldDef& f : fields)
            m_records.append(char(f.number)).append(char(f.size)).append(char(f.baseType));
        if (!developerFields.empty()) {
            m_records.push_back(static_cast<char>(developerFields.size()));
            for (const FieldDef& f : developerFields)
                m_records.append(char(f.number)).append(char(f.size)).append(char(f.baseType));
        }
        // Redefining a local type replaces its stored definition, so later data for that type
        // follows the newest layout.
        m_definitions[local] = {fields, bigEndian, developerFields};
    }

    // A data message; `values` per field in definition order, then raw bytes of developer fields.
    void data(std::uint8_t local, const std::vector<FieldValue>& values, const QByteArray& developerBytes = {})
    {
        // A normal header with bits 7 and 6 clear marks a data message, and only local types 0–15
        // fit in its low four bits.
        m_records.push_back(static_cast<char>(local & 0x0F));
        putValues(local, values, developerBytes);
    }

    // A data message with a compressed-timestamp header (local types 0–3).
    void compressed(std::uint8_t local, std::uint8_t timeOffset, const std::vector<FieldValue>& values)
    {
        // Bit 7 marks a compressed header, bits 5–6 hold the local type and bits 0–4 the time
        // offset. Local type 0 with offset 8 gives 0x88.
        m_records.push_back(static_cast<char>(0x80 | ((local & 0x03) << 5) | (timeOffset & 0x1F)));
        putValues(local, values, {});
    }

    void raw(const QByteArray& bytes) { m_records.append(bytes); }

    // Header, records and file CRC.
    QByteArray file(int headerSize = 14, std::uint8_t protocolVersion = 0x20) const
    {
        QByteArray out;
        out.push_back(static_cast<char>(headerSize));
        out.push_back(static_cast<char>(protocolVersion));
        out.append(char(0x08)).append(char(0x08)); // profile version 20.56, little-endian
        // The data size counts only record bytes, not the header or the CRC, and is written
        // little-endian in bytes 4–7.
        const auto size = static_cast<std::uint32_t>(m_records.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
        out.append(".FIT");
        // Only a 14-byte header carries its own CRC, computed over its first 12 bytes. A 12-byte
        // header ends at ".FIT".
        if (headerSize == 14) {
            const std::uint16_t crc = fitCrc(0, bytes(out), 12);
            out.append(char(crc & 0xFF)).append(char(crc >> 8));
        }
        out.append(m_records);
        return withCrc(out);
    }

    // Appends the little-endian CRC of every byte given. Tests also call it on their own to
    // restore a valid CRC after editing a header.
    static QByteArray withCrc(QByteArray bytesWithoutCrc)
    {
        const std::uint16_t crc = fitCrc(0, bytes(bytesWithoutCrc), static_cast<std::size_t>(bytesWithoutCrc.size()));
        return bytesWithoutCrc.append(char(crc & 0xFF)).append(char(crc >> 8));
    }

    static const std::uint8_t* bytes(const QByteArray& data)
    {
        return reinterpret_cast<const std::uint8_t*>(data.constData());
    }

private:
    struct Definition {
        std::vector<FieldDef> fields;
        bool bigEndian = false;
        std::vector<FieldDef> developerFields;
    };

    // Writes the low size bytes of value. For example, 3000 (0x0BB8) with size 2 gives B8 0B
    // little-endian and 0B B8 big-endian.
    void putInteger(std::uint64_t value, unsigned size, bool bigEndian)
    {
        for (unsigned i = 0; i < size; ++i) {
            const unsigned shift = 8 * (bigEndian ? size - 1 - i : i);
            m_records.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    }

    // Each defined field takes as many whole elements of its base type as fit in its size. Surplus
    // elements are dropped, the rest of the field is padded with 0xFF, and a field with no value
    // is all 0xFF. For example, {2500} in a 3-byte uint16 field writes two bytes and one 0xFF.
    // Developer bytes are appended as given, without being matched to the developer field sizes.
    void putValues(std::uint8_t local, const std::vector<FieldValue>& values, const QByteArray& developerBytes)
    {
        // at() throws std::out_of_range if data is written for a local type that was never
        // defined.
        const Definition& definition = m_definitions.at(local);
        for (std::size_t i = 0; i < definition.fields.size(); ++i) {
            const FieldDef& field = definition.fields[i];
            const FitBaseType* type = fitBaseType(field.baseType);
            unsigned written = 0;
            if (i < values.size()) {
                for (std::uint64_t element : values[i].elements) {
                    // Stops before an element that would overrun the field's size.
                    if (written + type->size > field.size)
                        break;
                    putInteger(element, type->size, definition.bigEndian);
                    written += type->size;
                }
            }
            for (; written < field.size; ++written)
                m_records.push_back(static_cast<char>(0xFF));
        }
        m_records.append(developerBytes);
    }

    // Every message written so far, without the header or the file CRC.
    QByteArray m_records;
    // The latest definition per local type, used only to encode data; file() never reads it.
    std::map<std::uint8_t, Definition> m_definitions;
};

} // namespace fit::test
