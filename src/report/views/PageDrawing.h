#pragma once

#include <memory>

namespace bw::platform {
class Canvas;
}

namespace bw::report {

class TbwkPictureView;
class TbwkReportPage;

// Whether a page is drawn for paper: the background picture then shows only when the page
// lets it print.
enum class TbwkPageOutput { Screen, Paper };

// The page's background as an object of its own: a picture view over the printable area with
// the page's colour, its background picture stretched (aspect ratio not kept) and its frame;
// null when there is nothing to draw.
std::unique_ptr<TbwkPictureView> PageBackgroundView(const TbwkReportPage& page,
                                                    TbwkPageOutput output);

// Draws the page's background view at offset + scale × position.
void DrawPageBackground(bw::platform::Canvas& canvas, const TbwkReportPage& page, double scaleX,
                        double scaleY, double offsetX, double offsetY, TbwkPageOutput output);

// A template page as it stands, without data: white paper, the background, then every
// visible view at its design position inside the margins, in tree order.
void DrawTemplatePage(bw::platform::Canvas& canvas, TbwkReportPage& page, double scale);

} // namespace bw::report
