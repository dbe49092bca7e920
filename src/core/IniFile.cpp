/*
 * Holds an INI file as a list of lines, each keeping its decoded text and its original bytes.
 * Every lookup scans the lines for a section header and then for a key before the next header.
 * Writes change or insert lines and mark them changed. contents() re-encodes only changed lines,
 * or every line when nothing was read, and copies the others byte for byte. save() writes that
 * text and then takes the new bytes as the lines' originals.
 */
#include "core/IniFile.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "core/TextFile.h"

#include <QFileInfo>

namespace bw {
namespace {

// Used for both section and key names, so " Main " and "main" name the same section.
bool sameName(QStringView a, QStringView b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// "[name]" gives name; anything else gives a null string.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    // Text after the first ']' is ignored, so "[Main] ; note" gives "Main".
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

// Splits "key=value"; a line without "=" has no key.
bool splitKeyValue(const QString& line, QString* key, QString* value) {
    if (isComment(line))
        return false;
    const qsizetype eq = line.indexOf(u'=');
    // A line starting with '=' has no key, so it is not a key line.
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    // value is null when only the key is wanted, as in findKey and keys.
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        // The profile reader drops one pair of matching surrounding quotes.
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    // A key that is blank after trimming, as in "  =x", does not count.
    return !key->isEmpty();
}

} // namespace

// A missing file leaves no lines and loaded_ false. A read failure records its reason and also
// stays unloaded, so contents() encodes every line and save() writes even without changes.
IniFile::IniFile(QString path) : path_(std::move(path)) {
    if (path_.isEmpty() || !QFileInfo::exists(path_))
        return;
    QByteArray bytes;
    try {
        bytes = textfile::readAll(path_);
    } catch (const FileError& e) {
        loadError_ = e.message();
        return;
    }
    parse(bytes);
    loaded_ = true;
}

// modified_ makes the next save write. loaded_ lets unchanged lines be written from their raw
// bytes.
void IniFile::setContents(const QByteArray& bytes) {
    parse(bytes);
    loaded_ = true;
    modified_ = true;
}

void IniFile::parse(const QByteArray& bytes) {
    lines_.clear();
    const textfile::Contents contents = textfile::parse(bytes);
    encoding_ = contents.encoding;
    lineEnd_ = contents.lineEnd;
    const bool utf16 = encoding_ == codec::FileEncoding::Utf16LeBom ||
                       encoding_ == codec::FileEncoding::Utf16BeBom;
    // The line end from the text parser is a Latin-1 byte string; for UTF-16 it is re-encoded, so
    // "\r\n" becomes four bytes.
    if (utf16)
        lineEnd_ = codec::encodeFileBody(QString::fromLatin1(contents.lineEnd), encoding_);
    // Keep each line's raw bytes by splitting the bytes at the same line ends. UTF-16 has no
    // single-byte line ends to split at, and decodes without loss, so its raw bytes are the
    // line encoded again.
    QList<QByteArray> raws;
    if (!utf16) {
        // The byte order mark is skipped so the first raw slice starts at the first line's text.
        QByteArrayView body = QByteArrayView(bytes).sliced(codec::byteOrderMark(encoding_).size());
        qsizetype start = 0;
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body[i] != '\r' && body[i] != '\n')
                continue;
            raws.append(body.sliced(start, i - start).toByteArray());
            // CR LF is one line end, and a lone CR or LF each end a line: "a\r\nb\nc" gives "a",
            // "b", "c".
            if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        // A last line without a line end still counts, while a trailing line end adds no empty
        // line.
        if (start < body.size())
            raws.append(body.sliced(start).toByteArray());
    }
    // GB18030 is ASCII-transparent for CR and LF, so both splits agree line for line.
    lines_.reserve(contents.lines.size());
    for (qsizetype i = 0; i < contents.lines.size(); ++i) {
        const QByteArray raw = utf16 ? codec::encodeFileBody(contents.lines[i], encoding_)
                                     : (i < raws.size() ? raws[i] : QByteArray());
        lines_.push_back({raw, contents.lines[i], false});
    }
}

// The first matching header wins, so a repeated section later in the file is never seen by
// lookups.
int IniFile::findSection(const QString& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const QString name = sectionName(lines_[i].text);
        if (!name.isNull() && sameName(name, section))
            return static_cast<int>(i);
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const {
    // A section runs to the next header or the end of the file; the result is one past its last
    // line.
    int i = sectionLine + 1;
    while (i < static_cast<int>(lines_.size()) && sectionName(lines_[i].text).isNull())
        ++i;
    return i;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    const int end = sectionEnd(sectionLine);
    QString k;
    for (int i = sectionLine + 1; i < end; ++i) {
        // Only that section's lines are searched, and the first matching key wins.
        if (splitKeyValue(lines_[i].text, &k, nullptr) && sameName(k, key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const int s = findSection(section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(s, key);
    if (k < 0)
        return defaultValue;
    QString name, value;
    // The result is not checked: findKey has already matched this line as a key line.
    splitKeyValue(lines_[k].text, &name, &value);
    return value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const QString text = readString(section, key);
    // A missing or empty value gives the default, and so does text that is not an integer, such as
    // "abc". Hex such as "$1F" or "0x1F" is read as well.
    if (text.isEmpty())
        return defaultValue;
    return numbers::tryParseInt(text).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // Any non-zero integer is true. A word such as "yes" is not a number, so it gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::sections() const {
    QStringList result;
    // Headers come in file order, repeats included.
    for (const Line& line : lines_) {
        const QString name = sectionName(line.text);
        if (!name.isNull())
            result.append(name);
    }
    return result;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList result;
    const int s = findSection(section);
    if (s < 0)
        return result;
    const int end = sectionEnd(s);
    QString k;
    for (int i = s + 1; i < end; ++i) {
        // Keys come in file order with their own case, repeats included.
        if (splitKeyValue(lines_[i].text, &k, nullptr))
            result.append(k);
    }
    return result;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // The reader trims blanks and drops one pair of surrounding quotes; quoting such values keeps
    // them exactly as written.
    const bool needsQuotes =
        value != value.trimmed() ||
        (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
         value.back() == value.front());
    const QString text = key.trimmed() + u'=' + (needsQuotes ? u'"' + value + u'"' : value);
    int s = findSection(section);
    // A new section is always added at the end of the file.
    if (s < 0) {
        // A blank line before a new section, as the profile writer does.
        if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty())
            lines_.push_back({{}, QString(), true});
        lines_.push_back({{}, u'[' + section + u']', true});
        lines_.push_back({{}, text, true});
        modified_ = true;
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        // Writing the same text again touches nothing, so the line keeps its original bytes and
        // modified_ stays as it was.
        if (lines_[k].text != text) {
            lines_[k].text = text;
            lines_[k].changed = true;
            modified_ = true;
        }
        return;
    }
    // After the section's last non-blank line.
    int insertAt = sectionEnd(s);
    // The loop stops at s + 1, so in a section holding only blanks the key goes right under the
    // header. Blank lines before the next section stay after the new key.
    while (insertAt > s + 1 && lines_[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    lines_.insert(lines_.begin() + insertAt, Line{{}, text, true});
    modified_ = true;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    const int s = findSection(section);
    if (s < 0)
        return;
    const int k = findKey(s, key);
    if (k < 0)
        return;
    // Only the first matching key line is removed.
    lines_.erase(lines_.begin() + k);
    modified_ = true;
}

void IniFile::eraseSection(const QString& section) {
    const int s = findSection(section);
    if (s < 0)
        return;
    // Removes the header and every line up to the next header, comments and blanks included.
    lines_.erase(lines_.begin() + s, lines_.begin() + sectionEnd(s));
    modified_ = true;
}

QByteArray IniFile::contents() const {
    // The byte order mark comes first, then each line followed by lineEnd_, so the text always
    // ends with a line end.
    QByteArray bytes = codec::byteOrderMark(encoding_).toByteArray();
    for (const Line& line : lines_) {
        // Lines of a file that was never read have no raw bytes, so every line is encoded.
        if (line.changed || !loaded_)
            bytes += codec::encodeFileBody(line.text, encoding_);
        else
            bytes += line.raw;
        bytes += lineEnd_;
    }
    return bytes;
}

void IniFile::clear() {
    // Clearing an empty list does not mark the file modified.
    if (lines_.empty())
        return;
    lines_.clear();
    modified_ = true;
}

void IniFile::save() {
    // A file that was never read is written even when unchanged, so saving creates it.
    if (!modified_ && loaded_)
        return;
    textfile::writeAll(path_, contents());
    // Changed lines take their newly encoded text as raw bytes, so later saves copy them like any
    // unchanged line.
    for (Line& line : lines_) {
        if (line.changed) {
            line.raw = codec::encodeFileBody(line.text, encoding_);
            line.changed = false;
        }
    }
    loaded_ = true;
    modified_ = false;
}

} // namespace bw
