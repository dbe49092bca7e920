// Draws the built-in icon strips of the report library and writes each as a gzip member holding
// a 24-bit BMP: DesgnButtons (16 x 16, every image followed by its disabled variant),
// ObjectButtons and PreviewButtons (16 x 16) and WizardButtons (32 x 32). Magenta is the
// transparent colour. Run it after changing an icon:
//   ninja -C <build> bw_make_icon_strips && <build>/src/report/bw_make_icon_strips data/resources
// The icons are plain shapes drawn without antialiasing, so they stay crisp at their size.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <zlib.h>

namespace {

// The key colour fills every pixel that no icon paints. The grey pass in render tests for exactly
// this value, so an icon that paints pure magenta would turn transparent there.
const QColor kKey(255, 0, 255);
const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(38, 96, 176);
const QColor kLightBlue(150, 190, 235);
const QColor kGreen(40, 140, 60);
const QColor kRed(200, 40, 40);
const QColor kYellow(240, 200, 60);
const QColor kGrey(150, 150, 150);

using Icon = std::function<void(QPainter&)>;

// Square caps and miter joins keep line ends and corners on the square pixel grid instead of
// rounding them, which matters with antialiasing off.
QPen pen(const QColor& c, int w = 1) {
    QPen p(c, w);
    p.setCapStyle(Qt::SquareCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// Draws text centred in box in an unantialiased DejaVu Sans face of px pixels, bold unless bold is
// false. It leaves the painter's font and pen changed, so later line drawing must set a pen again.
void letters(QPainter& p, const QString& text, const QRect& box, const QColor& color, int px,
             bool bold = true) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

// The default rectangle is a portrait sheet. Callers pass other rectangles to overlap two sheets,
// as in the copy icon.
void sheet(QPainter& p, const QRect& r = QRect(2, 1, 11, 13)) {
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// Draws count grey rules from x0 to x1, the first at y0 and each next one step lower. For example,
// lines(p, 3, 12, 3, 5) rules y = 3, 5, 7, 9 and 11.
void lines(QPainter& p, int x0, int x1, int y0, int count, int step = 2) {
    p.setPen(pen(kGrey));
    for (int i = 0; i < count; ++i)
        p.drawLine(x0, y0 + i * step, x1, y0 + i * step);
}

// Draws a 2-pixel shaft and a filled head. d is the unit vector along the shaft and n its
// perpendicular, so from (5, 9) to (12, 9) gives d = (1, 0), n = (0, 1) and a head at (14, 9), (9,
// 12) and (9, 6). from and to must differ, since their distance is the divisor.
void arrow(QPainter& p, QPoint from, QPoint to, const QColor& c) {
    p.setPen(pen(c, 2));
    p.drawLine(from, to);
    const QPointF d = QPointF(to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    QPolygonF head;
    head << QPointF(to) + d * 2 << QPointF(to) - d * 3 + n * 3 << QPointF(to) - d * 3 - n * 3;
    // The head is filled without a pen, so no outline widens it beyond its three points.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
}

// A 13 x 9 body with a small tab at its upper left. It is a plain function, so the preview,
// designer and object strips list it directly as an Icon.
void folder(QPainter& p) {
    p.setPen(pen(QColor(150, 110, 20)));
    p.setBrush(kYellow);
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 5, 2);
}

// A blue body with a white shutter at the top and a grey label area at the bottom.
void disk(QPainter& p) {
    p.setPen(pen(kInk));
    p.setBrush(kBlue);
    p.drawRect(1, 1, 13, 13);
    p.setBrush(kPaper);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(kGrey);
    p.drawRect(4, 9, 7, 5);
}

// A paper feed on top, a grey body, an output sheet below, and one green pixel as a status light.
void printer(QPainter& p) {
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(kGrey);
    p.drawRect(1, 6, 13, 6);
    p.setBrush(kPaper);
    p.drawRect(4, 10, 7, 4);
    p.setPen(pen(kGreen));
    p.drawPoint(12, 8);
}

// A lens and a 2-pixel handle. Sign "+" adds a cross and "-" only the horizontal bar; any other
// text, including the default empty one, leaves the lens blank.
void magnifier(QPainter& p, const QString& sign = {}) {
    p.setPen(pen(kInk, 1));
    p.setBrush(kLightBlue);
    p.drawEllipse(1, 1, 9, 9);
    p.setPen(pen(kInk, 2));
    p.drawLine(10, 10, 14, 14);
    if (sign == u"+") {
        p.setPen(pen(kInk));
        p.drawLine(3, 5, 8, 5);
        p.drawLine(5, 3, 5, 8);
    } else if (sign == u"-") {
        p.setPen(pen(kInk));
        p.drawLine(3, 5, 8, 5);
    }
}

// The grey square is always drawn, then each selected side is overdrawn in 2-pixel ink. All four
// false gives the no-frame icon; all four true gives the full frame.
void frameIcon(QPainter& p, bool top, bool left, bool bottom, bool right) {
    p.setPen(pen(kGrey));
    p.setBrush(Qt::NoBrush);
    p.drawRect(2, 2, 11, 11);
    p.setPen(pen(kInk, 2));
    if (top)
        p.drawLine(2, 2, 13, 2);
    if (left)
        p.drawLine(2, 2, 2, 13);
    if (bottom)
        p.drawLine(2, 13, 13, 13);
    if (right)
        p.drawLine(13, 2, 13, 13);
}

void alignIcon(QPainter& p, int mode) {
    // mode 0 left, 1 centre, 2 right, 3 justify
    p.setPen(pen(kInk));
    // The five row widths used by modes 0 to 2; mode 3 gives every row the full 12.
    const int widths[] = {12, 8, 12, 6, 10};
    for (int i = 0; i < 5; ++i) {
        const int w = mode == 3 ? 12 : widths[i];
        // Modes 0 and 3 start at x 2. Mode 1 centres on x 8, so width 8 spans 4 to 11. Mode 2 ends
        // at x 13, so width 12 starts at 2.
        const int x = mode == 0 || mode == 3 ? 2 : mode == 1 ? 8 - w / 2 : 14 - w;
        // The extra (i > 0 ? i : 0) / 2 widens some gaps, so the rows fall at y = 3, 5, 8, 10 and
        // 13.
        p.drawLine(x, 3 + i * 2 + (i > 0 ? i : 0) / 2, x + w - 1, 3 + i * 2 + (i > 0 ? i : 0) / 2);
    }
}

// Two ink rules inside a grey box: at y 3 and 5 for mode 0, 6 and 8 for mode 1, and 9 and 11 for
// any other mode.
void vAlignIcon(QPainter& p, int mode) {
    p.setPen(pen(kGrey));
    p.drawRect(2, 1, 11, 13);
    p.setPen(pen(kInk));
    const int y = mode == 0 ? 3 : mode == 1 ? 6 : 9;
    for (int i = 0; i < 2; ++i)
        p.drawLine(4, y + i * 2, 11, y + i * 2);
}

// A 13 x 6 bar across the middle, light blue unless another colour is passed.
void band(QPainter& p, const QColor& c = kLightBlue) {
    p.setPen(pen(kInk));
    p.setBrush(c);
    p.drawRect(1, 5, 13, 6);
}

// A sheet outline with its top right corner cut off; the two extra lines draw the fold of that
// corner.
void page(QPainter& p, const QColor& fill = kPaper) {
    p.setPen(pen(kInk));
    p.setBrush(fill);
    QPolygon poly;
    poly << QPoint(2, 1) << QPoint(10, 1) << QPoint(13, 4) << QPoint(13, 14) << QPoint(2, 14);
    p.drawPolygon(poly);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

// A framed box with blue text. One character gets 10 px; longer text, such as "Esc" or "[ ]", gets
// a smaller 7 px.
void labeled(QPainter& p, const QString& text, const QColor& back = kPaper) {
    p.setPen(pen(kInk));
    p.setBrush(back);
    p.drawRect(1, 2, 13, 11);
    letters(p, text, QRect(1, 2, 14, 12), kBlue, text.size() > 1 ? 7 : 10);
}

// A blue triangle pointing left when backwards and right otherwise. toEnd adds an ink bar on the
// far side, at x 2 or x 12, which tells first and last apart from prior and next.
void navigate(QPainter& p, bool backwards, bool toEnd) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPolygon tri;
    if (backwards)
        tri << QPoint(11, 3) << QPoint(11, 12) << QPoint(5, 8) << QPoint(5, 7);
    else
        tri << QPoint(4, 3) << QPoint(4, 12) << QPoint(10, 8) << QPoint(10, 7);
    p.drawPolygon(tri);
    if (toEnd) {
        p.setBrush(kInk);
        p.drawRect(backwards ? 2 : 12, 3, 2, 10);
    }
}

// Lays the icons side by side in one strip, each size pixels wide. With withDisabled, a greyed
// copy follows each image, so slot 2k holds icon k and slot 2k + 1 its disabled form. For example,
// four wizard icons at size 32 give a 128 x 32 strip.
QImage render(const QList<Icon>& icons, int size, bool withDisabled) {
    const int count = int(icons.size()) * (withDisabled ? 2 : 1);
    QImage strip(count * size, size, QImage::Format_RGB32);
    // Filling with the key first leaves every unpainted pixel transparent once the strip is
    // loaded.
    strip.fill(kKey);
    int slot = 0;
    for (const Icon& icon : icons) {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(kKey);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            // Icons are drawn in 16-unit coordinates; doubling the scale lets the same code fill a
            // 32 x 32 cell.
            if (size == 32)
                p.scale(2, 2);
            icon(p);
        }
        // A painter on the strip is opened for each icon and closed at the end of that pass.
        QPainter out(&strip);
        out.drawImage(slot++ * size, 0, image);
        if (withDisabled) {
            QImage grey = image;
            for (int y = 0; y < size; ++y) {
                auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
                for (int x = 0; x < size; ++x) {
                    // Key pixels are skipped so the disabled copy keeps the same transparent area.
                    // The mask drops the top byte, which RGB32 sets to 0xFF.
                    if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                        continue;
                    // Maps grey levels 0 to 255 into 128 to 255, a washed-out grey. Ink (40, 40,
                    // 40) becomes 148 and white stays 255.
                    const int g = 128 + qGray(line[x]) / 2;
                    line[x] = qRgb(g, g, g);
                }
            }
            out.drawImage(slot++ * size, 0, grey);
        }
    }
    return strip;
}

// Compresses data into one complete gzip member whose header carries storedName, so unpacking the
// file restores that name.
QByteArray gzipMember(const QByteArray& data, const char* storedName) {
    z_stream zs{};
    // Level 9 and memory level 9 choose the strongest compression. Adding 16 to MAX_WBITS makes
    // zlib write a gzip header and trailer instead of a zlib one.
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    gz_header header{};
    // The header only points at storedName, so that string must outlive the deflate call below.
    header.name = reinterpret_cast<Bytef*>(const_cast<char*>(storedName));
    header.os = 3;
    deflateSetHeader(&zs, &header);
    // zlib's bound for this input plus 256 spare bytes sizes the buffer, so the single Z_FINISH
    // call can write the whole member.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 256, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // total_out is the member's real length; the buffer is cut down to it.
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Encodes the strip as BMP in memory, writes it gzipped as "<name>.bmp.gz" inside folder with
// "<name>.bmp" as the stored name, and prints the strip size. It returns false only when the file
// cannot be opened.
bool writeStrip(const QString& folder, const char* name, const QImage& strip) {
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    strip.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    const QByteArray stored = QByteArray(name) + ".bmp";
    QFile file(QDir(folder).filePath(QString::fromLatin1(stored + ".gz")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(gzipMember(bmp, stored.constData()));
    // The printed line, such as "WizardButtons: 128 x 32", shows each strip's size at a glance.
    std::printf("%s: %d x %d\n", name, strip.width(), strip.height());
    return true;
}

// ---- The strips -------------------------------------------------------------------------------

QList<Icon> previewIcons() {
    // Order: print, open, save, export, PDF, e-mail, find, zoom in, zoom out, full screen,
    // outline, thumbnails, page settings, edit page, first, prior, next, last, close.
    return {
        printer,
        folder,
        disk,
        [](QPainter& p) {
            page(p);
            // A green arrow leaving the page marks export.
            arrow(p, {5, 9}, {12, 9}, kGreen);
        },
        [](QPainter& p) {
            page(p);
            letters(p, "PDF", QRect(2, 5, 12, 8), kRed, 5);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kPaper);
            p.drawRect(1, 3, 13, 9);
            // The two flap lines meet at (8, 8) to form the envelope.
            p.drawLine(1, 3, 8, 8);
            p.drawLine(14, 3, 8, 8);
        },
        [](QPainter& p) { magnifier(p); },
        [](QPainter& p) { magnifier(p, "+"); },
        [](QPainter& p) { magnifier(p, "-"); },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kLightBlue);
            p.drawRect(1, 1, 13, 13);
            // Two arrows pointing out to opposite corners of the screen square.
            arrow(p, {5, 5}, {3, 3}, kInk);
            arrow(p, {10, 10}, {12, 12}, kInk);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            for (int i = 0; i < 4; ++i) {
                // Four outline rows alternate their indent: rows start at x 2 and x 5 in turn, at
                // y 2, 5, 8 and 11.
                p.drawLine(2 + (i % 2) * 3, 2 + i * 3, 13, 2 + i * 3);
                // The x works out to 1 + (i % 2) * 3, so the bullet sits at x 1 or x 4, one pixel
                // left of its row.
                p.drawPoint(1 + (i % 2) * 3 - 1 + 1, 2 + i * 3);
            }
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kPaper);
            // Four 5 x 6 thumbnails in a 2 x 2 grid, 7 pixels apart.
            for (int i = 0; i < 4; ++i)
                p.drawRect(1 + (i % 2) * 7, 1 + (i / 2) * 7, 5, 6);
        },
        [](QPainter& p) {
            page(p);
            p.setPen(pen(kBlue));
            p.drawRect(4, 6, 6, 6);
        },
        [](QPainter& p) {
            page(p);
            p.setPen(pen(kRed, 2));
            p.drawLine(5, 12, 12, 5);
        },
        [](QPainter& p) { navigate(p, true, true); },
        [](QPainter& p) { navigate(p, true, false); },
        [](QPainter& p) { navigate(p, false, false); },
        [](QPainter& p) { navigate(p, false, true); },
        [](QPainter& p) {
            p.setPen(pen(kRed, 2));
            p.drawLine(3, 3, 12, 12);
            p.drawLine(12, 3, 3, 12);
        },
    };
}

// Each entry lands at slot 2k of DesgnButtons, with its disabled copy at 2k + 1, so inserting an
// entry moves every later pair.
QList<Icon> designerIcons() {
    // Order: new, open, save, preview, cut, copy, paste, undo, redo, delete, find, bold, italic,
    // underline, align left, centre, right, justify, top, middle, bottom, frame top, left,
    // bottom, right, all, none, shadow, fill colour, font colour, frame colour, bring to front,
    // send to back, grid, fit to grid, select, hand, zoom, text tool, new page, delete page,
    // band, variables, data, options, help, run, step, stop, breakpoint, exit.
    QList<Icon> icons = {
        [](QPainter& p) { page(p); },
        folder,
        disk,
        [](QPainter& p) {
            page(p);
            magnifier(p);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.drawLine(5, 1, 9, 9);
            p.drawLine(10, 1, 6, 9);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(2, 9, 4, 4);
            p.drawEllipse(9, 9, 4, 4);
        },
        [](QPainter& p) {
            sheet(p, QRect(1, 1, 8, 10));
            sheet(p, QRect(6, 4, 8, 10));
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(QColor(180, 130, 60));
            p.drawRect(2, 2, 10, 12);
            sheet(p, QRect(6, 5, 8, 9));
        },
        [](QPainter& p) {
            p.setPen(pen(kBlue, 2));
            // Qt measures arcs in sixteenths of a degree, so 0 to 180 * 16 draws the upper half of
            // the ellipse. The arrow at x 3 or x 13 tells undo from redo.
            p.drawArc(3, 4, 10, 9, 0, 180 * 16);
            arrow(p, {3, 9}, {3, 11}, kBlue);
        },
        [](QPainter& p) {
            p.setPen(pen(kBlue, 2));
            p.drawArc(3, 4, 10, 9, 0, 180 * 16);
            arrow(p, {13, 9}, {13, 11}, kBlue);
        },
        [](QPainter& p) {
            p.setPen(pen(kRed, 2));
            p.drawLine(3, 3, 12, 12);
            p.drawLine(12, 3, 3, 12);
        },
        [](QPainter& p) { magnifier(p); },
        [](QPainter& p) { letters(p, "B", QRect(0, 0, 16, 16), kInk, 12); },
        [](QPainter& p) {
            // The italic needs its own serif font, because letters only sets DejaVu Sans and
            // boldness.
            QFont f(QStringLiteral("DejaVu Serif"));
            f.setPixelSize(12);
            f.setItalic(true);
            f.setStyleStrategy(QFont::NoAntialias);
            p.setFont(f);
            p.setPen(kInk);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "I");
        },
        [](QPainter& p) {
            // The U is raised one pixel so the underline at y 14 stays clear of it.
            letters(p, "U", QRect(0, -1, 16, 14), kInk, 11);
            p.setPen(pen(kInk));
            p.drawLine(4, 14, 11, 14);
        },
        [](QPainter& p) { alignIcon(p, 0); },
        [](QPainter& p) { alignIcon(p, 1); },
        [](QPainter& p) { alignIcon(p, 2); },
        [](QPainter& p) { alignIcon(p, 3); },
        [](QPainter& p) { vAlignIcon(p, 0); },
        [](QPainter& p) { vAlignIcon(p, 1); },
        [](QPainter& p) { vAlignIcon(p, 2); },
        [](QPainter& p) { frameIcon(p, true, false, false, false); },
        [](QPainter& p) { frameIcon(p, false, true, false, false); },
        [](QPainter& p) { frameIcon(p, false, false, true, false); },
        [](QPainter& p) { frameIcon(p, false, false, false, true); },
        [](QPainter& p) { frameIcon(p, true, true, true, true); },
        [](QPainter& p) { frameIcon(p, false, false, false, false); },
        [](QPainter& p) {
            // A grey square offset behind a paper square forms the shadow.
            p.setPen(Qt::NoPen);
            p.setBrush(kGrey);
            p.drawRect(4, 4, 10, 10);
            p.setPen(pen(kInk));
            p.setBrush(kPaper);
            p.drawRect(1, 1, 10, 10);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kYellow);
            p.drawRect(2, 2, 11, 8);
            p.setBrush(kRed);
            p.drawRect(1, 12, 13, 2);
        },
        [](QPainter& p) {
            letters(p, "A", QRect(0, -1, 16, 13), kInk, 11);
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRect(1, 12, 14, 3);
        },
        [](QPainter& p) {
            frameIcon(p, true, true, true, true);
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawRect(1, 14, 14, 2);
        },
        [](QPainter& p) {
            // The same two squares are drawn here and in the next icon in swapped order; the one
            // drawn last lies on top, which tells bring to front from send to back.
            p.setPen(pen(kInk));
            p.setBrush(kGrey);
            p.drawRect(1, 1, 8, 8);
            p.setBrush(kLightBlue);
            p.drawRect(6, 6, 8, 8);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kLightBlue);
            p.drawRect(6, 6, 8, 8);
            p.setBrush(kGrey);
            p.drawRect(1, 1, 8, 8);
        },
        [](QPainter& p) {
            // Dots at x and y = 1, 4, 7, 10 and 13 give a 5 x 5 grid of 25 points.
            p.setPen(pen(kGrey));
            for (int x = 1; x < 16; x += 3)
                for (int y = 1; y < 16; y += 3)
                    p.drawPoint(x, y);
        },
        [](QPainter& p) {
            p.setPen(pen(kGrey));
            for (int x = 1; x < 16; x += 3)
                for (int y = 1; y < 16; y += 3)
                    p.drawPoint(x, y);
            // A blue square over the same grid marks fit to grid.
            p.setPen(pen(kBlue));
            p.setBrush(Qt::NoBrush);
            p.drawRect(4, 4, 6, 6);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kPaper);
            QPolygon cursor;
            cursor << QPoint(3, 1) << QPoint(3, 13) << QPoint(6, 10) << QPoint(9, 15)
                   << QPoint(11, 14) << QPoint(8, 9) << QPoint(12, 9);
            p.drawPolygon(cursor);
        },
        [](QPainter& p) {
            // A rounded palm with four fingers, each 2 pixels wide and 3 apart.
            p.setPen(pen(kInk));
            p.setBrush(QColor(250, 220, 190));
            p.drawRoundedRect(3, 5, 10, 9, 2, 2);
            for (int i = 0; i < 4; ++i)
                p.drawRect(3 + i * 3, 1, 2, 5);
        },
        [](QPainter& p) { magnifier(p, "+"); },
        [](QPainter& p) { letters(p, "T", QRect(0, 0, 16, 16), kBlue, 13); },
        [](QPainter& p) {
            page(p);
            letters(p, "+", QRect(3, 4, 10, 10), kGreen, 10);
        },
        [](QPainter& p) {
            page(p);
            letters(p, "-", QRect(3, 4, 10, 10), kRed, 10);
        },
        [](QPainter& p) { band(p); },
        [](QPainter& p) { labeled(p, "x"); },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kLightBlue);
            p.drawEllipse(2, 1, 11, 4);
            p.drawRect(2, 3, 11, 10);
            p.drawEllipse(2, 11, 11, 4);
            // A one-pixel line in the fill colour at y 12 paints over part of the lower ellipse's
            // outline inside the body.
            p.setPen(pen(kLightBlue));
            p.drawLine(3, 12, 12, 12);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kGrey);
            p.drawEllipse(2, 2, 12, 12);
            p.setBrush(kPaper);
            p.drawEllipse(6, 6, 4, 4);
        },
        [](QPainter& p) {
            p.setPen(pen(kBlue));
            p.setBrush(kLightBlue);
            p.drawEllipse(1, 1, 13, 13);
            letters(p, "?", QRect(1, 1, 14, 14), kBlue, 11);
        },
        [](QPainter& p) { navigate(p, false, false); },
        [](QPainter& p) {
            // A downward arrow beside three lines marks step.
            arrow(p, {3, 3}, {3, 12}, kBlue);
            p.setPen(pen(kInk));
            p.drawLine(7, 4, 14, 4);
            p.drawLine(7, 8, 14, 8);
            p.drawLine(7, 12, 14, 12);
        },
        [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRect(3, 3, 10, 10);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kRed);
            p.drawEllipse(3, 3, 9, 9);
        },
        [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(QColor(180, 130, 60));
            p.drawRect(3, 1, 8, 13);
            // A green arrow leaving the door marks exit.
            arrow(p, {8, 8}, {14, 8}, kGreen);
        },
    };
    return icons;
}

// Positions are fixed indices 0 to 87. Slots never passed to set, 67 to 79 and 81 to 87, keep the
// plain page that every slot starts with.
QList<Icon> objectIcons() {
    // The object palette and report tree use fixed positions; unused positions hold a generic
    // sheet with a short label so every index shows something recognisable.
    QList<Icon> icons(88, [](QPainter& p) { page(p); });
    // set replaces the icon at an index, so a later call on the same index wins.
    auto set = [&](int i, Icon icon) { icons[i] = std::move(icon); };
    set(0, [](QPainter& p) { labeled(p, "?"); });
    set(1, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(Qt::NoBrush);
        QPolygon cursor;
        cursor << QPoint(3, 1) << QPoint(3, 13) << QPoint(6, 10) << QPoint(9, 15) << QPoint(11, 14)
               << QPoint(8, 9) << QPoint(12, 9);
        p.drawPolygon(cursor);
    });
    set(2, [](QPainter& p) { labeled(p, "A"); });
    set(3, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kLightBlue);
        p.drawRect(1, 2, 13, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        // A green hill and a yellow sun inside a light blue frame.
        p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(7, 6), QPoint(11, 13)}));
        p.setBrush(kYellow);
        p.drawEllipse(9, 3, 3, 3);
    });
    set(4, [](QPainter& p) {
        page(p);
        p.setPen(pen(kBlue));
        p.setBrush(kLightBlue);
        p.drawRect(5, 6, 6, 6);
    });
    set(5, [](QPainter& p) {
        p.setPen(pen(kInk, 2));
        p.drawLine(2, 8, 13, 8);
    });
    set(6, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kLightBlue);
        p.drawRect(1, 1, 7, 7);
        p.setBrush(kYellow);
        p.drawEllipse(6, 6, 8, 8);
    });
    set(7, [](QPainter& p) {
        p.setPen(pen(kInk, 2));
        p.drawLine(2, 13, 13, 2);
    });
    set(8, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kLightBlue);
        p.drawRect(1, 3, 13, 9);
    });
    set(9, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kLightBlue);
        p.drawRoundedRect(1, 3, 13, 9, 3, 3);
    });
    set(10, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kLightBlue);
        p.drawEllipse(1, 3, 13, 9);
    });
    set(11, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kLightBlue);
        p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 13), QPoint(1, 13)}));
    });
    // Dialog controls.
    set(12, [](QPainter& p) { letters(p, "Ab", QRect(0, 0, 16, 16), kInk, 9); });
    set(13, [](QPainter& p) { labeled(p, "ab"); });
    set(14, [](QPainter& p) {
        labeled(p, "ab");
        lines(p, 3, 12, 10, 1);
    });
    set(15, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(1, 4, 13, 7);
        letters(p, "OK", QRect(1, 4, 14, 8), kInk, 6);
    });
    set(16, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(3, 3, 9, 9);
        p.setPen(pen(kGreen, 2));
        p.drawLine(5, 7, 7, 10);
        p.drawLine(7, 10, 11, 4);
    });
    set(17, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawEllipse(3, 3, 9, 9);
        p.setBrush(kInk);
        p.drawEllipse(6, 6, 3, 3);
    });
    set(18, [](QPainter& p) {
        sheet(p, QRect(1, 1, 13, 13));
        lines(p, 3, 12, 3, 5);
    });
    set(19, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(1, 4, 13, 7);
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(9, 4, 5, 7);
        p.setPen(pen(kInk));
        p.drawLine(10, 7, 12, 7);
        p.drawPoint(11, 8);
    });
    set(20, [](QPainter& p) { labeled(p, "31"); });
    set(21, [](QPainter& p) { labeled(p, "Esc", QColor(230, 230, 200)); });
    set(22, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(1, 2, 13, 11);
    });
    set(23, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 4, 13, 9);
        letters(p, "xy", QRect(2, 0, 8, 8), kBlue, 6);
    });
    set(24, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(1, 4, 13, 7);
        p.setPen(pen(kGreen, 2));
        p.drawLine(3, 7, 5, 9);
        p.drawLine(5, 9, 8, 5);
    });
    set(25, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(2, 2, 11, 11);
        letters(p, "S", QRect(2, 2, 12, 12), kBlue, 9);
    });
    set(26, [](QPainter& p) {
        page(p);
        letters(p, "R", QRect(2, 3, 11, 11), kRed, 9);
    });
    set(27, [](QPainter& p) {
        page(p);
        letters(p, "OLE", QRect(2, 4, 12, 9), kBlue, 5);
    });
    set(28, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(2, 2, 11, 11);
        p.setPen(pen(kInk, 2));
        p.drawLine(4, 8, 6, 11);
        p.drawLine(6, 11, 11, 4);
    });
    set(29, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(2, 8, 3, 6);
        p.setBrush(kGreen);
        p.drawRect(6, 4, 3, 10);
        p.setBrush(kRed);
        p.drawRect(10, 6, 3, 8);
        p.setPen(pen(kInk));
        p.drawLine(1, 14, 14, 14);
    });
    set(30, [](QPainter& p) {
        p.setPen(pen(kInk));
        // Bars at uneven x positions, with unbolded numerals below them.
        for (int x : {2, 3, 5, 8, 9, 11, 13})
            p.drawLine(x, 2, x, 11);
        letters(p, "12", QRect(1, 10, 14, 6), kInk, 5, false);
    });
    set(31, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kLightBlue);
        p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(14, 8), QPoint(8, 14), QPoint(1, 8)}));
    });
    set(32, [](QPainter& p) { labeled(p, "[ ]"); });
    set(33, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(1, 1, 13, 13);
        p.drawLine(1, 5, 14, 5);
        p.drawLine(5, 1, 5, 14);
        p.drawLine(9, 1, 9, 14);
    });
    set(34, [](QPainter& p) {
        page(p, QColor(235, 240, 250));
        letters(p, "R", QRect(2, 3, 11, 11), kBlue, 9);
    });
    set(35, [](QPainter& p) {
        page(p);
        lines(p, 4, 11, 5, 4);
    });
    set(36, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(kBlue);
        p.drawRect(1, 1, 13, 3);
    });
    set(37, [](QPainter& p) {
        page(p);
        p.setPen(pen(kBlue));
        p.setBrush(kLightBlue);
        p.drawEllipse(4, 5, 7, 3);
        p.drawRect(4, 7, 7, 4);
    });
    set(38, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kLightBlue);
        p.drawEllipse(2, 1, 11, 4);
        p.drawRect(2, 3, 11, 10);
        p.drawEllipse(2, 11, 11, 4);
    });
    set(39, [](QPainter& p) {
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(1, 1, 13, 13);
        lines(p, 3, 12, 4, 5);
    });
    set(40, [](QPainter& p) { band(p); });
    set(41, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int x = 0; x < 14; ++x) {
            // Shades run from 60 at x 0 to 242 at x 13, one column each, as (g, g, 255).
            const int g = 60 + x * 14;
            p.setBrush(QColor(g, g, 255));
            p.drawRect(1 + x, 2, 1, 12);
        }
    });
    set(42, [](QPainter& p) { labeled(p, "DM"); });
    set(43, [](QPainter& p) {
        p.setPen(pen(kInk, 2));
        p.drawLine(2, 8, 13, 8);
        letters(p, "DM", QRect(1, 0, 14, 7), kBlue, 5);
    });
    // Indices 44 to 62 share the cylinder shape. kinds holds one letter per index and is read at i
    // - 44, so it needs exactly 19 entries.
    for (int i = 44; i < 63; ++i) {
        // Database components: a cylinder with the kind's initial.
        static const char* const kinds[] = {"D", "T", "Q", "D", "T", "Q", "D", "T", "Q", "D",
                                            "T", "Q", "D", "T", "Q", "C", "C", "C", "C"};
        // The letter is captured by value, so each icon keeps its own letter after this iteration
        // ends.
        const QString kind = QString::fromLatin1(kinds[i - 44]);
        set(i, [kind](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kLightBlue);
            p.drawEllipse(1, 1, 10, 4);
            p.drawRect(1, 3, 10, 9);
            p.drawEllipse(1, 10, 10, 4);
            letters(p, kind, QRect(7, 6, 9, 10), kRed, 8);
        });
    }
    set(63, [](QPainter& p) { arrow(p, {2, 13}, {12, 3}, kInk); });
    set(64, [](QPainter& p) { arrow(p, {12, 3}, {2, 13}, kInk); });
    set(65, [](QPainter& p) {
        arrow(p, {5, 10}, {12, 3}, kInk);
        arrow(p, {10, 5}, {3, 12}, kInk);
    });
    set(66, folder);
    set(80, [](QPainter& p) { labeled(p, "x", QColor(255, 250, 220)); });
    return icons;
}

// The strip size passed to render is 32, which scales these 16-unit drawings to fill their cells.
QList<Icon> wizardIcons() {
    // Drawn at 16 x 16 and scaled to 32 x 32. Order: standard report wizard, dot-matrix report
    // wizard, empty report, empty dot-matrix report.
    return {
        [](QPainter& p) {
            page(p);
            lines(p, 4, 11, 5, 4);
            // The yellow stroke at the lower right marks the two wizard entries; the empty-report
            // entries leave it out.
            p.setPen(pen(kYellow, 2));
            p.drawLine(9, 14, 14, 9);
        },
        [](QPainter& p) {
            page(p);
            letters(p, "DM", QRect(2, 4, 12, 8), kBlue, 5);
            p.setPen(pen(kYellow, 2));
            p.drawLine(9, 14, 14, 9);
        },
        [](QPainter& p) { page(p); },
        [](QPainter& p) {
            page(p);
            letters(p, "DM", QRect(2, 4, 12, 8), kBlue, 5);
        },
    };
}

} // namespace

// The offscreen platform is set before the application exists, so the tool runs without a display.
// A GUI application is still required because letters draws with fonts.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Returns 2 for a wrong argument count, 1 when a strip file cannot be opened, and 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data/resources folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The && chain stops at the first strip whose file cannot be opened, so the strips after it
    // are not written.
    const bool ok = writeStrip(folder, "PreviewButtons", render(previewIcons(), 16, false)) &&
                    writeStrip(folder, "DesgnButtons", render(designerIcons(), 16, true)) &&
                    writeStrip(folder, "ObjectButtons", render(objectIcons(), 16, false)) &&
                    writeStrip(folder, "WizardButtons", render(wizardIcons(), 32, false));
    return ok ? 0 : 1;
}
