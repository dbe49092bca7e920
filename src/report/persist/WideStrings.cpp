/*
 * Keeps a text as two parallel lists, the lines and one untyped reference per line, which every
 * method that adds or removes lines changes together so indexes stay aligned. Text joins the lines
 * with CR LF, and SetText splits with SplitTextLines. Streams are read as UTF-16LE after an FF FE
 * mark or else as code page 936, and are always written as FF FE plus UTF-16LE.
 */
#include "report/persist/WideStrings.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "core/TextCodec.h"

#include <QFile>
#include <algorithm>

namespace bw::report {

int TWideStrings::Add(const QString& line) {
    return AddObject(line, nullptr);
}

// Both lists grow together, so the returned index is valid for both Strings and Objects.
int TWideStrings::AddObject(const QString& line, void* object) {
    lines_.append(line);
    objects_.append(object);
    return int(lines_.size()) - 1;
}

void TWideStrings::AddStrings(const TWideStrings& other) {
    // Appending a list to itself goes through a copy, so the lines are appended once from a fixed
    // snapshot.
    if (&other == this) {
        const TWideStrings copy = other;
        AddStrings(copy);
        return;
    }
    lines_.append(other.lines_);
    objects_.append(other.objects_);
}

void TWideStrings::Delete(int index) {
    if (index < 0 || index >= Count())
        throw bw::Exception(QStringLiteral("Wide String Out of Bounds"));
    lines_.removeAt(index);
    objects_.removeAt(index);
}

void TWideStrings::Clear() {
    lines_.clear();
    objects_.clear();
}

QString TWideStrings::Strings(int index) const {
    return index >= 0 && index < Count() ? lines_[index] : QString();
}

void TWideStrings::SetStrings(int index, const QString& line) {
    // The append case is checked before the range, so only index equal to Count grows the list;
    // negative indexes or ones past Count throw.
    if (index == Count()) {
        Add(line);
        return;
    }
    if (index < 0 || index > Count())
        throw bw::Exception(QStringLiteral("Wide String Out of Bounds"));
    // Only the line changes; its reference stays.
    lines_[index] = line;
}

void* TWideStrings::Objects(int index) const {
    return index >= 0 && index < Count() ? objects_[index] : nullptr;
}

void TWideStrings::SetObjects(int index, void* object) {
    if (index >= 0 && index < Count())
        objects_[index] = object;
}

int TWideStrings::IndexOf(const QString& line) const {
    return int(lines_.indexOf(line));
}

QString TWideStrings::Text() const {
    // Sizes the result first: each line plus 2 for CR LF. For "ab" and "c" that is 4 + 3 = 7,
    // giving "ab\r\nc\r\n".
    qsizetype size = 0;
    for (const QString& line : lines_)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines_)
        text.append(line).append(u"\r\n");
    return text;
}

QString TextWithoutFinalBreak(const QString& joined) {
    // "a\r\nb\r\n" becomes "a\r\nb". "a\r\n\r\n" ends with "\n\r\n" and stays whole. A lone "\r\n"
    // is one empty line and stays too, since removing it would leave no lines.
    if (!joined.endsWith(QLatin1String("\r\n")) || joined.size() == 2 ||
        joined.endsWith(QLatin1String("\n\r\n")))
        return joined;
    return joined.left(joined.size() - 2);
}

namespace {

bool endsLine(QChar c) {
    const char16_t u = c.unicode();
    return u == 0 || u == u'\r' || u == u'\n' || u == u'\x2028';
}

} // namespace

bool HasLineBreak(QStringView line) {
    return std::any_of(line.begin(), line.end(), endsLine);
}

QStringList SplitTextLines(const QString& text) {
    QStringList lines;
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    // Each pass yields one line. A final break leaves p at end, so no empty last line follows. For
    // example, "a\r\n\r\nb" gives "a", "" and "b".
    while (p < end) {
        const QChar* start = p;
        while (p < end && !endsLine(*p))
            ++p;
        lines.append(QString(start, p - start));
        // The skips go in a fixed order: NUL, CR, LF, U+2028. So "a\n\r" gives "a" and then an
        // empty line, because a CR after an LF starts a new break.
        if (p < end && p->unicode() == 0)
            ++p;
        if (p < end && p->unicode() == u'\r')
            ++p;
        if (p < end && p->unicode() == u'\n')
            ++p;
        if (p < end && p->unicode() == u'\x2028')
            ++p;
    }
    return lines;
}

void TWideStrings::SetText(const QString& text) {
    Clear();
    for (const QString& line : SplitTextLines(text))
        Add(line);
}

void TWideStrings::Assign(const TWideStrings& other) {
    if (&other == this)
        return;
    lines_ = other.lines_;
    objects_ = other.objects_;
}

// Every line read this way gets a null reference.
void TWideStrings::Assign(const QList<QByteArray>& lines) {
    Clear();
    for (const QByteArray& line : lines)
        Add(codec::decode936(line));
}

QList<QByteArray> TWideStrings::ToAnsiLines() const {
    QList<QByteArray> result;
    result.reserve(lines_.size());
    for (const QString& line : lines_)
        result.append(codec::encode936(line));
    return result;
}

void TWideStrings::LoadFromStream(QIODevice& stream) {
    const QByteArray bytes = ReadRest(stream);
    // Integer division drops an odd final byte after the mark.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        const qsizetype units = (bytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        const uchar* src = reinterpret_cast<const uchar*>(bytes.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(src[2 * i] | (src[2 * i + 1] << 8)));
        SetText(text);
    } else {
        SetText(codec::decode936(bytes));
    }
}

void TWideStrings::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

void TWideStrings::SaveToStream(QIODevice& stream) const {
    const QString text = Text();
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    // Writes the mark and then each UTF-16 unit low byte first, matching LoadFromStream.
    bytes.append("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    // A short write counts as a failure, not just an error result.
    if (stream.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("Cannot write the text: %1").arg(stream.errorString()));
}

void TWideStrings::SaveToFile(const QString& fileName) const {
    SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

} // namespace bw::report
