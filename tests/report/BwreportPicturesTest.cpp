// Pictures through bwreport render: a picture stored in the template and one read from a
// binary field of a real SQLite file reach the prepared report (its picture cache) and the
// page images.

#include "core/PropData.h"
#include "platform/SqlDataset.h"
#include "report/persist/HexText.h"
#include "report/persist/PropDataValues.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using bw::test::bwreportPath;
using bw::test::ToolRun;

namespace {

QByteArray pngOf(QColor color) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The Picture.PropData attribute value of a picture view holding the PNG.
QString pictureProp(const QByteArray& png) {
    bw::PropDataWriter writer;
    writer.writePropName("Data");
    writer.writeBinary(bw::report::EncodePictureData({"TPNGObject", png}));
    return QString::fromLatin1(bw::report::HexText(writer.data()));
}

// An A4 page with 10 mm margins (the printable area starts at 38, 38 at 96 dpi): a title
// 100 high, then a master band of RowCount records 100 high each.
QByteArray reportTemplate(const QString& titleObjects, const QString& masterAttributes,
                          const QString& masterObjects) {
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                   "<TbwkReport><TbwkReportPage Name=\"Page1\" PaperWidth=\"210\" "
                   "PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" "
                   "TopMargin=\"10\" BottomMargin=\"10\">"
                   "<TbwkReportTitle Name=\"Title1\" Top=\"0\" Height=\"100\">%1</TbwkReportTitle>"
                   "<TbwkMasterData Name=\"Master1\" Top=\"120\" Height=\"100\"%2>%3"
                   "</TbwkMasterData></TbwkReportPage></TbwkReport>")
        .arg(titleObjects, masterAttributes, masterObjects)
        .toUtf8();
}

QString pictureView(const QString& name, const QString& attributes) {
    return QString("<TbwkPictureView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"100\" "
                   "Height=\"100\"%2/>")
        .arg(name, attributes);
}

class BwreportPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (bwreportPath().isEmpty())
            GTEST_SKIP() << "bwreport is not built in this build folder";
    }

    ToolRun render(const QStringList& arguments) {
        return bw::test::runTool(bwreportPath(), QStringList{"render"} + arguments);
    }

    // The colour at (x, y) of the first page rendered into a PNG folder.
    QColor firstPageAt(int x, int y) const {
        const QImage page(dir.file("png/0001.png"));
        EXPECT_FALSE(page.isNull());
        return page.isNull() ? QColor() : page.pixelColor(x, y);
    }

    bw::test::TempDir dir;
};

} // namespace

// A picture stored in the template shows on every page it prints on, stored once in the
// prepared report's picture cache and referenced by its number.
TEST_F(BwreportPictures, APictureStoredInTheTemplateReachesThePages) {
    const QString stored = " Picture.PropData=\"" + pictureProp(pngOf(Qt::red)) + "\"";
    dir.write("t.bwt", reportTemplate(pictureView("TitlePicture", stored), " RowCount=\"3\"",
                                      pictureView("RowPicture", stored)));

    ToolRun r = render({dir.file("t.bwt"), "--bwp", dir.file("out.bwp")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray bwp = dir.read("out.bwp");
    // One cache item for each picture view, whatever the number of records.
    EXPECT_EQ(bwp.count("<item stream=\""), 2) << bwp.constData();
    EXPECT_FALSE(bwp.contains("ImageIndex=\"0\"")) << bwp.constData();
    EXPECT_EQ(bwp.count("ImageIndex=\"2\""), 3) << bwp.constData();

    // The pages come back from the prepared report, and straight from the template.
    for (const QString& source : {dir.file("out.bwp"), dir.file("t.bwt")}) {
        r = render({source, "--png", dir.file("png")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(firstPageAt(88, 88), QColor(Qt::red)) << source.toStdString();    // title
        EXPECT_EQ(firstPageAt(88, 388), QColor(Qt::red)) << source.toStdString();   // 3rd row
        EXPECT_EQ(firstPageAt(200, 88), QColor(Qt::white)) << source.toStdString(); // beside
        QDir(dir.file("png")).removeRecursively();
    }
}

// A picture of a binary field shows in the title, before any band has read its data source:
// every data source of the report is open before the first band prints.
TEST_F(BwreportPictures, APictureOfABinaryFieldShowsInTheTitle) {
    bw::platform::SqlConnection c;
    c.database = dir.file("data.db");
    c.createFile = true;
    {
        bw::platform::SqlDataset table(c, "select * from t");
        table.execute("create table t (id integer, pic blob)");
        table.execute("insert into t values (1, x'" + QString::fromLatin1(pngOf(Qt::blue).toHex()) +
                      "')");
    }
    dir.write("t.bwt", reportTemplate(pictureView("TitlePicture", " DataSetName=\"Data\" "
                                                                  "DataField=\"pic\""),
                                      " DataSetName=\"Data\"", {}));
    const ToolRun r = render({dir.file("t.bwt"), "--db", dir.file("data.db"), "--dataset",
                              "Data=select * from t", "--png", dir.file("png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(firstPageAt(88, 88), QColor(Qt::blue));
}
