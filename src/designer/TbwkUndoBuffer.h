#pragma once

#include <QByteArray>
#include <vector>

namespace bw::report {
class TbwkComponent;
class TbwkPictureCache;
} // namespace bw::report

namespace bw::designer {

// The designer's editing history as whole snapshots: each one the complete template document of
// the report (or of the preview page being edited), pictures by their index into the designer's
// picture cache, kept compressed. The designer keeps the last undo snapshot equal to the
// current state, so Undo needs two snapshots and loads the one before the last.
//
// Memory stays bounded: when the snapshots together pass MemoryLimit, the oldest undo steps are
// dropped (never the last two).
class TbwkUndoBuffer {
public:
    // The cache stays the designer window's; none keeps pictures out of snapshots all the same.
    explicit TbwkUndoBuffer(bw::report::TbwkPictureCache* pictures = nullptr);
    ~TbwkUndoBuffer();
    TbwkUndoBuffer(const TbwkUndoBuffer&) = delete;
    TbwkUndoBuffer& operator=(const TbwkUndoBuffer&) = delete;

    // Pushes a snapshot of the object with its children (no default values).
    void AddUndo(bw::report::TbwkComponent& object);
    void AddRedo(bw::report::TbwkComponent& object);
    // Loads the second-to-last undo snapshot into the object, then drops the last one. Needs
    // UndoCount() >= 2 (the command is disabled otherwise).
    void GetUndo(bw::report::TbwkComponent& object);
    // Loads the last redo snapshot into the object and drops it. Needs RedoCount() >= 1.
    void GetRedo(bw::report::TbwkComponent& object);
    void ClearUndo();
    void ClearRedo();
    int UndoCount() const { return int(undo_.size()); }
    int RedoCount() const { return int(redo_.size()); }

    // The bytes the snapshots take together.
    qint64 MemoryUsed() const;
    qint64 MemoryLimit = qint64(256) << 20;

private:
    QByteArray snapshot(bw::report::TbwkComponent& object) const;
    void load(const QByteArray& snapshot, bw::report::TbwkComponent& object) const;
    void trim();

    bw::report::TbwkPictureCache* pictures_;
    std::vector<QByteArray> undo_, redo_;
};

} // namespace bw::designer
