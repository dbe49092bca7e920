/*
 * Builds one self-contained HTML file made of absolutely positioned boxes, one div per page.
 * Unrotated memos become text boxes, with their fills, frames and underlines drawn in CSS. Other
 * views, rotated memos and the page background become PNG images, each stored once as a CSS class,
 * and links become anchors. Pages accumulate in body_ and image styles in imageStyles_. Finish
 * needs both complete and writes head, body and closing tags in one atomic save, while Start
 * resets them.
 */
#include "report/output/HTMLExportFilter.h"

#include "core/FileIO.h"
#include "platform/Fonts.h"
#include "platform/SystemColors.h"
#include "report/dotmatrix/TbwkDMPCommand.h"
#include "report/model/TbwkPage.h"
#include "report/output/ExportPictures.h"
#include "report/views/PageDrawing.h"
#include "report/views/TbwkDrawText.h"
#include "report/views/TbwkLineView.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"
#include "report/views/TbwkSubreport.h"

#include <QIODevice>
#include <QRegularExpression>
#include <cmath>

namespace bw::report {

namespace {

// Fill and highlight colours equal to this value count as having no background.
constexpr int kTransparent = 0x1FFFFFFF;

QString px(double value) {
    // Rounds to hundredths and drops trailing zeros: 10.126 gives 10.13px and 96 gives 96px.
    return QString::number(std::round(value * 100) / 100, 'g', 10) + QStringLiteral("px");
}

QString cssColor(int color) {
    // Written as #rrggbb, without alpha.
    return bw::platform::toQColor(uint32_t(color)).name(QColor::HexRgb);
}

QString boxStyle(const QRectF& r) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4")
        .arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
}

QString cssQuoted(const QString& family) {
    // Single quotes: the style attribute itself is in double quotes.
    QString quoted = family;
    // Removing quotes, angle brackets, ampersands and backslashes keeps a face name from ending
    // the CSS string or the attribute around it.
    quoted.remove(QRegularExpression(QStringLiteral("[\"'<>&\\\\]")));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The font as CSS: the template's face first, then the face that stands in for it here, then
// the CJK face, at the pixel size the layout measures with.
QString fontStyle(const TbwkFont& font) {
    QStringList families{cssQuoted(font.Name())};
    const QString substitute = bw::platform::substituteFamily(font.Name());
    if (substitute != font.Name())
        families << cssQuoted(substitute);
    families << cssQuoted(bw::platform::substituteFamily(QStringLiteral("宋体")));
    // The point size is converted to the layout resolution and rounded to whole units there before
    // dividing by TbwkDrawText::k, so the browser gets the size the layout measured its lines
    // with.
    const double size = std::round(font.Size() * TbwkDrawText::kLayoutPPI / 72) / TbwkDrawText::k;
    QString style = QStringLiteral("font-family:%1;font-size:%2;color:%3")
                        .arg(families.join(QLatin1Char(',')), px(size), cssColor(font.Color()));
    if (font.Style() & TbwkFont::fsBold)
        style += QStringLiteral(";font-weight:bold");
    if (font.Style() & TbwkFont::fsItalic)
        style += QStringLiteral(";font-style:italic");
    QStringList decorations;
    if (font.Style() & TbwkFont::fsUnderline)
        decorations << QStringLiteral("underline");
    if (font.Style() & TbwkFont::fsStrikeOut)
        decorations << QStringLiteral("line-through");
    if (!decorations.isEmpty())
        style += QStringLiteral(";text-decoration:") + decorations.join(QLatin1Char(' '));
    return style;
}

QString borderStyle(const TbwkFrameLine& line) {
    // Dash variants map to dashed, dot variants to dotted and double to double; every other style
    // is solid. The width is at least 1px.
    const char* style = "solid";
    switch (line.Style) {
    case fsDash:
    case fsDashDot:
    case fsDashDotDot:
        style = "dashed";
        break;
    case fsDot:
    case fsAltDot:
        style = "dotted";
        break;
    case fsDouble:
        style = "double";
        break;
    default:
        break;
    }
    return QStringLiteral("%1 %2 %3")
        .arg(px(std::max(1.0, line.Width)), QLatin1String(style), cssColor(line.Color));
}

// The fill and frame sides of a memo: a box over its bounds whose borders are centred on the
// edges, as the frame is drawn.
QString memoBackground(const TbwkCustomMemoView& memo, const QRectF& rect) {
    int fill = memo.Color;
    // An active highlight with a real colour replaces the memo's own fill.
    if (memo.Highlight().Active && memo.Highlight().Color != kTransparent)
        fill = memo.Highlight().Color;
    const TbwkFrame& frame = memo.Frame();
    // With no fill and no framed side, no div is written at all.
    if (fill == kTransparent && !frame.Typ)
        return {};
    // Each framed side moves out by half the frame width, so under box-sizing border-box the
    // border straddles the edge. A 2px left frame starts the box 1px left of the memo.
    const double half = frame.Typ ? std::max(1.0, frame.Width()) / 2 : 0;
    QString style =
        boxStyle(rect.adjusted(frame.Typ & ftLeft ? -half : 0, frame.Typ & ftTop ? -half : 0,
                               frame.Typ & ftRight ? half : 0, frame.Typ & ftBottom ? half : 0));
    if (fill != kTransparent)
        style += QStringLiteral(";background:") + cssColor(fill);
    const std::pair<int, const TbwkFrameLine*> sides[] = {{ftLeft, &frame.LeftLine()},
                                                          {ftTop, &frame.TopLine()},
                                                          {ftRight, &frame.RightLine()},
                                                          {ftBottom, &frame.BottomLine()}};
    const char* names[] = {"left", "top", "right", "bottom"};
    // Only the sides set in Typ get a border, each with its own line's style.
    for (int i = 0; i < 4; ++i)
        if (frame.Typ & sides[i].first)
            style += QStringLiteral(";border-%1:%2")
                         .arg(QLatin1String(names[i]), borderStyle(*sides[i].second));
    return QStringLiteral("<div class=\"f\" style=\"%1\"></div>\n").arg(style);
}

// The memo's underlines: a rule across its box under each line pitch, as drawing rules them
// with the frame's colour and width; none below the paper, however tall the memo is.
QString memoUnderlines(const TbwkCustomMemoView& memo, const QRectF& rect, double pitch,
                       double paperBottom) {
    if (!memo.Underlines || pitch <= 0)
        return {};
    const QString rule =
        QStringLiteral("border-top:%1 solid %2")
            .arg(px(std::max(1.0, memo.Frame().Width())), cssColor(memo.Frame().Color()));
    QString out;
    const double bottom = std::min(rect.bottom(), paperBottom);
    // The first rule sits one pitch below the top, shifted by GapY - LineSpacing + 1, and the rest
    // follow one per pitch while above the memo's or paper's bottom, whichever is higher. Top 100,
    // pitch 20, GapY 2 and LineSpacing 2 give rules at 121, 141 and so on. Each rule is a
    // zero-height div whose top border is the line.
    for (double y = rect.top() + pitch + (memo.GapY - memo.LineSpacing + 1); y < bottom; y += pitch)
        out += QStringLiteral("<div class=\"f\" style=\"%1;%2\"></div>\n")
                   .arg(boxStyle(QRectF(rect.left(), y, rect.width(), 0)), rule);
    return out;
}

// The memo's lines where drawing puts them, inside a box over its bounds that clips them when
// the memo clips.
QString memoText(const TbwkCustomMemoView& memo, const QRectF& rect, const QPointF& origin,
                 double paperBottom) {
    if (memo.Memo.isEmpty())
        return {};
    const TbwkCustomMemoView::LaidOutText laid = memo.LayOutText();
    if (laid.Lines.isEmpty())
        return {};
    // An active highlight swaps in its own font.
    const TbwkFont& font = memo.Highlight().Active ? *memo.Highlight().Font() : *memo.Font();
    QString out = QStringLiteral("<div class=\"b\" style=\"%1;%2%3\">")
                      .arg(boxStyle(rect), fontStyle(font),
                           memo.Clipped ? QStringLiteral(";overflow:hidden") : QString());
    // The laid-out area is moved into the box's own coordinates, since the line divs are
    // positioned inside that box.
    const QRectF area = laid.Area.translated(origin - rect.topLeft());
    const double pitch = laid.LinePitch;
    // Prepended, the underline divs come before the text box, in page coordinates, and so paint
    // beneath the text.
    out.prepend(memoUnderlines(memo, rect, pitch, paperBottom));
    // This is the space left after all the lines. Bottom alignment shifts by all of it and
    // centring by half: height 100, pitch 20 and three lines leave 40, so centred lines start 20
    // down. The value is negative when lines overflow, which moves them up.
    const double free = area.height() - pitch * laid.Lines.size();
    double top = area.top() + (memo.VAlign == vaBottom   ? free
                               : memo.VAlign == vaCenter ? free / 2
                                                         : 0);
    const char* align = memo.HAlign == haRight    ? "right"
                        : memo.HAlign == haCenter ? "center"
                                                  : "left";
    for (const QString& line : laid.Lines) {
        // Each line gets its own box one pitch tall; the .l rule's white-space:pre keeps its
        // spaces, and the text is HTML-escaped.
        out += QStringLiteral("<div class=\"l\" style=\"%1;line-height:%2;text-align:%3\">%4</div>")
                   .arg(boxStyle(QRectF(area.left(), top, area.width(), pitch)), px(pitch),
                        QLatin1String(align), line.toHtmlEscaped());
        top += pitch;
    }
    out += QStringLiteral("</div>\n");
    return out;
}

QString escapedAttribute(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

TbwkHTMLExport::TbwkHTMLExport(QString fileName) : FileName(std::move(fileName)) {}

QString TbwkHTMLExport::imageBlock(const TbwkView& view, const QRectF& rect, double margin) {
    // The image was drawn with the margin on every side, so its box grows by the same margin to
    // line up. An image too large to draw yields no block.
    const QImage image = ViewImage(view, PictureScale, margin);
    if (image.isNull())
        return {};
    return QStringLiteral("<div class=\"i %1\" style=\"%2\"></div>\n")
        .arg(imageClass(PngBytes(image)),
             boxStyle(rect.adjusted(-margin, -margin, margin, margin)));
}

QString TbwkHTMLExport::imageClass(const QByteArray& png) {
    // Identical PNG bytes share one class, so a repeated picture is embedded only once. New
    // classes are named i1, i2 and so on in order of first use.
    if (const auto found = imageClasses_.constFind(png); found != imageClasses_.constEnd())
        return found.value();
    const QString name = QStringLiteral("i%1").arg(imageClasses_.size() + 1);
    imageClasses_.insert(png, name);
    imageStyles_ += "." + name.toLatin1() + "{background-image:url(data:image/png;base64," +
                    png.toBase64() + ")}\n";
    return name;
}

void TbwkHTMLExport::Start(int) {
    body_.clear();
    imageStyles_.clear();
    imageClasses_.clear();
}

void TbwkHTMLExport::ExportPage(const TbwkExportedPage& page) {
    Q_ASSERT(page.Page);
    const TbwkReportPage& paper = *page.Page;
    const QPointF origin = page.MarginCorner;
    // Page ids are 1-based (p1, p2 and so on) and serve as the targets of the internal links
    // below.
    QString out = QStringLiteral("<div class=\"page\" id=\"p%1\" style=\"width:%2;height:%3\">\n")
                      .arg(page.Index + 1)
                      .arg(px(page.PaperSize.width()), px(page.PaperSize.height()));
    if (const auto background = PageBackgroundView(paper, TbwkPageOutput::Paper)) {
        const QRectF rect(origin, QSizeF(background->Width(), background->Height()));
        // The margin leaves room for the background's frame plus 2 pixels.
        out += imageBlock(*background, rect, std::max(0.0, background->Frame().Width()) + 2);
    }
    for (const TbwkComponent* object : paper.AllObjects()) {
        const auto* view = dynamic_cast<const TbwkView*>(object);
        // Invisible views, subreports and TbwkDMPCommand views produce no HTML.
        if (!view || !view->Visible() || dynamic_cast<const TbwkSubreport*>(view) ||
            dynamic_cast<const TbwkDMPCommand*>(view))
            continue;
        const QRectF rect(origin + QPointF(view->AbsLeft(), view->AbsTop()),
                          QSizeF(view->Width(), view->Height()));
        // A turned memo goes as the image of its drawing, which turns it.
        const auto* memo = dynamic_cast<const TbwkCustomMemoView*>(view);
        if (memo && memo->Rotation() == 0) {
            out += memoBackground(*memo, rect);
            out += memoText(*memo, rect, origin, page.PaperSize.height());
            continue;
        }
        // Pictures, shapes, lines and the rest as images of their drawing, with room for the
        // frame and arrow heads that reach past the bounds.
        double margin = std::max(0.0, view->Frame().Width()) + 2;
        // Line views add their arrow width, with negative widths counted as zero.
        if (const auto* line = dynamic_cast<const TbwkCustomLineView*>(view))
            margin += std::max(line->ArrowWidth, 0);
        out += imageBlock(*view, rect, margin);
    }
    for (const TbwkPageLink& link : page.Links) {
        QString href = link.Url;
        // A link without a URL points at its target page's div, using the 0-based index plus one;
        // a negative target writes no anchor.
        if (href.isEmpty()) {
            if (link.TargetPage < 0)
                continue;
            href = QStringLiteral("#p%1").arg(link.TargetPage + 1);
        }
        out += QStringLiteral("<a class=\"a\" href=\"%1\" style=\"%2\"></a>\n")
                   .arg(escapedAttribute(href), boxStyle(link.Rect));
    }
    out += QStringLiteral("</div>\n");
    // Pages are appended as UTF-8, matching the charset declared in the head.
    body_ += out.toUtf8();
}

void TbwkHTMLExport::Finish() {
    // The head is built only now because imageStyles_ holds every page's images only once all
    // pages are in.
    const QByteArray head =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        Title.toHtmlEscaped().toUtf8() +
        "</title>\n<style>\n"
        "body{margin:0;background:#d8d8d8}\n"
        ".page{position:relative;overflow:hidden;background:#fff;margin:0 0 8px 0}\n"
        ".f,.b,.l,.i,.a{position:absolute;box-sizing:border-box;margin:0;padding:0}\n"
        ".l{white-space:pre}\n"
        ".i{background-size:100% 100%;background-repeat:no-repeat}\n"
        ".a{display:block}\n"
        "@media print{body{background:none}.page{margin:0;break-after:page}"
        "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}\n" +
        imageStyles_ + "</style>\n</head>\n<body>\n";
    // Head, body and closing tags are all written through SaveFileAtomically inside one callback.
    SaveFileAtomically(FileName, [&](QIODevice& device) {
        device.write(head);
        device.write(body_);
        device.write("</body>\n</html>\n");
    });
    // body_ is emptied after writing, while imageStyles_ and imageClasses_ keep their content
    // until the next Start.
    body_.clear();
}

} // namespace bw::report
