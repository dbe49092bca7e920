#pragma once

#include "core/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace bw {

// An INI file with the platform's profile semantics: sections and keys match without regard to
// ASCII case, blanks around keys and values are ignored, a missing file, section or key reads as
// the default. The file is read in UTF-8 or GB18030 and written back in the encoding it was read
// in (new files UTF-8). Lines the writer does not change are written back byte for byte, so
// comments and text in another encoding survive.
class IniFile {
public:
    // An empty path makes an in-memory INI that is never read (save() would fail).
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    // True when the file existed and was read.
    bool loaded() const { return loaded_; }
    // The reason the file could not be read, empty when it was read or is simply missing.
    const QString& loadError() const { return loadError_; }

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // Changes are kept in memory until save().
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Replaces the whole content by an INI text (UTF-8 or GB18030), as if read from the file.
    void setContents(const QByteArray& bytes);
    // The INI text that save() writes.
    QByteArray contents() const;
    // Removes every section and line.
    void clear();

    bool modified() const { return modified_; }
    // Writes the file atomically when something changed; throws FileError.
    void save();

private:
    struct Line {
        QByteArray raw; // original bytes, kept for unchanged lines
        QString text;   // decoded text
        bool changed = false;
    };
    void parse(const QByteArray& bytes);
    int findSection(const QString& section) const;
    int sectionEnd(int sectionLine) const;
    int findKey(int sectionLine, const QString& key) const;

    QString path_;
    std::vector<Line> lines_;
    codec::FileEncoding encoding_ = codec::FileEncoding::Utf8;
    QByteArray lineEnd_ = "\n"; // in the file's encoding
    bool loaded_ = false;
    bool modified_ = false;
    QString loadError_;
};

} // namespace bw
