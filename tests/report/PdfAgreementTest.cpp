// The PDF drawing agrees with the image drawing: pages written to PDF (cairo) and rasterized
// by poppler at the drawing's own resolution show the pixels of the same pages exported as PNG
// (QPainter), up to antialiasing; text goes out in embedded, subset-tagged fonts at the
// positions the layout gave it.

#include "support/TempDir.h"
#include "support/ToolRun.h"
#include "support/VoucherTable.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using bw::test::bwreportPath;
using bw::test::ToolRun;

namespace {

// The resolution PDF pages are drawn at.
constexpr int kDpi = 600;

// How far two renderings of one page are apart, compared in blocks of 4 × 4 pixels (so that
// the antialiasing of two rasterizers does not count): the share of blocks whose mean colour
// differs by more than a small step, the largest difference, and how much of the page is ink.
struct Agreement {
    double differingShare = 1;
    int largest = 255;
    double inkShare = 0;
    QString describe() const {
        return QStringLiteral("differing blocks %1 %, largest difference %2, ink %3 %")
            .arg(differingShare * 100, 0, 'f', 3)
            .arg(largest)
            .arg(inkShare * 100, 0, 'f', 2);
    }
};

// Ink (the darkness summed over the area) of a part of a page.
double inkIn(const QImage& page, const QRect& area) {
    double ink = 0;
    const QImage part = page.copy(area).convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            ink += 255 - part.constScanLine(y)[x];
    return ink;
}

// skip: areas left out of the comparison.
Agreement compare(const QImage& pdfPage, const QImage& pngPage, const QList<QRect>& skip = {},
                  const QString& diffFile = {}) {
    Agreement result;
    if (pdfPage.isNull() || pngPage.isNull())
        return result;
    // The rasterizer rounds a page's size in pixels up, the image export to the nearest.
    const QSize common = pdfPage.size().boundedTo(pngPage.size());
    const QImage a = pdfPage.copy(QRect(QPoint(), common)).convertToFormat(QImage::Format_RGB32);
    const QImage b = pngPage.copy(QRect(QPoint(), common)).convertToFormat(QImage::Format_RGB32);
    constexpr int kBlock = 8, kStep = 48;
    const int columns = a.width() / kBlock, rows = a.height() / kBlock;
    QImage diff(columns, rows, QImage::Format_RGB32);
    diff.fill(Qt::white);
    qint64 differing = 0, ink = 0;
    result.largest = 0;
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            const QRect block(bx * kBlock, by * kBlock, kBlock, kBlock);
            if (std::any_of(skip.begin(), skip.end(),
                            [&](const QRect& area) { return area.intersects(block); }))
                continue;
            int sumA[3] = {0, 0, 0}, sumB[3] = {0, 0, 0};
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
                const QRgb* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const QRgb* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                    sumA[0] += qRed(la[x]), sumA[1] += qGreen(la[x]), sumA[2] += qBlue(la[x]);
                    sumB[0] += qRed(lb[x]), sumB[1] += qGreen(lb[x]), sumB[2] += qBlue(lb[x]);
                }
            }
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(sumA[c] - sumB[c]) / (kBlock * kBlock));
            result.largest = std::max(result.largest, worst);
            if (worst > kStep) {
                ++differing;
                diff.setPixel(bx, by, qRgb(255, 0, 0));
            }
            if (std::min({sumB[0], sumB[1], sumB[2]}) < 200 * kBlock * kBlock)
                ++ink;
        }
    }
    const double blocks = double(columns) * rows;
    result.differingShare = differing / blocks;
    result.inkShare = ink / blocks;
    if (!diffFile.isEmpty())
        diff.save(diffFile);
    return result;
}

// A page of 150 × 100 mm with every kind of drawing: frames of each style and width, fills and
// hatches, shapes, lines, a picture, and texts turned, tagged, aligned and clipped. With rows,
// the drawings sit in a master band of that many records, one page each.
QByteArray drawingFixture(const QString& pictureFile, int rows = 0) {
    QString objects;
    int n = 0;
    const auto add = [&](const QString& cls, double left, double top, double width, double height,
                         const QString& attributes) {
        objects += QStringLiteral("<%1 Name=\"V%2\" Left=\"%3\" Top=\"%4\" Width=\"%5\" "
                                  "Height=\"%6\" %7/>")
                       .arg(cls)
                       .arg(++n)
                       .arg(left)
                       .arg(top)
                       .arg(width)
                       .arg(height)
                       .arg(attributes);
    };
    // Frames: each style, widths 1 and 3, with a fill or a hatch behind.
    const char* brushes[] = {"bsSolid",     "bsHorizontal", "bsVertical",  "bsFDiagonal",
                             "bsBDiagonal", "bsCross",      "bsDiagCross", "bsClear"};
    for (int style = 0; style < 8; ++style)
        add("TbwkMemoView", 4 + style * 64, 4, 56, 40,
            QStringLiteral("Frame.Typ=\"15\" Frame.Style=\"%1\" Frame.Width=\"%2\" "
                           "Frame.Color=\"%3\" BrushStyle=\"%4\" Color=\"%5\" Text=\"\"")
                .arg(style)
                .arg(style % 2 ? 3 : 1)
                .arg(style * 0x1F0000)
                .arg(brushes[style])
                .arg(style == 0 ? 0xC0E0FF : 0x0080FF));
    // Shapes, filled and hatched.
    const char* shapes[] = {"skRectangle", "skRoundRectangle", "skEllipse",  "skTriangle",
                            "skDiamond",   "skDiagonal1",      "skDiagonal2"};
    for (int s = 0; s < 7; ++s)
        add("TbwkShapeView", 4 + s * 72, 52, 64, 48,
            QStringLiteral("Shape=\"%1\" Curve=\"4\" Frame.Width=\"%2\" BrushStyle=\"%3\" "
                           "Color=\"%4\"")
                .arg(shapes[s])
                .arg(s % 3 + 1)
                .arg(s % 2 ? "bsDiagCross" : "bsSolid")
                .arg(0x40A040));
    // Lines: across, down and slanted, plain and dashed.
    add("TbwkLineView", 4, 108, 250, 0, "Frame.Width=\"2\"");
    add("TbwkLineView", 4, 116, 250, 0, "Frame.Style=\"1\"");
    add("TbwkLineView", 262, 108, 0, 60, "Frame.Width=\"1\"");
    add("TbwkLineView", 272, 108, 80, 60, "Diagonal=\"True\" Frame.Width=\"2\"");
    // A picture, scaled up smoothly.
    add("TbwkPictureView", 360, 108, 96, 64,
        QStringLiteral("FileLink=\"%1\" KeepAspectRatio=\"False\" HightQuality=\"True\"")
            .arg(pictureFile));
    // Texts: aligned, tagged, turned, clipped, in Latin and Chinese faces, bold and not.
    add("TbwkMemoView", 4, 180, 180, 40,
        "Font.Name=\"Arial\" Font.Height=\"-16\" ParentFont=\"False\" Frame.Typ=\"15\" "
        "Text=\"Agreement 一致 left\"");
    add("TbwkMemoView", 190, 180, 180, 40,
        "Font.Name=\"Times New Roman\" Font.Height=\"-14\" Font.Style=\"1\" ParentFont=\"False\" "
        "HAlign=\"haRight\" VAlign=\"vaBottom\" Text=\"Bold 粗体 right\"");
    add("TbwkMemoView", 4, 226, 370, 40,
        "AllowHTMLTags=\"True\" Font.Name=\"Arial\" Font.Height=\"-14\" ParentFont=\"False\" "
        "Text=\"&lt;b&gt;bold&lt;/b&gt; &lt;i&gt;italic&lt;/i&gt; &lt;u&gt;under&lt;/u&gt; "
        "H&lt;sub&gt;2&lt;/sub&gt;O x&lt;sup&gt;2&lt;/sup&gt; &lt;font color=RED&gt;red"
        "&lt;/font&gt; &lt;strike&gt;gone&lt;/strike&gt;\"");
    add("TbwkMemoView", 380, 180, 40, 120,
        "Rotation=\"90\" Font.Name=\"Arial\" Font.Height=\"-14\" ParentFont=\"False\" "
        "Frame.Typ=\"15\" Text=\"Up 向上\"");
    add("TbwkMemoView", 430, 180, 40, 120,
        "Rotation=\"270\" Font.Name=\"Courier New\" Font.Height=\"-14\" ParentFont=\"False\" "
        "Text=\"Down 向下\"");
    add("TbwkMemoView", 4, 272, 200, 80,
        "Rotation=\"30\" Font.Name=\"Tahoma\" Font.Height=\"-14\" ParentFont=\"False\" "
        "Text=\"Slanted 斜\"");
    add("TbwkMemoView", 210, 272, 160, 30,
        "Font.Name=\"宋体\" Font.Height=\"-16\" Font.Style=\"1\" ParentFont=\"False\" "
        "HAlign=\"haCenter\" Text=\"宋体粗体中文\"");
    add("TbwkMemoView", 210, 310, 60, 18,
        "Font.Name=\"Arial\" Font.Height=\"-16\" ParentFont=\"False\" Frame.Typ=\"15\" "
        "Text=\"clipped away at the edge\" WordWrap=\"False\"");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                          "<TbwkReport><TbwkReportPage Name=\"Page1\" PaperWidth=\"150\" "
                          "PaperHeight=\"100\" PaperSize=\"256\" LeftMargin=\"5\" "
                          "RightMargin=\"5\" TopMargin=\"5\" BottomMargin=\"5\">"
                          "<%2 Name=\"Band1\" Left=\"0\" Top=\"0\" Width=\"529\" "
                          "Height=\"340\"%3>%1</%2></TbwkReportPage></TbwkReport>")
        .arg(objects, rows ? QStringLiteral("TbwkMasterData") : QStringLiteral("TbwkReportTitle"),
             rows ? QStringLiteral(" RowCount=\"%1\"").arg(rows) : QString())
        .toUtf8();
}

class PdfAgreement : public ::testing::Test {
protected:
    void SetUp() override {
        if (bwreportPath().isEmpty())
            GTEST_SKIP() << "bwreport is not built in this build folder";
        // A Letter page at 600 dpi is larger than images are allowed by default.
        QImageReader::setAllocationLimit(512);
    }

    ToolRun render(const QString& file, const QStringList& arguments) {
        return bw::test::runTool(bwreportPath(), QStringList{"render", file} + arguments);
    }

    // A page (the first by default) written to PDF and rasterized, and as a PNG, at the
    // drawing's resolution.
    std::pair<QImage, QImage> bothWays(const QString& file, const QStringList& data = {},
                                       int page = 1) {
        const ToolRun pdf = render(file, data + QStringList{"--pdf", dir.file("out.pdf")});
        EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
        const ToolRun png = render(
            file, data + QStringList{"--png", dir.file("png"), "--dpi", QString::number(kDpi)});
        EXPECT_EQ(png.exitCode, 0) << png.err.toStdString();
        const QString number = QString::number(page);
        const ToolRun raster = bw::test::runTool(
            "pdftoppm", {"-r", QString::number(kDpi), "-f", number, "-l", number, "-png",
                         "-singlefile", dir.file("out.pdf"), dir.file("raster")});
        EXPECT_EQ(raster.exitCode, 0) << raster.err.toStdString();
        return {QImage(dir.file("raster.png")),
                QImage(dir.file(QStringLiteral("png/%1.png").arg(page, 4, 10, QChar(u'0'))))};
    }

    bw::test::TempDir dir;
};

} // namespace

// The drawing fixture on its first page, or, with rows, on the last of that many pages, where
// the PDF shows what earlier pages drew as kept drawings.
class PdfAgreementOfDrawings : public PdfAgreement, public ::testing::WithParamInterface<int> {};

TEST_P(PdfAgreementOfDrawings, FramesFillsShapesPicturesAndTextsLookAsInTheImage) {
    const int records = GetParam();
    QImage picture(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            picture.setPixel(x, y, qRgb(40 + x * 4, 200 - y * 5, 120));
    ASSERT_TRUE(picture.save(dir.file("gradient.png")));
    dir.write("fixture.bwt", drawingFixture(dir.file("gradient.png"), records));
    const auto [pdf, png] = bothWays(dir.file("fixture.bwt"), {}, std::max(records, 1));
    ASSERT_FALSE(pdf.isNull());
    EXPECT_LE((pdf.size() - png.size()).width(), 1);
    EXPECT_LE((pdf.size() - png.size()).height(), 1);
    // Chinese characters in bold are thickened by each side's own means (cairo's outline
    // emboldening, the image's second stroke): those texts are compared by their weight.
    const auto devicePixels = [](double left, double top, double width, double height) {
        const double margin = 5 / 25.4 * 96, scale = kDpi / 96.0;
        return QRectF((margin + left) * scale, (margin + top) * scale, width * scale,
                      height * scale)
            .toAlignedRect();
    };
    const QList<QRect> boldChinese = {devicePixels(190, 180, 180, 40),
                                      devicePixels(210, 272, 160, 30)};
    for (const QRect& area : boldChinese) {
        const double ratio = inkIn(pdf, area) / inkIn(png, area);
        EXPECT_GT(ratio, 0.9) << "bold text in the PDF is as heavy as in the image";
        EXPECT_LT(ratio, 1.4) << "bold text in the PDF is as heavy as in the image";
    }
    const Agreement agreement = compare(pdf, png, boldChinese, dir.file("diff.png"));
    EXPECT_GT(agreement.inkShare, 0.1) << agreement.describe().toStdString();
    EXPECT_LT(agreement.differingShare, 0.002) << agreement.describe().toStdString();

    if (records > 0) {
        // Each page's text comes out, the kept drawings' too.
        const ToolRun text = bw::test::runTool("pdftotext", {dir.file("out.pdf"), "-"});
        EXPECT_EQ(text.out.count(QStringLiteral("Agreement")), records) << text.out.toStdString();
        return;
    }

    // Every font embedded as a tagged subset, with its characters.
    const ToolRun fonts = bw::test::runTool("pdffonts", {dir.file("out.pdf")});
    const QStringList rows = fonts.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_GE(rows.size(), 5) << fonts.out.toStdString();
    for (const QString& row : rows)
        EXPECT_TRUE(QRegularExpression("^[A-Z]{6}\\+\\S+ .* yes +yes +yes +\\d+ +\\d+$")
                        .match(row)
                        .hasMatch())
            << row.toStdString();

    // The text, where the layout put it: the left-aligned memo's first word starts at the
    // page margin (5 mm) + the memo's left (4) + its gap (2), its line at the top + gap (1).
    const ToolRun text = bw::test::runTool("pdftotext", {"-bbox", dir.file("out.pdf"), "-"});
    const QRegularExpression word(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">Agreement<");
    const QRegularExpressionMatch found = word.match(text.out);
    ASSERT_TRUE(found.hasMatch()) << text.out.toStdString();
    const double marginPt = 5 / 25.4 * 72;
    EXPECT_NEAR(found.captured(1).toDouble(), marginPt + (4 + 2) * 0.75, 1.0);
    EXPECT_NEAR(found.captured(2).toDouble(), marginPt + (180 + 1) * 0.75, 2.5);
    for (const char* expected :
         {"一致", "粗体", "italic", "under", "red", "向上", "向下", "宋体粗体中文"})
        EXPECT_TRUE(text.out.contains(QString::fromUtf8(expected))) << expected;
}

INSTANTIATE_TEST_SUITE_P(OnePageAndTheLastOfFour, PdfAgreementOfDrawings, ::testing::Values(0, 4));

TEST_F(PdfAgreement, TheVoucherPageLooksAsInTheImage) {
    // The voucher template, and its copy with a barcode under each voucher.
    bw::test::writeVoucherTable(dir.file("data.db"), 6, bw::test::VoucherSample::Omitted);
    const QString source = qEnvironmentVariable("BW_SOURCE_DIR");
    for (const QString& file :
         {source + "/data/voucher/A416.bwt", source + "/data/examples/A416-barcode.bwt"}) {
        SCOPED_TRACE(file.toStdString());
        const auto [pdf, png] = bothWays(
            file, {"--db", dir.file("data.db"), "--dataset", "bwkDBDataset1=select * from danwei"});
        ASSERT_FALSE(pdf.isNull());
        ASSERT_EQ(pdf.size(), QSize(6600, 5100)); // Letter, landscape
        ASSERT_EQ(png.size(), QSize(6600, 5100));
        const Agreement agreement = compare(pdf, png, {}, dir.file("diff.png"));
        EXPECT_GT(agreement.inkShare, 0.005) << agreement.describe().toStdString();
        EXPECT_LT(agreement.differingShare, 0.002) << agreement.describe().toStdString();
    }
}

// Pages that repeat the vouchers' frames and labels write them once, as drawings that every
// later page shows again: the file holds as many of them for many pages as for a few, and
// the pages look and read as drawn one by one.
TEST_F(PdfAgreement, RepeatedVouchersAreWrittenOnceAndLookAsInTheImage) {
    const QString voucher = qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt";
    const auto formsFor = [&](int records) {
        bw::test::writeVoucherTable(dir.file("data.db"), records, bw::test::VoucherSample::Omitted);
        const ToolRun pdf =
            render(voucher, {"--db", dir.file("data.db"), "--dataset",
                             "bwkDBDataset1=select * from danwei", "--pdf", dir.file("out.pdf")});
        EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
        QFile file(dir.file("out.pdf"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QFile::remove(dir.file("data.db"));
        return file.readAll().count("/Subtype /Form");
    };
    const qsizetype fewPages = formsFor(24);
    EXPECT_GT(fewPages, 0);
    EXPECT_EQ(formsFor(60), fewPages);

    // The fourth of five pages shows kept drawings only, besides its voucher numbers.
    bw::test::writeVoucherTable(dir.file("data.db"), 30, bw::test::VoucherSample::Omitted);
    const auto [pdf, png] = bothWays(
        voucher, {"--db", dir.file("data.db"), "--dataset", "bwkDBDataset1=select * from danwei"},
        4);
    ASSERT_FALSE(pdf.isNull());
    ASSERT_EQ(png.size(), QSize(6600, 5100));
    const Agreement agreement = compare(pdf, png, {}, dir.file("diff.png"));
    EXPECT_GT(agreement.inkShare, 0.005) << agreement.describe().toStdString();
    EXPECT_LT(agreement.differingShare, 0.002) << agreement.describe().toStdString();
    const ToolRun text =
        bw::test::runTool("pdftotext", {"-f", "4", "-l", "4", dir.file("out.pdf"), "-"});
    for (int number = 19; number <= 24; ++number)
        EXPECT_TRUE(text.out.contains(QStringLiteral("A%1").arg(number))) << number;
    EXPECT_EQ(text.out.count(QString::fromUtf8("只限提以下商品")), 6) << text.out.toStdString();
}

// A turned text lies inside its rectangle at any angle: the slanted ones show as much of their
// text as the same text unturned, in the PDF and in the image alike.
TEST_F(PdfAgreement, SlantedTextsShowWholeInsideTheirRectangles) {
    struct Case {
        int rotation;
        const char* alignment;
    };
    const Case cases[] = {{0, ""},
                          {30, ""},
                          {150, ""},
                          {210, "HAlign=\"haCenter\" VAlign=\"vaCenter\""},
                          {330, "HAlign=\"haRight\" VAlign=\"vaBottom\""}};
    QString objects;
    QList<QRect> areas;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Rectangles wider than high, in two columns, 30 pixels apart.
        const double left = 4 + (i % 2) * 260, top = 4 + (i / 2) * 110;
        objects += QStringLiteral("<TbwkMemoView Name=\"M%1\" Left=\"%2\" Top=\"%3\" Width=\"240\" "
                                  "Height=\"70\" Rotation=\"%4\" %5 Font.Name=\"Arial\" "
                                  "Font.Height=\"-16\" ParentFont=\"False\" Text=\"Slanted "
                                  "text 斜体\"/>")
                       .arg(i)
                       .arg(left)
                       .arg(top)
                       .arg(cases[i].rotation)
                       .arg(cases[i].alignment);
        const double margin = 5 / 25.4 * 96, scale = kDpi / 96.0;
        areas << QRectF((margin + left) * scale, (margin + top) * scale, 240 * scale, 70 * scale)
                     .toAlignedRect();
    }
    dir.write("slanted.bwt",
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                             "<TbwkReport><TbwkReportPage Name=\"Page1\" PaperWidth=\"150\" "
                             "PaperHeight=\"100\" PaperSize=\"256\" LeftMargin=\"5\" "
                             "RightMargin=\"5\" TopMargin=\"5\" BottomMargin=\"5\">"
                             "<TbwkReportTitle Name=\"Title1\" Left=\"0\" Top=\"0\" "
                             "Width=\"529\" Height=\"340\">%1</TbwkReportTitle>"
                             "</TbwkReportPage></TbwkReport>")
                  .arg(objects)
                  .toUtf8());
    const auto [pdf, png] = bothWays(dir.file("slanted.bwt"));
    ASSERT_FALSE(pdf.isNull());
    ASSERT_FALSE(png.isNull());
    for (const auto& [name, page] : {std::pair{"PDF", pdf}, std::pair{"image", png}}) {
        const double upright = inkIn(page, areas[0]);
        ASSERT_GT(upright, 0) << name;
        for (int i = 1; i < int(std::size(cases)); ++i) {
            const double ratio = inkIn(page, areas[i]) / upright;
            EXPECT_GT(ratio, 0.9) << name << ", turned by " << cases[i].rotation;
            EXPECT_LT(ratio, 1.1) << name << ", turned by " << cases[i].rotation;
        }
    }
}
