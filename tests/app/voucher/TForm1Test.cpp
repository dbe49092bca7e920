#include "app/voucher/TForm1.h"
#include "app/voucher/VoucherTable.h"
#include "controls/TFlatButton.h"
#include "controls/TFlatEdit.h"
#include "controls/TFlatMemo.h"
#include "core/TextCodec.h"
#include "platform/UiServices.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"
#include "support/TempDir.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace bw;
using bw::voucher::TForm1;

namespace {

class TForm1Test : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::setUi(std::make_unique<platform::RecordingUiServices>());
    }
    void TearDown() override { platform::setUi(std::move(previous_)); }
    platform::RecordingUiServices& ui() {
        return static_cast<platform::RecordingUiServices&>(platform::ui());
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    test::TempDir dir;

private:
    std::unique_ptr<platform::UiServices> previous_;
};

} // namespace

TEST_F(TForm1Test, LayoutMatchesTheDesign) {
    TForm1 form(dir.path());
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
            EXPECT_EQ(edit->ticket()->text(), e.caption);
            // The caption ends 3 pixels left of the edit, centred on it.
            EXPECT_EQ(edit->ticket()->geometry().right() + 1 + 3, edit->x());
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
    auto nextTabStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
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
    EXPECT_EQ(ui().texts(), QStringList({"数据库创建成功！", "共有4条数据！", "数据库创建成功！",
                                         "共有5条数据！", "没有需要清除的数据！", "共有0条数据！",
                                         "'' is not a valid integer value"}));
    EXPECT_EQ(ui().shown().front().icon, platform::MessageIcon::Information);
    EXPECT_EQ(form.table().count(), 0);
    // The report buttons wait for the report library.
    EXPECT_FALSE(form.FlatButton3->isEnabled());
    EXPECT_FALSE(form.FlatButton7->isEnabled());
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
    EXPECT_EQ(dir.read("config.txt"), QStringLiteral("可乐 2瓶\r\n薯片 1袋\r\n").toUtf8());
    TForm1 again(dir.path());
    EXPECT_EQ(again.FlatMemo1->lines(), QStringList({"可乐 2瓶", "薯片 1袋"}));
    EXPECT_EQ(again.fields(), (voucher::VoucherFields{"A-", "12", "5", " 长期有效 "}));
}

TEST_F(TForm1Test, FailedSaveLetsTheUserStay) {
    TForm1 form(dir.path());
    form.show();
    QDir(dir.path()).mkdir("config.txt"); // saving the goods list cannot succeed
    form.FlatMemo1->setLines({"x"});
    ui().queueAnswer(platform::No);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(ui().shown().size(), 1u);
    EXPECT_EQ(ui().shown().front().buttons, platform::Yes | platform::No);
    ui().queueAnswer(platform::Yes);
    EXPECT_TRUE(form.close());
}

TEST_F(TForm1Test, BadFilesStillOpenTheWindow) {
    QDir(dir.path()).mkdir("config.txt");
    dir.write("setup.ini", "\xFF\xFE junk \x01\r\n" +
                               codec::encode936(QStringLiteral("[MySetting]\r\n数量=8\r\n")));
    dir.write("data.db", QByteArray(4096, 'j'));
    TForm1 form(dir.path());
    EXPECT_EQ(form.FlatEdit6->text(), "8");
    EXPECT_EQ(ui().shown().size(), 2u); // the goods file error and the database error
    click(form.FlatButton5);
    EXPECT_EQ(ui().shown().back().icon, platform::MessageIcon::Error);
    EXPECT_EQ(dir.read("data.db"), QByteArray(4096, 'j'));
}

TEST_F(TForm1Test, ReportsReachTheVoucherRecordsAsBwkDBDataset1) {
    TForm1 form(dir.path());
    form.table().create("P-", "7", "2");
    report::TbwkDBDataset* source = form.bwkDBDataset1();
    EXPECT_EQ(report::DataSetList::FindByUserName("bwkDBDataset1", form.bwkReport1()), source);
    source->BeginRun();
    QStringList numbers;
    for (source->First(); !source->Eof(); source->Next())
        numbers.append(source->GetValue("单位名称").toWideString());
    source->EndRun();
    EXPECT_EQ(numbers, QStringList({"P-0007", "P-0008", "P-0008"}));
}
