#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class QIODevice;

namespace bw::report {

// The lines of a text as a string list's Text reads them: a line ends at NUL, CR, LF or U+2028;
// after it one CR, then one LF, then one U+2028 are skipped when present in that order. A final
// line break makes no empty last line; an empty text gives no lines.
QStringList SplitTextLines(const QString& text);
// Whether SplitTextLines would end a line somewhere in line.
bool HasLineBreak(QStringView line);

// The stored form of a text object's text (lines joined with CR LF after every line): one final
// CR LF removed, unless the last line is empty, whose break has to stay because SplitTextLines
// makes no empty last line of a final break. So SplitTextLines of the result gives back every
// line, and saving and loading again never drops a trailing empty line.
QString TextWithoutFinalBreak(const QString& joined);

// An ordered list of UTF-16 lines, each with an optional reference: the text of text objects.
//
// Text joins the lines with CR LF after every line (the last one too); setting Text splits at
// NUL, CR, LF, CR LF and U+2028 (see SetText).
class TWideStrings {
public:
    int Add(const QString& line);
    int AddObject(const QString& line, void* object);
    void AddStrings(const TWideStrings& other);
    void Delete(int index);
    void Clear();
    int Count() const { return int(lines_.size()); }

    // The empty text for an index out of range.
    QString Strings(int index) const;
    // Replaces line index, appends when index equals Count; any other index fails with
    // "Wide String Out of Bounds".
    void SetStrings(int index, const QString& line);
    // Out-of-range reads give none; out-of-range writes are ignored.
    void* Objects(int index) const;
    void SetObjects(int index, void* object);

    // Exact, case-sensitive; -1 when absent.
    int IndexOf(const QString& line) const;

    QString Text() const;
    // Clears the list and splits text into lines (SplitTextLines).
    void SetText(const QString& text);

    void Assign(const TWideStrings& other);
    // From 8-bit lines in the system code page (936).
    void Assign(const QList<QByteArray>& lines);
    // The lines converted to the system code page.
    QList<QByteArray> ToAnsiLines() const;

    const QStringList& Lines() const { return lines_; }

    // Reads from the current position to the end: UTF-16LE after the mark FF FE, else text in
    // the system code page. Throws FileError for a file that cannot be opened.
    void LoadFromStream(QIODevice& stream);
    void LoadFromFile(const QString& fileName);
    // Writes FF FE and Text in UTF-16LE; the file save is atomic. Throws FileError.
    void SaveToStream(QIODevice& stream) const;
    void SaveToFile(const QString& fileName) const;

    bool operator==(const TWideStrings& other) const { return lines_ == other.lines_; }

private:
    QStringList lines_;
    QList<void*> objects_;
};

} // namespace bw::report
