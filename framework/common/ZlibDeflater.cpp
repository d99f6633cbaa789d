/*
 * Compresses buffers one at a time into complete zlib streams through a single z_stream set up in
 * the constructor and reset before each call, writing into an output buffer reused between calls.
 * The constructor's init result gates every later deflation, and the destructor frees zlib's state
 * only when init succeeded.
 */
#include "framework/common/ZlibDeflater.h"

#include <zlib.h>

#include <limits>

namespace {

constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// Output room kept between buffers; the room for a larger one goes back after it.
constexpr qsizetype kKeptOutput = 8 * 1024 * 1024;

} // namespace

ZlibDeflater::ZlibDeflater(int level) : m_stream(std::make_unique<z_stream>())
{
    m_ready = deflateInit2(m_stream.get(), level, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

ZlibDeflater::~ZlibDeflater()
{
    if (m_ready)
        deflateEnd(m_stream.get());
}

std::optional<QByteArray> ZlibDeflater::deflate(const QByteArray& data)
{
    // Empty input comes back as it is, whether or not the stream initialized.
    if (data.isEmpty())
        return data;
    // avail_in is a uInt, so larger inputs are refused; the reset is what makes each output match
    // a fresh stream.
    if (!m_ready || data.size() > qsizetype(std::numeric_limits<uInt>::max()) || deflateReset(m_stream.get()) != Z_OK)
        return std::nullopt;
    // Room for the worst case, so that one call finishes; kept for the next buffer.
    const qsizetype bound = qsizetype(deflateBound(m_stream.get(), uLong(data.size())));
    if (bound > qsizetype(std::numeric_limits<uInt>::max()))
        return std::nullopt;
    // The buffer only grows here; it shrinks only at the size check after deflation.
    if (m_output.size() < bound)
        m_output = QByteArray(bound, Qt::Uninitialized);
    m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    m_stream->avail_in = uInt(data.size());
    m_stream->next_out = reinterpret_cast<Bytef*>(m_output.data());
    m_stream->avail_out = uInt(m_output.size());
    // With deflateBound's room, one Z_FINISH call ends the stream; any other result gives no
    // value.
    const bool finished = ::deflate(m_stream.get(), Z_FINISH) == Z_STREAM_END;
    std::optional<QByteArray> stream;
    // total_out counts from the reset, so it is this stream's length alone.
    if (finished)
        stream = QByteArray(m_output.constData(), qsizetype(m_stream->total_out));
    // A buffer grown past 8 MiB, say for a 20 MB input, is dropped; smaller ones stay for the next
    // call.
    if (m_output.size() > kKeptOutput)
        m_output = QByteArray();
    return stream;
}
