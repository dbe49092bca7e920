#pragma once

#include "core/Ref.h"

#include <QList>

namespace bw::report {
class TbwkComponent;
class TbwkPictureCache;
class TbwkPictureView;
} // namespace bw::report

namespace bw::designer {

// While it lives, every picture view of a tree (the root included) is written by its
// ImageIndex into the designer's picture cache instead of with its picture, so snapshots and
// clipboard texts never carry picture data. The flags are set back when it goes.
class TbwkPicturesByIndex {
public:
    explicit TbwkPicturesByIndex(bw::report::TbwkComponent& root);
    ~TbwkPicturesByIndex();
    TbwkPicturesByIndex(const TbwkPicturesByIndex&) = delete;
    TbwkPicturesByIndex& operator=(const TbwkPicturesByIndex&) = delete;

private:
    QList<Ref<bw::report::TbwkPictureView>> views_;
};

// Gives every picture view of a tree (the root included) the picture of its ImageIndex from the
// cache; without a cache nothing happens.
void FetchPictures(bw::report::TbwkComponent& root, bw::report::TbwkPictureCache* cache);

} // namespace bw::designer
