#pragma once

#include "script/TktParser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <set>
#include <vector>

namespace bw::designer {

// What a character of the code editor is drawn as.
enum TbwkSyntaxCode : char {
    scPlain = 1,
    scComment = 3, // comments and the blanks skipped with them
    scReserved = 4,
    scString = 5,
    scNumber = 6,
};

// The attribute cache of the code editor: for each line one code per byte (TbwkSyntaxCode),
// computed with the script scanner set up for a language. It is filled lazily up to the lines
// asked for. A change drops the cache from the line before it; recolouring then goes on from
// the start of the last plain run before that point and stops as soon as a line beyond every
// changed line comes out as it was before and ends outside comments and strings: what follows
// such a line cannot have changed, so the old codes stay.
class TbwkSyntaxColouring {
public:
    // Reserved words and comment, string and number rules of a language: "SQL" (ignoring case)
    // uses built-in rules, a registered script language those of its grammar; an unknown name
    // leaves only the reserved words cleared. Clears the whole cache.
    void SetLanguage(const QString& name);
    const QString& Language() const { return language_; }
    const script::TktParser& Scanner() const { return scanner_; }

    // The codes of a line, after filling the cache up to it.
    const QByteArray& Codes(const QList<QByteArray>& lines, int line);
    // Fills the cache up to a line (0-based; clamped to the text).
    void Extend(const QList<QByteArray>& lines, int lastLine);

    // Editing: a line's text changed; lines were inserted before line at, or removed from it.
    void LineChanged(int line);
    void LinesInserted(int at, int count);
    void LinesRemoved(int at, int count);
    void Clear();

    // How many lines are known (for tests and the benchmark), and how many lines the last
    // extension that scanned anything scanned.
    int ValidLines() const { return valid_; }
    int LastScannedLines() const { return lastScanned_; }

private:
    void invalidateFrom(int line);
    // Scans the lines startLine..endLine - 1 from a column, writing codes; stops early where the
    // old codes hold again. False when the scan ran into the end of a part that is not the
    // whole text (the codes written are then not to be trusted).
    bool scanFrom(const QList<QByteArray>& lines, int startLine, int startColumn, int lastLine,
                  int endLine);
    // Lines scanned beyond the last line asked for before the rest of the text is looked at.
    static constexpr int kLookAheadLines = 64;

    QString language_;
    script::TktParser scanner_;
    // codes_[i] is valid for i < valid_; from valid_ on it holds the old codes, used to see
    // where recolouring may stop, except on the lines in dirty_, whose text changed since.
    std::vector<QByteArray> codes_;
    int valid_ = 0;
    std::set<int> dirty_;
    int lastScanned_ = 0;
};

} // namespace bw::designer
