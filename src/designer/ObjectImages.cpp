/*
 * Returns an icon made from the resources' object image at an index, or an empty icon for any
 * index outside that list.
 */
#include "designer/ObjectImages.h"

#include "report/persist/Resources.h"

#include <QPixmap>

namespace bw::designer {

QIcon ObjectImageIcon(int index) {
    const QList<QImage>& images = report::Resources().ObjectImageList();
    if (index < 0 || index >= images.size())
        return {};
    return QIcon(QPixmap::fromImage(images[index]));
}

} // namespace bw::designer
