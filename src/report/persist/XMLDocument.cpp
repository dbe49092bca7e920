#include "report/persist/XMLDocument.h"

#include "core/Error.h"
#include "core/FileIO.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>

namespace bw::report {

TbwkXMLDocument::TbwkXMLDocument() : root_(std::make_unique<TbwkXMLItem>()) {}

TbwkXMLDocument::~TbwkXMLDocument() {
    root_.reset(); // items first: they refer to the streams below
    dropSpill();
}

QIODevice* TbwkXMLDocument::SpillStream() const {
    if (spillTemp_)
        return spillTemp_.get();
    return source_;
}

void TbwkXMLDocument::dropSpill() {
    spillTemp_.reset(); // removes the temporary file
    spillFile_.clear();
    source_ = nullptr;
    ownedSource_.reset();
}

void TbwkXMLDocument::Clear() {
    root_->Clear();
    root_->Name.clear();
    root_->Text.clear();
    root_->Value.clear();
    dropSpill();
}

void TbwkXMLDocument::LoadFromStream(QIODevice& stream, bool AllowPartialLoading) {
    root_ = std::make_unique<TbwkXMLItem>();
    if (&stream != ownedSource_.get()) {
        dropSpill();
    } else {
        spillTemp_.reset();
        spillFile_.clear();
    }

    // Unloaded elements are read back by seeking, so a stream that cannot seek loads fully.
    const bool partial = AllowPartialLoading && !stream.isSequential();
    TbwkXMLReader reader(stream);
    reader.ReadHeader();
    const bool closing =
        reader.ReadItem(*root_, partial ? XMLUnloadMode::Unload : XMLUnloadMode::StripMarker);
    if (closing)
        throw TbwkInvalidXMLException();
    LegacyEncoding = reader.LegacyEncoding();
    source_ = partial ? &stream : nullptr;
}

void TbwkXMLDocument::SaveToStream(QIODevice& stream) {
    TbwkXMLWriter writer(stream);
    writer.IndentOutput = IndentOutput;
    writer.WriteHeader();
    writer.WriteItem(*root_);
    writer.Flush();
}

void TbwkXMLDocument::LoadFromFile(const QString& fileName, bool AllowPartialLoading) {
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file->errorString()));
    dropSpill();
    if (!AllowPartialLoading) {
        LoadFromStream(*file);
        return;
    }
    // The file stays open: unloaded elements are read back from it.
    ownedSource_ = std::move(file);
    LoadFromStream(*ownedSource_, true);
}

void TbwkXMLDocument::SaveToFile(const QString& fileName) {
    SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

void TbwkXMLDocument::ensureSpillFile() {
    if (spillTemp_)
        return;
    spillTemp_ = OpenUnlinkedTemporaryFile(TempDir, QStringLiteral("bwXXXXXX.tmp"));
    spillFile_ = spillTemp_->fileName();
}

void TbwkXMLDocument::UnloadItem(TbwkXMLItem* item) {
    if (!item || !item->Unloadable || !item->Loaded)
        return;
    ensureSpillFile();

    // Write the subtree to memory first: writing may read other unloaded elements back from the
    // spill file, which must not move the place where this one is appended.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TbwkXMLWriter writer(buffer);
        writer.WriteItem(*item);
        writer.Flush();
    }
    const qint64 end = spillTemp_->size();
    if (!spillTemp_->seek(end) || spillTemp_->write(buffer.data()) != buffer.data().size() ||
        !spillTemp_->flush())
        throw FileError(QStringLiteral("Cannot write the temporary file \"%1\": %2")
                            .arg(spillFile_, spillTemp_->errorString()));
    item->Clear();
    item->Offset = uint64_t(end);
    item->SpillSize =
        buffer.data().size() <= qsizetype(UINT32_MAX) ? uint32_t(buffer.data().size()) : 0;
    item->Loaded = false;
    item->spillStream_ = spillTemp_.get();
}

void TbwkXMLDocument::DropUnchangedItem(TbwkXMLItem* item) {
    if (!item || !item->Unloadable || !item->Loaded)
        return;
    if (!item->reloadStream_) {
        UnloadItem(item);
        return;
    }
    item->deleteChildren();
    item->Loaded = false;
    item->spillStream_ = item->reloadStream_;
    item->reloadStream_ = nullptr;
}

void TbwkXMLDocument::LoadItem(TbwkXMLItem* item) {
    if (!item || !item->Unloadable || item->Loaded)
        return;
    if (item->spillStream_) {
        item->deleteChildren();
        // An element read back from the spill file is read in one piece of its size.
        const qsizetype size = item->spillStream_ == spillTemp_.get() ? item->SpillSize : 0;
        TbwkXMLReader reader(*item->spillStream_, item->Offset, size);
        reader.ReadChildrenOf(*item, XMLUnloadMode::Mark);
    }
    item->Loaded = true;
    item->reloadStream_ = item->spillStream_;
    item->spillStream_ = nullptr;
}

} // namespace bw::report
