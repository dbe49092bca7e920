/*
 * Draws a report page's background and, for templates, its objects on a canvas. PageBackgroundView
 * builds a temporary picture view from the page's colour, frame and back picture, placed inside
 * the margins; DrawPageBackground draws that view and then discards it. DrawTemplatePage fills the
 * scaled page white and draws the background as screen output. It then walks the page's component
 * tree and draws each visible view, offset by the left and top margins.
 */
#include "report/views/PageDrawing.h"

#include "core/Numbers.h"
#include "platform/Canvas.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkPage.h"
#include "report/views/DeviceGeometry.h"
#include "report/views/TbwkPictureView.h"

namespace bw::report {

std::unique_ptr<TbwkPictureView> PageBackgroundView(const TbwkReportPage& page,
                                                    TbwkPageOutput output) {
    using bw::numbers::bw01cm;
    // The back picture counts only when it is visible and not empty and, for output other than the
    // screen, marked printable.
    const bool picture = page.BackPictureVisible &&
                         (output == TbwkPageOutput::Screen || page.BackPicturePrintable) &&
                         !page.BackPicture().IsEmpty();
    // With no picture, no colour and no frame sides there is nothing to draw, so nullptr is
    // returned.
    if (!picture && page.Color == clTransparent && !page.Frame().Typ)
        return nullptr;
    auto background = std::make_unique<TbwkPictureView>();
    background->Color = page.Color;
    background->KeepAspectRatio = false;
    // The view takes the page's frame and colour as its own, so PaintFrame draws the page border
    // around the area inside the margins.
    background->Frame().Assign(page.Frame());
    if (picture)
        background->Picture().SetData(page.BackPicture().Data());
    // Margins and paper size are multiplied by bw01cm to give the view's bounds, the area inside
    // all four margins.
    background->SetBounds(page.LeftMargin * bw01cm, page.TopMargin * bw01cm,
                          (page.PaperWidth() - page.LeftMargin - page.RightMargin) * bw01cm,
                          (page.PaperHeight() - page.TopMargin - page.BottomMargin) * bw01cm);
    return background;
}

void DrawPageBackground(bw::platform::Canvas& canvas, const TbwkReportPage& page, double scaleX,
                        double scaleY, double offsetX, double offsetY, TbwkPageOutput output) {
    if (const auto background = PageBackgroundView(page, output))
        background->Draw(canvas, scaleX, scaleY, offsetX, offsetY);
}

namespace {

void drawViews(bw::platform::Canvas& canvas, TbwkComponent& parent, double scale, double offsetX,
               double offsetY) {
    // Every child is descended into, invisible ones and non-views included, so a visible view
    // under a hidden parent is still drawn.
    for (TbwkComponent* child : parent.Objects()) {
        auto* view = dynamic_cast<TbwkView*>(child);
        if (view && view->Visible())
            view->Draw(canvas, scale, scale, offsetX, offsetY);
        drawViews(canvas, *child, scale, offsetX, offsetY);
    }
}

} // namespace

void DrawTemplatePage(bw::platform::Canvas& canvas, TbwkReportPage& page, double scale) {
    const int width = ToDevicePixel(page.Width() * scale);
    const int height = ToDevicePixel(page.Height() * scale);
    canvas.fillRect(0, 0, width, height, Qt::white);
    DrawPageBackground(canvas, page, scale, scale, 0, 0, TbwkPageOutput::Screen);
    // Objects are placed inside the margins.
    using bw::numbers::bw01cm;
    drawViews(canvas, page, scale, page.LeftMargin * bw01cm * scale,
              page.TopMargin * bw01cm * scale);
}

} // namespace bw::report
