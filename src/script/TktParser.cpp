/*
 * Scans code page 936 source text for the grammar parser. Settings choose comment markers, string
 * quotes, the hexadecimal prefix, the identifier bytes and case sensitivity, and each read
 * function returns one token at the current position. Positions are 1-based byte offsets, and the
 * text carries an extra zero byte so that the position just past the end can be read. A successful
 * read sets tokenStart_ to where the token began and pos_ to just after it. An unsuccessful one
 * returns empty and leaves pos_ after any blanks it skipped. skipBlanks and readWordView cache
 * their last result by start position, and settings changes and reserved-word changes call
 * invalidateCaches.
 */
#include "script/TktParser.h"

#include <algorithm>
#include <cstdio>

namespace bw::script {
namespace {

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(unsigned char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hexValue(unsigned char c) {
    if (isDigit(c))
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}
bool isLeadByte(unsigned char c) {
    // Lead and trail byte ranges of a double-byte character. charLength uses them so that a trail
    // byte in the ASCII range, such as '}' (0x7D), is stepped over together with its lead byte
    // instead of being taken as a marker.
    return c >= 0x81 && c <= 0xFE;
}
bool isTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
bool isFlagOn(const QByteArray& value) {
    // Only "1", after trimming, turns a flag on; "true" or "yes" leave it off.
    return value.trimmed() == "1";
}

} // namespace

TktParser::TktParser() {
    // An empty text is loaded so that positions and the line index are valid before the first real
    // load.
    resetDefaults();
    loadText({});
}

void TktParser::resetDefaults() {
    // caseSensitive_, trackLines_ and commentLine2_ are not assigned here and keep the values they
    // had.
    invalidateCaches();
    clearReservedWords();
    commentLine1_ = "//";
    setCommentBlock(1, "{,}");
    setCommentBlock(2, "(*,*)");
    stringQuotes_ = "'";
    hexSequence_ = "$";
    specStrChar_ = false;
    skipEol_ = true;
    skipChar_.clear();
    identChars_.reset();
    for (int c = '0'; c <= '9'; ++c)
        identChars_.set(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        identChars_.set(c);
    for (int c = 'a'; c <= 'z'; ++c)
        identChars_.set(c);
    identChars_.set('_');
    autoSkip_ = true;
}

void TktParser::loadText(const QByteArray& text) {
    // Clamped so that size_ + 1, the position just past the text, still fits in an int.
    size_ = int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max() - 2));
    text_ = text.left(size_);
    // The appended zero byte gives position size_ + 1 a readable byte, so lookahead one past the
    // last character needs no bounds check.
    text_.append('\0');
    pos_ = tokenStart_ = 1;
    invalidateCaches();
    lastLine_ = 1;
    lineIndex_.clear();
    lineIndex_.append(0);
    if (trackLines_) {
        const char* data = text_.constData();
        for (int i = 0; i < size_; ++i)
            if (data[i] == '\n')
                lineIndex_.append(i + 1);
    }
}

void TktParser::setScanPos(int pos) {
    // Kept within 1..size_+1, where size_+1 means end of text.
    pos_ = tokenStart_ = std::clamp(pos, 1, size_ + 1);
}

void TktParser::setCommentBlock(int which, const QByteArray& pair) {
    // "{,}" gives the opener "{" and the closer "}". A pair without a comma leaves the closer
    // empty, and skipBlanksUncached then ends such a block comment right after its opener.
    const qsizetype comma = pair.indexOf(',');
    const QByteArray open = comma < 0 ? pair : pair.left(comma);
    const QByteArray close = comma < 0 ? QByteArray() : pair.mid(comma + 1);
    if (which == 1) {
        commentBlock1_ = pair;
        block1Open_ = open;
        block1Close_ = close;
    } else {
        commentBlock2_ = pair;
        block2Open_ = open;
        block2Close_ = close;
    }
}

bool TktParser::setSetting(QByteArrayView key, const QByteArray& value) {
    invalidateCaches();
    // Keys are matched without case. An unknown key returns false and changes nothing apart from
    // clearing the caches.
    const QByteArray k = key.toByteArray().toLower();
    if (k == "casesensitive")
        caseSensitive_ = isFlagOn(value);
    else if (k == "commentline1")
        commentLine1_ = value;
    else if (k == "commentline2")
        commentLine2_ = value;
    else if (k == "commentblock1")
        setCommentBlock(1, value);
    else if (k == "commentblock2")
        setCommentBlock(2, value);
    else if (k == "stringquotes")
        stringQuotes_ = value;
    else if (k == "hexsequence")
        hexSequence_ = value;
    else if (k == "specstrchar")
        specStrChar_ = isFlagOn(value);
    else if (k == "skipeol")
        skipEol_ = value.trimmed() != "0";
    else if (k == "skipchar")
        skipChar_ = value;
    else if (k == "identchars") {
        // The set is replaced, not extended, so digits, letters and '_' have to be listed again to
        // stay identifier bytes.
        identChars_.reset();
        for (char c : value)
            identChars_.set(static_cast<unsigned char>(c));
    } else if (k == "autoskip")
        autoSkip_ = isFlagOn(value);
    else if (k == "tracklines")
        trackLines_ = isFlagOn(value);
    else
        return false;
    return true;
}

QByteArray TktParser::setting(QByteArrayView key) const {
    const QByteArray k = key.toByteArray().toLower();
    auto flag = [](bool on) { return on ? QByteArray("1") : QByteArray("0"); };
    if (k == "casesensitive")
        return flag(caseSensitive_);
    if (k == "commentline1")
        return commentLine1_;
    if (k == "commentline2")
        return commentLine2_;
    if (k == "commentblock1")
        return commentBlock1_;
    if (k == "commentblock2")
        return commentBlock2_;
    if (k == "stringquotes")
        return stringQuotes_;
    if (k == "hexsequence")
        return hexSequence_;
    if (k == "specstrchar")
        return flag(specStrChar_);
    if (k == "skipeol")
        return flag(skipEol_);
    if (k == "skipchar")
        return skipChar_;
    if (k == "identchars") {
        QByteArray chars;
        // Byte 0 is never reported, even if it was set.
        for (int c = 1; c < 256; ++c)
            if (identChars_[c])
                chars.append(char(c));
        return chars;
    }
    if (k == "autoskip")
        return flag(autoSkip_);
    if (k == "tracklines")
        return flag(trackLines_);
    return {};
}

void TktParser::clearReservedWords() {
    invalidateCaches();
    reserved_.clear();
    reservedSorted_.clear();
}

void TktParser::addReservedWord(const QByteArray& word) {
    invalidateCaches();
    // reserved_ keeps the original spelling for case-sensitive lookups. reservedSorted_ keeps
    // lower-case copies in sorted order for a binary search when case is ignored. Duplicates are
    // kept in both.
    reserved_.append(word);
    const QByteArray lower = word.toLower();
    reservedSorted_.insert(std::lower_bound(reservedSorted_.begin(), reservedSorted_.end(), lower),
                           lower);
}

void TktParser::setReservedWords(const QList<QByteArray>& words) {
    clearReservedWords();
    for (const QByteArray& w : words)
        addReservedWord(w);
}

bool TktParser::isReservedWord(QByteArrayView word) const {
    // With case sensitivity on, the check is an exact linear scan of the original spellings.
    if (caseSensitive_)
        return std::any_of(reserved_.begin(), reserved_.end(),
                           [&](const QByteArray& w) { return QByteArrayView(w) == word; });
    // Without case, only ASCII letters are lowered, into a 64-byte stack buffer; a word longer
    // than 64 bytes is therefore never reserved in this mode.
    if (word.size() > 64)
        return false;
    char buffer[64];
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char c = word[i];
        buffer[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    const QByteArrayView lower(buffer, word.size());
    // The comparator lets the QByteArray entries be compared with the view without copying the
    // word.
    auto it = std::lower_bound(reservedSorted_.begin(), reservedSorted_.end(), lower,
                               [](const QByteArray& a, QByteArrayView b) { return a < b; });
    return it != reservedSorted_.end() && QByteArrayView(*it) == lower;
}

void TktParser::allowHighCharIdentifiers() {
    invalidateCaches();
    for (int c = 128; c < 256; ++c)
        identChars_.set(c);
}

bool TktParser::startsWith(int pos, const QByteArray& marker) const {
    // An empty marker never matches, so an empty comment or hex-prefix setting switches that
    // syntax off. A marker also has to end at or before size_.
    if (marker.isEmpty() || pos + marker.size() - 1 > size_)
        return false;
    return std::equal(marker.begin(), marker.end(), text_.constData() + pos - 1);
}

int TktParser::charLength(int pos) const {
    // Two bytes only for a valid lead and trail pair that lies entirely inside the text; anything
    // else counts as one byte.
    if (pos < size_ && isLeadByte(at(pos)) && isTrailByte(at(pos + 1)))
        return 2;
    return 1;
}

void TktParser::skipBlanks() {
    // Skipping from the end of the last skip finds nothing more, so both the cached start and the
    // cached end resolve to skipTo_ without another scan.
    if (pos_ == skipFrom_ || pos_ == skipTo_) {
        pos_ = tokenStart_ = skipTo_;
        return;
    }
    skipFrom_ = pos_;
    skipBlanksUncached();
    skipTo_ = pos_;
}

void TktParser::skipBlanksUncached() {
    bool pendingLineEnd = false; // after a continuation character
    for (;;) {
        // Bytes up to 32 are blanks. With skipEol_ off, a line feed stops the skip so that
        // readLineEnd can still find it.
        while (pos_ <= size_ && at(pos_) <= 32 && (skipEol_ || at(pos_) != '\n'))
            ++pos_;
        // After a continuation character the run of CR/LF that follows is consumed even with
        // skipEol_ off, joining the next line to this one.
        if (pendingLineEnd && pos_ <= size_ && (at(pos_) == '\r' || at(pos_) == '\n')) {
            while (pos_ <= size_ && (at(pos_) == '\r' || at(pos_) == '\n'))
                ++pos_;
            pendingLineEnd = false;
            continue;
        }
        if (pos_ <= size_ && !skipChar_.isEmpty() && text_[pos_ - 1] == skipChar_[0]) {
            // The continuation character is consumed even when no line end follows it.
            ++pos_;
            pendingLineEnd = true;
            continue;
        }
        // Comments are looked for only while at least two bytes remain, so a one-byte opener in
        // the very last byte stays in the text.
        if (pos_ < size_) {
            if (startsWith(pos_, commentLine1_) || startsWith(pos_, commentLine2_)) {
                // With skipEol_ off, a comment that follows code on its line stops before its CR.
                // One that starts a line, or the text, runs on to the LF and takes any CR with it.
                // In both cases the LF itself stays.
                const bool stopAtCr = !skipEol_ && pos_ > 1 && at(pos_ - 1) != '\n';
                while (pos_ <= size_ && at(pos_) != '\n' && !(stopAtCr && at(pos_) == '\r'))
                    pos_ += charLength(pos_);
                continue;
            }
            const QByteArray* close = nullptr;
            int openLength = 0;
            if (startsWith(pos_, block1Open_)) {
                close = &block1Close_;
                openLength = int(block1Open_.size());
            } else if (startsWith(pos_, block2Open_)) {
                close = &block2Close_;
                openLength = int(block2Open_.size());
            }
            if (close) {
                pos_ += openLength;
                while (pos_ <= size_ && !(close->isEmpty() || startsWith(pos_, *close)))
                    pos_ += charLength(pos_);
                // An unclosed block comment runs to the end of the text; the min keeps pos_ at no
                // more than size_ + 1.
                pos_ = std::min(pos_ + int(close->size()), size_ + 1);
                continue;
            }
        }
        break;
    }
    pos_ = std::min(pos_, size_ + 1);
    tokenStart_ = pos_;
}

bool TktParser::readLineEnd() {
    skipBlanks();
    if (pos_ > size_ || (at(pos_) != '\r' && at(pos_) != '\n'))
        return false;
    // The whole run of CR/LF is consumed, so several blank lines count as a single line end.
    while (pos_ <= size_ && (at(pos_) == '\r' || at(pos_) == '\n'))
        ++pos_;
    return true;
}

QByteArrayView TktParser::readWordView() {
    if (autoSkip_)
        skipBlanks();
    const int start = pos_;
    // A second read from the same start reuses the cached end and reserved flag instead of
    // scanning again.
    if (start != wordStart_) {
        // A word cannot start with a digit even when digits are identifier bytes, so "1x" is not a
        // word.
        if (pos_ > size_ || !identChars_[at(pos_)] || isDigit(at(pos_)))
            return {};
        int p = pos_;
        while (p <= size_ && identChars_[at(p)])
            p += charLength(p);
        wordStart_ = start;
        wordEnd_ = std::min(p, size_ + 1);
        // The reserved check is done once per word; readIdentifierView refuses words found to be
        // reserved.
        wordReserved_ =
            isReservedWord(QByteArrayView(text_.constData() + start - 1, wordEnd_ - start));
    }
    tokenStart_ = start;
    pos_ = wordEnd_;
    return QByteArrayView(text_.constData() + start - 1, wordEnd_ - start);
}

QByteArrayView TktParser::readIdentifierView() {
    const QByteArrayView word = readWordView();
    if (!word.isEmpty() && wordReserved_)
        return {};
    return word;
}

char TktParser::readSymbolChar() {
    if (pos_ > size_)
        return 0;
    const unsigned char c = at(pos_);
    // Only ASCII punctuation counts: 33–47, 58–64, 91–96 and 123–126. One byte is read per call,
    // so ":=" takes two calls, and no blanks are skipped first.
    const bool punct = (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
                       (c >= 123 && c <= 126);
    if (!punct)
        return 0;
    tokenStart_ = pos_;
    ++pos_;
    return char(c);
}

QByteArray TktParser::readSymbol() {
    const char c = readSymbolChar();
    return c ? QByteArray(1, c) : QByteArray();
}

// Reads a decimal integer or the hexadecimal prefix and hex digits at *pos.
bool TktParser::readIntegerAt(int* pos) const {
    int p = *pos;
    // The prefix counts only when at least one hex digit follows. Otherwise the decimal check runs
    // at the prefix itself, and a prefix that is not a digit, such as "$", fails it.
    if (startsWith(p, hexSequence_)) {
        int q = p + int(hexSequence_.size());
        if (q <= size_ && isHexDigit(at(q))) {
            while (q <= size_ && isHexDigit(at(q)))
                ++q;
            *pos = q;
            return true;
        }
    }
    if (p > size_ || !isDigit(at(p)))
        return false;
    while (p <= size_ && isDigit(at(p)))
        ++p;
    *pos = p;
    return true;
}

bool TktParser::readStringPart(int* pos, QByteArray* value) const {
    // Reads one part of a string literal: a #code character or a quoted run. readString joins
    // consecutive parts, so 'a'#13'b' is one literal.
    int p = *pos;
    if (p > size_)
        return false;
    const unsigned char quote = stringQuotes_.isEmpty() ? '\'' : stringQuotes_[0];
    if (at(p) == '#') {
        int q = p + 1;
        const int digitsStart = q;
        if (!readIntegerAt(&q))
            return false;
        QByteArray digits = text_.mid(digitsStart - 1, q - digitsStart);
        bool ok = false;
        qint64 code;
        if (startsWith(digitsStart, hexSequence_))
            code = digits.mid(hexSequence_.size()).toLongLong(&ok, 16);
        else
            code = digits.toLongLong(&ok, 10);
        // Only the low byte of the code is kept: #321 gives 321 & 0xFF = 65.
        if (!ok || code > 0xFFFFFFFFLL)
            return false; // a code that does not fit 32 bits rejects the literal
        value->append(char(code & 0xFF));
        *pos = q;
        return true;
    }
    if (at(p) != quote)
        return false;
    ++p;
    QByteArray part;
    for (;;) {
        if (p > size_)
            return false;
        const unsigned char c = at(p);
        // A control byte other than tab, line ends included, makes the whole literal fail, so an
        // unterminated string reads as nothing.
        if (c < 32 && c != 9)
            return false;
        if (specStrChar_ && c == '\\') {
            if (p + 1 > size_)
                return false;
            const unsigned char e = at(p + 1);
            if (e < 32 && e != 9)
                return false;
            p += 2;
            // The | 0x20 makes the escape letters case-blind: \N is also a newline. \x takes the
            // hex digits that follow and keeps their low byte, adding nothing when no digit
            // follows. Any other escaped byte is kept as it stands, such as \' or \\, together
            // with its trail byte when it leads a double-byte character.
            switch (e | 0x20) {
            case 'n':
                part.append('\n');
                break;
            case 'r':
                part.append('\r');
                break;
            case 'x': {
                quint64 code = 0;
                bool any = false;
                while (p <= size_ && isHexDigit(at(p))) {
                    code = code * 16 + hexValue(at(p));
                    if (code > 0xFFFFFFFFULL)
                        return false;
                    any = true;
                    ++p;
                }
                if (any)
                    part.append(char(code & 0xFF));
                break;
            }
            default:
                part.append(char(e));
                if (isLeadByte(e) && p <= size_ && isTrailByte(at(p)))
                    part.append(char(at(p++)));
            }
            continue;
        }
        if (c == quote) {
            // Without specStrChar_ a doubled quote stands for one quote, as in 'it''s'. With it,
            // the quote ends this part and the next quote opens a new one, so 'a''b' reads as
            // "ab".
            if (!specStrChar_ && p + 1 <= size_ && at(p + 1) == quote) {
                part.append(char(quote));
                p += 2;
                continue;
            }
            ++p;
            break;
        }
        const int n = charLength(p);
        part.append(text_.constData() + p - 1, n);
        p += n;
    }
    value->append(part);
    *pos = p;
    return true;
}

QByteArray TktParser::readString() {
    if (autoSkip_)
        skipBlanks();
    int p = pos_;
    QByteArray value;
    bool any = false;
    while (readStringPart(&p, &value))
        any = true;
    if (!any)
        return {};
    tokenStart_ = pos_;
    pos_ = p;
    // The value is always put back between single quotes, whatever quote the source used, and
    // quotes inside it are not doubled. An empty literal gives "''", which differs from the empty
    // result of no literal.
    return '\'' + value + '\'';
}

QByteArray TktParser::readNumber() {
    if (autoSkip_)
        skipBlanks();
    int p = pos_;
    const bool hex = startsWith(p, hexSequence_);
    if (!readIntegerAt(&p))
        return {};
    // A fraction and an exponent are read only for decimal numbers. "1.5e-3" is taken whole. "1."
    // without a digit after the dot stays "1", which leaves "1..5" as 1, "..", 5. An "e" with no
    // digits after it is left unread.
    if (!hex || !isHexDigit(at(pos_ + int(hexSequence_.size())))) {
        if (p < size_ && at(p) == '.' && isDigit(at(p + 1))) {
            p += 2;
            while (p <= size_ && isDigit(at(p)))
                ++p;
        }
        if (p <= size_ && (at(p) | 0x20) == 'e') {
            int q = p + 1;
            if (q <= size_ && (at(q) == '+' || at(q) == '-'))
                ++q;
            if (q <= size_ && isDigit(at(q))) {
                while (q <= size_ && isDigit(at(q)))
                    ++q;
                p = q;
            }
        }
    }
    QByteArray number = text_.mid(pos_ - 1, p - pos_);
    tokenStart_ = pos_;
    pos_ = p;
    // A custom prefix is rewritten to "$", so with the prefix "0x" the text "0x1F" comes back as
    // "$1F".
    if (hexSequence_ != "$" && !hexSequence_.isEmpty())
        number.replace(hexSequence_, "$");
    return number;
}

QByteArray TktParser::readBracketText() {
    // The opening bracket is taken as already consumed (depth 1). Nested '<' and '[' are counted,
    // and anything inside single or double quotes is ignored. The closing bracket is not consumed:
    // for "a<b>c]" the result is "a<b>c" and pos_ stops on ']'. Without a closing bracket the text
    // runs to the end.
    const int start = pos_;
    int p = pos_;
    int depth = 1;
    bool inSingle = false, inDouble = false;
    while (p <= size_) {
        const unsigned char c = at(p);
        if (c == '"' && !inSingle)
            inDouble = !inDouble;
        else if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (!inSingle && !inDouble) {
            if (c == '<' || c == '[')
                ++depth;
            else if (c == '>' || c == ']') {
                if (--depth == 0)
                    break;
            }
        }
        p += charLength(p);
    }
    p = std::min(p, size_ + 1);
    tokenStart_ = start;
    pos_ = p;
    return text_.mid(start - 1, p - start);
}

void TktParser::lineAndColumn(int pos, int* line, int* column) const {
    // The line is the number of index entries smaller than pos (the first, 0, always counts).
    // Places are mostly asked for in text order, so the last line found is tried first.
    const int lines = int(lineIndex_.size());
    int y = std::clamp(lastLine_, 1, lines);
    if (!(lineIndex_[y - 1] < pos && (y == lines || lineIndex_[y] >= pos))) {
        const auto it = std::lower_bound(lineIndex_.begin(), lineIndex_.end(), pos);
        y = std::max(1, int(it - lineIndex_.begin()));
    }
    lastLine_ = y;
    *line = y;
    *column = pos - lineIndex_[y - 1];
}

QByteArray TktParser::positionText(int pos) const {
    int line, column;
    lineAndColumn(pos, &line, &column);
    char buffer[32];
    // The place is written as "line:column".
    const int n = std::snprintf(buffer, sizeof buffer, "%d:%d", line, column);
    return QByteArray(buffer, n);
}

int TktParser::positionOfPoint(int column, int line) const {
    if (line - 1 < 0 || line - 1 >= lineIndex_.size())
        return -1;
    return lineIndex_[line - 1] + column;
}

} // namespace bw::script
