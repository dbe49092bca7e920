// The PDF writer: page sizes, bookmarks as a tree, links, the author, fonts, and files that are
// complete or not there at all; checked with poppler's tools.
#include "platform/PdfDocument.h"
#include "core/Error.h"
#include "platform/Canvas.h"

#include "support/CanvasText.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>

using bw::platform::PdfDocument;
using bw::platform::PdfLink;
using bw::platform::PdfOutlineEntry;

namespace {

// Canvas coordinates are pixels at this resolution: the bar test draws the same rectangles onto an
// image and onto the PDF rendered at kDpi, and compares them pixel by pixel.
constexpr int kDpi = 600;

// Returns an empty array when the file cannot be opened, so a missing file fails the comparison
// instead of throwing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three A4 pages saying "Page N" at the top.
void writePages(PdfDocument& pdf) {
    // Page sizes are in millimetres, 210 × 297 for A4; the text sits 600 pixels, one inch at kDpi,
    // from the top left.
    for (int i = 1; i <= 3; ++i) {
        bw::platform::Canvas& canvas = pdf.NewPage(QSizeF(210, 297));
        bw::test::drawCanvasText(canvas, QStringLiteral("Page %1").arg(i), 600, 600);
    }
}

} // namespace

TEST(PdfDocument, BookmarksFormATreeByLevelAndPointAtTheirPages) {
    bw::test::TempDir dir;
    const QString file = dir.file("outline.pdf");
    PdfDocument pdf(file, kDpi);
    pdf.SetTitle(QStringLiteral("标题"));
    pdf.SetAuthor(QStringLiteral("作者 Zhang"));
    writePages(pdf);
    // Page indexes count from 0 and the XML shows them from 1, so page 0 is page="1" and page 2 is
    // page="3"; the level-1 entries nest under the level-0 entry before them.
    pdf.AddOutlineEntry({QStringLiteral("第一章"), 0, 0, 0});
    pdf.AddOutlineEntry({QStringLiteral("1.1"), 1, 1, 300});
    pdf.AddOutlineEntry({QStringLiteral("1.2"), 1, 2, 0});
    pdf.AddOutlineEntry({QStringLiteral("Two"), 0, 2, 1200});
    // There are only pages 0 to 2, so this entry is missing from the expected outline, which ends
    // after Two.
    pdf.AddOutlineEntry({QStringLiteral("Nowhere"), 0, 7, 0}); // no such page: left out
    pdf.Finish();

    const auto info = bw::test::runTool("pdfinfo", {file});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Author:          作者 Zhang")))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Title:           标题")));
    EXPECT_TRUE(info.out.contains(QStringLiteral("Pages:           3")));
    const auto xml = bw::test::runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", file});
    ASSERT_EQ(xml.exitCode, 0) << xml.err.toStdString();
    // Whitespace is removed so the comparison does not depend on how the tool indents its XML.
    QString outline = xml.out.mid(xml.out.indexOf("<outline>"));
    outline.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(outline.startsWith(
        QStringLiteral("<outline><itempage=\"1\">第一章</item><outline><itempage=\"2\">1.1</item>"
                       "<itempage=\"3\">1.2</item></outline><itempage=\"3\">Two</item></outline>")))
        << outline.toStdString();
}

TEST(PdfDocument, LinksOpenAddressesOrShowPagesBeforeAndAfterTheirOwn) {
    bw::test::TempDir dir;
    const QString linked = dir.file("linked.pdf");
    PdfDocument pdf(linked, kDpi);
    for (int i = 1; i <= 3; ++i) {
        bw::platform::Canvas& canvas = pdf.NewPage(QSizeF(210, 297));
        bw::test::drawCanvasText(canvas, QStringLiteral("Page %1").arg(i), 600, 600);
        if (i == 1) {
            // The address carries a space, parentheses and a quote; the check below expects the
            // space as %20 and the rest as it was.
            pdf.AddLink({0, QRectF(600, 450, 1200, 200),
                         QStringLiteral("http://example.com/a b?x=(1)'"), -1, 0});
            // Target page index 2 with position 1200 becomes the named destination bw-p3-1200,
            // using the page counted from 1.
            pdf.AddLink({0, QRectF(600, 1000, 1200, 200), QString(), 2, 1200}); // a later page
        } else if (i == 2) {
            pdf.AddLink({1, QRectF(600, 450, 1200, 200), QString(), 0, 0}); // an earlier page
            // No address and no target page: no annotation is written, so four AddLink calls give
            // three links.
            pdf.AddLink({1, QRectF(0, 0, 10, 10), QString(), -1, 0});       // nowhere: left out
        }
    }
    pdf.Finish();

    const auto xml = bw::test::runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", linked});
    ASSERT_EQ(xml.exitCode, 0) << xml.err.toStdString();
    EXPECT_TRUE(xml.out.contains(QStringLiteral("href=\"http://example.com/a%20b?x=(1)'\"")))
        << xml.out.toStdString();
    // The link on page 2 covers the "Page 2" text and points at page index 0, which pdftohtml
    // writes as #1.
    EXPECT_TRUE(xml.out.contains(QStringLiteral("<a href=\"linked.html#1\">Page 2</a>")))
        << xml.out.toStdString();
    // Every link as an annotation, the internal ones with their destination page.
    const QByteArray bytes = readAll(linked);
    EXPECT_EQ(bytes.count("/Subtype /Link"), 3);
    EXPECT_TRUE(bytes.contains("/Dest (bw-p3-1200)")) << "a named place on a later page";
    EXPECT_TRUE(bytes.contains("(bw-p3-1200) [")) << "the named place is defined";
    const auto text = bw::test::runTool("pdftotext", {linked, "-"});
    EXPECT_EQ(text.out.count(QStringLiteral("Page ")), 3);
}

TEST(PdfDocument, TextGoesOutInTaggedEmbeddedSubsetsOfThePinnedFonts) {
    bw::test::TempDir dir;
    const QString file = dir.file("fonts.pdf");
    PdfDocument pdf(file, kDpi);
    bw::platform::Canvas& canvas = pdf.NewPage(QSizeF(210, 297));
    bw::test::drawCanvasText(canvas, QStringLiteral("Sans 中文"), 600, 600,
                             QStringLiteral("Liberation Sans"));
    bw::test::drawCanvasText(canvas, QStringLiteral("Serif"), 600, 1200,
                             QStringLiteral("Liberation Serif"));
    pdf.Finish();
    const auto fonts = bw::test::runTool("pdffonts", {file});
    ASSERT_EQ(fonts.exitCode, 0) << fonts.err.toStdString();
    // pdffonts starts with a header line and a rule line; mid(2) leaves one line per font, and
    // three are expected.
    const QStringList lines = fonts.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(lines.size(), 3) << fonts.out.toStdString();
    for (const QString& line : lines) {
        // Six capital letters followed by '+' mark a font subset; the three yes columns are
        // pdffonts' embedded, subset and Unicode-map columns, followed by the object number.
        EXPECT_TRUE(QRegularExpression("^[A-Z]{6}\\+").match(line).hasMatch())
            << line.toStdString();
        EXPECT_TRUE(line.contains(QRegularExpression(" yes +yes +yes +\\d+")))
            << line.toStdString();
    }
    EXPECT_TRUE(fonts.out.contains("LiberationSans")) << fonts.out.toStdString();
    EXPECT_TRUE(fonts.out.contains("LiberationSerif")) << fonts.out.toStdString();
    const auto text = bw::test::runTool("pdftotext", {file, "-"});
    EXPECT_TRUE(text.out.contains(QStringLiteral("Sans 中文"))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Serif"))) << text.out.toStdString();
}

// Rectangles set in rows or columns must be written as glyphs of a Type 3 font. The page must
// carry no text from them, so pdftotext finds only "After", and rendered at kDpi it must match the
// same rectangles drawn onto an image.
TEST(PdfDocument, RectanglesInLanesGoOutAsGlyphsShowingTheImagesPixelsAndNoText) {
    // Rows of two heights (bars and longer guard bars) with a gap wider than any barcode's,
    // a column (a turned barcode), a row and a column thinner than their longest bars (which
    // come last), a lone rectangle; text drawn after them.
    QVector<QRect> rects;
    int at = 40;
    const int lengths[] = {6, 7, 12, 13, 19, 25, 6, 6, 7};
    // The first row starts at 40: a bar of 6 plus a gap of 6 puts the next at 52, then 52 + 7 + 13
    // = 72.
    const int gaps[] = {6, 13, 7, 25, 19, 12, 400, 0, 0}; // 0: bars that touch
    for (size_t i = 0; i < std::size(lengths); ++i) {
        rects << QRect(at, 60, lengths[i], 300);
        at += lengths[i] + gaps[i];
    }
    for (int x : {40, 52, 90, 103})
        rects << QRect(x, 60, 6, 340);
    at = 20;
    for (size_t i = 0; i < std::size(lengths); ++i) {
        rects << QRect(1100, at, 200, lengths[i]);
        // The column uses half the row's gaps: 20, then 20 + 6 + 3 = 29.
        at += lengths[i] + gaps[i] / 2;
    }
    at = 200;
    for (int length : {6, 30, 7, 40}) {
        rects << QRect(at, 450, length, 8) << QRect(1350, at + 250, 8, length);
        at += length + 10;
    }
    rects << QRect(700, 500, 40, 30);
    const auto draw = [&](bw::platform::Canvas& canvas) {
        canvas.fillRects(rects, QColor(200, 0, 40));
        bw::test::drawCanvasText(canvas, QStringLiteral("After"), 100, 900);
    };

    bw::test::TempDir dir;
    const QString file = dir.file("bars.pdf");
    PdfDocument pdf(file, kDpi);
    draw(pdf.NewPage(QSizeF(60, 40)));
    pdf.Finish();
    // 1417 × 945 pixels is the 60 × 40 mm page at 600 dpi: 60 / 25.4 × 600 ≈ 1417.3 and 40 / 25.4
    // × 600 ≈ 944.9.
    QImage image(1417, 945, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        draw(canvas);
    }

    const auto fonts = bw::test::runTool("pdffonts", {file});
    EXPECT_TRUE(fonts.out.contains("Type 3")) << fonts.out.toStdString();
    const auto text = bw::test::runTool("pdftotext", {file, "-"});
    EXPECT_EQ(text.out.simplified().toStdString(), "After");
    const auto raster = bw::test::runTool(
        "pdftoppm", {"-r", QString::number(kDpi), "-png", file, dir.file("page")});
    ASSERT_EQ(raster.exitCode, 0) << raster.err.toStdString();
    const QImage page = QImage(dir.file("page-1.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // The bars' area, clear of the text, pixel by pixel in their colour.
    int differing = 0, ink = 0;
    // Rows below 700 stay clear of the text drawn at y 900.
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1400; ++x) {
            const QRgb shown = page.pixel(x, y), drawn = image.pixel(x, y);
            // A pixel counts as differing when any channel is more than 32 away from the image
            // drawn directly.
            differing += std::abs(qRed(shown) - qRed(drawn)) > 32 ||
                         std::abs(qGreen(shown) - qGreen(drawn)) > 32 ||
                         std::abs(qBlue(shown) - qBlue(drawn)) > 32;
            // The bars' colour has green 0 against white's 255, so this counts bar pixels; more
            // than 40000 shows the bars were actually drawn, not just matched on an empty area.
            ink += qGreen(shown) < 128;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 40000);
}

TEST(PdfDocument, UnfinishedOrUnwritableDocumentsLeaveNothingBehind) {
    bw::test::TempDir dir;
    const QString file = dir.file("keep.pdf");
    // An existing file at the target path must survive a document that is never finished.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older content");
    old.close();
    {
        PdfDocument pdf(file, kDpi);
        writePages(pdf);
    } // dropped unfinished
    EXPECT_EQ(readAll(file), "older content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The folder does not exist, so the constructor itself throws a FileError.
    EXPECT_THROW(PdfDocument(dir.file("no/such/folder/x.pdf"), kDpi), bw::FileError);
    PdfDocument sizeless(dir.file("sizeless.pdf"), kDpi);
    // A page of zero width is refused with an exception.
    EXPECT_THROW(sizeless.NewPage(QSizeF(0, 100)), bw::Exception);
}
