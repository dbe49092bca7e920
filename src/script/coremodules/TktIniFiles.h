#pragma once

#include "core/IniFile.h"
#include "core/Persistent.h"
#include "core/PropertyRegistry.h"

#include <memory>

namespace bw::script {

class TktStrings;

// TCustomIniFile: an INI file of the project's INI implementation, named by the script. A
// TIniFile writes every change to its file at once (atomically, so a failed write leaves the old
// file); a TMemIniFile keeps its changes in memory. A file that cannot be read or written raises
// an error naming the file with the system's reason.
class TktCustomIniFile : public Persistent {
    BW_DECLARE_CLASS

public:
    enum class Storage { InMemory, WriteThrough };

    // Reads the file (a missing one is empty); raises when it exists but cannot be read.
    void open(const QString& fileName);
    const QString& fileName() const { return fileName_; }
    IniFile& ini();
    // After a change: a TIniFile saves its file.
    void changed();

    QString readString(const QString& section, const QString& key, const QString& def);
    void writeString(const QString& section, const QString& key, const QString& value);
    // Only the value of every name=value line of the section, in order.
    QStringList sectionValues(const QString& section, bool withNames);

    // Items0, Items1, ... and Count under the section.
    void writeLines(const QString& section, const TktStrings& lines, bool clearFirst);
    void readLines(const QString& section, TktStrings& lines, bool clearFirst);

protected:
    explicit TktCustomIniFile(Storage storage) : storage_(storage) {}

private:
    Storage storage_;
    QString fileName_;
    std::unique_ptr<IniFile> ini_;
};

class TktMemIniFile : public TktCustomIniFile {
    BW_DECLARE_CLASS

public:
    TktMemIniFile() : TktCustomIniFile(Storage::InMemory) {}
};

class TktIniFile : public TktCustomIniFile {
    BW_DECLARE_CLASS

public:
    TktIniFile() : TktCustomIniFile(Storage::WriteThrough) {}
};

} // namespace bw::script
