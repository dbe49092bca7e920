/*
 * Builds the export options dialog and writes its choices back. The constructor always makes the
 * page-range group, then adds a spreadsheet or CSV group depending on the filter's dynamic type
 * and leaves the other group's pointers null. ApplyTo writes back the range and only the groups
 * that were built. RunExportOptionsDialog ties the two together and changes the filter only on OK.
 * Two tables drive the CSV combo boxes; each item carries its character or encoding as item data,
 * which ApplyTo reads back.
 */
#include "preview/TbwkExportOptionsDialog.h"

#include "preview/DialogParts.h"
#include "report/output/CSVExportFilter.h"
#include "report/output/HTMLExportFilter.h"
#include "report/output/XLSXExportFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bw::preview {

namespace {

using bw::codec::FileEncoding;

// A CSV separator choice: the caption shown in the combo box and the character stored as its item
// data.
struct Separator {
    const char* caption;
    char16_t character;
};
constexpr Separator kSeparators[] = {{"逗号 (,)", u','}, {"分号 (;)", u';'}, {"制表符", u'\t'}};

// An encoding choice; the enum is stored as int item data and cast back in ApplyTo.
struct Encoding {
    const char* caption;
    FileEncoding encoding;
};
constexpr Encoding kEncodings[] = {{"UTF-8", FileEncoding::Utf8},
                                   {"UTF-8 (带 BOM)", FileEncoding::Utf8Bom},
                                   {"GB18030", FileEncoding::Gb18030}};

// Used only for the title; any filter that is neither XLSX nor CSV is named HTML.
QString formatName(const report::TbwkExportFilter& filter) {
    if (dynamic_cast<const report::TbwkXLSXExport*>(&filter))
        return QStringLiteral("Excel (XLSX)");
    if (dynamic_cast<const report::TbwkCSVExport*>(&filter))
        return QStringLiteral("CSV");
    return QStringLiteral("HTML");
}

} // namespace

TbwkExportOptionsDialog::TbwkExportOptionsDialog(report::TbwkExportFilter& filter, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TbwkExportOptionsDialog"));
    setWindowTitle(ResourceText("107") + QLatin1Char(' ') + formatName(filter));
    auto* layout = new QVBoxLayout(this);

    // The pages, as the print dialog asks for them.
    auto* pages = new QGroupBox(ResourceText("202"), this);
    AllRB = new QRadioButton(ResourceText("3"), pages);
    CurPageRB = new QRadioButton(ResourceText("4"), pages);
    PageNumbersRB = new QRadioButton(ResourceText("5"), pages);
    // The range field starts from the filter's text whichever button ends up checked. For the
    // check, the current page wins first, then an empty range means all pages, and otherwise the
    // range is checked.
    PageNumbersE = new QLineEdit(filter.PageNumbers, pages);
    auto* description = new QLabel(ResourceText("9"), pages);
    description->setWordWrap(true);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->addWidget(AllRB);
    pagesLayout->addWidget(CurPageRB);
    auto* range = new QHBoxLayout;
    range->addWidget(PageNumbersRB);
    range->addWidget(PageNumbersE, 1);
    pagesLayout->addLayout(range);
    pagesLayout->addWidget(description);
    (filter.CurrentPageOnly         ? CurPageRB
     : filter.PageNumbers.isEmpty() ? AllRB
                                    : PageNumbersRB)
        ->setChecked(true);
    // textEdited fires only on the user's typing, not on setText, so typing a range selects its
    // button.
    connect(PageNumbersE, &QLineEdit::textEdited, this,
            [this] { PageNumbersRB->setChecked(true); });
    layout->addWidget(pages);

    // Any sheet setting other than PerPage shows as one sheet.
    if (auto* xlsx = dynamic_cast<report::TbwkXLSXExport*>(&filter)) {
        auto* sheets = new QGroupBox(QStringLiteral("工作表"), this);
        OneSheetRB = new QRadioButton(QStringLiteral("所有页面在一个工作表中 (保留分页)"), sheets);
        SheetPerPageRB = new QRadioButton(QStringLiteral("每页一个工作表"), sheets);
        PicturesCB = new QCheckBox(QStringLiteral("导出图片"), sheets);
        (xlsx->Sheets == report::TbwkXLSXSheets::PerPage ? SheetPerPageRB : OneSheetRB)
            ->setChecked(true);
        PicturesCB->setChecked(xlsx->ExportPictures);
        auto* sheetsLayout = new QVBoxLayout(sheets);
        sheetsLayout->addWidget(OneSheetRB);
        sheetsLayout->addWidget(SheetPerPageRB);
        sheetsLayout->addWidget(PicturesCB);
        layout->addWidget(sheets);
    } else if (auto* csv = dynamic_cast<report::TbwkCSVExport*>(&filter)) {
        auto* text = new QGroupBox(QStringLiteral("文本"), this);
        SeparatorCB = new QComboBox(text);
        // A separator not in the table leaves the first entry selected, since the first addItem
        // makes it current.
        for (const Separator& s : kSeparators) {
            SeparatorCB->addItem(QString::fromUtf8(s.caption), QChar(s.character));
            if (csv->Separator == QChar(s.character))
                SeparatorCB->setCurrentIndex(SeparatorCB->count() - 1);
        }
        EncodingCB = new QComboBox(text);
        // The same holds for an encoding not in the table.
        for (const Encoding& e : kEncodings) {
            EncodingCB->addItem(QString::fromUtf8(e.caption), int(e.encoding));
            if (csv->Encoding == e.encoding)
                EncodingCB->setCurrentIndex(EncodingCB->count() - 1);
        }
        auto* form = new QFormLayout(text);
        form->addRow(QStringLiteral("分隔符:"), SeparatorCB);
        form->addRow(QStringLiteral("编码:"), EncodingCB);
        layout->addWidget(text);
    }
    layout->addWidget(AddOkCancelButtons(*this, OkB, CancelB));
}

TbwkExportOptionsDialog::~TbwkExportOptionsDialog() = default;

void TbwkExportOptionsDialog::ApplyTo(report::TbwkExportFilter& filter) const {
    // CurrentPageOnly and the range are separate fields. The range is emptied unless its button is
    // checked, so "all pages" is stored as not current and an empty range.
    filter.CurrentPageOnly = CurPageRB->isChecked();
    filter.PageNumbers = PageNumbersRB->isChecked() ? PageNumbersE->text() : QString();
    // A non-null OneSheetRB shows the sheet group was built. A filter of another type than the
    // constructor's keeps its own options untouched.
    if (auto* xlsx = dynamic_cast<report::TbwkXLSXExport*>(&filter); xlsx && OneSheetRB) {
        xlsx->Sheets = SheetPerPageRB->isChecked() ? report::TbwkXLSXSheets::PerPage
                                                   : report::TbwkXLSXSheets::Continuous;
        xlsx->ExportPictures = PicturesCB->isChecked();
    }
    if (auto* csv = dynamic_cast<report::TbwkCSVExport*>(&filter); csv && SeparatorCB) {
        // The QChar and int stored as item data in the constructor come back through toChar and
        // toInt.
        csv->Separator = SeparatorCB->currentData().toChar();
        csv->Encoding = FileEncoding(EncodingCB->currentData().toInt());
    }
}

// The dialog lives on the stack for one modal run, and its widgets are parented to it.
bool RunExportOptionsDialog(report::TbwkExportFilter& filter) {
    TbwkExportOptionsDialog dialog(filter);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ApplyTo(filter);
    return true;
}

} // namespace bw::preview
