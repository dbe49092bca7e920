/*
 * Registers the subreport class and implements its two-way link to a report page and its workspace
 * drawing. SetPage keeps the link consistent: it clears the old page's back link only while that
 * page still points here, then points the new page at this subreport, and the destructor runs it
 * with null. Draw paints only through the canvas's painter and leaves that painter's state as it
 * found it.
 */
#include "report/views/TbwkSubreport.h"

#include "platform/Canvas.h"
#include "platform/Fonts.h"
#include "report/model/TbwkPage.h"
#include "report/persist/Resources.h"

#include <QPainter>

namespace bw::report {

const ClassInfo& TbwkSubreport::staticClassInfo() {
    using S = TbwkSubreport;
    // Built once, on the first call, and returned by reference after that; PrintOnParent is stored
    // only when it is not 0.
    static const ClassInfo info =
        ClassBuilder<S>("TbwkSubreport", &TbwkView::staticClassInfo())
            .creatable<bw::Component>()
            .reference<TbwkReportPage>("Page", &S::Page, &S::SetPage, "TbwkReportPage")
            .boolean("PrintOnParent", &S::PrintOnParent, &S::PrintOnParent)
            .defaultValue(0)
            .build();
    return info;
}

TbwkSubreport::TbwkSubreport(bw::Component* AOwner) : TbwkView(AOwner) {
    // Clears csoPreviewVisible and keeps every other flag the base constructor set.
    SetBehaviourFlags(BehaviourFlags() & ~csoPreviewVisible);
}

TbwkSubreport::~TbwkSubreport() {
    // Clears the page's back link, so the page is not left pointing at a freed subreport.
    SetPage(nullptr);
}

TbwkReportPage* TbwkSubreport::Page() const {
    return static_cast<TbwkReportPage*>(page_.get());
}

void TbwkSubreport::SetPage(TbwkReportPage* page) {
    // A page that has since been given to another subreport keeps that link.
    if (TbwkReportPage* old = Page(); old && old->Subreport() == this)
        old->SetSubreport(nullptr);
    page_ = page;
    if (page)
        page->SetSubreport(this);
}

QString TbwkSubreport::GetDescription() const {
    return Resources().Get(QStringLiteral("obSubRep"));
}

void TbwkSubreport::Draw(bw::platform::Canvas& target, double scaleX, double scaleY, double offsetX,
                         double offsetY) {
    // A mark of the designer's workspace, drawn on its painter only (never in a PDF).
    if (!target.hasPainter())
        return;
    QPainter& canvas = target.painter();
    const QRectF box(offsetX + AbsLeft() * scaleX, offsetY + AbsTop() * scaleY, Width() * scaleX,
                     Height() * scaleY);
    canvas.save();
    canvas.fillRect(box, QColor(0xC0, 0xC0, 0xC0));
    // A pen width of 0 is Qt's cosmetic pen: one device pixel wide whatever the painter's
    // transform.
    canvas.setPen(QPen(Qt::black, 0));
    canvas.drawRect(box);
    QFont font = platform::fontFromHeight(QStringLiteral("Tahoma"), 0);
    font.setPointSizeF(8);
    canvas.setFont(font);
    // The baseline sits one ascent plus 2 below the box's top, so the text's top starts 2 pixels
    // inside the frame.
    canvas.drawText(box.topLeft() + QPointF(2, 2 + QFontMetricsF(font).ascent()), Name());
    canvas.restore();
}

} // namespace bw::report
