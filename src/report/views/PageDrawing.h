#pragma once

namespace bw::platform {
class Canvas;
}

namespace bw::report {

class TbwkReportPage;

// Whether a page is drawn for paper: the background picture then shows only when the page
// lets it print.
enum class TbwkPageOutput { Screen, Paper };

// The page's background as an object of its own would draw it: the page's colour, its
// background picture stretched over the printable area (aspect ratio not kept) and its frame
// around that area, at offset + scale × position.
void DrawPageBackground(bw::platform::Canvas& canvas, const TbwkReportPage& page, double scaleX,
                        double scaleY, double offsetX, double offsetY, TbwkPageOutput output);

// A template page as it stands, without data: white paper, the background, then every
// visible view at its design position inside the margins, in tree order.
void DrawTemplatePage(bw::platform::Canvas& canvas, TbwkReportPage& page, double scale);

} // namespace bw::report
