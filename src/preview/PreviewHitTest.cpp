/*
 * Turns a mouse position on a prepared preview page into report behaviour. ObjectOver projects
 * each object of the page into screen pixels and walks them from the end of the list. The first
 * view under the point sets the cursor, the status text and the tooltip. A click then follows the
 * view's hyperlink and fires the report's click event, after which the page or the whole page list
 * may be refreshed. Drill-down group headers met on the way take over the click and are toggled by
 * a left click. The helpers translate Qt buttons and modifiers into the report's event numbering.
 */
#include "preview/PreviewHitTest.h"

#include "core/Numbers.h"
#include "platform/UiServices.h"
#include "preview/PreviewCursors.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkPreviewWorkspace.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkPage.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/views/TbwkView.h"

#include <QPointer>

namespace bw::preview {

using namespace bw::report;

namespace {

// Rounds half to even: 2.5 gives 2, 3.5 gives 4.
int rounded(double value) {
    return int(bw::numbers::roundHalfEven(value));
}

// The mouse button and shift state as report events number them.
int buttonNumber(Qt::MouseButton button) {
    // The left button and any other button both count as 0.
    switch (button) {
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return 0;
    }
}

// Bit set: 1 Shift, 2 Alt, 4 Ctrl, 8/16/32 left/right/middle button, 64 double click. For example,
// Ctrl with a left double click gives 4 + 8 + 64 = 76.
int shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, TbwkClick click) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (modifiers & Qt::AltModifier)
        shift |= 2;
    if (modifiers & Qt::ControlModifier)
        shift |= 4;
    if (button == Qt::LeftButton)
        shift |= 8;
    else if (button == Qt::RightButton)
        shift |= 16;
    else if (button == Qt::MiddleButton)
        shift |= 32;
    if (click == TbwkClick::Double)
        shift |= 64;
    return shift;
}

// Only group headers with DrillDown set count; any other object, or a null one, gives nullptr.
TbwkGroupHeader* drillDownHeader(TbwkComponent* object) {
    auto* header = dynamic_cast<TbwkGroupHeader*>(object);
    return header && header->DrillDown ? header : nullptr;
}

// Follows a view's hyperlink on a click; false when the click's events must not run.
bool followLink(TbwkPreview& preview, const QString& url) {
    // An empty link is no link, and the click goes on to the events.
    if (url.isEmpty())
        return true;
    // "@n" jumps to page n after trimming, so "@ 3" gives 3. Text after "@" that is not an integer
    // shows an error and stops the click's events.
    if (url.startsWith(u'@')) {
        bool ok = false;
        const int page = url.mid(1).trimmed().toInt(&ok);
        if (!ok) {
            platform::ui().showError(
                QStringLiteral("'%1' is not a valid integer value").arg(url.mid(1)));
            return false;
        }
        preview.SetPageNo(page);
        return true;
    }
    // An unknown anchor is ignored, and the events still run.
    if (url.startsWith(u'#')) {
        int page = 0, top = 0;
        if (preview.Pages()->FindAnchor(url.mid(1), page, top))
            preview.SetPosition(page + 1, top);
        return true;
    }
    // Anything else is handed to the platform to open, and the events still run.
    platform::ui().openLink(url);
    return true;
}

} // namespace

void ObjectOver(TbwkPreview& preview, int index, QPoint point, Qt::MouseButton button,
                Qt::KeyboardModifiers modifiers, double scale, QPoint pageOrigin, TbwkClick click,
                int& cursor) {
    TbwkPreviewPages* pages = preview.Pages();
    // With no pages, an index out of range or a running engine, cursor goes out exactly as it came
    // in.
    if (!pages || index < 0 || index >= pages->Count() || pages->Engine().Running)
        return;
    TbwkReportPage* page = pages->GetPage(index);
    if (!page)
        return;
    // The report and the QPointer are tested again after the events, which may free the report or
    // the preview.
    const Ref<TbwkReport> report(preview.Report());
    const QPointer<TbwkPreview> alive(&preview);
    // With mirrored margins, odd indexes (the 2nd, 4th… page) use the right margin as their left.
    // The origin is the corner of the printable area in screen pixels.
    const double leftMargin =
        page->MirrorMargins && index % 2 == 1 ? page->RightMargin : page->LeftMargin;
    const int originX = rounded(pageOrigin.x() + scale * leftMargin * bw::numbers::bw01cm);
    const int originY = rounded(pageOrigin.y() + scale * page->TopMargin * bw::numbers::bw01cm);
    // Status and hint are cleared first, so they stay empty when nothing with a link or hint is
    // under the point.
    preview.SetStatusText({});
    preview.SetHintText({});
    QWidget* tips = preview.Workspace().viewport();

    Ref<TbwkGroupHeader> drill;
    const QList<TbwkComponent*> objects = page->AllObjects();
    // Walked from the end of the list, so a later object wins over an earlier one under the same
    // point.
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        TbwkComponent* object = *it;
        const double left = object->AbsLeft(), top = object->AbsTop();
        // Object positions are relative to the printable corner. The -1 makes right and bottom
        // inclusive pixels, so an object 10 pixels wide at x 0 covers 0..9.
        const QRect box(QPoint(rounded(left * scale) + originX, rounded(top * scale) + originY),
                        QPoint(rounded((left + object->Width()) * scale) + originX - 1,
                               rounded((top + object->Height()) * scale) + originY - 1));
        const bool under = box.contains(point);
        // Any drill-down header under the point is remembered, since it is no view and the walk
        // goes on past it.
        if (under && drillDownHeader(object))
            drill = drillDownHeader(object);
        auto* view = dynamic_cast<TbwkView*>(object);
        if (!view)
            continue;
        if (!under) {
            // A view the mouse is not over clears the tooltip, but only when report hints are in
            // use and that view shows hints.
            if (view->ShowHint && preview.UseReportHints)
                tips->setToolTip({});
            continue;
        }
        // A view whose parent is a drill-down header makes that header the target too, whether or
        // not the header's own box was hit.
        if (TbwkGroupHeader* header = drillDownHeader(view->Parent()))
            drill = header;
        if (view->Cursor != crDefault)
            cursor = view->Cursor;
        const QString url = view->URL;
        if (!url.isEmpty()) {
            preview.SetStatusText(url);
            if (view->Cursor == crDefault)
                cursor = crHandPoint;
        }
        // A hint "tip|status" splits at the first bar: the part before goes to the tooltip, the
        // part after to the hint text. Without a bar, the whole hint is the tooltip and the hint
        // text stays empty.
        if (!view->Hint.isEmpty() && view->ShowHint && preview.UseReportHints) {
            const qsizetype bar = view->Hint.indexOf(u'|');
            preview.SetHintText(bar < 0 ? QString() : view->Hint.mid(bar + 1));
            tips->setToolTip(bar < 0 ? view->Hint : view->Hint.left(bar));
        }
        // Hovering, or a view under a drill-down header, stops at the first view hit. Only the
        // mouse-over callback runs, and a click is left for the drill-down below.
        if (click == TbwkClick::None || drill) {
            if (report && report->OnMouseOverObject)
                report->OnMouseOverObject(view);
            break;
        }
        // The page reference and the page count are taken before the events, which may prepare the
        // report again and replace the pages.
        const Ref<TbwkReportPage> pageAlive(page);
        const int countBefore = pages->Count();
        if (!followLink(preview, url) || !report || !alive)
            return;
        bool modified = false;
        report->DoPreviewClick(view, buttonNumber(button), shiftState(modifiers, button, click),
                               modified, click == TbwkClick::Double);
        if (!alive || !report)
            return;
        // The page is stored back only when the event marked it modified, the page still exists
        // and the count is unchanged.
        if (modified && pageAlive && pages->Count() == countBefore)
            pages->ModifyPage(index, *page);
        if (pages->Count() != countBefore) {
            // The event prepared the report again: the view follows the new pages.
            preview.UpdatePages();
            preview.SetPageNo(preview.PageNo());
        }
        // Every handled click ends in a repaint, since the event may have changed what is drawn.
        preview.Workspace().viewport()->update();
        return;
    }
    if (!drill)
        return;
    // A drill-down header shows the hand even on hover.
    cursor = crHandPoint;
    // Only a left click toggles; other buttons just set the cursor.
    if (click == TbwkClick::None || button != Qt::LeftButton || !report)
        return;
    const QString name = drill->DrillName;
    // The name toggles in the report's list: a present name is removed with all its copies, and an
    // absent one is appended. RefreshReport then prepares the report with the new state.
    if (report->DrillDownState.contains(name))
        report->DrillDownState.removeAll(name);
    else
        report->DrillDownState.append(name);
    preview.RefreshReport();
}

} // namespace bw::preview
