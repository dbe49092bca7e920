// The barcode object: its template form, its value from expressions and fields, module edges
// on their layout positions, the size it takes, bad values and its script face.
#include "platform/Canvas.h"
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/views/DeviceGeometry.h"
#include "report/views/TbwkBarCodeView.h"

#include "support/ImagePixels.h"
#include "support/OpenDataSource.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"
#include "support/TemplateXml.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace bw::report;
using bw::test::band;
using bw::test::pageTemplate;

namespace {

// Builds one barcode element at left 10, top 5 with the given size; attributes are pasted in as
// raw XML, so quotes inside them must already be escaped.
QString barcode(const QString& name, const QString& attributes, double width = 200,
                double height = 60) {
    return QString("<TbwkBarCodeView Name=\"%1\" Left=\"10\" Top=\"5\" Width=\"%2\" "
                   "Height=\"%3\" %4/>")
        .arg(name)
        .arg(width)
        .arg(height)
        .arg(attributes);
}

struct BarCodeFixture : ::testing::Test {
    TbwkReport report;

    void load(const QByteArray& xml) {
        bw::test::loadBytes(report, xml);
        report.EngineOptions.NewSilentMode = simSilent;
    }
    // Returns null when no object has that name or it is not a barcode, which the tests catch with
    // ASSERT_TRUE.
    TbwkBarCodeView* find(const QString& name = "BarCode1") {
        return dynamic_cast<TbwkBarCodeView*>(report.FindObject(name));
    }
    // The object drawn alone at a scale on a white image of the page's size.
    static QImage drawn(TbwkBarCodeView& view, double scale, double offset = 0) {
        // The image covers 400 x 200 layout units times the scale, and the same scale and offset
        // go to both axes of Draw.
        QImage image(int(400 * scale), int(200 * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        view.Draw(canvas, scale, scale, offset, offset);
        return image;
    }
};

} // namespace

// Loads every non-default property, checks each one, then saves, reloads and saves again and
// requires identical bytes, so a second round trip changes nothing.
TEST_F(BarCodeFixture, TemplatesKeepEveryPropertyAndReloadToAFixedPoint) {
    load(pageTemplate(band(
        "TbwkReportTitle", "Title1", 0, 200, {},
        barcode("BarCode1", "BarType=\"bcQR\" QRLevel=\"qrLevelH\" Rotation=\"270\" Zoom=\"2.5\" "
                            "CalcCheckSum=\"False\" ShowText=\"False\" AutoSize=\"True\" "
                            "BackColor=\"65535\" Color=\"255\" Frame.Typ=\"15\" "
                            "Text=\"[bwkDBDataset1.&quot;单位名称&quot;]\" "
                            "Font.Name=\"Courier New\" ParentFont=\"False\"") +
            barcode("BarCode2", "Text=\"123\""))));
    ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    TbwkBarCodeView* b = find();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->BarType, bcQR);
    EXPECT_EQ(b->QRLevel, qrLevelH);
    EXPECT_EQ(b->Rotation(), 270);
    EXPECT_EQ(b->Zoom(), 2.5);
    EXPECT_FALSE(b->CalcCheckSum);
    EXPECT_FALSE(b->ShowText);
    EXPECT_TRUE(b->AutoSize);
    EXPECT_EQ(b->BackColor, 65535);
    EXPECT_EQ(b->Color, 255);
    EXPECT_EQ(b->Text, QString::fromUtf8("[bwkDBDataset1.\"单位名称\"]"));
    EXPECT_EQ(b->Font()->Name(), "Courier New");

    const QByteArray first = bw::test::savedBytes(report);
    TbwkReport again;
    bw::test::loadBytes(again, first);
    again.EngineOptions.NewSilentMode = simSilent;
    EXPECT_TRUE(again.Errors().isEmpty()) << again.Errors().join('\n').toStdString();
    EXPECT_EQ(bw::test::savedBytes(again).toStdString(), first.toStdString());
    // Defaults stay out of the file.
    const qsizetype second = first.indexOf("Name=\"BarCode2\"");
    ASSERT_GT(second, 0) << first.constData();
    // Cuts BarCode2's element from its Name up to the closing "/>" so that only its own attributes
    // are searched; BarCode2 sets only Text, so none of the listed names may appear there.
    const QByteArray plain = first.mid(second, first.indexOf("/>", second) - second);
    for (const char* absent : {"BarType", "Zoom", "Rotation", "ShowText", "CalcCheckSum", "QRLevel",
                               "BackColor", "Color", "AutoSize"})
        EXPECT_FALSE(plain.contains(absent)) << plain.constData();
}

// From the cases, a rotation of 100 becomes 90, -90 wraps to 270 and 720 to 0, and a zoom of 0 or
// 1e9 clamps to kMinZoom or kMaxZoom without an error. Only an unknown bar type or a non-numeric
// zoom adds an error, and the type stays bcCode128.
TEST_F(BarCodeFixture, OddTemplateValuesAreMendedOrReported) {
    struct Case {
        const char* attributes;
        int rotation;
        double zoom;
        bool errorLine;
    } cases[] = {
        {"Rotation=\"100\"", 90, 1, false},
        {"Rotation=\"-90\"", 270, 1, false},
        {"Rotation=\"720\"", 0, 1, false},
        {"Zoom=\"0\"", 0, TbwkBarCodeView::kMinZoom, false},
        {"Zoom=\"1e9\"", 0, TbwkBarCodeView::kMaxZoom, false},
        {"BarType=\"bcNoSuchType\"", 0, 1, true},
        {"Zoom=\"wide\"", 0, 1, true},
    };
    for (const Case& c : cases) {
        // Errors are cleared before each case so that each errorLine is judged on its own load.
        report.ClearErrors();
        load(pageTemplate(band("TbwkReportTitle", "Title1", 0, 100, {},
                               barcode("BarCode1", QString::fromLatin1(c.attributes)))));
        TbwkBarCodeView* b = find();
        ASSERT_TRUE(b) << c.attributes;
        EXPECT_EQ(b->Rotation(), c.rotation) << c.attributes;
        EXPECT_EQ(b->Zoom(), c.zoom) << c.attributes;
        EXPECT_EQ(b->BarType, bcCode128) << c.attributes;
        EXPECT_EQ(!report.Errors().isEmpty(), c.errorLine)
            << c.attributes << " " << report.Errors().join('\n').toStdString();
    }
}

TEST_F(BarCodeFixture, TheValueComesFromExpressionsOrFromAField) {
    bw::test::TempDir dir;
    bw::platform::SqlConnection c;
    c.database = dir.file("data.db");
    c.createFile = true;
    bw::platform::SqlDataset table(c, "select * from danwei");
    table.execute(QString::fromUtf8("create table danwei (\"单位名称\" varchar(50), n integer)"));
    table.execute("insert into danwei values ('A2024-0001', 42)");
    auto* source = bw::test::OpenDataSource(report, table, "bwkDBDataset1");
    // Locals are destroyed in reverse order, so this guard, declared after table, deletes the
    // source first.
    const auto release = qScopeGuard([source] { delete source; }); // before the table goes

    auto* b = new TbwkBarCodeView(&report);
    b->SetParent(&report);
    b->SetName("BarCode1");
    // Runs the print cycle once: GetData puts the evaluated value into Text, which is read before
    // AfterPrint puts the design text back.
    const auto value = [&](const QString& text) {
        b->Text = text;
        b->BeforePrint();
        b->GetData();
        const QString got = b->Text;
        b->AfterPrint();
        EXPECT_EQ(b->Text, text); // the design text comes back
        return got;
    };
    // Each bracket is evaluated and joined to the literal text: the two fields give A2024-0001 and
    // 42 and [2*3] gives 6, making "NOA2024-0001-42-6"; text with no brackets stays as it is.
    EXPECT_EQ(
        value(QString::fromUtf8("NO[bwkDBDataset1.\"单位名称\"]-[bwkDBDataset1.\"n\"]-[2*3]")),
        "NOA2024-0001-42-6");
    EXPECT_EQ(value("plain"), "plain");
    // Once a dataset and a field are bound, the value comes from the field and Text is not used.
    b->SetDataSet(source);
    b->DataField = QString::fromUtf8("单位名称");
    EXPECT_EQ(value("ignored while a field is bound"), "A2024-0001");
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
}

// Maps each bar's edges through the same transform the drawing uses: box left 7.3 plus the bar's
// symbol x times zoom 1.3, times the scale, plus offset 0.4, then rounded by ToDevicePixel. At
// scale 1, a bar starting at symbol x 0 lands at 7.7 before rounding.
TEST_F(BarCodeFixture, ModuleEdgesLieOnTheirOwnLayoutPositionsAtAnyScale) {
    auto* b = new TbwkBarCodeView(&report);
    b->SetParent(&report);
    b->SetBounds(7.3, 4, 300, 50);
    b->ShowText = false;
    b->Text = "Edge 2024";
    b->SetZoom(1.3);
    const TbwkBarCodeSymbol symbol = b->Symbol();
    ASSERT_TRUE(symbol.valid) << symbol.error.toStdString();
    for (double scale : {1.0, 300 / 96.0, 1.37}) {
        const double offset = 0.4;
        const QImage image = drawn(*b, scale, offset);
        // The dark runs across the middle of the bars, against each bar's own rounded edges.
        const int y = ToDevicePixel(offset + scale * 20);
        QList<std::pair<int, int>> runs;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (!runs.isEmpty() && runs.last().second == x)
                    runs.last().second = x + 1;
                else
                    runs.append({x, x + 1});
            }
        QList<std::pair<int, int>> expected;
        for (const QRectF& bar : symbol.bars) {
            const int left = ToDevicePixel(offset + scale * (7.3 + bar.left() * 1.3));
            const int right = ToDevicePixel(offset + scale * (7.3 + bar.right() * 1.3));
            // When one bar's rounded right edge equals the next bar's left edge the image shows
            // them as one run, so the expected list merges them the same way.
            if (!expected.isEmpty() && expected.last().second == left)
                expected.last().second = right; // bars that touch make one run
            else
                expected.append({left, right});
        }
        EXPECT_EQ(runs, expected) << "scale " << scale;
    }
}

// With zoom 2, AutoSize sets the box's length across the bars to symbol.width * 2 and leaves the
// bar height alone: that length is the width when upright and the height at 90 degrees. A square
// QR symbol takes both sides from its size.
TEST_F(BarCodeFixture, AutoSizeFitsTheBoxToTheSymbolInEachRotation) {
    auto* b = new TbwkBarCodeView(&report);
    b->SetParent(&report);
    b->SetBounds(0, 0, 10, 60);
    b->Text = "12345678";
    b->SetZoom(2);
    b->AutoSize = true;
    const TbwkBarCodeSymbol symbol = b->Symbol();
    b->ApplyAutoSize();
    EXPECT_DOUBLE_EQ(b->Width(), symbol.width * 2);
    EXPECT_DOUBLE_EQ(b->Height(), 60); // bars keep the height they are given
    b->SetRotation(90);
    b->SetBounds(0, 0, 60, 10);
    b->ApplyAutoSize();
    EXPECT_DOUBLE_EQ(b->Width(), 60);
    EXPECT_DOUBLE_EQ(b->Height(), symbol.width * 2);

    b->BarType = bcQR;
    b->SetRotation(0);
    b->ApplyAutoSize();
    const TbwkBarCodeSymbol qr = b->Symbol();
    EXPECT_DOUBLE_EQ(b->Width(), qr.width * 2);
    EXPECT_DOUBLE_EQ(b->Height(), qr.height * 2);
    EXPECT_EQ(qr.width, qr.height);

    // A turned symbol covers the same ink, across instead of down.
    b->AutoSize = false;
    b->BarType = bcCode128;
    b->ShowText = false;
    // Restores a Code128 box with the earlier symbol's width so that the upright and turned
    // drawings cover the same bars; ShowText off keeps text out of the black count.
    b->SetBounds(0, 0, symbol.width * 2, 60);
    const int upright = bw::test::CountPixels(drawn(*b, 1), qRgb(0, 0, 0));
    b->SetRotation(270);
    b->SetBounds(0, 0, 60, symbol.width * 2);
    const QImage turned = drawn(*b, 1);
    EXPECT_EQ(bw::test::CountPixels(turned, qRgb(0, 0, 0)), upright);
    // The bars lie across: ink changes down the box, never along a row of it.
    const auto changes = [&](QPoint from, QPoint step, int count) {
        int n = 0;
        for (int i = 1; i < count; ++i)
            n += turned.pixel(from + step * i) != turned.pixel(from + step * (i - 1));
        return n;
    };
    // Down column 30 the turned bars alternate, giving more than 20 changes, while every seventh
    // row across the 60-wide box stays one colour.
    EXPECT_GT(changes(QPoint(30, 0), QPoint(0, 1), int(symbol.width * 2)), 20);
    for (int y = 0; y < int(symbol.width * 2); y += 7)
        EXPECT_EQ(changes(QPoint(0, y), QPoint(1, 0), 60), 0) << y;
}

// Each bad value must add exactly one error that starts with the object's name and names the
// reason, and must draw a red cross with no black bars; calling GetData twice checks that a
// repeated value is not reported twice.
TEST_F(BarCodeFixture, ABadValueDrawsAnErrorMarkAndAddsOneLineNamingTheObject) {
    struct Case {
        TbwkBarCodeType type;
        bool calcCheckSum;
        QString value;
        const char* reason;
    } cases[] = {
        {bcEAN13, true, "59012341234A", "Invalid character"},
        {bcEAN13, true, "12345678901234", "too long"},
        {bcEAN13, false, "5901234123458", "check digit"},
        {bcITF, true, "12AB", "Invalid character"},
        {bcCode128, true, QString::fromUtf8("中文"), "Error"},
        {bcQR, true, QString(8000, u'x'), "too long"},
        {bcCode39, true, QString(), "no data"},
    };
    auto* b = new TbwkBarCodeView(&report);
    b->SetParent(&report);
    b->SetName("BarCode7");
    b->SetBounds(10, 10, 200, 60);
    for (const Case& c : cases) {
        report.ClearErrors();
        b->BarType = c.type;
        b->CalcCheckSum = c.calcCheckSum;
        b->Text = c.value;
        b->BeforePrint();
        b->GetData();
        b->GetData(); // the same value again is not a second line
        ASSERT_EQ(report.Errors().size(), 1) << c.reason;
        EXPECT_TRUE(report.Errors().first().startsWith("BarCode7: ")) << c.reason;
        EXPECT_TRUE(report.Errors().first().contains(c.reason, Qt::CaseInsensitive))
            << report.Errors().first().toStdString();
        // The image is drawn before AfterPrint, while the bad value is still in Text.
        const QImage image = drawn(*b, 1);
        b->AfterPrint();
        EXPECT_GT(bw::test::CountPixels(image, qRgb(255, 0, 0)), 200) << c.reason; // the red cross
        EXPECT_EQ(bw::test::CountPixels(image, qRgb(0, 0, 0)), 0) << c.reason;     // and no bars
    }
    // Good values draw bars and no mark.
    report.ClearErrors();
    // CalcCheckSum is still true from the last case, and these twelve digits pass, so there is no
    // error, no red and over 1000 black pixels.
    b->BarType = bcEAN13;
    b->Text = "590123412345";
    b->GetData();
    EXPECT_TRUE(report.Errors().isEmpty());
    const QImage image = drawn(*b, 1);
    EXPECT_EQ(bw::test::CountPixels(image, qRgb(255, 0, 0)), 0);
    EXPECT_GT(bw::test::CountPixels(image, qRgb(0, 0, 0)), 1000);
}

// A bad code in the middle record makes PrepareReport return false with one error naming the
// object and the value, yet all three records and the summary are still prepared.
TEST_F(BarCodeFixture, APreparationWithABadRecordGoesOnToTheEnd) {
    RegisterReportEngine();
    bw::test::TempDir dir;
    bw::platform::SqlConnection c;
    c.database = dir.file("data.db");
    c.createFile = true;
    bw::platform::SqlDataset table(c, "select * from codes");
    table.execute("create table codes (code varchar(20))");
    for (const char* code : {"590123412345", "59012X", "400638133393"})
        table.execute(QString("insert into codes values ('%1')").arg(code));
    TbwkDBDataset source;
    source.SetName("Codes");
    source.SetDataSet(&table);
    load(pageTemplate(
        band("TbwkMasterData", "MasterData1", 10, 80, " DataSetName=\"Codes\"",
             barcode("BarCode1", "BarType=\"bcEAN13\" Text=\"[Codes.&quot;code&quot;]\"")) +
        band("TbwkReportSummary", "Summary1", 100, 20, {}, bw::test::memo("End", "end"))));
    ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    report.DataSets().Add()->SetDataSet(&source);
    EXPECT_FALSE(report.PrepareReport());
    ASSERT_EQ(report.Errors().size(), 1) << report.Errors().join('\n').toStdString();
    EXPECT_TRUE(report.Errors().first().contains("BarCode1: \"59012X\""))
        << report.Errors().first().toStdString();
    // Every record and the summary after them were prepared.
    TbwkPreviewPages& pages = PreparedPages(report);
    int records = 0, summaries = 0;
    QStringList values; // as the stored pages keep them
    // Counts bands by name across every prepared page and collects the text each stored barcode
    // keeps, which is the raw code, the bad one included.
    for (int p = 0; p < pages.Count(); ++p)
        if (TbwkReportPage* page = pages.GetPage(p))
            for (TbwkComponent* object : page->AllObjects()) {
                records += object->Name() == "MasterData1";
                summaries += object->Name() == "Summary1";
                if (auto* stored = dynamic_cast<TbwkBarCodeView*>(object)) {
                    values << stored->Text;
                    EXPECT_EQ(stored->BarType, bcEAN13);
                }
            }
    EXPECT_EQ(records, 3);
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(values, QStringList({"590123412345", "59012X", "400638133393"}));
    // The dataset entry refers to source, a local, so it is removed before source and table are
    // destroyed.
    report.DataSets().Clear();
}

// The script changes each property through its script name. From rotation 0, zoom 1 and ShowText
// on, it yields 180, 3 and false, and Text becomes the class name with " QR" added because BarType
// was set to bcQR first.
TEST_F(BarCodeFixture, ScriptsSeeTheClassAndItsProperties) {
    load(pageTemplate(
        band("TbwkReportTitle", "Title1", 0, 100, {}, barcode("BarCode1", "Text=\"1\""))));
    report.ScriptText =
        QStringList{"procedure Change(Sender: TObject);",
                    "begin",
                    "  BarCode1.BarType := bcQR;",
                    "  BarCode1.QRLevel := qrLevelQ;",
                    "  BarCode1.Rotation := BarCode1.Rotation + 180;",
                    "  BarCode1.Zoom := BarCode1.Zoom * 3;",
                    "  BarCode1.ShowText := not BarCode1.ShowText;",
                    "  BarCode1.Text := BarCode1.ClassName;",
                    "  if BarCode1.BarType = bcQR then BarCode1.Text := BarCode1.Text + ' QR';",
                    "end;",
                    "begin end."};
    ASSERT_TRUE(report.PrepareScript()) << report.Errors().join('\n').toStdString();
    TbwkBarCodeView* b = find();
    ASSERT_TRUE(b);
    // Runs the script's Change procedure with the barcode as Sender.
    report.DoNotifyEvent(b, "Change", true);
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(b->BarType, bcQR);
    EXPECT_EQ(b->QRLevel, qrLevelQ);
    EXPECT_EQ(b->Rotation(), 180);
    EXPECT_EQ(b->Zoom(), 3);
    EXPECT_FALSE(b->ShowText);
    EXPECT_EQ(b->Text, "TbwkBarCodeView QR");
}
