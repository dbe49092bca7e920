/*
 * Tests the voucher window TForm1 run on a temporary app folder: its layout and tab order, the
 * buttons that create, count and clear voucher records, the goods list and settings kept across
 * restarts, startup with unreadable files, the dataset the report reads, and the preview, print
 * dialog and designer that its buttons open. TForm1Test swaps in recording UI services, so
 * messages are collected and questions are answered from a queue instead of shown.
 * TForm1PreviewTest also registers the report engine and the preview windows, and TForm1DesignTest
 * replaces those windows with the designer's. Modal windows are driven from the event loop by 20
 * ms timers that find the window, act on it and close it, and a 60-second single-shot timer closes
 * what is left.
 */
#include "app/voucher/TForm1.h"
#include "app/voucher/VoucherReport.h"
#include "app/voucher/VoucherTable.h"
#include "controls/TFlatButton.h"
#include "controls/TFlatEdit.h"
#include "controls/TFlatMemo.h"
#include "core/TextCodec.h"
#include "designer/TbwkDesignerForm.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "platform/UiServices.h"
#include "preview/PreviewWindows.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkPreviewForm.h"
#include "preview/TbwkPrintDialog.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/printing/TbwkPrinters.h"
#include "report/views/TbwkMemoView.h"
#include "support/CupsScheduler.h"
#include "support/RecordingUiServices.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace bw;
using bw::voucher::TForm1;

namespace {

// Shared fixture: every test gets a fresh folder and recording UI services, so what TForm1 would
// show in a message box ends up in ui() for checking.
class TForm1Test : public ::testing::Test {
protected:
    void SetUp() override {
        // setUi hands back the services it replaces; keeping them lets TearDown put them back for
        // the next test.
        previous_ = platform::setUi(std::make_unique<platform::RecordingUiServices>());
    }
    void TearDown() override { platform::setUi(std::move(previous_)); }
    platform::RecordingUiServices& ui() {
        // The downcast holds only between SetUp and TearDown, while the recording services are the
        // installed ones.
        return static_cast<platform::RecordingUiServices&>(platform::ui());
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    // Passed to TForm1 as its app folder, so config.txt, setup.ini, data.db and A416.bwt are read
    // and written here and nowhere else.
    test::TempDir dir;

private:
    std::unique_ptr<platform::UiServices> previous_;
};

} // namespace

TEST_F(TForm1Test, LayoutMatchesTheDesign) {
    TForm1 form(dir.path());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form.size(), QSize(361, 322));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.font().pixelSize(), 12);

    struct Expected {
        QWidget* widget;
        QRect geometry;
        QString caption;
    } expected[] = {
        {form.FlatMemo1, {104, 8, 249, 81}, {}},
        {form.FlatEdit4, {104, 96, 250, 18}, "提货单号前缀："},
        {form.FlatEdit5, {104, 120, 250, 18}, "提货单号后缀："},
        {form.FlatEdit6, {104, 144, 250, 18}, "数量："},
        {form.FlatEdit7, {104, 168, 250, 18}, "有效期："},
        {form.FlatButton8, {176, 200, 80, 25}, "创建数据库"},
        {form.FlatButton5, {272, 200, 80, 25}, "统计数据"},
        {form.FlatButton2, {176, 240, 80, 25}, "清空数据库"},
        {form.FlatButton3, {272, 240, 80, 25}, "打印预览"},
        {form.FlatButton7, {176, 280, 80, 25}, "模板修改"},
        {form.FlatButton4, {272, 280, 80, 25}, "退出软件"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(e.widget->geometry(), e.geometry) << e.widget->objectName().toStdString();
        if (auto* edit = qobject_cast<controls::TFlatEdit*>(e.widget)) {
            // The label returned by ticket() carries the caption of each edit; the memo and
            // buttons go through the other branch or none.
            EXPECT_EQ(edit->ticket()->text(), e.caption);
            // The caption ends 3 pixels left of the edit, centred on it.
            EXPECT_EQ(edit->ticket()->geometry().right() + 1 + 3, edit->x());
            // Together with the 18-pixel edit height this puts the 12-pixel caption 3 pixels below
            // the edit's top.
            EXPECT_EQ(edit->ticket()->height(), 12);
        } else if (auto* button = qobject_cast<controls::TFlatButton*>(e.widget)) {
            EXPECT_EQ(button->caption(), e.caption);
        }
    }
    EXPECT_EQ(form.Label3->pos(), QPoint(40, 9));
    EXPECT_EQ(form.Label3->text(), "商品明细：");
    EXPECT_EQ(form.Label1->pos(), QPoint(40, 200));
    EXPECT_EQ(form.Label1->text().split('\n'),
              QStringList({"使用说明：", "1、清空原数据库数据", "2、录入商品明细", "3、创建数据库",
                           "4、打印预览"}));
    EXPECT_EQ(form.Label2->pos(), QPoint(48, 272));
    EXPECT_EQ(form.Label2->text().split('\n').size(), 2);

    // Tab order: memo, the four edits, then the buttons in the order of the design.
    QWidget* order[] = {form.FlatMemo1,   form.FlatEdit4,   form.FlatEdit5,   form.FlatEdit6,
                        form.FlatEdit7,   form.FlatButton8, form.FlatButton5, form.FlatButton2,
                        form.FlatButton3, form.FlatButton7, form.FlatButton4};
    // Walks the focus chain past widgets without Qt::TabFocus (such as the labels) and so finds
    // where Tab really goes next.
    auto nextTabStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    // Starts at 1 so each widget is compared with the one after it; the streamed index names the
    // pair that failed.
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(nextTabStop(order[i - 1]), order[i]) << i;
    // BW_SCREENSHOT=FILE saves the window's look for a person to check.
    if (qEnvironmentVariableIsSet("BW_SCREENSHOT")) {
        form.show();
        form.grab().save(qEnvironmentVariable("BW_SCREENSHOT"));
    }
    // First start: design-time texts, no message.
    EXPECT_EQ(form.FlatEdit4->text(), "636170930-");
    EXPECT_EQ(form.FlatEdit7->text(), "2018年2月7日—2018年3月24日");
    // A first start on an empty folder must raise no message at all.
    EXPECT_TRUE(ui().texts().isEmpty());
}

TEST_F(TForm1Test, ButtonsCreateCountAndClear) {
    TForm1 form(dir.path());
    form.show();
    form.FlatEdit5->setText("7");
    form.FlatEdit6->setText("3");
    click(form.FlatButton8);
    click(form.FlatButton5);
    form.FlatEdit6->setText("0");
    click(form.FlatButton8);
    click(form.FlatButton5);
    click(form.FlatButton2); // clearing a full table shows nothing
    click(form.FlatButton2);
    click(form.FlatButton5);
    form.FlatEdit6->clear();
    click(form.FlatButton8);
    // Traced from the texts: 3 in 数量 adds 4 records, then 0 adds 1 more for 5; the first clear
    // empties the table silently, the second finds nothing, the count is 0, and an empty 数量 is
    // rejected with the integer error.
    EXPECT_EQ(ui().texts(), QStringList({"数据库创建成功！", "共有4条数据！", "数据库创建成功！",
                                         "共有5条数据！", "没有需要清除的数据！", "共有0条数据！",
                                         "'' is not a valid integer value"}));
    EXPECT_EQ(ui().shown().front().icon, platform::MessageIcon::Information);
    // The rejected create added nothing, so the table is still empty from the clear.
    EXPECT_EQ(form.table().count(), 0);
    // The preview and the designer are there.
    EXPECT_TRUE(form.FlatButton3->isEnabled());
    EXPECT_TRUE(form.FlatButton7->isEnabled());
}

TEST_F(TForm1Test, GoodsAndSettingsSurviveARestart) {
    {
        TForm1 form(dir.path());
        form.show();
        form.FlatMemo1->setLines({"可乐 2瓶", "薯片 1袋"});
        form.FlatEdit4->setText("A-");
        form.FlatEdit5->setText("12");
        form.FlatEdit6->setText("5");
        form.FlatEdit7->setText(" 长期有效 ");
        click(form.FlatButton4); // 退出软件 closes and saves
        EXPECT_FALSE(form.isVisible());
    }
    // The goods are written as UTF-8 with CRLF after every line, the last one included.
    EXPECT_EQ(dir.read("config.txt"), QStringLiteral("可乐 2瓶\r\n薯片 1袋\r\n").toUtf8());
    TForm1 again(dir.path());
    EXPECT_EQ(again.FlatMemo1->lines(), QStringList({"可乐 2瓶", "薯片 1袋"}));
    // The four edit texts come back in the order prefix, suffix, quantity, validity, with the
    // spaces around the validity kept.
    EXPECT_EQ(again.fields(), (voucher::VoucherFields{"A-", "12", "5", " 长期有效 "}));
}

TEST_F(TForm1Test, FailedSaveLetsTheUserStay) {
    TForm1 form(dir.path());
    form.show();
    // A folder under the file's name makes writing config.txt fail when the window closes.
    QDir(dir.path()).mkdir("config.txt"); // saving the goods list cannot succeed
    form.FlatMemo1->setLines({"x"});
    // Answering No to the question raised after the failed save keeps the window open, so close()
    // returns false.
    ui().queueAnswer(platform::No);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(ui().shown().size(), 1u);
    // The question offers exactly Yes and No.
    EXPECT_EQ(ui().shown().front().buttons, platform::Yes | platform::No);
    // Yes on the same question lets the window close although the goods were not saved.
    ui().queueAnswer(platform::Yes);
    EXPECT_TRUE(form.close());
}

TEST_F(TForm1Test, BadFilesStillOpenTheWindow) {
    QDir(dir.path()).mkdir("config.txt");
    // The first line is bytes that are not text; the section after it is encoded with code page
    // 936, and its 数量=8 must still be read.
    dir.write("setup.ini", "\x80\xFF junk \x01\r\n" +
                               codec::encode936(QStringLiteral("[MySetting]\r\n数量=8\r\n")));
    // 4096 bytes of 'j' are not a database, so opening data.db fails.
    dir.write("data.db", QByteArray(4096, 'j'));
    TForm1 form(dir.path());
    EXPECT_EQ(form.FlatEdit6->text(), "8");
    // Both failures are reported while the window is being built, yet the constructor completes.
    EXPECT_EQ(ui().shown().size(), 2u); // the goods file error and the database error
    click(form.FlatButton5);
    EXPECT_EQ(ui().shown().back().icon, platform::MessageIcon::Error);
    // The broken database file is left exactly as it was, not replaced by a new one.
    EXPECT_EQ(dir.read("data.db"), QByteArray(4096, 'j'));
}

TEST_F(TForm1Test, ReportsReachTheVoucherRecordsAsBwkDBDataset1) {
    TForm1 form(dir.path());
    form.table().create("P-", "7", "2");
    report::TbwkDBDataset* source = form.bwkDBDataset1();
    // Templates find the records under the user name "bwkDBDataset1", looked up in the report's
    // dataset list.
    EXPECT_EQ(report::DataSetList::FindByUserName("bwkDBDataset1", form.bwkReport1()), source);
    // Iterating needs BeginRun first and EndRun after, as the report engine runs the dataset.
    source->BeginRun();
    QStringList numbers;
    for (source->First(); !source->Eof(); source->Next())
        numbers.append(source->GetValue("单位名称").toWideString());
    source->EndRun();
    // Prefix P-, suffix 7 and quantity 2 give three records: the suffix is padded to four digits
    // and counted up, and the last number appears twice.
    EXPECT_EQ(numbers, QStringList({"P-0007", "P-0008", "P-0008"}));
}

namespace {

// The preview window opened by the button, once it shows prepared pages; none before.
preview::TbwkPreviewForm* shownPreview() {
    // Returns a preview only once its pages are prepared, so a polling timer does not act on a
    // window that is still running the report.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<preview::TbwkPreviewForm*>(widget))
            if (form->isVisible() && !form->Preview().Running() && form->Preview().PageCount() > 0)
                return form;
    return nullptr;
}

// The lines of a text object on a prepared page.
QStringList memoLines(report::TbwkReport& report, int page, const QString& name) {
    // An empty list when the page does not exist, no object has the name, or the object is not a
    // memo.
    if (report::TbwkReportPage* prepared = report::PreparedPages(report).GetPage(page))
        for (report::TbwkComponent* object : prepared->AllObjects())
            if (object->Name() == name)
                if (auto* memo = dynamic_cast<report::TbwkCustomMemoView*>(object))
                    return memo->Memo;
    return {};
}

} // namespace

namespace {

// The voucher window with the report's engine and preview windows registered, as the program
// starts them.
class TForm1PreviewTest : public TForm1Test {
protected:
    // Base SetUp first so the UI services are in place; TearDown restores in the reverse order.
    void SetUp() override {
        TForm1Test::SetUp();
        report::RegisterReportEngine();
        // SetReportWindows returns the windows it replaces, kept here and put back in TearDown.
        previousWindows_ = report::SetReportWindows(std::make_unique<preview::PreviewWindows>());
    }
    void TearDown() override {
        report::SetReportWindows(std::move(previousWindows_));
        TForm1Test::TearDown();
    }
    // The template shipped beside the program, in the app folder.
    void shipTemplate() {
        // BW_SOURCE_DIR must point at the source tree that holds data/voucher/A416.bwt.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt",
                                dir.file("A416.bwt")));
    }

private:
    std::unique_ptr<report::TbwkReportWindows> previousWindows_;
};

} // namespace

TEST_F(TForm1PreviewTest, ThePreviewButtonShowsTheVouchersWithTheWindowsTextsInThePreviewWindow) {
    shipTemplate();
    TForm1 form(dir.path());
    // Quantity 22 gives 23 records by the rule traced above, which the preview lays out on 4
    // pages.
    form.table().create("636170930-", "1001", "22");
    // Texts typed but not saved yet are the ones used.
    form.FlatMemo1->setLines({"可口可乐 2瓶", "雪碧 1瓶"});
    form.FlatEdit7->setText("2026年12月31日");

    // The preview is modal: it is looked at and closed from the event loop.
    int pages = 0;
    QStringList validity, goods, lastHolder, status;
    QTimer poll;
    poll.setInterval(20);
    // Runs every 20 ms until a prepared preview shows, then reads the page count, two memos of the
    // first prepared page and the first status panel, and closes the preview.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        preview::TbwkPreviewForm* shown = shownPreview();
        if (!shown)
            return;
        pages = shown->Preview().PageCount();
        validity = memoLines(*form.bwkReport1(), 0, "Memo9");
        goods = memoLines(*form.bwkReport1(), 0, "Memo12");
        status << shown->StatusPanel(0).text();
        // Stopped before the close so the callback cannot run a second time on a closing window.
        poll.stop();
        shown->close();
    });
    poll.start();
    QTimer::singleShot(60000, [] { // never hang the suite
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<preview::TbwkPreviewForm*>(widget))
                widget->close();
    });
    // The click returns only after the modal preview has been closed, so the values below are
    // those the timer gathered.
    click(form.FlatButton3);
    EXPECT_EQ(pages, 4);
    // Memo9 gets the validity after a fixed label, Memo12 the goods lines, both from the unsaved
    // texts in the window.
    EXPECT_EQ(validity, QStringList({"有效期：2026年12月31日"}));
    EXPECT_EQ(goods, QStringList({"可口可乐 2瓶", "雪碧 1瓶"}));
    EXPECT_EQ(status, QStringList({"页 1 / 4"}));
    EXPECT_TRUE(ui().shown().empty());
}

// No template is copied, so A416.bwt is missing from the app folder.
TEST_F(TForm1PreviewTest, ThePreviewButtonNamesAMissingTemplateAndOpensNoWindow) {
    TForm1 form(dir.path());
    click(form.FlatButton3);
    ASSERT_EQ(ui().shown().size(), 1u);
    EXPECT_TRUE(ui().texts().front().contains("A416.bwt")) << ui().texts().front().toStdString();
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<preview::TbwkPreviewForm*>(widget), nullptr);
}

TEST_F(TForm1PreviewTest, TheOperatorPrintsFromThePreviewThroughThePrintDialogToTheQueue) {
    test::CupsScheduler* cups = test::CupsScheduler::instance();
    // Skipped where no test CUPS scheduler can run; the reason is printed.
    if (!cups)
        GTEST_SKIP() << test::CupsScheduler::unavailableReason().toStdString();
    // The printing system is reached through the scheduler of the test; the printers are
    // enumerated again.
    cups->useInThisProcess();
    report::TbwkPrinters::SetPrintingSystem(report::TbwkPrinters::PlatformPrintingSystem());
    shipTemplate();
    TForm1 form(dir.path());
    form.table().create("636170930-", "1001", "22");
    // Counting existing jobs first lets the new job be found even when earlier tests left jobs
    // behind.
    const int before = int(cups->jobFiles().size());

    // The print dialog: another queue than the default one, page 2 only.
    QTimer dialogPoll;
    dialogPoll.setInterval(20);
    // Only started by previewPoll just before the print button is triggered; it picks the queue
    // "bwoffice", limits printing to page 2 and presses OK.
    QObject::connect(&dialogPoll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<preview::TbwkPrintDialog*>(widget);
                dialog && dialog->isVisible()) {
                dialog->PrintersCB->setCurrentIndex(dialog->PrintersCB->findText("bwoffice"));
                dialog->PageNumbersRB->setChecked(true);
                dialog->PageNumbersE->setText("2");
                // Stopped before the click so the same dialog is not handled twice.
                dialogPoll.stop();
                QTest::mouseClick(dialog->OkB, Qt::LeftButton);
                return;
            }
    });
    // The preview: print once the pages are there, then close.
    QTimer previewPoll;
    previewPoll.setInterval(20);
    QObject::connect(&previewPoll, &QTimer::timeout, [&] {
        preview::TbwkPreviewForm* shown = shownPreview();
        if (!shown)
            return;
        previewPoll.stop();
        dialogPoll.start();
        // The dialog this opens is answered by dialogPoll, already running; the preview is closed
        // after it.
        shown->Button("PrintB")->trigger();
        shown->close();
    });
    previewPoll.start();
    // Unlike the other tests this closes every top-level widget, the print dialog included.
    QTimer::singleShot(60000, [] { // never hang the suite
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->close();
    });
    click(form.FlatButton3);
    EXPECT_TRUE(ui().shown().empty()) << ui().texts().join('\n').toStdString();

    const QStringList jobs = cups->waitForJobs(before + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    EXPECT_EQ(cups->jobQueue(jobs.last()), "bwoffice");
    const QString info = test::runTool("pdfinfo", {jobs.last()}).out;
    // One page in US letter landscape: 792 by 612 points.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages: +1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains("792 x 612 pts (letter)")) << info.toStdString();
    const QString text = test::runTool("pdftotext", {jobs.last(), "-"}).out;
    // With suffix 1001 the first page holds 1001 to 1006, so page 2 must start at 1007 and end at
    // 1012 and contain no 1006.
    EXPECT_TRUE(text.contains("636170930-1007") && text.contains("636170930-1012"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("636170930-1006"));
}

namespace {

// The voucher window with the designer registered, as the program starts it. The designer is
// modal: each test works it from the event loop through `whileDesigning`.
class TForm1DesignTest : public TForm1PreviewTest {
protected:
    void SetUp() override {
        TForm1PreviewTest::SetUp();
        // Anything stored under the XDG config location goes into the test folder, not the user's.
        qputenv("XDG_CONFIG_HOME", dir.file("config").toUtf8());
        // This class's own previousWindows_ holds the preview windows from the base SetUp and is
        // restored before the base TearDown restores the ones before those.
        previousWindows_ = report::SetReportWindows(designer::MakeDesignerWindows());
    }
    void TearDown() override {
        report::SetReportWindows(std::move(previousWindows_));
        TForm1PreviewTest::TearDown();
    }
    // Clicks 模板修改 and runs work on the designer window once it shows; false when none showed.
    bool whileDesigning(TForm1& form,
                        const std::function<void(designer::TbwkDesignerForm&)>& work) {
        // Set only in the callback, so a designer that never showed yields false once the click
        // returns.
        bool shown = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* designer = qobject_cast<designer::TbwkDesignerForm*>(widget);
                if (!designer || !designer->isVisible())
                    continue;
                poll.stop();
                shown = true;
                work(*designer);
                designer->close();
                return;
            }
        });
        poll.start();
        QTimer::singleShot(60000, [] { // never hang the suite
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* designer = qobject_cast<designer::TbwkDesignerForm*>(widget))
                    designer->close();
        });
        // The click returns after the modal designer has been closed by the callback or the
        // timeout.
        click(form.FlatButton7);
        return shown;
    }
    // An empty array when the file cannot be opened.
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    std::unique_ptr<report::TbwkReportWindows> previousWindows_;
};

} // namespace

TEST_F(TForm1DesignTest, TheTemplateButtonEditsA416AndThePreviewShowsTheSavedTemplate) {
    shipTemplate();
    TForm1 form(dir.path());
    form.table().create("636170930-", "1001", "4");
    double movedTo = 0;
    ASSERT_TRUE(whileDesigning(form, [&](designer::TbwkDesignerForm& designer) {
        EXPECT_EQ(designer.Report().FileName, dir.file("A416.bwt"));
        report::TbwkComponent* memo = designer.Report().FindObject("Memo2");
        designer.Workspace().Select({memo});
        // Ctrl+Shift+Right moves the selected Memo2; its new Left is kept to compare with the
        // saved file.
        QTest::keyClick(&designer.Workspace(), Qt::Key_Right,
                        Qt::ControlModifier | Qt::ShiftModifier);
        movedTo = memo->Left();
        EXPECT_TRUE(designer.Save());
    }));
    EXPECT_TRUE(ui().shown().empty());
    // The next preview loads the edited file.
    report::TbwkReport check;
    ASSERT_TRUE(check.LoadFromFile(dir.file("A416.bwt")));
    EXPECT_NEAR(check.FindObject("Memo2")->Left(), movedTo, 1e-9);
    // The test expects an empty result when the edited template loads into the window's report.
    EXPECT_TRUE(voucher::loadVoucherTemplate(*form.bwkReport1(), dir.path(), "x", {}).isEmpty());
    EXPECT_NEAR(form.bwkReport1()->FindObject("Memo2")->Left(), movedTo, 1e-9);
}

TEST_F(TForm1DesignTest, SavingFromTheTemplateButtonKeepsTheTemplatesOwnEngineOptions) {
    // The window loads the template silently; that flag is the window's, not the template's.
    shipTemplate();
    {
        QFile file(dir.file("A416.bwt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray xml = file.readAll();
        file.close();
        // 12 is the length of "<TbwkReport ", so the attribute goes right after the tag name; a
        // missing tag gives -1 + 12 = 11 and fails the check.
        const qsizetype at = xml.indexOf("<TbwkReport ") + 12;
        ASSERT_GT(at, 12);
        xml.insert(at, "EngineOptions.DoublePass=\"True\" ");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
    }
    TForm1 form(dir.path());
    ASSERT_TRUE(whileDesigning(form, [&](designer::TbwkDesignerForm& designer) {
        designer.Workspace().Select({designer.Report().FindObject("Memo2")});
        QTest::keyClick(&designer.Workspace(), Qt::Key_Right, Qt::ControlModifier);
        EXPECT_TRUE(designer.Save());
    }));
    const QByteArray saved = bytesOf(dir.file("A416.bwt"));
    // The window's silent flag must not be saved into the template, while the template's
    // DoublePass option must stay.
    EXPECT_FALSE(saved.contains("SilentMode")) << saved.left(400).toStdString();
    EXPECT_TRUE(saved.contains("EngineOptions.DoublePass=\"True\""));
    // The window's own report is loud again after the designer closed.
    EXPECT_EQ(form.bwkReport1()->EngineOptions.NewSilentMode, report::simMessageBoxes);
}

TEST_F(TForm1DesignTest, ClosingTheDesignerWithoutSavingLeavesTheTemplateByteForByte) {
    shipTemplate();
    const QByteArray before = bytesOf(dir.file("A416.bwt"));
    TForm1 form(dir.path());
    // No answers the question about unsaved changes when the designer closes.
    ui().queueAnswer(platform::No);
    ASSERT_TRUE(whileDesigning(form, [&](designer::TbwkDesignerForm& designer) {
        designer.Workspace().Select({designer.Report().FindObject("Memo2")});
        QTest::keyClick(&designer.Workspace(), Qt::Key_Right, Qt::ControlModifier);
        EXPECT_TRUE(designer.Modified());
    }));
    // The changes question is the only message raised.
    EXPECT_EQ(ui().texts().size(), 1); // the question about the changes
    EXPECT_EQ(bytesOf(dir.file("A416.bwt")), before);
}

// No template is copied, so the designer opens on a new report.
TEST_F(TForm1DesignTest, AMissingTemplateOpensTheDesignerOnAnEmptyReportWithoutAnError) {
    TForm1 form(dir.path());
    QStringList pages;
    ASSERT_TRUE(whileDesigning(form, [&](designer::TbwkDesignerForm& designer) {
        for (report::TbwkComponent* c : designer.Report().Objects())
            pages << c->Name();
    }));
    // An empty report holds just the Data object and Page1, and opening it raises no message.
    EXPECT_EQ(pages, QStringList({"Data", "Page1"}));
    EXPECT_TRUE(ui().shown().empty());
}
