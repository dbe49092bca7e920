#pragma once

#include <QPoint>
#include <Qt>

namespace bw::preview {

class TbwkPreview;

// What the mouse did on the object under it.
enum class TbwkClick { None, Single, Double };

// The hit test on prepared page index of the preview's report: point is the mouse in workspace
// client pixels, pageOrigin the page's paper corner on screen, scale the zoom. The top-most
// view under the point sets the cursor (cursor comes in as the default and goes out as what to
// show), shows its hyperlink and hint, and on a click follows its hyperlink ("@3" a page, "#name"
// an anchor, anything else the platform opens by its safety rule), runs its OnPreviewClick /
// OnPreviewDblClick event and the report's click callback, and stores the page back when the
// event set Modified. A drill-down group header under the point toggles its drill-down state on
// a left click and prepares the report again. Nothing happens while the engine runs.
//
// Events may free objects or prepare the report again: the test touches the page only while it
// is still alive, and the preview shows the prepared pages as they are afterwards. Script errors
// of the events come out as bw::Exception.
void ObjectOver(TbwkPreview& preview, int index, QPoint point, Qt::MouseButton button,
                Qt::KeyboardModifiers modifiers, double scale, QPoint pageOrigin, TbwkClick click,
                int& cursor);

} // namespace bw::preview
