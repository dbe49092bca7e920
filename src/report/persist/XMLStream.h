#pragma once

#include "core/Error.h"
#include "report/persist/XMLItem.h"

#include <QByteArray>
#include <QIODevice>

namespace bw::report {

// A structural error in an XML file: missing or wrong header, "<" inside a tag, a tag or
// comment cut off by the end of the file, a wrong closing tag, nesting or a tag beyond the
// limits below. The message is "Invalid file format".
class TbwkInvalidXMLException : public bw::Exception {
public:
    TbwkInvalidXMLException() : bw::Exception(QStringLiteral("Invalid file format")) {}
};

// Limits that keep hostile or broken files from exhausting the stack or the memory.
inline constexpr int kXMLMaxDepth = 256;
// The largest single tag; pictures kept in attributes can be large, so this is generous.
inline constexpr qsizetype kXMLMaxTagSize = qsizetype(256) * 1024 * 1024;

// What the reader does with elements carrying the marker ld="0".
enum class XMLUnloadMode {
    StripMarker, // remove the marker only (a plain load)
    Unload,      // unload at once: children freed, Offset kept, Unloadable set (partial loading)
    Mark,        // keep the children and set Unloadable (reading an unloaded element back)
};

// Streaming reader: reads ahead in blocks and, when destroyed, leaves the stream just after the
// last byte it consumed, so the next reader continues exactly there.
class TbwkXMLReader {
public:
    explicit TbwkXMLReader(QIODevice& stream);
    // Starts reading at stream position startAt. With the size of what is to be read there
    // known (0: not known), the first read takes that much rather than a whole block.
    TbwkXMLReader(QIODevice& stream, uint64_t startAt, qsizetype expectedSize = 0);
    ~TbwkXMLReader();
    TbwkXMLReader(const TbwkXMLReader&) = delete;
    TbwkXMLReader& operator=(const TbwkXMLReader&) = delete;

    // Reads the "<?xml ...?>" header and sets LegacyEncoding: true exactly when the version is
    // "1.0" and there is no "standalone=" attribute.
    void ReadHeader();
    bool LegacyEncoding() const { return legacyEncoding_; }

    // Reads one element with its subtree into item. Returns true when the tag read was a
    // closing tag instead (the item is then not an element).
    bool ReadItem(TbwkXMLItem& item, XMLUnloadMode mode = XMLUnloadMode::StripMarker);

    // Reads the children of an element whose start tag is at the current position, keeping the
    // item's own name and attribute text.
    void ReadChildrenOf(TbwkXMLItem& item, XMLUnloadMode mode);

    uint64_t Position() const { return uint64_t(bufferStart_ + index_); }
    qsizetype maxTagSize = kXMLMaxTagSize;

private:
    bool readItem(TbwkXMLItem& item, XMLUnloadMode mode, int depth, bool keepTag);
    // Reads the next tag (comments skipped) into name and text; false at the end of the stream.
    bool readTag(QByteArray& name, QByteArray& text);
    // The next block from the stream into buffer_ from position at (buffer_ is resized to
    // what came); throws FileError when the read fails.
    void readBlock(qsizetype at);
    bool fill();
    bool ensure(qsizetype count);
    void skipComment();

    QIODevice& stream_;
    QByteArray buffer_;
    qint64 bufferStart_ = 0; // stream position of buffer_[0]
    qsizetype index_ = 0;    // next unread byte in buffer_
    qsizetype nextBlock_;    // bytes the next read asks for
    QByteArray tag_;         // tag being collected
    bool legacyEncoding_ = true;
};

// Streaming writer: collects output in a buffer and flushes it in large blocks.
class TbwkXMLWriter {
public:
    explicit TbwkXMLWriter(QIODevice& stream);
    ~TbwkXMLWriter();

    bool IndentOutput = false;

    void WriteHeader();
    // Writes item and its subtree at nesting level. Unloaded elements are read back from the
    // stream they were unloaded to, written, and left unloaded.
    void WriteItem(const TbwkXMLItem& item, int level = 0);
    void Flush();

private:
    void writeItem(const TbwkXMLItem& item, int level);
    void indent(int level);
    void endLine();

    QIODevice& stream_;
    QByteArray buffer_;
};

} // namespace bw::report
