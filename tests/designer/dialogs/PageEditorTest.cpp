// The page options dialog on the voucher template: units, paper, orientation, columns, OK and
// Cancel, and the template saved afterwards.
#include "DialogFixture.h"

#include "designer/dialogs/DialogValues.h"
#include "designer/dialogs/TbwkPageEditorForm.h"
#include "report/printing/TbwkPrinters.h"
#include "report/views/TbwkSubreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace bw;
using namespace bw::designer;
using namespace bw::report;
using namespace bw::test;

namespace {

// Lengths shown in each unit and what they write back (mm → shown → mm).
TEST(DialogValues, UnitsShowAndReadBackLengths) {
    using U = TbwkDesignerUnits;
    // Each case holds the unit and axis, a length in millimetres, the text shown for it and the
    // millimetres read back from that text. Character cells are 9.6 pixels wide and 17 high at
    // 3.77953 pixels per millimetre, the 25.4 mm = 96 pixels of the Pixels case, and are shown
    // whole. So 210 mm is 793.7 pixels, or 82.7 cells, shown as 83, and it reads back as 83 × 9.6
    // / 3.77953, about 210.8 mm.
    struct Case {
        U units;
        TbwkAxis axis;
        double mm;
        QString shown;
        double back;
    } cases[] = {
        {U::Centimetres, TbwkAxis::Horizontal, 210, "21", 210},
        {U::Centimetres, TbwkAxis::Vertical, 297, "29.70", 297},
        {U::Inches, TbwkAxis::Horizontal, 25.4, "1", 25.4},
        {U::Pixels, TbwkAxis::Horizontal, 25.4, "96", 25.4},
        {U::Characters, TbwkAxis::Horizontal, 210, "83", 83 * 9.6 / 3.77953},
        {U::Characters, TbwkAxis::Vertical, 297, "66", 66 * 17 / 3.77953},
    };
    // In these cases DialogNumberText writes a whole value without decimals (21) and others with
    // two (29.70); the text is then read back and converted to millimetres again.
    for (const Case& c : cases) {
        const QString shown = DialogNumberText(MillimetresToUnits(c.mm, c.units, c.axis));
        EXPECT_EQ(shown, c.shown) << c.mm;
        EXPECT_NEAR(UnitsToMillimetres(ReadDialogNumber(shown), c.units, c.axis), c.back, 1e-9);
    }
    // Both separators read as decimals, blanks drop out; anything else is refused.
    EXPECT_DOUBLE_EQ(ReadDialogNumber(" 0,5 "), 0.5);
    EXPECT_THROW(ReadDialogNumber("1x"), ConvertError);
}

// Swaps in a printing system returning a default SystemPrinters before the window is built, so
// paper sizes come from it and not from the machine. TearDown restores the platform one after the
// base teardown. The page is then fixed at paper 9, 210 × 297 mm portrait, with 10 mm side
// margins, shown in centimetres.
struct PageEditorTest : DialogFixture {
    void SetUp() override {
        TbwkPrinters::SetPrintingSystem([] { return TbwkPrinters::SystemPrinters{}; });
        DialogFixture::SetUp();
        form->SetUnits(TbwkDesignerUnits::Centimetres);
        page().SetOrientation(poPortrait);
        page().SetSizeAndDimensions(9, 210, 297);
        page().LeftMargin = page().RightMargin = 10;
    }
    void TearDown() override {
        DialogFixture::TearDown();
        TbwkPrinters::SetPrintingSystem(TbwkPrinters::PlatformPrintingSystem());
    }
};

// 210 mm and 297 mm in centimetres give 21 and 29.70, and the 10 mm margin gives 1; paper 9's name
// is looked up by index in the same printer's list.
TEST_F(PageEditorTest, ShowsThePageInTheDesignersUnit) {
    TbwkPageEditorForm dialog(page(), form->Units());
    EXPECT_EQ(dialog.WidthE->text(), "21");
    EXPECT_EQ(dialog.HeightE->text(), "29.70");
    EXPECT_EQ(dialog.LeftE->text(), "1");
    EXPECT_EQ(dialog.SizeCB->currentText(),
              TbwkPrinters::Instance().Printer().PaperSizes.Names().at(
                  TbwkPrinters::Instance().Printer().PaperSizes.IndexOf(9)));
    EXPECT_TRUE(dialog.PortraitRB->isChecked());
}

// A custom size turns with the orientation; typing a dimension makes the size custom.
TEST_F(PageEditorTest, CustomSizesTurnWithTheOrientationAndTypingMakesACustomSize) {
    TbwkPageEditorForm dialog(page(), form->Units());
    // Index 0 is the custom size; with it, switching orientation swaps the typed width and height
    // and the preview image shown.
    dialog.SizeCB->setCurrentIndex(0); // custom
    dialog.WidthE->setText("10");
    dialog.HeightE->setText("20");
    dialog.LandscapeRB->setChecked(true);
    EXPECT_EQ(dialog.WidthE->text(), "20");
    EXPECT_EQ(dialog.HeightE->text(), "10");
    EXPECT_TRUE(dialog.LandscapeImage->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.PortraitImage->isVisibleTo(&dialog));
    dialog.PortraitRB->setChecked(true);
    EXPECT_EQ(dialog.WidthE->text(), "10");
    EXPECT_EQ(dialog.HeightE->text(), "20");

    // A standard paper shows its size in the chosen orientation.
    dialog.SizeCB->setCurrentIndex(TbwkPrinters::Instance().Printer().PaperSizes.IndexOf(9));
    dialog.SizeChosen();
    dialog.LandscapeRB->setChecked(true);
    EXPECT_EQ(dialog.WidthE->text(), "29.70");
    EXPECT_EQ(dialog.HeightE->text(), "21");

    dialog.WidthE->setText("30");
    // setText alone does not emit textEdited, which Qt reserves for user edits, so the signal is
    // emitted by hand to act as typing; the size falls back to custom while the height stays.
    emit dialog.WidthE->textEdited("30");
    EXPECT_EQ(dialog.SizeCB->currentIndex(), 0);
    EXPECT_EQ(dialog.HeightE->text(), "21");
}

TEST_F(PageEditorTest, ColumnCountSpreadsThePrintableWidthAndOkStoresIt) {
    auto* subPage = new TbwkReportPage(report.get());
    subPage->SetName("SubPage");
    auto* subreport = new TbwkSubreport(report->FindObject("Band3"));
    subreport->SetName("Subreport1");
    subreport->SetPage(subPage);
    const auto seen = whenModal<TbwkPageEditorForm>([](TbwkPageEditorForm& d) {
        EXPECT_EQ(d.WidthE->text(), "21");
        EXPECT_EQ(d.RightE->text(), "1");
        // The voucher page already has three columns, so going to 1 first makes setting 3 an
        // actual change that recomputes them. The printable width is 210 − 10 − 10 = 190 mm; a
        // third is 63.33 mm, shown as 6.33, with positions 0, 6.33 and 12.67.
        d.ColumnsSB->setValue(1); // the voucher has three already
        d.ColumnsSB->setValue(3);
        EXPECT_EQ(d.ColumnWidthE->text(), "6.33");
        EXPECT_EQ(d.PositionsM->toPlainText(), "0\n6.33\n12.67");
        d.EndlessHeightCB->setChecked(true);
        d.OkB->click();
    });
    EXPECT_TRUE(EditPageOptions(*form, page()));
    EXPECT_TRUE(*seen);
    // The subreport's page takes the same settings. The stored millimetres come from the rounded
    // centimetre texts: 6.33 gives 63.3 and 12.67 gives 126.70.
    for (TbwkReportPage* p : {&page(), subPage}) {
        EXPECT_EQ(p->Columns(), 3);
        EXPECT_DOUBLE_EQ(p->ColumnWidth, 63.3);
        EXPECT_EQ(p->ColumnPositions, QStringList({"0", "63.30", "126.70"}));
        EXPECT_TRUE(p->EndlessHeight);
    }
    const auto saved = saveAndReload();
    auto* savedPage = dynamic_cast<TbwkReportPage*>(saved->FindObject("Page1"));
    ASSERT_NE(savedPage, nullptr);
    EXPECT_EQ(savedPage->Columns(), 3);
    EXPECT_EQ(savedPage->ColumnPositions, QStringList({"0", "63.30", "126.70"}));
    EXPECT_TRUE(savedPage->EndlessHeight);
}

TEST_F(PageEditorTest, AColumnCountOfNoneComputesOneColumnButStoresNone) {
    TbwkPageEditorForm dialog(page(), form->Units());
    // 2 comes first so that 0 is a change; no columns computes as one column over the whole 190 mm
    // printable width (19 cm) at position 0, yet WriteTo stores 0.
    dialog.ColumnsSB->setValue(2);
    dialog.ColumnsSB->setValue(0);
    EXPECT_EQ(dialog.ColumnWidthE->text(), "19");
    EXPECT_EQ(dialog.PositionsM->toPlainText(), "0");
    dialog.accept();
    dialog.WriteTo(page());
    EXPECT_EQ(page().Columns(), 0);
}

// Cancel writes nothing; a bad number keeps the dialog open with the platform's message and
// writes nothing either.
TEST_F(PageEditorTest, CancelAndBadNumbersLeaveThePageAlone) {
    const auto cancelled = whenModal<TbwkPageEditorForm>([](TbwkPageEditorForm& d) {
        d.LeftE->setText("3");
        d.CancelB->click();
    });
    EXPECT_FALSE(EditPageOptions(*form, page()));
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(page().LeftMargin, 10);

    TbwkPageEditorForm dialog(page(), form->Units());
    dialog.LeftE->setText("3");
    dialog.TopE->setText("a");
    // An unreadable top margin makes accept leave the dialog rejected, with a message quoting the
    // bad text; nothing is written, so the left margin typed as 3 never reaches the page.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(ui->texts().last().contains("'a'"));
    // A bad line in the column positions is refused the same way once the top margin is valid
    // again.
    dialog.PositionsM->setPlainText("0\nx");
    dialog.TopE->setText("1");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(page().LeftMargin, 10);
}

} // namespace
