// The spreadsheet, CSV and web page exports of the preview window: their menu items, their
// options dialog and the file each writes.
#include "PreviewFixture.h"
#include "preview/TbwkExportOptionsDialog.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkPreviewForm.h"
#include "report/model/TbwkReport.h"
#include "report/output/CSVExportFilter.h"
#include "report/output/XLSXExportFilter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace bw;
using preview::TbwkExportOptionsDialog;
using preview::TbwkPreviewForm;
using test::PreviewFixture;
using test::TempDir;

TEST(ExportOptionsDialog, StartsFromTheFilterAndWritesTheChoicesBack) {
    report::TbwkXLSXExport xlsx({});
    {
        // The dialog lives in its own scope so it is destroyed before the filter is checked, and
        // the asserts below see only what ApplyTo wrote into the filter.
        TbwkExportOptionsDialog dialog(xlsx);
        EXPECT_TRUE(dialog.AllRB->isChecked());
        EXPECT_TRUE(dialog.OneSheetRB->isChecked());
        EXPECT_TRUE(dialog.PicturesCB->isChecked());
        // The XLSX dialog has no separator control. Controls exist only for the filter kind that
        // uses them, so a null pointer here means the option is not offered.
        EXPECT_EQ(dialog.SeparatorCB, nullptr);
        // Typing a range chooses it.
        QTest::keyClicks(dialog.PageNumbersE, "2-3");
        // Typing into the range edit is enough to check its radio button; the test never clicks
        // PageNumbersRB.
        EXPECT_TRUE(dialog.PageNumbersRB->isChecked());
        dialog.SheetPerPageRB->setChecked(true);
        dialog.PicturesCB->setChecked(false);
        // Until ApplyTo runs, the filter keeps its old values; the dialog edits only its own
        // controls.
        dialog.ApplyTo(xlsx);
    }
    EXPECT_EQ(xlsx.PageNumbers, "2-3");
    EXPECT_FALSE(xlsx.CurrentPageOnly);
    EXPECT_EQ(xlsx.Sheets, report::TbwkXLSXSheets::PerPage);
    EXPECT_FALSE(xlsx.ExportPictures);
    {
        // A second dialog on the same filter must start from what the first one stored: the range
        // button and one sheet per page.
        TbwkExportOptionsDialog dialog(xlsx);
        EXPECT_TRUE(dialog.PageNumbersRB->isChecked());
        EXPECT_TRUE(dialog.SheetPerPageRB->isChecked());
        dialog.CurPageRB->setChecked(true);
        dialog.ApplyTo(xlsx);
    }
    EXPECT_TRUE(xlsx.CurrentPageOnly);
    // Choosing the current page clears the stored range, so CurrentPageOnly and PageNumbers never
    // both stay set.
    EXPECT_TRUE(xlsx.PageNumbers.isEmpty());

    report::TbwkCSVExport csv({});
    TbwkExportOptionsDialog dialog(csv);
    // The CSV dialog has no sheet choice but has a separator, which starts at a comma.
    EXPECT_EQ(dialog.OneSheetRB, nullptr);
    EXPECT_EQ(dialog.SeparatorCB->currentData().toChar(), QLatin1Char(','));
    dialog.SeparatorCB->setCurrentIndex(dialog.SeparatorCB->findText("制表符"));
    dialog.EncodingCB->setCurrentIndex(dialog.EncodingCB->findText("GB18030"));
    dialog.ApplyTo(csv);
    EXPECT_EQ(csv.Separator, QLatin1Char('\t'));
    EXPECT_EQ(csv.Encoding, codec::FileEncoding::Gb18030);
}

// No real dialog opens here. ExportOptionsDialog is replaced by a lambda that edits the filter,
// and ui->queueText answers the file prompt that follows.
TEST_F(PreviewFixture, TheTableExportsAskForTheirOptionsThenTheirFile) {
    TempDir dir;
    load(rowsTemplate(12)); // two pages
    TbwkPreviewForm form(*report);
    report->SetPreview(&form.Preview());
    form.Initialise();
    ASSERT_TRUE(report->PrepareReport());
    settle();
    for (const char* item : {"ExportXlsxMI", "ExportCsvMI", "ExportHtmlMI"})
        ASSERT_NE(form.findChild<QAction*>(item), nullptr) << item;

    // CSV of page 2 with semicolons: the options, then a file name that gets its extension.
    form.ExportOptionsDialog = [](report::TbwkExportFilter& filter) {
        // A reference dynamic_cast throws std::bad_cast if the CSV item passed any other filter
        // kind, which fails the test.
        auto& csv = dynamic_cast<report::TbwkCSVExport&>(filter);
        csv.PageNumbers = "2";
        csv.Separator = QLatin1Char(';');
        return true;
    };
    ui->queueText(dir.file("rows"));
    form.findChild<QAction*>("ExportCsvMI")->trigger();
    const QByteArray csv = dir.read("rows.csv");
    // Rows 11 and 12 are page 2 of the two pages. Each row ends with CRLF.
    EXPECT_EQ(csv, "Row 11\r\nRow 12\r\n"); // page 2 only

    // Cancelling the options writes nothing and asks for no file.
    form.ExportOptionsDialog = [](report::TbwkExportFilter&) { return false; };
    form.findChild<QAction*>("ExportXlsxMI")->trigger();
    EXPECT_FALSE(dir.exists("rows.xlsx"));

    form.ExportOptionsDialog = [](report::TbwkExportFilter&) { return true; };
    ui->queueText(dir.file("rows.xlsx"));
    form.findChild<QAction*>("ExportXlsxMI")->trigger();
    // An XLSX file is a zip archive, and zip data starts with "PK".
    EXPECT_TRUE(dir.read("rows.xlsx").startsWith("PK"));
    ui->queueText(dir.file("rows"));
    // The HTML export gets its extension added the same way as CSV.
    form.findChild<QAction*>("ExportHtmlMI")->trigger();
    EXPECT_TRUE(dir.read("rows.html").contains("Row 12"));
    report->SetPreview(nullptr);
}
