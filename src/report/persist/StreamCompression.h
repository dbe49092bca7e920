#pragma once

#include <QtGlobal>
#include <memory>

class QIODevice;

namespace bw::report {

// Compressed streams of prepared reports (and templates): one compressor per process, found by
// the loaders before they read. The library registers its gzip compressor; a program may
// register another one or none (then compressed files fail to load as unknown formats).
class TbwkStreamCompressor {
public:
    virtual ~TbwkStreamCompressor() = default;
    // Whether the stream holds compressed data from its current position; the position is
    // unchanged afterwards.
    virtual bool IsCompressed(QIODevice& stream) = 0;
    // Inflates the stream from its current position into target, at most maxSize bytes. Throws
    // bw::Exception with the resource text "clDecompressError" when the data is damaged, ends
    // early or would inflate beyond maxSize; FileError when target cannot take the bytes.
    virtual void Decompress(QIODevice& stream, QIODevice& target, qint64 maxSize) = 0;
    // Compresses everything of plain from its current position into target.
    virtual void Compress(QIODevice& plain, QIODevice& target) = 0;
};

// The registered compressor, or none. Registration replaces the previous one.
TbwkStreamCompressor* StreamCompressor();
void RegisterStreamCompressor(std::unique_ptr<TbwkStreamCompressor> compressor);

// gzip through zlib: what the library registers.
class TbwkGzipStreamCompressor : public TbwkStreamCompressor {
public:
    bool IsCompressed(QIODevice& stream) override;
    void Decompress(QIODevice& stream, QIODevice& target, qint64 maxSize) override;
    void Compress(QIODevice& plain, QIODevice& target) override;
};

// One gzip member from in (its current position) inflated into out, at most maxSize bytes;
// errors as TbwkStreamCompressor::Decompress.
void InflateGzip(QIODevice& in, QIODevice& out, qint64 maxSize);
// in from its current position as one gzip member into out; FileError when writing fails.
void DeflateGzip(QIODevice& in, QIODevice& out);

} // namespace bw::report
