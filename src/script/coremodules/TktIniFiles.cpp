/*
 * Wraps the project's IniFile for script objects: open() loads a file into ini_, and every writing
 * method edits ini_ and then calls changed(), which saves the file at once only for the
 * write-through storage. Reads go straight to ini(), which refuses use before open(). String lists
 * are kept as numbered ItemsN keys plus a Count key.
 */
#include "script/coremodules/TktIniFiles.h"

#include "core/Error.h"
#include "script/TktVariables.h"
#include "script/coremodules/TktStrings.h"

namespace bw::script {

const ClassInfo& TktCustomIniFile::staticClassInfo() {
    // TCustomIniFile is not marked creatable, so scripts create only the two derived classes
    // below.
    static const ClassInfo info =
        ClassBuilder<TktCustomIniFile>("TCustomIniFile", &Persistent::staticClassInfo()).build();
    return info;
}

const ClassInfo& TktMemIniFile::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktMemIniFile>("TMemIniFile", &TktCustomIniFile::staticClassInfo())
            .creatable()
            .build();
    return info;
}

const ClassInfo& TktIniFile::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktIniFile>("TIniFile", &TktCustomIniFile::staticClassInfo())
            .creatable()
            .build();
    return info;
}

void TktCustomIniFile::open(const QString& fileName) {
    // The name is stored before loading, so it stays set even when the load below throws.
    fileName_ = fileName;
    ini_ = std::make_unique<IniFile>(fileName);
    if (!ini_->loadError().isEmpty())
        throw FileError(ini_->loadError());
}

IniFile& TktCustomIniFile::ini() {
    // Only open() creates ini_; an object built without a file name fails here on any read or
    // write.
    if (!ini_)
        throw TktRuntimeError(QStringLiteral("The INI file was not created with a file name"));
    return *ini_;
}

void TktCustomIniFile::changed() {
    // InMemory objects keep changes only in ini_ until something writes them out.
    if (storage_ == Storage::WriteThrough) {
        if (fileName_.isEmpty())
            throw FileError(QStringLiteral("Cannot write an INI file without a file name"));
        ini().save();
    }
}

QString TktCustomIniFile::readString(const QString& section, const QString& key,
                                     const QString& def) {
    return ini().readString(section, key, def);
}

void TktCustomIniFile::writeString(const QString& section, const QString& key,
                                   const QString& value) {
    ini().writeString(section, key, value);
    changed();
}

QStringList TktCustomIniFile::sectionValues(const QString& section, bool withNames) {
    QStringList out;
    // keys() gives the section's names in order and each value is looked up again by name;
    // withNames gives lines like "Port=80".
    for (const QString& key : ini().keys(section)) {
        const QString value = ini().readString(section, key);
        out.append(withNames ? key + u'=' + value : value);
    }
    return out;
}

void TktCustomIniFile::writeLines(const QString& section, const TktStrings& lines,
                                  bool clearFirst) {
    if (clearFirst)
        ini().eraseSection(section);
    const QStringList texts = lines.unicodeLines();
    for (qsizetype i = 0; i < texts.size(); ++i)
        ini().writeString(section, QStringLiteral("Items%1").arg(i), texts[i]);
    ini().writeInteger(section, QStringLiteral("Count"), int(texts.size()));
    changed();
}

void TktCustomIniFile::readLines(const QString& section, TktStrings& lines, bool clearFirst) {
    const int count = ini().readInteger(section, QStringLiteral("Count"), 0);
    // The count comes from the file: one far beyond the section's keys is refused rather than
    // filling memory with empty lines.
    constexpr int maxMissing = 1024 * 1024;
    // Example: Count=2000000 in a section of 10 keys exceeds 10 + 1048576, so it throws; a
    // negative count adds nothing.
    if (count > int(ini().keys(section).size()) + maxMissing)
        throw TktRuntimeError(QStringLiteral("ReadTStrings: the count %1 of section %2 is far "
                                             "beyond its items")
                                  .arg(count)
                                  .arg(section));
    // Clearing comes after the check, so a refused count leaves the list as it was.
    if (clearFirst)
        lines.clear();
    // An ItemsN key that is missing reads as an empty line.
    for (int i = 0; i < count; ++i)
        lines.add(codec::encode936(ini().readString(section, QStringLiteral("Items%1").arg(i))));
}

} // namespace bw::script
