#pragma once

#include "src/import/fit/protocol/FitAnswer.h"
#include "src/import/fit/protocol/FitMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fit {

// Decodes FIT data as a stream: file headers, definition and data messages (normal and
// compressed-timestamp headers, developer fields), chained files and their CRCs. It answers one
// message of interest at a time (FitProfile.h); every other message is skipped at the cost of its
// size. Input comes in chunks of any size; only a record cut by a chunk's end is copied, so memory
// stays bounded by the largest record. All state is per instance.
//
//   FitStreamDecoder decoder;
//   decoder.setInput(bytes, size, /*isLast=*/true);
//   for (FitAnswer a; (a = decoder.read()) == FitAnswer::Message;) use(decoder.message());
class FitStreamDecoder {
public:
    FitStreamDecoder();

    // Back to expecting a file header at stream offset 0.
    void reset();

    // The caller has checked that the last two of the stream's `size` bytes are the CRC of all
    // bytes before them: a single file spanning exactly those bytes is not summed a second time.
    // Chained files are checked one by one as always. Until reset().
    void setWholeStreamCrcChecked(std::uint64_t size) { m_crcCheckedStreamSize = size; }

    // The next chunk; the bytes stay untouched and alive until read() answers Continue (or
    // anything but Message). `isLast` marks the end of the input.
    void setInput(const std::uint8_t* bytes, std::size_t size, bool isLast);

    // Message while messages come; Continue when the chunk is used up; EndOfFile at the clean end
    // of the last chained file; an error answer (sticky) with error() telling why and where.
    FitAnswer read();

    const FitMessage& message() const { return m_message; }
    const FitError& error() const { return m_error; }
    // Chained files whose CRC matched so far.
    int completedFiles() const { return m_completedFiles; }

private:
    enum class State { FileHeader, Records, FileCrc, Ended, Failed };

    // One field of interest of a definition: where it lies in the data and how it reads.
    struct FieldStep {
        std::uint16_t offset = 0;
        std::uint8_t size = 0;     // field size in the file
        std::uint8_t slot = 0;
        std::uint8_t fileType = 0; // base-type number in the file
        FitSlotKind kind = FitSlotKind::Scalar;
        bool sameType = false;     // file base type equals the profile's: a plain load
    };

    struct Definition {
        bool defined = false;
        bool bigEndian = false;
        std::uint16_t globalNumber = 0;
        std::uint32_t dataSize = 0;
        int timestampOffset = -1; // of a uint32 field 253, read from every message for compressed times
        const FitMessageProfile* profile = nullptr;
        std::vector<FieldStep> steps;
    };

    std::size_t requiredSize(const std::uint8_t* bytes, std::size_t available) const;
    FitAnswer process(const std::uint8_t* bytes, std::size_t size);
    FitAnswer processFileHeader(const std::uint8_t* bytes, std::size_t size);
    FitAnswer processDefinition(const std::uint8_t* bytes);
    FitAnswer processData(const std::uint8_t* bytes);
    FitAnswer processFileCrc(const std::uint8_t* bytes);
    FitAnswer endOfChunk();
    FitAnswer fail(FitAnswer answer, std::string reason, std::uint64_t offset);

    void fillMessage(const Definition& definition, const std::uint8_t* data);

    State m_state = State::FileHeader;
    const std::uint8_t* m_input = nullptr;
    const std::uint8_t* m_inputEnd = nullptr;
    bool m_inputIsLast = false;
    std::vector<std::uint8_t> m_carry; // a record cut by the end of a chunk
    std::uint64_t m_offset = 0;        // stream offset of the next unit
    std::uint32_t m_dataRemaining = 0; // record bytes left in the current file
    std::uint16_t m_crc = 0;
    std::uint64_t m_crcCheckedStreamSize = 0;
    bool m_fileCrcChecked = false; // the current file is the whole stream, checked by the caller
    int m_completedFiles = 0;
    bool m_hasTimestamp = false;
    std::uint32_t m_lastTimestamp = 0;
    std::array<Definition, 16> m_definitions;
    FitMessage m_message;
    FitError m_error;
};

} // namespace fit
