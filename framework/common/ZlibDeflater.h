#pragma once

#include <QByteArray>
#include <memory>
#include <optional>

struct z_stream_s;

// One zlib stream kept for many deflations at one level, with the room its output goes to: a
// thread that compresses many buffers in a row (the tracks of a save) sets up zlib's state and
// touches that memory once instead of once per buffer. Each stream comes out byte for byte as
// a fresh stream at the same level would make it. Used on one thread at a time.
class ZlibDeflater {
public:
    explicit ZlibDeflater(int level);
    ~ZlibDeflater();
    ZlibDeflater(const ZlibDeflater&) = delete;
    ZlibDeflater& operator=(const ZlibDeflater&) = delete;

    // The data in zlib form; empty data unchanged; no value when zlib fails.
    std::optional<QByteArray> deflate(const QByteArray& data);

private:
    std::unique_ptr<z_stream_s> m_stream;
    bool m_ready = false;
    QByteArray m_output;
};
