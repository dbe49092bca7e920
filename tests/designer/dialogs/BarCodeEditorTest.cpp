// The barcode in the designer: the palette's Other category, its editor with the live preview
// (expression insertion, every setting, OK and Cancel) and a data-tree field dropped onto it.
#include "DialogFixture.h"

#include "designer/DesignerRegistry.h"
#include "designer/dialogs/TbwkBarCodeEditorForm.h"
#include "designer/dialogs/TbwkExprEditorForm.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "report/persist/ResourceImages.h"
#include "report/views/TbwkBarCodeView.h"
#include "support/ImagePixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace bw;
using namespace bw::designer;
using namespace bw::report;
using namespace bw::test;

namespace {

struct BarCodeDesignTest : DialogFixture {
    TbwkBarCodeView* barcode = nullptr;
    void SetUp() override {
        DialogFixture::SetUp();
        barcode = static_cast<TbwkBarCodeView*>(
            TbwkComponent::DesignCreate(TbwkBarCodeView::staticClassInfo(), report.get(), 0));
        barcode->SetParent(report->FindObject("Band3"));
        barcode->CreateUniqueName();
        barcode->SetBounds(20, 290, 280, 60);
        form->SetCurrentPage(form->CurrentPage());
    }
};

} // namespace

TEST_F(BarCodeDesignTest, ThePaletteOffersItUnderOtherWithItsImage) {
    const QList<TbwkObjectItem> items = DesignerRegistry().ObjectsFor(TbwkPageKind::ReportPage);
    const auto at = std::find_if(items.begin(), items.end(), [](const TbwkObjectItem& i) {
        return i.cls == &TbwkBarCodeView::staticClassInfo();
    });
    ASSERT_NE(at, items.end());
    EXPECT_EQ(at->category, "Other");
    EXPECT_EQ(at->imageIndex, oiBarCode);
    EXPECT_EQ(at->hint, "obBarC");
    // Made from the palette it shows a sample value, named after its class.
    EXPECT_EQ(barcode->Name(), "BarCode1");
    EXPECT_EQ(barcode->Text, SampleBarCodeValue(bcCode128));
}

TEST_F(BarCodeDesignTest, TheEditorPreviewsEverySettingAndOkStoresThem) {
    barcode->SetDataSet(source);
    barcode->DataField = "Amount";
    TbwkBarCodeEditorForm dialog(*form, *barcode);
    const QImage first = dialog.PreviewImage();
    EXPECT_GT(bw::test::CountPixels(first, qRgb(0, 0, 0)), 500); // a symbol, not an empty box

    // A value the type cannot take: the mark and the encoder's reason.
    dialog.TypeCB->setCurrentIndex(bcEAN13);
    dialog.TextE->setText("59012X");
    EXPECT_GT(bw::test::CountPixels(dialog.PreviewImage(), qRgb(255, 0, 0)), 100);
    EXPECT_TRUE(dialog.StatusL->text().contains("Invalid character"))
        << dialog.StatusL->text().toStdString();

    // An expression from the expression editor shows the type's sample.
    dialog.TextE->clear();
    whenModal<TbwkExprEditorForm>([](TbwkExprEditorForm& e) {
        e.ExprMemo->setPlainText("<Goods.\"Amount\">");
        e.OkB->click();
    });
    dialog.ExpressionB->click();
    EXPECT_EQ(dialog.TextE->text(), "[Goods.\"Amount\"]");
    EXPECT_EQ(bw::test::CountPixels(dialog.PreviewImage(), qRgb(255, 0, 0)), 0);
    EXPECT_EQ(dialog.StatusL->text(), "5901234123457"); // the EAN-13 sample with its check digit

    dialog.TypeCB->setCurrentIndex(bcQR);
    const QImage qr = dialog.PreviewImage();
    dialog.LevelCB->setCurrentIndex(qrLevelH);
    dialog.RotationCB->setCurrentIndex(3);
    dialog.ZoomE->setValue(1.5);
    dialog.CheckSumCB->setChecked(false);
    dialog.ShowTextCB->setChecked(false);
    EXPECT_NE(dialog.PreviewImage(), qr); // the preview follows
    dialog.WriteTo(*barcode);
    EXPECT_EQ(barcode->BarType, bcQR);
    EXPECT_EQ(barcode->QRLevel, qrLevelH);
    EXPECT_EQ(barcode->Rotation(), 270);
    EXPECT_EQ(barcode->Zoom(), 1.5);
    EXPECT_FALSE(barcode->CalcCheckSum);
    EXPECT_FALSE(barcode->ShowText);
    EXPECT_EQ(barcode->Text, "[Goods.\"Amount\"]");
    EXPECT_EQ(barcode->DataSet(), nullptr); // a typed value replaces the field
}

TEST_F(BarCodeDesignTest, OkAndCancelOfTheEditorAndTheTemplateKeepsTheResult) {
    auto seen = whenModal<TbwkBarCodeEditorForm>([](TbwkBarCodeEditorForm& d) {
        d.TextE->setText("changed");
        d.CancelB->click();
    });
    EXPECT_FALSE(EditBarCode(*form, *barcode));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(barcode->Text, SampleBarCodeValue(bcCode128));
    seen = whenModal<TbwkBarCodeEditorForm>([](TbwkBarCodeEditorForm& d) {
        d.TextE->setText("VOUCHER-7");
        d.TypeCB->setCurrentIndex(bcCode39);
        d.OkB->click();
    });
    EXPECT_TRUE(EditBarCode(*form, *barcode));
    EXPECT_TRUE(*seen);
    const auto saved = saveAndReload();
    auto* back = dynamic_cast<TbwkBarCodeView*>(saved->FindObject(barcode->Name()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Text, "VOUCHER-7");
    EXPECT_EQ(back->BarType, bcCode39);
}

TEST_F(BarCodeDesignTest, AFieldDroppedOntoTheBarcodeBecomesItsValue) {
    TDesignerWorkspace& workspace = form->Workspace();
    const int before = int(workspace.Objects().size());
    const QPointF inside(barcode->AbsLeft() + 10, barcode->AbsTop() + 10);
    const QList<TbwkComponent*> made = workspace.DropDataField(
        QString::fromUtf8("Goods.\"名称\""), inside, TbwkFieldDropOption::InsertField);
    EXPECT_EQ(made, QList<TbwkComponent*>({barcode}));
    EXPECT_EQ(int(workspace.Objects().size()), before); // no new text object
    EXPECT_EQ(barcode->DataSet(), source);
    EXPECT_EQ(barcode->DataField, QString::fromUtf8("名称"));
    EXPECT_EQ(barcode->Text, QString::fromUtf8("[Goods.\"名称\"]"));
    // An expression item unbinds it; beside the barcode a drop still makes a text object.
    workspace.DropDataField("<Date>", inside, {});
    EXPECT_EQ(barcode->DataSet(), nullptr);
    EXPECT_EQ(barcode->Text, "[Date]");
    workspace.DropDataField("<Date>", QPointF(400, 900), {});
    EXPECT_EQ(int(workspace.Objects().size()), before + 1);
}
