/*
 * Provides a replaceable process-wide stream compressor, gzip by default, and the zlib loops
 * behind it. Inflating reads one gzip member into a device with a size cap, and deflating turns a
 * whole device into a gzip stream. Read and write failures throw FileError, and damaged data
 * throws with the resource text clDecompressError.
 */
#include "report/persist/StreamCompression.h"

#include "core/Error.h"
#include "report/persist/Resources.h"

#include <QIODevice>
#include <QScopeGuard>
#include <zlib.h>

namespace bw::report {

namespace {

std::unique_ptr<TbwkStreamCompressor>& registered() {
    // The gzip compressor is in place from the first call. RegisterStreamCompressor swaps it, and
    // registering null makes StreamCompressor return null.
    static std::unique_ptr<TbwkStreamCompressor> compressor =
        std::make_unique<TbwkGzipStreamCompressor>();
    return compressor;
}

constexpr qint64 kChunk = 64 * 1024;

[[noreturn]] void failDecompress() {
    throw bw::Exception(Resources().Get(QStringLiteral("clDecompressError")));
}

void writeAll(QIODevice& out, const char* data, qint64 size) {
    // A write that takes fewer bytes than given throws; empty output is not written at all.
    if (size > 0 && out.write(data, size) != size)
        throw bw::FileError(QStringLiteral("Cannot write the data: %1").arg(out.errorString()));
}

} // namespace

TbwkStreamCompressor* StreamCompressor() {
    return registered().get();
}

void RegisterStreamCompressor(std::unique_ptr<TbwkStreamCompressor> compressor) {
    registered() = std::move(compressor);
}

bool TbwkGzipStreamCompressor::IsCompressed(QIODevice& stream) {
    // peek leaves the two bytes in the stream, so the decompressor still sees the gzip signature
    // 1F 8B.
    const QByteArray head = stream.peek(2);
    return head.size() == 2 && uchar(head[0]) == 0x1F && uchar(head[1]) == 0x8B;
}

void TbwkGzipStreamCompressor::Decompress(QIODevice& stream, QIODevice& target, qint64 maxSize) {
    InflateGzip(stream, target, maxSize);
}

void TbwkGzipStreamCompressor::Compress(QIODevice& plain, QIODevice& target) {
    DeflateGzip(plain, target);
}

void InflateGzip(QIODevice& in, QIODevice& out, qint64 maxSize) {
    z_stream zs{};
    // 16 + MAX_WBITS: a gzip header (with or without a stored file name) before the data.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        failDecompress();
    const auto end = qScopeGuard([&zs] { inflateEnd(&zs); });
    QByteArray input(kChunk, Qt::Uninitialized), output(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    int rc = Z_OK;
    // Inflating stops at the end of the first gzip member, and any bytes of the last chunk read
    // past it are left unused.
    while (rc != Z_STREAM_END) {
        // New input is read only when zlib has used up the last chunk. Reaching the device's end
        // first means the member is cut short.
        if (zs.avail_in == 0) {
            const qint64 got = in.read(input.data(), kChunk);
            if (got < 0)
                throw bw::FileError(
                    QStringLiteral("Cannot read the data: %1").arg(in.errorString()));
            if (got == 0)
                failDecompress(); // the data ends before the member does
            zs.next_in = reinterpret_cast<Bytef*>(input.data());
            zs.avail_in = uInt(got);
        }
        zs.next_out = reinterpret_cast<Bytef*>(output.data());
        zs.avail_out = uInt(kChunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            failDecompress();
        const qint64 produced = kChunk - qint64(zs.avail_out);
        // The cap is checked before writing, so nothing past maxSize reaches out. For example,
        // with 90 bytes written, maxSize 100 and 20 more produced, it throws with only 90 written.
        if (written + produced > maxSize)
            failDecompress();
        writeAll(out, output.constData(), produced);
        written += produced;
    }
}

void DeflateGzip(QIODevice& in, QIODevice& out) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw bw::Exception(QStringLiteral("Cannot start compressing"));
    const auto end = qScopeGuard([&zs] { deflateEnd(&zs); });
    QByteArray input(kChunk, Qt::Uninitialized), output(kChunk, Qt::Uninitialized);
    int flush = Z_NO_FLUSH;
    do {
        const qint64 got = in.read(input.data(), kChunk);
        if (got < 0)
            throw bw::FileError(QStringLiteral("Cannot read the data: %1").arg(in.errorString()));
        // A read of 0 bytes marks the end of input and switches to Z_FINISH, which also emits the
        // gzip trailer.
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(input.data());
        zs.avail_in = uInt(got);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(output.data());
            zs.avail_out = uInt(kChunk);
            deflate(&zs, flush);
            writeAll(out, output.constData(), kChunk - qint64(zs.avail_out));
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
}

} // namespace bw::report
