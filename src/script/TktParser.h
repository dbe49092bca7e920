#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <bitset>

namespace bw::script {

// The lexical scanner of the script engine. It holds the whole source text (code page 936
// bytes) and reads one token of the kind the caller asks for at the current position; the
// grammar-driven parser moves the position back when an alternative fails. A dialect only
// changes the settings (comment markers, quote, hexadecimal prefix, escapes, case
// sensitivity, line ends, reserved words).
//
// Positions are 1-based byte indexes. Readers return the token, or an empty text when the
// expected token is not at the position; the position is then unchanged (apart from blanks and
// comments skipped first). Double-byte characters (lead byte 0x81..0xFE and a trail byte) are
// kept whole inside strings, comments, bracket texts and identifiers, so a trail byte never
// reads as a quote, a bracket or a backslash. Columns count bytes.
class TktParser {
public:
    TktParser();

    // Empties the reserved words and restores the default settings; commentline2 and
    // casesensitive keep their values.
    void resetDefaults();
    // Installs the source text; the position returns to 1.
    void loadText(const QByteArray& text);
    QByteArray text() const { return text_.left(size_); }
    int textSize() const { return size_; }
    // length bytes of the text from a 1-based position, without copying.
    QByteArrayView slice(int pos, int length) const {
        return QByteArrayView(text_.constData() + pos - 1, length);
    }
    // The byte at a 1-based position; 0 past the end of the text.
    unsigned char byteAt(int pos) const { return pos >= 1 && pos <= size_ ? at(pos) : 0; }

    int scanPos() const { return pos_; }
    // Moves the position; the token start moves with it.
    void setScanPos(int pos);
    int tokenStart() const { return tokenStart_; }

    // Settings by their grammar key (casesensitive, commentline1, commentline2,
    // commentblock1, commentblock2, stringquotes, hexsequence, specstrchar, skipeol, skipchar,
    // identchars, autoskip, tracklines); flags are "1" or "0". Returns false for an unknown key.
    bool setSetting(QByteArrayView key, const QByteArray& value);
    QByteArray setting(QByteArrayView key) const;

    // Reserved words, stored as written (the grammars write them in lower case).
    void clearReservedWords();
    void addReservedWord(const QByteArray& word);
    void setReservedWords(const QList<QByteArray>& words);
    const QList<QByteArray>& reservedWords() const { return reserved_; }
    bool isReservedWord(QByteArrayView word) const;

    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool on) {
        caseSensitive_ = on;
        invalidateCaches();
    }
    bool skipEol() const { return skipEol_; }
    void setAutoSkip(bool on) { autoSkip_ = on; }
    // Adds bytes 128..255 to the identifier set (Chinese names of fields and variables).
    void allowHighCharIdentifiers();

    void skipBlanks();
    bool readLineEnd();
    QByteArray readWord() { return readWordView().toByteArray(); }
    QByteArray readIdentifier() { return readIdentifierView().toByteArray(); }
    QByteArray readSymbol();
    // As readWord, readIdentifier and readSymbol, without copying: the view points into the
    // loaded text and stays valid until the next loadText; a symbol of 0 means none.
    QByteArrayView readWordView();
    QByteArrayView readIdentifierView();
    char readSymbolChar();
    // A string literal, returned between single quotes whatever the dialect's quote.
    QByteArray readString();
    // A number literal; a hexadecimal prefix is normalised to "$".
    QByteArray readNumber();
    // The raw text of a report expression up to the closing ">" or "]" (not consumed).
    QByteArray readBracketText();

    // "line:column" of the current position or of any position.
    QByteArray positionText() const { return positionText(pos_); }
    QByteArray positionText(int pos) const;
    void lineAndColumn(int pos, int* line, int* column) const;
    // The text index of a column in a line, or -1 when the line does not exist.
    int positionOfPoint(int column, int line) const;

private:
    unsigned char at(int pos) const { return static_cast<unsigned char>(text_.at(pos - 1)); }
    bool startsWith(int pos, const QByteArray& marker) const;
    // Length (1 or 2) of the character at pos: a lead byte takes a valid trail byte with it.
    int charLength(int pos) const;
    bool readIntegerAt(int* pos) const;
    bool readStringPart(int* pos, QByteArray* value) const;
    void setCommentBlock(int which, const QByteArray& pair);
    void skipBlanksUncached();
    void invalidateCaches() { skipFrom_ = wordStart_ = -1; }

    QByteArray text_; // the source plus one NUL byte
    int size_ = 0;
    int pos_ = 1;
    int tokenStart_ = 1;
    QList<int> lineIndex_;

    QList<QByteArray> reserved_;       // as added
    QList<QByteArray> reservedSorted_; // lower-cased and sorted, for case-insensitive lookup
    bool caseSensitive_ = false;
    QByteArray commentLine1_, commentLine2_;
    QByteArray commentBlock1_, commentBlock2_;
    QByteArray block1Open_, block1Close_, block2Open_, block2Close_;
    QByteArray stringQuotes_;
    QByteArray hexSequence_;
    bool specStrChar_ = false;
    bool skipEol_ = true;
    QByteArray skipChar_;
    std::bitset<256> identChars_;
    bool autoSkip_ = true;
    bool trackLines_ = true;

    // The parser asks for tokens at the same place many times while it backtracks; the last
    // blank run skipped and the last word read are remembered.
    int skipFrom_ = -1, skipTo_ = -1;
    int wordStart_ = -1, wordEnd_ = -1;
    bool wordReserved_ = false;
    mutable int lastLine_ = 1; // line of the last position asked for
};

} // namespace bw::script
