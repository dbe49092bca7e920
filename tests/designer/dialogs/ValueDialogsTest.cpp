// The dialogs that edit one value of an object: frame, lines, picture, system text, display
// format, group and data band, each on the voucher template with OK and Cancel.
#include "DialogFixture.h"

#include "designer/dialogs/TbwkBandEditorForms.h"
#include "designer/dialogs/TbwkFormatEditorForm.h"
#include "designer/dialogs/TbwkFrameEditorForm.h"
#include "designer/dialogs/TbwkPictureEditorForm.h"
#include "designer/dialogs/TbwkStringsEditorForm.h"
#include "designer/dialogs/TbwkSysMemoEditorForm.h"
#include "report/model/TbwkBand.h"
#include "report/views/TbwkMemoView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

using namespace bw;
using namespace bw::designer;
using namespace bw::report;
using namespace bw::test;

namespace {

using ValueDialogsTest = DialogFixture;

// Looks an object up by name and casts without a check, so the name must belong to a memo view.
TbwkMemoView& memo(TbwkReport& r, const char* name) {
    return *dynamic_cast<TbwkMemoView*>(r.FindObject(name));
}

// On all lines a colour goes to every line; on one line to that line alone. Widths read "," as
// the decimal separator.
TEST_F(ValueDialogsTest, FrameEditorColoursTheChosenLinesAndOkStoresTheFrame) {
    TbwkFrameEditorForm dialog;
    // A new frame dialog starts on the left line.
    EXPECT_EQ(dialog.LineCB->currentIndex(), int(TbwkFrameEditorForm::Line::Left));
    dialog.LineCB->setCurrentIndex(int(TbwkFrameEditorForm::Line::All));
    // With "All" chosen, one colour call sets all four lines.
    dialog.SetLineColor(0xFF);
    for (const TbwkFrameLine* line : {&dialog.Frame().LeftLine(), &dialog.Frame().TopLine(),
                                      &dialog.Frame().RightLine(), &dialog.Frame().BottomLine()})
        EXPECT_EQ(line->Color, 0xFF);
    dialog.LineCB->setCurrentIndex(int(TbwkFrameEditorForm::Line::Top));
    dialog.SetLineColor(0xFF00);
    EXPECT_EQ(dialog.Frame().TopLine().Color, 0xFF00);
    // The bottom line keeps the colour from the "All" step; only the chosen top line changed.
    EXPECT_EQ(dialog.Frame().BottomLine().Color, 0xFF);
    // "0,5" is read with a comma as decimal separator and applied by the width command.
    dialog.LineWidthCB->setEditText("0,5");
    dialog.Run(TbwkFrameEditorForm::cmLineWidth);
    EXPECT_DOUBLE_EQ(dialog.Frame().TopLine().Width, 0.5);
    // Text that is not a number leaves the width at 0.5 and produces a message through the test
    // UI.
    dialog.LineWidthCB->setEditText("thick");
    dialog.Run(TbwkFrameEditorForm::cmLineWidth);
    EXPECT_DOUBLE_EQ(dialog.Frame().TopLine().Width, 0.5);
    EXPECT_FALSE(ui->texts().isEmpty());

    TbwkFrame& frame = memo(*report, "Memo1").Frame();
    const auto seen = whenModal<TbwkFrameEditorForm>([](TbwkFrameEditorForm& d) {
        // Clearing every side and then pressing the top button leaves only the top line, so the
        // type becomes ftTop.
        d.Run(TbwkFrameEditorForm::cmNoSides);
        d.TopB->click();
        d.ShadowB->click();
        d.OkB->click();
    });
    ASSERT_TRUE(EditFrame(*form, frame));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(frame.Typ, ftTop);
    EXPECT_TRUE(frame.DropShadow);
    const auto saved = saveAndReload();
    EXPECT_EQ(memo(*saved, "Memo1").Frame().Typ, ftTop);

    // Cancel discards the all-sides change, so the frame stays ftTop.
    whenModal<TbwkFrameEditorForm>([](TbwkFrameEditorForm& d) {
        d.Run(TbwkFrameEditorForm::cmAllSides);
        d.CancelB->click();
    });
    EXPECT_FALSE(EditFrame(*form, frame));
    EXPECT_EQ(frame.Typ, ftTop);
}

TEST_F(ValueDialogsTest, LinesEditorReturnsItsLinesOnlyOnOk) {
    QStringList lines = {"a", "b"};
    whenModal<TbwkStringsEditorForm>([](TbwkStringsEditorForm& d) {
        // The lines are shown joined by newlines.
        EXPECT_EQ(d.MemoE->toPlainText(), "a\nb");
        d.MemoE->setPlainText("x\ny\n");
        d.CancelB->click();
    });
    EXPECT_FALSE(EditStrings(*form, lines));
    EXPECT_EQ(lines, QStringList({"a", "b"}));
    whenModal<TbwkStringsEditorForm>([](TbwkStringsEditorForm& d) {
        // A trailing newline yields no empty last line: "x\ny\n" becomes two lines.
        d.MemoE->setPlainText("x\ny\n");
        d.OkB->click();
    });
    EXPECT_TRUE(EditStrings(*form, lines));
    EXPECT_EQ(lines, QStringList({"x", "y"}));
}

TEST_F(ValueDialogsTest, PictureEditorLoadsAFileRefusesOtherDataAndClears) {
    QImage image(400, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.file("p.png");
    ASSERT_TRUE(image.save(png));
    TbwkPicture picture;
    TbwkPictureEditorForm dialog(picture);
    // An empty picture shows the fixed status text.
    EXPECT_EQ(dialog.StatusL->text(), QString::fromUtf8("清空"));
    // The queued text answers Load's file prompt with the saved PNG path.
    ui->queueText(png);
    dialog.Load();
    // After loading, the status shows width by height, here 400 by 30.
    EXPECT_EQ(dialog.StatusL->text(), "400 x 30");
    EXPECT_EQ(dialog.Picture().Data().GraphicClass, "TPNGObject");
    EXPECT_LE(dialog.ImageL->pixmap().width(), dialog.ImageL->width()); // shrunk to the box

    // An empty file is refused even though it has a .png name.
    const QString text = dir.file("t.png");
    QFile(text).open(QIODevice::WriteOnly);
    EXPECT_FALSE(dialog.LoadFile(text));
    // Clipboard text that is not an image gives a message and leaves the loaded picture unchanged.
    QApplication::clipboard()->setText("no picture");
    dialog.Paste();
    EXPECT_EQ(ui->texts().last(), "Invalid image format");
    EXPECT_EQ(dialog.Picture().Data().GraphicClass, "TPNGObject");
    // Copy, Clear and Paste round-trip the picture through the clipboard, which brings it back as
    // a bitmap of the same size.
    dialog.Copy();
    dialog.Clear();
    dialog.Paste();
    EXPECT_EQ(dialog.Picture().Data().GraphicClass, "TBitmap");
    EXPECT_EQ(dialog.StatusL->text(), "400 x 30");

    whenModal<TbwkPictureEditorForm>([](TbwkPictureEditorForm& d) {
        d.Clear();
        d.OkB->click();
    });
    TbwkPicture target;
    // The target starts with the loaded image, so the empty result proves the dialog's Clear
    // reached it on OK.
    target.SetData(dialog.Picture().Data());
    EXPECT_TRUE(EditPicture(*form, target));
    EXPECT_TRUE(target.IsEmpty());
}

TEST(AggregateText, BuildsTheCallFromTheFields) {
    // An expression replaces the source and field, and COUNT takes no field; a zero last argument
    // with no band drops both, while a nonzero one is appended even after an empty band, giving
    // "COUNT(,2)".
    EXPECT_EQ(AggregateText("SUM", "", "Orders", "Amount", "MasterData1", 2),
              "SUM(<Orders.\"Amount\">,MasterData1,2)");
    EXPECT_EQ(AggregateText("MAX", "[X]*2", "Orders", "Amount", "", 0), "MAX([X]*2)");
    EXPECT_EQ(AggregateText("COUNT", "", "Orders", "Amount", "MasterData1", 1),
              "COUNT(MasterData1,1)");
    EXPECT_EQ(AggregateText("COUNT", "", "", "", "", 2), "COUNT(,2)");
}

// The incoming text chooses the kind: a system variable (or nothing) the list, anything else
// the text field.
TEST_F(ValueDialogsTest, SystemTextDialogOpensOnTheKindOfItsText) {
    // Each case gives incoming text, whether the system-variable choice is checked, and what
    // Result returns, which drops the trailing line break.
    struct Case {
        QString text;
        bool system;
        QString shown;
    } cases[] = {
        {"[PAGE#]\r\n", true, "[PAGE#]"},
        {"", true, ""},
        {"Total: [SUM(<Goods.\"Amount\">)]\r\n", false, "Total: [SUM(<Goods.\"Amount\">)]"}};
    for (const Case& c : cases) {
        TbwkSysMemoEditorForm dialog(c.text, TbwkSysMemoMode::AllKinds, {}, *report);
        EXPECT_EQ(dialog.SystemRB->isChecked(), c.system) << c.text.toStdString();
        EXPECT_EQ(dialog.Result(), c.shown);
    }
    // The choices exclude each other across their boxes.
    TbwkSysMemoEditorForm dialog("note", TbwkSysMemoMode::AllKinds, {}, *report);
    // Checking System unchecks Text although the two buttons sit in different boxes.
    dialog.SystemRB->setChecked(true);
    EXPECT_FALSE(dialog.TextRB->isChecked());
    dialog.VariableCB->setCurrentIndex(0);
    // The first entry of the variable list is "[DATE]".
    EXPECT_EQ(dialog.Result(), "[DATE]");
}

TEST_F(ValueDialogsTest, SystemTextDialogBuildsAnAggregateFromTheFields) {
    auto* band = dynamic_cast<TbwkDataBand*>(report->FindObject("Band3"));
    // The band is bound to the fixture's source so that choosing the band can fill the source
    // list.
    band->SetDataSet(source);
    // Aggregate-only mode with one band name checks the aggregate choice and hides the system
    // choice.
    TbwkSysMemoEditorForm dialog({}, TbwkSysMemoMode::AggregateOnly, {"Band3"}, *report);
    EXPECT_TRUE(dialog.AggregateRB->isChecked());
    EXPECT_FALSE(dialog.SystemRB->isVisibleTo(&dialog));
    dialog.BandCB->setCurrentIndex(0);
    dialog.BandChosen();
    // After the band is chosen, the source box shows empty text.
    EXPECT_EQ(dialog.SourceCB->currentText(), ""); // a user data source is not offered
    dialog.SourceCB->setCurrentIndex(0);
    dialog.SourceChosen();
    // The field list has two entries; index 1 is "Amount", as the sample text shows.
    EXPECT_EQ(dialog.FieldCB->count(), 2);
    dialog.FieldCB->setCurrentIndex(1);
    dialog.FieldChosen();
    dialog.FunctionCB->setCurrentText("SUM");
    // The running-total box adds the band and the last argument to the call.
    dialog.RunningTotalCB->setChecked(true);
    EXPECT_EQ(dialog.SampleL->text(), "SUM(<Goods.\"Amount\">,Band3,2)");
    EXPECT_EQ(dialog.Result(), "[SUM(<Goods.\"Amount\">,Band3,2)]");

    auto* sys = new TbwkSysMemoView(band);
    sys->SetName("SysMemo1");
    sys->Memo = {"[DATE]"};
    whenModal<TbwkSysMemoEditorForm>([](TbwkSysMemoEditorForm& d) {
        // Index 2 of the variable list is "[PAGE#]".
        d.VariableCB->setCurrentIndex(2);
        d.OkB->click();
    });
    EXPECT_TRUE(EditSystemText(*form, *sys));
    EXPECT_EQ(sys->Memo, QStringList({"[PAGE#]"}));
    whenModal<TbwkSysMemoEditorForm>([](TbwkSysMemoEditorForm& d) {
        d.VariableCB->setCurrentIndex(0);
        d.CancelB->click();
    });
    EXPECT_FALSE(EditSystemText(*form, *sys));
    EXPECT_EQ(sys->Memo, QStringList({"[PAGE#]"}));
}

TEST_F(ValueDialogsTest, DisplayFormatOffersThePresetsAndStoresTheChoice) {
    // Numeric formats offer four presets, date formats seven, text none.
    EXPECT_EQ(TbwkFormatPage::Presets(fkNumeric).size(), 4);
    EXPECT_EQ(TbwkFormatPage::Presets(fkDateTime).size(), 7);
    EXPECT_TRUE(TbwkFormatPage::Presets(fkText).isEmpty());

    TbwkFormat format;
    format.Kind = fkNumeric;
    format.FormatStr = "%3.1f";
    TbwkFormatEditorForm dialog(format);
    // A format that matches no preset leaves the preset list without a current row.
    EXPECT_EQ(dialog.Page->FormatLB->currentRow(), -1); // not a preset
    EXPECT_EQ(dialog.Page->FormatE->text(), "%3.1f");
    EXPECT_TRUE(dialog.Page->SeparatorE->isEnabled());

    TbwkFormat& stored = memo(*report, "Memo1").DisplayFormat();
    whenModal<TbwkFormatEditorForm>([](TbwkFormatEditorForm& d) {
        d.Page->CategoryLB->setCurrentRow(fkNumeric);
        EXPECT_EQ(d.Page->FormatLB->item(1)->text(), "1234.50");
        d.Page->FormatLB->setCurrentRow(1);
        // The click signal is emitted as well as setting the row, as a user's click does both;
        // item 1 shows the sample "1234.50" but stores "%2.2f".
        emit d.Page->FormatLB->itemClicked(d.Page->FormatLB->item(1));
        d.Page->SeparatorE->setText(",");
        d.OkB->click();
    });
    ASSERT_TRUE(EditDisplayFormat(*form, stored));
    EXPECT_EQ(stored.Kind, fkNumeric);
    EXPECT_EQ(stored.FormatStr, "%2.2f");
    EXPECT_EQ(stored.DecimalSeparator, ",");
    const auto saved = saveAndReload();
    EXPECT_EQ(memo(*saved, "Memo1").DisplayFormat().FormatStr, "%2.2f");

    TbwkFormatEditorForm dates(stored);
    dates.Page->CategoryLB->setCurrentRow(fkDateTime);
    // The decimal separator applies only to numeric formats and is disabled for dates.
    EXPECT_FALSE(dates.Page->SeparatorE->isEnabled());
}

TEST_F(ValueDialogsTest, GroupDialogReadsAndWritesTheCondition) {
    auto* group = new TbwkGroupHeader(&page());
    group->SetName("GroupHeader1");
    group->Condition = "Goods.\"Amount\"";
    {
        TbwkGroupEditorForm dialog(*group, *report);
        // A condition of the form source."field" is split into the source and field boxes.
        EXPECT_TRUE(dialog.FieldRB->isChecked());
        EXPECT_EQ(dialog.SourceCB->currentText(), "Goods");
        EXPECT_EQ(dialog.FieldCB->currentText(), "Amount");
    }
    group->Condition = "";
    {
        TbwkGroupEditorForm dialog(*group, *report);
        // An empty condition also opens in field mode, with "Goods" preselected as the source.
        EXPECT_TRUE(dialog.FieldRB->isChecked());
        EXPECT_EQ(dialog.SourceCB->currentText(), "Goods");
    }
    group->Condition = "[Page#] div 2";
    TbwkGroupEditorForm dialog(*group, *report);
    // Any other condition opens in expression mode and is returned unchanged.
    EXPECT_TRUE(dialog.ExpressionRB->isChecked());
    EXPECT_EQ(dialog.Condition(), "[Page#] div 2");

    whenModal<TbwkGroupEditorForm>([](TbwkGroupEditorForm& d) {
        d.FieldRB->setChecked(true);
        // Field index 0 is the first field of "Goods"; the condition becomes that source and
        // quoted field.
        d.FieldCB->setCurrentIndex(0);
        d.OutlineCB->setChecked(true);
        d.StartNewPageCB->setChecked(true);
        d.OkB->click();
    });
    ASSERT_TRUE(EditGroupHeader(*form, *group));
    const QString condition = QString::fromUtf8("Goods.\"名称\"");
    EXPECT_EQ(group->Condition, condition);
    // With the outline box checked, the outline text is set to the condition.
    EXPECT_EQ(group->OutlineText, condition); // shown in the outline: the condition
    EXPECT_TRUE(group->StartNewPage);
    const auto saved = saveAndReload();
    auto* savedGroup = dynamic_cast<TbwkGroupHeader*>(saved->FindObject("GroupHeader1"));
    ASSERT_NE(savedGroup, nullptr);
    EXPECT_EQ(savedGroup->Condition, condition);

    whenModal<TbwkGroupEditorForm>([](TbwkGroupEditorForm& d) {
        d.OutlineCB->setChecked(false);
        d.CancelB->click();
    });
    EXPECT_FALSE(EditGroupHeader(*form, *group));
    // Cancel leaves the outline text as stored.
    EXPECT_EQ(group->OutlineText, condition);
}

TEST_F(ValueDialogsTest, DataBandDialogChoosesTheSourceAndResetsTheCount) {
    auto* band = dynamic_cast<TbwkDataBand*>(report->FindObject("Band3"));
    band->SetDataSet(nullptr);
    // A band without a source, with a fixed row count of 5.
    band->SetRowCount(5);
    whenModal<TbwkDataBandEditorForm>([](TbwkDataBandEditorForm& d) {
        EXPECT_EQ(d.SourceCB->currentIndex(), 0); // not assigned
        EXPECT_EQ(d.CountE->value(), 5);
        d.SourceCB->setCurrentIndex(1);
        // Choosing a source resets the count to 0.
        EXPECT_EQ(d.CountE->value(), 0);
        d.OkB->click();
    });
    ASSERT_TRUE(EditDataBand(*form, *band));
    EXPECT_EQ(band->DataSet(), source);
    EXPECT_EQ(band->RowCount(), 0);
    const auto saved = saveAndReload();
    // The band's source is saved by name and resolves to "Goods" on reload.
    EXPECT_EQ(dynamic_cast<TbwkDataBand*>(saved->FindObject("Band3"))->DataSetName(), "Goods");

    whenModal<TbwkDataBandEditorForm>([](TbwkDataBandEditorForm& d) {
        d.SourceCB->setCurrentIndex(0);
        d.CancelB->click();
    });
    // Cancel discards the return to "not assigned" and keeps the source.
    EXPECT_FALSE(EditDataBand(*form, *band));
    EXPECT_EQ(band->DataSet(), source);
}

} // namespace
