#pragma once

#include "report/persist/XMLItem.h"
#include "report/persist/XMLStream.h"

#include <QIODevice>
#include <QString>
#include <memory>

class QTemporaryFile;
class QFile;

namespace bw::report {

// The library's XML document: a tree of TbwkXMLItem under Root, read and written as a stream.
//
// Large trees can stay mostly on disk: elements marked Unloadable are moved to a temporary spill
// file by UnloadItem and read back by LoadItem. A partial load leaves marked elements in the
// source stream itself and reads them back from there on demand, so that stream must stay open
// while the document is used. The document owns only the streams it opened itself.
class TbwkXMLDocument {
public:
    TbwkXMLDocument();
    ~TbwkXMLDocument();
    TbwkXMLDocument(const TbwkXMLDocument&) = delete;
    TbwkXMLDocument& operator=(const TbwkXMLDocument&) = delete;

    bool IndentOutput = false;
    // Where the spill file is made; the system's temporary folder when empty or missing. The
    // file is deleted from the folder as soon as it is open, so it never outlives the program.
    QString TempDir;
    // From the header of the last load: "1.0" without "standalone=". Decides how string values
    // are decoded by the serializer.
    bool LegacyEncoding = true;

    TbwkXMLItem* Root() const { return root_.get(); }
    // The name the spill file had when it was made (it is already gone from the folder).
    QString SpillFile() const { return spillFile_; }
    bool SpillFileMade() const { return spillTemp_ != nullptr; }
    // Where unloaded elements are read back from: the spill file once it exists, else the
    // source stream of a partial load, else none.
    QIODevice* SpillStream() const;

    // Clears Root and deletes the spill file.
    void Clear();

    // Reads the header and one element into Root. With partial loading, marked elements are
    // unloaded while reading and stream must outlive their reloading. Throws
    // TbwkInvalidXMLException on a structural error (Root is then incomplete: discard it).
    void LoadFromStream(QIODevice& stream, bool AllowPartialLoading = false);
    void SaveToStream(QIODevice& stream);
    // Throws FileError when the file cannot be opened; the save is atomic.
    void LoadFromFile(const QString& fileName, bool AllowPartialLoading = false);
    void SaveToFile(const QString& fileName);

    // Moves the children of a loaded Unloadable item to the spill file and clears them.
    // Throws FileError when the spill file cannot be created or written.
    void UnloadItem(TbwkXMLItem* item);
    // Reads the children of an unloaded item back, keeping its current attribute text.
    void LoadItem(TbwkXMLItem* item);
    // Unloads an item whose children the caller knows to be unchanged since LoadItem read them
    // back: they are simply forgotten and read from the same place when needed again, which
    // costs no writing. Any other loaded Unloadable item is unloaded as by UnloadItem.
    void DropUnchangedItem(TbwkXMLItem* item);

private:
    void dropSpill();
    void ensureSpillFile();

    std::unique_ptr<TbwkXMLItem> root_;
    QIODevice* source_ = nullptr;        // partial load: the stream unloaded items live in
    std::unique_ptr<QFile> ownedSource_; // ... when the document opened it itself
    std::unique_ptr<QTemporaryFile> spillTemp_;
    QString spillFile_;
};

} // namespace bw::report
