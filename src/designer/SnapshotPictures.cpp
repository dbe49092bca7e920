/*
 * Gathers a component tree's picture views, the root first and then AllObjects in order, for two
 * uses. TbwkPicturesByIndex switches their store flags to the image index while it lives;
 * FetchPictures refills each view from the picture cache.
 */
#include "designer/SnapshotPictures.h"

#include "report/views/TbwkPictureCache.h"
#include "report/views/TbwkPictureView.h"

namespace bw::designer {

using namespace bw::report;

namespace {

QList<TbwkPictureView*> pictureViews(TbwkComponent& root) {
    QList<TbwkPictureView*> views;
    if (auto* view = dynamic_cast<TbwkPictureView*>(&root))
        views.append(view);
    for (TbwkComponent* c : root.AllObjects()) {
        if (auto* view = dynamic_cast<TbwkPictureView*>(c))
            views.append(view);
    }
    return views;
}

} // namespace

TbwkPicturesByIndex::TbwkPicturesByIndex(TbwkComponent& root) {
    for (TbwkPictureView* view : pictureViews(root)) {
        view->PictureStored = false;
        view->ImageIndexStored = true;
        views_.append(view);
    }
}

TbwkPicturesByIndex::~TbwkPicturesByIndex() {
    // Only views whose Ref still yields a pointer get their flags set back.
    for (const Ref<TbwkPictureView>& ref : views_) {
        if (TbwkPictureView* view = ref.get()) {
            view->PictureStored = true;
            view->ImageIndexStored = false;
        }
    }
}

void FetchPictures(TbwkComponent& root, TbwkPictureCache* cache) {
    if (!cache)
        return;
    for (TbwkPictureView* view : pictureViews(root))
        cache->FetchPicture(*view);
}

} // namespace bw::designer
