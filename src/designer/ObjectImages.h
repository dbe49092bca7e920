#pragma once

#include <QIcon>

namespace bw::designer {

// The icon of an entry of the resources' object image list (the palette's and the trees'
// pictures); an empty icon for a position the list does not have (-1: none).
QIcon ObjectImageIcon(int index);

} // namespace bw::designer
