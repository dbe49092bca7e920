/*
 * Parses and writes TbwkXMLItem trees through a QIODevice in large blocks. The reader keeps
 * buffer_ together with bufferStart_ and index_, so Position is always an absolute stream
 * position. readTag cuts out the next tag, and readItem builds the subtree recursively, handling
 * elements marked ld="0" according to the XMLUnloadMode. For unloaded elements it records the
 * start position, from which the writer later re-reads the children with a nested reader. Output
 * reaches the stream only through Flush, which endLine calls once the buffer passes a block; the
 * destructor does not flush, so callers flush after the last item.
 */
#include "report/persist/XMLStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace bw::report {

namespace {

// Read-ahead and write-behind block size: large enough for linear speed on big files.
constexpr qsizetype kBlockSize = 64 * 1024;

[[noreturn]] void invalidFormat() {
    throw TbwkInvalidXMLException();
}

// Finds the marker ld="0" (letter case ignored) at the start of the attribute text or after a
// blank, so that an element written with an empty attribute text is recognised as well.
qsizetype findUnloadMarker(QByteArrayView text) {
    // at + 4 is just past ld=" and the next two bytes must be 0 and the quote; the size check
    // keeps that slice inside the text.
    const qsizetype at = findXMLAttribute(text, "ld");
    if (at < 0 || text.size() < at + 6 || text.sliced(at + 4, 2) != "0\"")
        return -1;
    return at;
}

void removeUnloadMarker(QByteArray& text) {
    const qsizetype at = findUnloadMarker(text);
    if (at < 0)
        return;
    // Inside the text this removes seven bytes: the blank and ld="0". At the start it removes the
    // six marker bytes, plus a following blank when there is one.
    if (at > 0)
        text.remove(at - 1, 7); // with its leading blank
    else
        text.remove(0, text.size() > 6 && text[6] == ' ' ? 7 : 6);
}

} // namespace

// ---- Reader -----------------------------------------------------------------------------------

TbwkXMLReader::TbwkXMLReader(QIODevice& stream) : stream_(stream), nextBlock_(kBlockSize) {
    // A sequential device has no position to ask for, so positions then count from 0.
    bufferStart_ = stream_.isSequential() ? 0 : stream_.pos();
}

TbwkXMLReader::TbwkXMLReader(QIODevice& stream, uint64_t startAt, qsizetype expectedSize)
    : stream_(stream),
      nextBlock_(expectedSize > 0 ? std::min(expectedSize, kBlockSize) : kBlockSize) {
    if (!stream_.seek(qint64(startAt)))
        invalidFormat();
    bufferStart_ = qint64(startAt);
}

TbwkXMLReader::~TbwkXMLReader() {
    if (!stream_.isSequential())
        stream_.seek(bufferStart_ + index_);
}

void TbwkXMLReader::readBlock(qsizetype at) {
    buffer_.resize(at + nextBlock_);
    const qint64 got = stream_.read(buffer_.data() + at, nextBlock_);
    if (got < 0) // a failed read is no end of the document
        throw FileError(
            QStringLiteral("Cannot read the XML document: %1").arg(stream_.errorString()));
    // A result of 0 means the end of the stream and leaves buffer_ shorter. After the first,
    // possibly smaller read, nextBlock_ goes back to the full block size.
    buffer_.resize(at + qsizetype(got));
    nextBlock_ = kBlockSize;
}

bool TbwkXMLReader::fill() {
    // Called only once every buffered byte is consumed, so the whole buffer is dropped and
    // bufferStart_ moves past it.
    bufferStart_ += buffer_.size();
    index_ = 0;
    readBlock(0);
    return !buffer_.isEmpty();
}

bool TbwkXMLReader::ensure(qsizetype count) {
    if (buffer_.size() - index_ >= count)
        return true;
    // Keep the unread rest and append the next block behind it.
    buffer_.remove(0, index_);
    bufferStart_ += index_;
    index_ = 0;
    readBlock(buffer_.size());
    return buffer_.size() >= count;
}

void TbwkXMLReader::skipComment() {
    // Called after "<!--": skip up to and including "-->".
    int dashes = 0;
    for (;;) {
        if (index_ >= buffer_.size() && !fill())
            invalidFormat();
        const char c = buffer_[index_++];
        // dashes counts the run of '-' just before c, so "-->" and "--->" both end the comment,
        // while a '>' after a single dash does not.
        if (c == '>' && dashes >= 2)
            return;
        dashes = c == '-' ? dashes + 1 : 0;
    }
}

bool TbwkXMLReader::readTag(QByteArray& name, QByteArray& text) {
    for (;;) {
        // Skip the bytes outside tags.
        for (;;) {
            if (index_ >= buffer_.size() && !fill())
                return false;
            const char* data = buffer_.constData();
            const void* lt = std::memchr(data + index_, '<', size_t(buffer_.size() - index_));
            if (lt) {
                index_ = static_cast<const char*>(lt) - data + 1;
                break;
            }
            index_ = buffer_.size();
        }
        // When fewer than three bytes remain, the test fails and those bytes are collected as an
        // ordinary tag.
        if (ensure(3) && std::memcmp(buffer_.constData() + index_, "!--", 3) == 0) {
            index_ += 3;
            skipComment();
            continue;
        }

        // Collect the tag up to ">"; "<" inside it or the end of the stream is an error.
        tag_.resize(0);
        for (;;) {
            if (index_ >= buffer_.size() && !fill())
                invalidFormat();
            const char* data = buffer_.constData();
            const char* begin = data + index_;
            const size_t avail = size_t(buffer_.size() - index_);
            const char* gt = static_cast<const char*>(std::memchr(begin, '>', avail));
            const size_t span = gt ? size_t(gt - begin) : avail;
            // Only the span before '>' is searched for '<', so a '<' after this tag is not taken
            // as part of it.
            if (std::memchr(begin, '<', span))
                invalidFormat();
            if (tag_.size() + qsizetype(span) > maxTagSize)
                invalidFormat();
            tag_.append(begin, qsizetype(span));
            index_ += qsizetype(span);
            if (gt) {
                ++index_;
                break;
            }
        }
        break;
    }

    qsizetype len = tag_.size();
    // A single trailing blank is dropped, then the tag splits at its first blank. Example: <item
    // a="1" /> gives name item and text a="1" /, and <br/> gives name br/ with empty text.
    if (len > 0 && tag_[len - 1] == ' ')
        --len;
    const char* data = tag_.constData();
    const void* blank = std::memchr(data, ' ', size_t(len));
    if (blank) {
        const qsizetype nameLen = static_cast<const char*>(blank) - data;
        name = QByteArray(data, nameLen);
        text = QByteArray(data + nameLen + 1, len - nameLen - 1);
    } else {
        name = QByteArray(data, len);
        text.clear();
    }
    return true;
}

void TbwkXMLReader::ReadHeader() {
    QByteArray name, text;
    if (!readTag(name, text) || !name.startsWith("?xml"))
        invalidFormat();
    const qsizetype v = text.indexOf("version=");
    QByteArray version;
    if (v >= 0)
        version = text.mid(v + 9, 3);
    legacyEncoding_ = version == "1.0" && !text.contains("standalone=");
}

bool TbwkXMLReader::ReadItem(TbwkXMLItem& item, XMLUnloadMode mode) {
    return readItem(item, mode, 0, false);
}

void TbwkXMLReader::ReadChildrenOf(TbwkXMLItem& item, XMLUnloadMode mode) {
    if (readItem(item, mode, 0, true))
        invalidFormat(); // a closing tag where the element's start tag was expected
}

bool TbwkXMLReader::readItem(TbwkXMLItem& item, XMLUnloadMode mode, int depth, bool keepTag) {
    if (depth > kXMLMaxDepth)
        invalidFormat();
    // Taken before readTag, so it may lie before blanks or comments in front of the '<'; reading
    // back from here skips them again.
    const uint64_t position = Position();
    QByteArray name, text;
    if (!readTag(name, text))
        invalidFormat(); // the file ends where an element or a closing tag was expected

    // A closing tag, or an empty name, is handed back in item for the caller to match; its Name
    // keeps the leading '/'.
    if (name.isEmpty() || name[0] == '/') {
        item.Name = name;
        item.Text = text;
        return true;
    }

    bool empty = false;
    if (name.endsWith('/')) {
        name.chop(1);
        empty = true;
    } else if (text.endsWith('/')) {
        text.chop(1);
        empty = true;
    }

    if (!empty) {
        for (;;) {
            // The unique_ptr frees the child if a deeper read throws, and it also discards the
            // child that turned out to be the closing tag.
            auto child = std::make_unique<TbwkXMLItem>();
            if (readItem(*child, mode, depth + 1, false)) {
                const QByteArray& closingName = child->Name;
                // The closing name must be '/' followed by the start name, with ASCII letter case
                // ignored.
                if (closingName.size() != name.size() + 1 ||
                    qstrnicmp(closingName.constData() + 1, name.constData(), name.size()) != 0)
                    invalidFormat();
                break;
            }
            child->parent_ = &item;
            item.items_.push_back(child.release()); // the item owns its children
        }
    }

    // Only elements with children have the marker looked for and removed; a childless element
    // keeps ld="0" in its Text.
    if (!item.items_.empty()) {
        const bool marked = findUnloadMarker(text) >= 0;
        if (marked) {
            removeUnloadMarker(text);
            // The children were parsed in full and are freed again here. Offset records where this
            // element began, so ReadChildrenOf can re-read them later from stream_ through
            // spillStream_.
            if (mode == XMLUnloadMode::Unload && !keepTag) {
                item.deleteChildren();
                item.Offset = position;
                item.SpillSize = 0;
                item.Unloadable = true;
                item.Loaded = false;
                item.spillStream_ = &stream_;
            } else if (mode == XMLUnloadMode::Mark) {
                item.Unloadable = true;
            }
        }
    }
    if (!keepTag) {
        item.Name = std::move(name);
        item.Text = std::move(text);
    }
    return false;
}

// ---- Writer -----------------------------------------------------------------------------------

TbwkXMLWriter::TbwkXMLWriter(QIODevice& stream) : stream_(stream) {
    // Leaves room beyond a block, since endLine flushes only after the buffer has grown past
    // kBlockSize.
    buffer_.reserve(kBlockSize + 4096);
}

TbwkXMLWriter::~TbwkXMLWriter() = default;

void TbwkXMLWriter::Flush() {
    if (buffer_.isEmpty())
        return;
    if (stream_.write(buffer_) != buffer_.size())
        throw FileError(
            QStringLiteral("Cannot write the XML document: %1").arg(stream_.errorString()));
    buffer_.resize(0);
}

void TbwkXMLWriter::indent(int level) {
    if (IndentOutput)
        buffer_.append(qsizetype(level) * 2, ' ');
}

void TbwkXMLWriter::endLine() {
    if (IndentOutput)
        buffer_.append("\r\n", 2);
    if (buffer_.size() > kBlockSize)
        Flush();
}

void TbwkXMLWriter::WriteHeader() {
    buffer_.append(R"(<?xml version="1.0" encoding="utf-8"?>)");
    endLine();
}

void TbwkXMLWriter::WriteItem(const TbwkXMLItem& item, int level) {
    writeItem(item, level);
}

void TbwkXMLWriter::writeItem(const TbwkXMLItem& item, int level) {
    if (level > kXMLMaxDepth)
        throw bw::Exception(
            QStringLiteral("The XML document nests deeper than %1 levels and cannot be saved")
                .arg(kXMLMaxDepth));

    if (item.Unloadable && !item.Loaded && item.spillStream_) {
        // Read the unloaded children back into a temporary copy, write it, and let it go.
        TbwkXMLItem copy;
        copy.Name = item.Name;
        copy.Text = item.Text;
        copy.Value = item.Value;
        copy.Unloadable = true;
        {
            // The reader is scoped so that its destructor has reset the spill stream's position
            // before writing goes on. Reading with Mark keeps nested marked elements Unloadable,
            // so they are written with ld="0" again.
            TbwkXMLReader reader(*item.spillStream_, item.Offset);
            reader.ReadChildrenOf(copy, XMLUnloadMode::Mark);
        }
        writeItem(copy, level);
        return;
    }

    indent(level);
    buffer_.append('<').append(item.Name);
    if (!item.Text.isEmpty()) {
        if (item.Text[0] != ' ')
            buffer_.append(' ');
        buffer_.append(item.Text);
    }
    // The reader strips the marker from the Text of marked elements with children, so here it is
    // restored from Unloadable.
    if (item.Unloadable)
        buffer_.append(" ld=\"0\"");
    if (item.items_.empty()) {
        // Value is written as stored, between the tags; a childless element without a Value
        // becomes an empty tag.
        if (item.Value.isEmpty())
            buffer_.append("/>");
        else
            buffer_.append('>').append(item.Value).append("</").append(item.Name).append('>');
        endLine();
        return;
    }
    buffer_.append('>');
    endLine();
    for (const TbwkXMLItem* child : item.items_)
        writeItem(*child, level + 1);
    indent(level);
    buffer_.append("</").append(item.Name).append('>');
    endLine();
}

} // namespace bw::report
