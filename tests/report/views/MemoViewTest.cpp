// The text object: expressions between delimiters, formats, hidden zeros, repeated values,
// measuring, splitting and drawing.
#include "platform/Canvas.h"
#include "platform/SqlDataset.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"

#include "support/OpenDataSource.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

struct MemoFixture : ::testing::Test {
    TbwkReport report;
    TbwkMemoView* memo = nullptr;
    void SetUp() override {
        report.EngineOptions.NewSilentMode = simSilent;
        memo = new TbwkMemoView(&report);
        memo->SetParent(&report);
        memo->SetName("Memo1");
        memo->SetBounds(0, 0, 200, 60);
    }
    // Puts the memo where templates keep text objects: on a band of a page.
    void putOnABand() {
        auto* page = new TbwkReportPage(&report);
        page->SetParent(&report);
        page->SetName("Page1");
        auto* band = new TbwkMasterData(&report);
        band->SetParent(page);
        band->SetName("Band1");
        memo->SetParent(band);
    }
    // The memo's text after GetData, lines joined by "|".
    QString expand(const QString& text) {
        memo->SetObjectText(text);
        memo->BeforePrint();
        memo->GetData();
        const QString result = memo->Memo.join(u'|');
        memo->AfterPrint();
        return result;
    }
};

} // namespace

TEST_F(MemoFixture, ExpressionsBetweenDelimitersAreExpandedAndFormatted) {
    struct Case {
        const char* delimiters;
        QString text;
        QString expanded;
    } cases[] = {
        {"[,]", "Total: [1+1] <b>kept</b>", "Total: 2 <b>kept</b>"},
        {"<%,%>", "<%1+1%> and [1+1]", "2 and [1+1]"},
        {"[,]", "[ 'a]b' ]", "a]b"}, // a quoted bracket does not end the expression
        {"[,]", "[3.5 #n%2,2f]", "3,50"},
        {"[,]", "[1=1 #bNo,Yes]|[1=2 #bNo,Yes]", "Yes|No"},
        {"[,]", "[TotalPages#] of [COPYNAME#]", "[TotalPages#] of [CopyName#]"},
        {"[,]", "open [1+ and no close", "open [1+ and no close"},
        {"[,]", "one\r\ntwo [2*2]", "one|two 4"},
    };
    for (const Case& c : cases) {
        memo->ExpressionDelimiters = QString::fromLatin1(c.delimiters);
        EXPECT_EQ(expand(c.text), c.expanded) << c.text.toStdString();
    }
    EXPECT_EQ(memo->ObjectText(), "one\r\ntwo [2*2]\r\n"); // the design text comes back
}

TEST_F(MemoFixture, TheReportsTimeShowsAsATimeOfDay) {
    TbwkEngineState& state = report.CalcContext().EngineState();
    state.StartDate = 46370; // 2026/12/14
    state.StartTime = (2 * 3600 + 6 * 60 + 3) / 86400.0;
    EXPECT_EQ(expand("[Date] [Time]"), "2026/12/14 2:06:03");
    // A display format still sees the time as a date value.
    EXPECT_EQ(expand("[Time #dhh:nn]"), "02:06");
}

TEST_F(MemoFixture, HiddenZerosAndSuppressedRepeats) {
    memo->HideZeros = true;
    EXPECT_EQ(expand("[0]"), "");
    EXPECT_EQ(expand("['0']"), "0"); // a text is no number
    memo->HideZeros = false;
    memo->SuppressRepeated = true;
    EXPECT_EQ(expand("[1+1]"), "2");
    EXPECT_EQ(expand("[1+1]"), ""); // the same value again
    memo->LastMemoValue.reset();    // as the engine does at a new page
    EXPECT_EQ(expand("[1+1]"), "2");
}

TEST_F(MemoFixture, DisplayFormatsOfEveryKind) {
    struct Case {
        TbwkFormatKind kind;
        const char* format;
        const char* decimal;
        bw::ScriptValue value;
        QString text;
    } cases[] = {
        {fkNumeric, "%2.2f", ",", bw::ScriptValue(3.5), "3,50"},
        {fkNumeric, "#,##0.00", "", bw::ScriptValue(1234.5), "1,234.50"},
        {fkNumeric, "%d", "", bw::ScriptValue(int32_t(42)), "42"},
        {fkBoolean, "No,Yes", "", bw::ScriptValue(true), "Yes"},
        {fkBoolean, "No,Yes", "", bw::ScriptValue(false), "No"},
        {fkDateTime, "yyyy-mm-dd", "", bw::ScriptValue::date(36526), "2000-01-01"},
        {fkNumeric, "%d", "", bw::ScriptValue(QStringLiteral("abc")), "abc"}, // never fails
        {fkText, "", "", bw::ScriptValue::null(), ""},
    };
    for (const Case& c : cases) {
        TbwkFormat format;
        format.Kind = c.kind;
        format.FormatStr = QString::fromLatin1(c.format);
        format.DecimalSeparator = QString::fromLatin1(c.decimal);
        EXPECT_EQ(format.FormatValue(c.value), c.text) << c.format;
    }
}

TEST_F(MemoFixture, HeightWidthAndSplitting) {
    memo->SetObjectText("one\r\ntwo\r\nthree");
    const double pitch = 83 / 6.25 + 2; // 10-point font, LineSpacing 2
    EXPECT_EQ(memo->CalcHeight(), std::round(3 * pitch + 2 * memo->GapY));
    EXPECT_GT(memo->CalcWidth(), 2 * memo->GapX);

    // Ten lines, room for four: four now, six on the next part.
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("line %1").arg(i);
    memo->SetObjectText(ten.join("\r\n"));
    memo->SetHeight(4 * pitch + 2 * memo->GapY);
    memo->StartParts();
    memo->NextPart();
    EXPECT_EQ(memo->Memo.size(), 4);
    EXPECT_EQ(memo->Memo.first(), "line 1");
    EXPECT_FALSE(memo->LastParaBreak); // cut between paragraphs
    memo->FirstParaBreak = memo->LastParaBreak;
    memo->SetHeight(1000);
    memo->NextPart();
    EXPECT_EQ(memo->Memo.size(), 6);
    EXPECT_EQ(memo->Memo.first(), "line 5");
    EXPECT_TRUE(memo->RemainingText().isEmpty());
}

// Splitting carries on from where the last part ended: every part is the one a fresh split of
// the text still to print gives, with the same paragraph break at its end.
TEST_F(MemoFixture, EachPartIsWhatAFreshSplitOfTheRestGives) {
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << (i % 7 == 3 ? QString()
                             : QStringLiteral("<b>line</b> %1 <font color=\"#FF0000\">红色 的 文字 "
                                              "and <i>more words</i> to wrap</font> %1")
                                   .arg(i));
    memo->AllowHTMLTags = true;
    memo->SetObjectText(lines.join("\r\n"));
    memo->SetHeight(90);
    TbwkMemoView fresh(&report);
    fresh.AllowHTMLTags = true;
    fresh.SetBounds(0, 0, memo->Width(), memo->Height());

    memo->StartParts();
    QString rest = memo->ObjectText();
    int parts = 0;
    while (!rest.isEmpty()) {
        ASSERT_LT(++parts, 1000);
        fresh.SetObjectText(rest);
        fresh.StartParts();
        fresh.NextPart();
        memo->NextPart();
        ASSERT_EQ(memo->Memo, fresh.Memo) << "part " << parts;
        EXPECT_EQ(memo->LastParaBreak, fresh.LastParaBreak) << "part " << parts;
        rest = fresh.RemainingText();
        ASSERT_EQ(memo->RemainingText(), rest) << "part " << parts;
    }
    EXPECT_GT(parts, 50);
}

TEST_F(MemoFixture, TemplatesCarryTheTextAndTheOptions) {
    putOnABand();
    memo->SetObjectText(QString::fromUtf8("单位名称\r\n[1+1]"));
    memo->HAlign = haCenter;
    memo->GapX = 5;
    memo->DisplayFormat().Kind = fkNumeric;
    const QByteArray saved = bw::test::savedBytes(report);
    EXPECT_TRUE(saved.contains("HAlign=\"haCenter\"")) << saved.constData();
    EXPECT_TRUE(saved.contains("GapX=\"5\""));
    EXPECT_FALSE(saved.contains("GapY=")); // at its default
    EXPECT_TRUE(saved.contains("DisplayFormat.Kind=\"fkNumeric\""));
    TbwkReport back;
    back.EngineOptions.NewSilentMode = simSilent;
    bw::test::loadBytes(back, saved);
    auto* copy = dynamic_cast<TbwkMemoView*>(back.FindObject("Memo1"));
    ASSERT_NE(copy, nullptr) << back.Errors().join('\n').toStdString();
    EXPECT_EQ(copy->Memo, QStringList({QString::fromUtf8("单位名称"), "[1+1]"}));
    EXPECT_EQ(copy->HAlign, haCenter);
    EXPECT_EQ(copy->GapX, 5);
}

TEST_F(MemoFixture, AFontThatIsNotInstalledIsToldOnceAndStillDraws) {
    memo->SetObjectText("text");
    bw::report::TbwkFont font;
    font.SetName("No Such Face");
    memo->SetFont(font);
    memo->CalcHeight();
    memo->CalcHeight();
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors().first().contains("No Such Face"));
    EXPECT_GT(memo->CalcWidth(), 2 * memo->GapX); // measured with the face that stands in
}

TEST_F(MemoFixture, DrawingShowsTheTextInsideTheFrame) {
    memo->SetObjectText("WWWW");
    memo->Frame().Typ = 15;
    QImage image(220, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        memo->Draw(canvas, 1, 1, 0, 0);
    }
    EXPECT_EQ(image.pixel(0, 30), qRgb(0, 0, 0)); // the frame
    int ink = 0;
    for (int y = 2; y < 20; ++y)
        for (int x = 3; x < 60; ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20); // the text, inside the gaps
    EXPECT_EQ(image.pixel(150, 40), qRgb(255, 255, 255));
}

TEST_F(MemoFixture, ClippedTextStaysInsideItsRectangleAndUnclippedTextRunsOver) {
    // Five lines in a box of about two: only a clipped memo keeps its ink inside.
    memo->SetBounds(10, 10, 200, 30);
    memo->SetObjectText("WWWW\r\nWWWW\r\nWWWW\r\nWWWW\r\nWWWW");
    const auto inkBelowTheBox = [this](bool clipped) {
        memo->Clipped = clipped;
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
            memo->Draw(canvas, 1, 1, 0, 0);
        }
        int ink = 0;
        for (int y = 41; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    EXPECT_EQ(inkBelowTheBox(true), 0);
    EXPECT_GT(inkBelowTheBox(false), 50);
}

TEST_F(MemoFixture, BadTextsAndSettingsLayOutSomethingOrNothingWithoutHarm) {
    memo->AllowHTMLTags = true;
    const QString megabyte(1 << 20, u'x');
    struct Case {
        QString text;
        double width, height;
        int rotation;
    } cases[] = {
        {"<b>unclosed <i>tags <font color=\"#GGHHII\">junk <font color=>", 200, 60, 0},
        {"<b></b><i></i><u></u>", 200, 60, 0}, // only tags
        {"text in no room", 0, 0, 0},          // zero bounds
        {"text in negative room", -50, -20, 0},
        {"turned", 200, 60, 725}, // stored modulo 360
        {"turned back", 200, 60, -90},
        {megabyte, 200, 60, 0},                                // 1 MB on one line
        {"[1 #n%1000000000.2f] [2 #n%%%] [3 #d]", 200, 60, 0}, // formats of junk
    };
    for (const Case& c : cases) {
        memo->SetObjectText(c.text);
        memo->SetBounds(0, 0, c.width, c.height);
        memo->SetRotation(c.rotation);
        memo->BeforePrint();
        memo->GetData();
        memo->CalcHeight();
        memo->CalcWidth();
        QImage image(100, 100, QImage::Format_RGB32);
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        memo->Draw(canvas, 1, 1, 0, 0);
        memo->AfterPrint();
        EXPECT_GE(memo->Rotation(), 0);
        EXPECT_LT(memo->Rotation(), 360);
    }
}

TEST_F(MemoFixture, TheVoucherScriptShrinksAFontUntilTheTextFits) {
    // The voucher template's Memo1OnAfterData: 24 points, smaller when the text is too wide.
    putOnABand();
    memo->SetBounds(2.57, 46.47, 302.36, 15.12);
    memo->SetObjectText("636170930-1000000000000000000001");
    report.ScriptText =
        QStringList{"procedure Memo1OnAfterData(Sender: TObject);",
                    "begin",
                    "  Memo1.Font.Size := 24;",
                    "  if Memo1.CalcWidth > Memo1.Width - Memo1.GapX*2 then",
                    "    Memo1.Font.Size := Trunc(Memo1.Font.Size*((Memo1.Width-Memo1.GapX*2)/"
                    "Memo1.CalcWidth));",
                    "end;",
                    "begin end."};
    ASSERT_TRUE(report.PrepareScript()) << report.Errors().join('\n').toStdString();
    report.DoNotifyEvent(memo, "Memo1OnAfterData", true);
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    EXPECT_LT(memo->Font()->Size(), 24);
    EXPECT_GT(memo->Font()->Size(), 6);
    EXPECT_LE(memo->CalcWidth(), memo->Width());

    memo->SetObjectText("short");
    report.DoNotifyEvent(memo, "Memo1OnAfterData", true);
    EXPECT_EQ(memo->Font()->Size(), 24); // fits at full size
}

TEST_F(MemoFixture, ADataFieldMemoShowsItsFieldAndHighlightsAndAutoWidthFollowTheText) {
    bw::test::TempDir dir;
    bw::platform::SqlConnection c;
    c.database = dir.file("data.db");
    c.createFile = true;
    bw::platform::SqlDataset table(c, "select * from danwei");
    table.execute("create table danwei (\"单位名称\" varchar(50), Qty integer)");
    table.execute("insert into danwei values ('636170930-1', 0)");
    auto* source = bw::test::OpenDataSource(report, table, "bwkDBDataset1");
    const auto release = qScopeGuard([source] { delete source; }); // before the table goes
    ASSERT_TRUE(report.PrepareScript()); // the script variables Value and Self

    memo->SetDataSet(source);
    memo->DataField = QString::fromUtf8("单位名称");
    memo->Highlight().Condition = "Value = '636170930-1'";
    memo->Highlight().Color = 0x00FFFF;
    expand(QString());
    EXPECT_EQ(memo->Memo, QStringList({"636170930-1"}));
    EXPECT_EQ(memo->Value.toWideString(), "636170930-1");
    EXPECT_TRUE(memo->Highlight().Active);

    memo->DataField = "Qty";
    memo->HideZeros = true;
    memo->Highlight().Condition = "Value > 0";
    expand(QString());
    EXPECT_TRUE(memo->Memo.join(QString()).isEmpty()); // a zero number is hidden
    EXPECT_FALSE(memo->Highlight().Active);

    // AutoWidth: the width follows the text, the right edge stays for right alignment.
    TbwkMemoView* wide = new TbwkMemoView(&report);
    wide->SetParent(&report);
    wide->SetBounds(100, 0, 300, 20);
    wide->AutoWidth = true;
    wide->HAlign = haRight;
    wide->SetObjectText("short");
    QImage image(500, 50, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        wide->Draw(canvas, 1, 1, 0, 0);
    }
    EXPECT_LT(wide->Width(), 100);
    EXPECT_NEAR(wide->Left() + wide->Width(), 400, 1e-9);
}

TEST_F(MemoFixture, BinaryTextFieldsAreReadInTheCodePageOfTheFontsCharacterSet) {
    bw::test::TempDir dir;
    bw::platform::SqlConnection c;
    c.database = dir.file("data.db");
    c.createFile = true;
    bw::platform::SqlDataset table(c, "select * from notes");
    // The same blob column holds 1251 bytes, GBK bytes and UTF-8 bytes; a memo column text.
    table.execute("create table notes (body blob, remark memo)");
    table.execute(QString::fromUtf8("insert into notes values (x'CFF0E8E2E5F2', '你好')"));
    table.execute("insert into notes values (x'C4E3BAC3', null)");
    table.execute("insert into notes values (x'E4BDA0E5A5BD', null)");
    auto* source = new TbwkDBDataset(&report);
    const auto release = qScopeGuard([source] { delete source; });
    source->SetName("notes");
    source->SetDataSet(&table);
    report.DataSets().Add()->SetDataSet(source);
    source->BeginRun();
    source->Open();
    source->First();
    memo->SetDataSet(source);
    memo->DataField = "body";

    memo->Font()->SetCharset(204); // Cyrillic: code page 1251
    EXPECT_EQ(expand(QString()), QString::fromUtf8("Привет"));
    memo->UseDefaultCharset = true; // the set is ignored: the bytes are not UTF-8, so GBK
    EXPECT_NE(expand(QString()), QString::fromUtf8("Привет"));
    memo->DataField = "remark"; // text the database holds as text is never converted
    memo->UseDefaultCharset = false;
    EXPECT_EQ(expand(QString()), QString::fromUtf8("你好"));

    memo->DataField = "body";
    memo->Font()->SetCharset(1);
    source->Next();
    EXPECT_EQ(expand(QString()), QString::fromUtf8("你好")); // GBK bytes, the system code page
    source->Next();
    EXPECT_EQ(expand(QString()), QString::fromUtf8("你好")); // valid UTF-8 reads as UTF-8
}

TEST_F(MemoFixture, TextThatDoesNotFitFlowsIntoTheNextMemo) {
    auto* next = new TbwkMemoView(&report);
    next->SetParent(&report);
    next->SetName("Memo2");
    const double pitch = 83 / 6.25 + 2;
    memo->SetHeight(2 * pitch + 2 * memo->GapY);
    memo->SetFlowTo(next);
    memo->SetFlowTo(memo); // never into itself
    EXPECT_EQ(memo->FlowTo(), nullptr);
    memo->SetFlowTo(next);
    EXPECT_EQ(expand("one\r\ntwo\r\n[1+2]\r\nfour"), "one|two");
    EXPECT_EQ(next->Memo, QStringList({"3", "four"}));
    EXPECT_FALSE(next->AllowExpressions);
    delete next; // a freed target unbinds
    EXPECT_EQ(memo->FlowTo(), nullptr);
}

TEST_F(MemoFixture, RuledLinesStopAtTheVisibleAreaHoweverTallTheMemoIs) {
    memo->SetObjectText("one\r\ntwo\r\nthree");
    memo->Underlines = true;
    // The memo drawn on a page of 220 × 300 pixels, or recorded with that page as its clip.
    const auto drawnOnPage = [this](double height) {
        memo->SetBounds(0, 0, 200, height);
        QImage image(220, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        memo->Draw(canvas, 1, 1, 0, 0);
        return image;
    };
    const auto recordedSize = [this](double height) {
        memo->SetBounds(0, 0, 200, height);
        QPicture picture;
        {
            QPainter painter(&picture);
            bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
            canvas.intersectClip(QRect(0, 0, 220, 300));
            memo->Draw(canvas, 1, 1, 0, 0);
        }
        return picture.size();
    };
    const QImage page = drawnOnPage(300);
    int rules = 0;
    for (int y = 0; y < 300; ++y)
        rules += page.pixel(150, y) != qRgb(255, 255, 255);
    EXPECT_GT(rules, 10); // a rule under every line pitch down the page
    EXPECT_EQ(drawnOnPage(1e6), page);
    EXPECT_LT(recordedSize(1e6), recordedSize(300) + 200); // no rules off the page

    // A line pitch of nothing or less rules nothing (it would never get down the box), one of
    // less than a pixel rules every row once.
    for (double spacing : {-1000.0, -83 / 6.25, -83 / 6.25 + 1e-9}) {
        memo->LineSpacing = spacing;
        const QImage ruled = drawnOnPage(1e6);
        EXPECT_EQ(ruled.pixel(150, 299) == qRgb(0, 0, 0), spacing > -83 / 6.25) << spacing;
    }
}
