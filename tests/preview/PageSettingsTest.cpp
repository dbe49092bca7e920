// The page settings dialog: lengths in the display unit, paper choice through the printer,
// typed sizes making the paper custom, OK applying to the page and refused numbers.
#include "DialogFixture.h"

#include "core/Numbers.h"
#include "core/PropertyRegistry.h"
#include "preview/TbwkPageSettingsForm.h"
#include "report/model/PaperSizes.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"

#include "support/TempDir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace bw::report;
using namespace bw::preview;
using namespace bw::test;

namespace {

// Each test gets one page on its own report, with printer 0 active. The size combo offers that
// printer's papers, and paper() maps names back through the same table.
struct PageSettingsFixture : DialogFixture {
    TbwkReport report;
    TbwkReportPage* page = nullptr;
    std::unique_ptr<TbwkPageSettingsForm> form;

    void SetUp() override {
        DialogFixture::SetUp();
        TbwkPrinters::Instance().SetActiveIndex(0); // Alpha: Letter, A3, A4
        page = new TbwkReportPage(&report);
        page->SetDefaults();
        page->SetPaperSize(9);
    }
    // Each call replaces the previous form, and the form reads the page when it is built. Page
    // changes made before open() therefore show in the new form.
    void open(TbwkDisplayUnit unit = TbwkDisplayUnit::Centimetres) {
        form = std::make_unique<TbwkPageSettingsForm>(*page, unit);
        form->show();
    }
    QString sizes() const { return form->WidthE->text() + " x " + form->HeightE->text(); }
    // Returns the paper code of the shown name under the active printer, so a page whose paper is
    // not offered shows up as kCustomPaperSize.
    int paper() const {
        return TbwkPrinters::Instance().Printer().PaperSizes.CodeOf(form->SizeCB->currentText());
    }
};

} // namespace

TEST_F(PageSettingsFixture, ShowsThePageInTheDisplayUnit) {
    // Margins are kept in millimetres: 12.7 mm shows as 1.27 cm and as 0.50 in.
    page->LeftMargin = 12.7;
    open(TbwkDisplayUnit::Centimetres);
    EXPECT_EQ(paper(), 9);
    // Whole values show without decimals ("21", "1"); other values show with two ("29.70").
    EXPECT_EQ(sizes(), "21 x 29.70");
    EXPECT_EQ(form->LeftE->text(), "1.27");
    EXPECT_EQ(form->TopE->text(), "1");
    EXPECT_TRUE(form->PortraitRB->isChecked());
    EXPECT_TRUE(form->CurrentPageRB->isChecked());

    open(TbwkDisplayUnit::Inches);
    EXPECT_EQ(sizes(), "8.27 x 11.69");
    EXPECT_EQ(form->LeftE->text(), "0.50");

    // Code 11 is not in this printer's table, so the combo falls back to the custom entry.
    page->SetPaperSize(11); // A5: Alpha has no A5
    open();
    EXPECT_EQ(paper(), kCustomPaperSize);
}

TEST_F(PageSettingsFixture, TypedSizeMakesThePaperCustomAndChoosingAPaperTakesItsSizes) {
    open();
    // The typed "5" is appended to "21", giving 215. Any typing in a size field switches the paper
    // to custom without resetting the field.
    QTest::keyClicks(form->WidthE, "5");
    EXPECT_EQ(paper(), kCustomPaperSize);
    EXPECT_EQ(form->WidthE->text(), "215") << "choosing custom keeps what was typed";

    form->SizeCB->setCurrentIndex(form->SizeCB->findText("Paper9"));
    EXPECT_EQ(sizes(), "21 x 29.70");
    // Changing the orientation swaps the two size fields. The swap persists into the next paper
    // choice, so Paper8 shows 42 x 29.70.
    form->LandscapeRB->click();
    EXPECT_EQ(sizes(), "29.70 x 21");
    form->SizeCB->setCurrentIndex(form->SizeCB->findText("Paper8"));
    EXPECT_EQ(sizes(), "42 x 29.70");
}

TEST_F(PageSettingsFixture, OkAppliesEverythingToThePage) {
    open();
    // A comma is accepted as the decimal sign: "15,5" cm is stored as 155 mm.
    form->WidthE->setText("15,5");
    QTest::keyClicks(form->HeightE, "0"); // 29.700: typed, so custom
    form->LeftE->setText("2");
    form->TopE->setText("0.5");
    form->RightE->setText("1.5");
    form->BottomE->setText("0");
    form->AllPagesRB->setChecked(true);
    QTest::mouseClick(form->OkB, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(page->PaperSize(), kCustomPaperSize);
    EXPECT_DOUBLE_EQ(page->PaperWidth(), 155);
    EXPECT_DOUBLE_EQ(page->PaperHeight(), 297);
    EXPECT_DOUBLE_EQ(page->LeftMargin, 20);
    EXPECT_DOUBLE_EQ(page->TopMargin, 5);
    EXPECT_DOUBLE_EQ(page->RightMargin, 15);
    EXPECT_DOUBLE_EQ(page->BottomMargin, 0);
    // Scope reports which of the two radio buttons was checked when OK was pressed.
    EXPECT_EQ(form->Scope(), TbwkPageSettingsScope::AllPages);

    open(TbwkDisplayUnit::Inches);
    form->SizeCB->setCurrentIndex(form->SizeCB->findText("Paper1"));
    form->LandscapeRB->setChecked(true);
    QTest::mouseClick(form->OkB, Qt::LeftButton);
    EXPECT_EQ(page->PaperSize(), 1);
    EXPECT_EQ(page->Orientation(), poLandscape);
    EXPECT_NEAR(page->PaperWidth(), 279.4, 0.0001);
    // Paper1 in landscape stores width and height already swapped, in millimetres, although the
    // dialog was shown in inches.
    EXPECT_NEAR(page->PaperHeight(), 215.9, 0.0001);
}

// Each case also changes the orientation and the left margin. A refusal must therefore leave the
// whole page untouched, not just the bad field.
TEST_F(PageSettingsFixture, FieldsThatAreNoNumberOrNoSizeChangeNothing) {
    struct Case {
        // A pointer to member lets one loop aim the bad text at a different edit in each case.
        QLineEdit* TbwkPageSettingsForm::*field;
        const char* text;
        QString error;
    } cases[] = {
        {&TbwkPageSettingsForm::TopE, "abc", bw::numbers::invalidFloatMessage("abc")},
        {&TbwkPageSettingsForm::WidthE, "", bw::numbers::invalidFloatMessage("")},
        {&TbwkPageSettingsForm::HeightE, "inf", bw::numbers::invalidFloatMessage("inf")},
        {&TbwkPageSettingsForm::WidthE, "0", bw::invalidPropertyValueMessage()},
        {&TbwkPageSettingsForm::HeightE, "-3", bw::invalidPropertyValueMessage()},
    };
    for (const Case& c : cases) {
        // Captured messages are cleared so that each case sees exactly its own single message.
        ui->clear();
        open();
        form->LandscapeRB->setChecked(true);
        form->LeftE->setText("3");
        ((*form).*c.field)->setText(c.text);
        QTest::mouseClick(form->OkB, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible()) << c.text;
        // Text that does not parse ("abc", "", "inf") gets the number message with the typed text.
        // A size at or below zero gets the property message.
        EXPECT_EQ(ui->texts(), QStringList{c.error}) << c.text;
        EXPECT_EQ(page->Orientation(), poPortrait) << c.text;
        EXPECT_DOUBLE_EQ(page->PaperWidth(), 210) << c.text;
        EXPECT_DOUBLE_EQ(page->LeftMargin, 10) << c.text;
    }
}

TEST_F(PageSettingsFixture, RunPageSettingsDialogReadsTheDesignerUnitAndGivesTheScope) {
    TempDir dir;
    // The settings file does not exist yet, so the unit falls back to centimetres.
    report.IniFile = dir.file("settings.ini");
    TbwkPageSettingsScope scope = TbwkPageSettingsScope::CurrentPage;
    whenShown<TbwkPageSettingsForm>([](TbwkPageSettingsForm& f) {
        EXPECT_EQ(f.WidthE->text(), "21") << "no settings: centimetres";
        f.AllPagesRB->setChecked(true);
        f.OkB->click();
    });
    EXPECT_TRUE(RunPageSettingsDialog(*page, scope));
    EXPECT_EQ(scope, TbwkPageSettingsScope::AllPages);

    // Units=1 under the designer form's section switches the dialog to inches, so the width shows
    // as 8.27.
    dir.write("settings.ini", "[Form4.TbwkDesignerForm]\nUnits=1\n");
    whenShown<TbwkPageSettingsForm>([](TbwkPageSettingsForm& f) {
        EXPECT_EQ(f.WidthE->text(), "8.27");
        f.TopE->setText("2");
        f.CancelB->click();
    });
    EXPECT_FALSE(RunPageSettingsDialog(*page, scope));
    // Cancel returns false and discards the typed top margin, leaving the 10 mm from SetUp.
    EXPECT_DOUBLE_EQ(page->TopMargin, 10);
}
