/*
 * Keeps undo and redo histories as compressed whole-object snapshots, saved and loaded through the
 * component's stream methods. The oldest undo steps are dropped when the memory limit is passed.
 */
#include "designer/TbwkUndoBuffer.h"

#include "designer/SnapshotPictures.h"
#include "report/model/TbwkReport.h"

#include <QBuffer>

namespace bw::designer {

using namespace bw::report;

TbwkUndoBuffer::TbwkUndoBuffer(TbwkPictureCache* pictures) : pictures_(pictures) {}

TbwkUndoBuffer::~TbwkUndoBuffer() = default;

QByteArray TbwkUndoBuffer::snapshot(TbwkComponent& object) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block limits this object's lifetime to the save itself.
        const TbwkPicturesByIndex byIndex(object);
        object.SaveToStream(buffer, TbwkSaveOption::Children);
    }
    return qCompress(bytes, 6);
}

void TbwkUndoBuffer::load(const QByteArray& snapshot, TbwkComponent& object) const {
    QByteArray bytes = qUncompress(snapshot);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A report reloads through its own method, and other components load directly; pictures are
    // fetched afterwards.
    if (auto* report = dynamic_cast<TbwkReport*>(&object))
        report->ReloadFromStream(buffer);
    else
        object.LoadFromStream(buffer);
    FetchPictures(object, pictures_);
}

void TbwkUndoBuffer::AddUndo(TbwkComponent& object) {
    undo_.push_back(snapshot(object));
    trim();
}

void TbwkUndoBuffer::AddRedo(TbwkComponent& object) {
    redo_.push_back(snapshot(object));
    trim();
}

void TbwkUndoBuffer::GetUndo(TbwkComponent& object) {
    Q_ASSERT(undo_.size() >= 2);
    if (undo_.size() < 2)
        return;
    // Example: with snapshots A, B, C and C current, B is loaded and C dropped, leaving B last.
    load(undo_[undo_.size() - 2], object);
    undo_.pop_back();
}

void TbwkUndoBuffer::GetRedo(TbwkComponent& object) {
    Q_ASSERT(!redo_.empty());
    if (redo_.empty())
        return;
    load(redo_.back(), object);
    redo_.pop_back();
}

void TbwkUndoBuffer::ClearUndo() {
    undo_.clear();
}

void TbwkUndoBuffer::ClearRedo() {
    redo_.clear();
}

qint64 TbwkUndoBuffer::MemoryUsed() const {
    qint64 total = 0;
    for (const QByteArray& s : undo_)
        total += s.size();
    for (const QByteArray& s : redo_)
        total += s.size();
    return total;
}

void TbwkUndoBuffer::trim() {
    // Redo counts toward the total but is never trimmed, so it alone can keep usage over the
    // limit.
    while (undo_.size() > 2 && MemoryUsed() > MemoryLimit)
        undo_.erase(undo_.begin());
}

} // namespace bw::designer
