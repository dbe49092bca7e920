// Barcodes scan: templates rendered by bwreport as 300 dpi images and as PDF (rasterized by
// poppler) are read back by zbar's zbarimg, for every type zbar reads, every rotation and
// values from a real SQLite table.

#include "platform/SqlDataset.h"
#include "support/TempDir.h"
#include "support/TemplateXml.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using bw::test::bwreportPath;
using bw::test::ToolRun;

namespace {

// A barcode object at a place of a band.
QString barcode(int n, double left, double top, double width, double height,
                const QString& attributes) {
    // The attributes are inserted unescaped, so a caller putting a value inside them escapes it
    // first, as the types test does.
    return QString("<TbwkBarCodeView Name=\"BarCode%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" "
                   "Height=\"%5\" %6/>")
        .arg(n)
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(attributes);
}

// Tests are skipped when bwreport is not built or zbarimg is not installed. Each test writes into
// its own temporary folder.
class BarCodeDecode : public ::testing::Test {
protected:
    void SetUp() override {
        if (bwreportPath().isEmpty())
            GTEST_SKIP() << "bwreport is not built in this build folder";
        if (QStandardPaths::findExecutable("zbarimg").isEmpty())
            GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    }

    ToolRun render(const QString& file, const QStringList& arguments) {
        return bw::test::runTool(bwreportPath(), QStringList{"render", file} + arguments);
    }

    // What zbar reads from images, one "TYPE:data" per symbol, sorted.
    static QStringList decoded(const QStringList& images) {
        // -q keeps zbarimg's status lines out of the output, leaving one line per symbol. Sorting
        // makes the comparison independent of the order of objects and pages.
        const ToolRun r = bw::test::runTool("zbarimg", QStringList{"-q"} + images);
        QStringList symbols = r.out.split(u'\n', Qt::SkipEmptyParts);
        symbols.sort();
        return symbols;
    }

    // The pages of the template as 300 dpi images, written directly and through PDF.
    std::pair<QStringList, QStringList> bothWays(const QString& file,
                                                 const QStringList& data = {}) {
        // Data arguments go before the output options.
        const ToolRun png =
            render(file, data + QStringList{"--png", dir.file("png"), "--dpi", "300"});
        EXPECT_EQ(png.exitCode, 0) << png.err.toStdString();
        const ToolRun pdf = render(file, data + QStringList{"--pdf", dir.file("out.pdf")});
        EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
        // The raster folder is made first so that pdftoppm's output prefix "raster/page" points
        // into an existing folder.
        QDir().mkpath(dir.file("raster"));
        const ToolRun raster = bw::test::runTool(
            "pdftoppm", {"-r", "300", "-png", dir.file("out.pdf"), dir.file("raster/page")});
        EXPECT_EQ(raster.exitCode, 0) << raster.err.toStdString();
        // Collects the full paths of the PNG files in a folder, in the order entryList returns
        // them.
        const auto files = [](const QString& folder) {
            QStringList list;
            for (const QString& name : QDir(folder).entryList({"*.png"}, QDir::Files))
                list << folder + "/" + name;
            return list;
        };
        return {files(dir.file("png")), files(dir.file("raster"))};
    }

    // Expected and decoded lines are both sorted and joined into one string, so a failure prints
    // both lists whole.
    void expectBothWays(const QString& file, QStringList expected, const QStringList& data = {}) {
        expected.sort();
        const auto [png, pdf] = bothWays(file, data);
        // Stops before decoding when either route produced no image.
        ASSERT_FALSE(png.isEmpty());
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(decoded(png).join(u'\n').toStdString(), expected.join(u'\n').toStdString())
            << "from the images";
        EXPECT_EQ(decoded(pdf).join(u'\n').toStdString(), expected.join(u'\n').toStdString())
            << "from the PDF";
    }

    bw::test::TempDir dir;
};

} // namespace

// Check digits are added where the type has one: the 12-digit EAN-13 gains a 13th digit and the
// 7-digit EAN-8 an eighth. With CalcCheckSum off, the value is encoded as given.
TEST_F(BarCodeDecode, EveryTypeThatZbarReadsScansFromTheImageAndFromThePdf) {
    struct Case {
        const char* type;
        QString value;
        QString read; // what zbar reports
        const char* extra = "";
    } cases[] = {
        {"bcCode128", "Voucher-2024/001", "CODE-128:Voucher-2024/001"},
        {"bcEAN13", "590123412345", "EAN-13:5901234123457"},
        {"bcEAN13", "4006381333931", "EAN-13:4006381333931", "CalcCheckSum=\"False\""},
        {"bcEAN8", "9638507", "EAN-8:96385074"},
        // zbar reports UPC-A and UPC-E as the EAN-13 numbers they stand for.
        {"bcUPCA", "03600029145", "EAN-13:0036000291452"},
        {"bcUPCE", "0123456", "EAN-13:0012345000065"},
        {"bcCode39", "CODE39-42", "CODE-39:CODE39-42", "CalcCheckSum=\"False\""},
        {"bcCode93", "CODE93 OK", "CODE-93:CODE93 OK"},
        {"bcITF", "12345670", "I2/5:12345670", "CalcCheckSum=\"False\""},
        // zbar's Codabar reader wants more than 3 device pixels a module.
        {"bcCodabar", "A40156B", "Codabar:A40156B", "Zoom=\"2\""},
        {"bcQR", QString::fromUtf8("提货券 QR-0001"), QString::fromUtf8("QR-Code:提货券 QR-0001")},
    };
    QString objects;
    QStringList expected;
    int n = 0;
    for (const Case& c : cases) {
        // QR codes are square, 130 high; the others are 90 high.
        const bool square = QLatin1String(c.type) == QLatin1String("bcQR");
        // Two columns, 150 apart in height. Case 3 lands at left 360 and top 150. The eleventh
        // case (n 10) lands at top 750 and, 130 high, ends at 880, inside the 900 band.
        const int column = n % 2, row = n / 2;
        objects += barcode(
            ++n, 10 + column * 350, row * 150, 330, square ? 130 : 90,
            QString("BarType=\"%1\" Text=\"%2\" %3").arg(c.type, c.value.toHtmlEscaped(), c.extra));
        expected << c.read;
    }
    dir.write("types.bwt", bw::test::pageTemplate(
                               bw::test::band("TbwkReportTitle", "Title1", 0, 900, {}, objects)));
    expectBothWays(dir.file("types.bwt"), expected);
}

TEST_F(BarCodeDecode, TurnedSymbolsScanInEveryRotation) {
    QString objects;
    QStringList expected;
    int n = 0;
    // Tops 0, 225, 450 and 675 keep the four rows apart. At 90 and 270 the width and height are
    // swapped so the turned bars fit, and the last row ends at 895, inside the 980 band.
    for (int rotation : {0, 90, 180, 270}) {
        const bool across = rotation == 90 || rotation == 270;
        objects += barcode(++n, 10, rotation * 2.5, across ? 90 : 300, across ? 220 : 90,
                           QString("Rotation=\"%1\" Text=\"TURN %1\"").arg(rotation));
        objects += barcode(++n, 400, rotation * 2.5, 100, 100,
                           QString("BarType=\"bcQR\" Zoom=\"2\" Rotation=\"%1\" "
                                   "Text=\"QR TURN %1\"")
                               .arg(rotation));
        expected << QString("CODE-128:TURN %1").arg(rotation)
                 << QString("QR-Code:QR TURN %1").arg(rotation);
    }
    dir.write("turns.bwt", bw::test::pageTemplate(
                               bw::test::band("TbwkReportTitle", "Title1", 0, 980, {}, objects)));
    expectBothWays(dir.file("turns.bwt"), expected);
}

// Fourteen records hold zero-padded numbers NO-0001 to NO-0014 and the 12-digit values
// 400638133391 to 400638133404. Each record gives one line per barcode.
TEST_F(BarCodeDecode, ValuesFromASQLiteTableScanOnEveryPage) {
    bw::platform::SqlConnection c;
    c.database = dir.file("data.db");
    c.createFile = true;
    {
        bw::platform::SqlDataset table(c, "select * from danwei");
        table.execute(QString::fromUtf8("create table danwei (\"单位名称\" varchar(50), "
                                        "ean varchar(13))"));
        // arg(i, 4, 10, '0') pads to four digits, so 7 becomes "0007".
        for (int i = 1; i <= 14; ++i)
            table.execute(QString("insert into danwei values ('NO-%1', '%2')")
                              .arg(i, 4, 10, QChar(u'0'))
                              .arg(400638133390 + i));
    }
    // A field-bound Code 128, an EAN-13 and a QR code from expressions, on each record.
    const QString objects =
        barcode(1, 10, 5, 250, 70,
                QString::fromUtf8("DataSetName=\"bwkDBDataset1\" DataField=\"单位名称\"")) +
        barcode(2, 280, 5, 200, 70,
                "BarType=\"bcEAN13\" Text=\"[bwkDBDataset1.&quot;ean&quot;]\"") +
        barcode(
            3, 520, 5, 80, 80,
            QString::fromUtf8("BarType=\"bcQR\" Text=\"券 [bwkDBDataset1.&quot;单位名称&quot;]\""));
    dir.write("records.bwt",
              bw::test::pageTemplate(bw::test::band("TbwkMasterData", "MasterData1", 0, 90,
                                                    " DataSetName=\"bwkDBDataset1\"", objects)));
    QStringList expected;
    for (int i = 1; i <= 14; ++i) {
        const QString number = QString("NO-%1").arg(i, 4, 10, QChar(u'0'));
        const QString digits = QString::number(400638133390 + i);
        // For 400638133391 the weighted sum is 83, giving check digit (10 - 3) % 10 = 7. The outer
        // % 10 turns a sum that is already a multiple of 10 into 0 rather than 10.
        int sum = 0; // the EAN-13 check digit: weights 1 and 3 from the left
        for (int d = 0; d < 12; ++d)
            sum += digits.at(d).digitValue() * (d % 2 ? 3 : 1);
        expected << "CODE-128:" + number
                 << "EAN-13:" + digits + QString::number((10 - sum % 10) % 10)
                 << QString::fromUtf8("QR-Code:券 ") + number;
    }
    // The --dataset argument binds the dataset name used in the template to a query on the
    // database file.
    expectBothWays(
        dir.file("records.bwt"), expected,
        {"--db", dir.file("data.db"), "--dataset", "bwkDBDataset1=select * from danwei"});
}

// An EAN-8 value with a letter makes the render exit with 1. The error names the object, the value
// and the type together with the reason, and no PDF file is left behind.
TEST_F(BarCodeDecode, ABadValueFailsTheRenderWithTheObjectAndTheReason) {
    dir.write("bad.bwt", bw::test::pageTemplate(bw::test::band(
                             "TbwkReportTitle", "Title1", 0, 100, {},
                             barcode(5, 10, 5, 200, 80, "BarType=\"bcEAN8\" Text=\"96385A7\""))));
    const ToolRun r = render(dir.file("bad.bwt"), {"--pdf", dir.file("bad.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("BarCode5: \"96385A7\" cannot be encoded as bcEAN8"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Invalid character")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("bad.pdf")));
}

TEST_F(BarCodeDecode, TheVoucherExampleCarriesTheNumberOfEachVoucher) {
    // As the voucher tool writes them: 22 numbered vouchers and the sample repeating the last.
    bw::platform::SqlConnection c;
    c.database = dir.file("data.db");
    c.createFile = true;
    QStringList expected;
    {
        bw::platform::SqlDataset table(c, "select * from danwei");
        table.execute(QString::fromUtf8("create table danwei (\"单位名称\" varchar(255), "
                                        "\"姓名\" varchar(255))"));
        for (int i = 1; i <= 22; ++i) {
            table.execute(QString("insert into danwei values ('636170930-%1', '')").arg(i));
            expected << QString("CODE-128:636170930-%1").arg(i);
        }
        // zbar reports a symbol once per image: the sample beside voucher 22 adds no line.
        table.execute(QString::fromUtf8("insert into danwei values ('636170930-22', '(样票)')"));
    }
    // BW_SOURCE_DIR gives the source tree, where the example template lies.
    const QString example =
        qEnvironmentVariable("BW_SOURCE_DIR") + "/data/examples/A416-barcode.bwt";
    expectBothWays(
        example, expected,
        {"--db", dir.file("data.db"), "--dataset", "bwkDBDataset1=select * from danwei"});
}
