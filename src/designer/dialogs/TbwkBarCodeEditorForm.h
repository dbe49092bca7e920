#pragma once

#include "report/views/TbwkBarCodeView.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace bw::designer {

class DesignerContext;

// The barcode editor: the value (a text with bracketed expressions; the expression button
// inserts one from the data tree), the type, the check digit and human-readable line switches,
// the rotation, the module zoom and the QR error-correction level, with a live preview of the
// symbol as the page shows it. It edits a copy; WriteTo hands the settings to an object.
class TbwkBarCodeEditorForm : public QDialog {
    Q_OBJECT

public:
    TbwkBarCodeEditorForm(DesignerContext& designer, const report::TbwkBarCodeView& view);
    ~TbwkBarCodeEditorForm() override;

    // The settings of the dialog written into an object (its text unbinds it from a field
    // when it changed).
    void WriteTo(report::TbwkBarCodeView& view) const;
    // The copy the preview draws, with the dialog's settings.
    const report::TbwkBarCodeView& Edited() const { return *edited_; }
    // The preview as drawn last.
    QImage PreviewImage() const;

    QLineEdit* TextE;
    QToolButton* ExpressionB;
    QComboBox *TypeCB, *RotationCB, *LevelCB;
    QCheckBox *CheckSumCB, *ShowTextCB;
    QDoubleSpinBox* ZoomE;
    QLabel *PreviewL, *StatusL;
    QPushButton *OkB, *CancelB;

private:
    void InsertExpression();
    void refresh();

    DesignerContext& designer_;
    QString originalText_;
    std::unique_ptr<report::TbwkBarCodeView> edited_;
};

// Edits a barcode object in the barcode editor; true when it closed with OK and the object took
// the dialog's settings.
bool EditBarCode(DesignerContext& designer, report::TbwkBarCodeView& view);

} // namespace bw::designer
