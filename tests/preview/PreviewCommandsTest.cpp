// The preview's commands: saving and loading prepared reports (with and without the dialog,
// failures), export of the page shown, printing without printers, adding, deleting and
// clearing pages, page settings, the outline pane, and detaching.
#include "PreviewFixture.h"

#include "core/Error.h"
#include "report/model/TbwkBand.h"
#include "report/output/PngExportFilter.h"
#include "report/persist/Resources.h"
#include "report/printing/TbwkPrinters.h"
#include "report/views/TbwkMemoView.h"

#include <QTest>
#include <QTreeWidget>

using namespace bw::report;
using namespace bw::preview;
using namespace bw::test;

TEST_F(PreviewFixture, SavedPagesLoadBackAndTheViewStartsAtPageOne) {
    TempDir dir;
    show(rowsTemplate(25));
    report->PreviewOptions.Buttons |= pbSave | pbLoad;
    // Ctrl+S asks for the name; the extension becomes .bwp.
    ui->queueText(dir.file("saved.txt"));
    QTest::keyClick(preview.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(dir.exists("saved.bwp"));
    EXPECT_FALSE(preview->MessageShown());
    // After saving, no progress message is left showing and the control is unlocked again.
    EXPECT_FALSE(preview->Locked());

    preview->Clear();
    EXPECT_EQ(preview->PageCount(), 0);
    EXPECT_EQ(main().PageList().Count(), 0);
    // Clear empties both the page store and the view: no laid-out pages and no vertical range.
    EXPECT_EQ(main().VertRange(), 0);

    preview->SetZoom(0.5);
    ui->queueText(dir.file("saved.bwp"));
    QTest::keyClick(preview.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(main().PageList().Count(), 3);
    // Loading at half zoom still restarts the view at page 1.
    EXPECT_EQ(preview->PageNo(), 1);
    EXPECT_FALSE(preview->Locked());

    // A cancelled dialog does nothing.
    QTest::keyClick(preview.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(preview->PageCount(), 3);
}

TEST_F(PreviewFixture, AFailedLoadKeepsThePagesShownAndLeavesTheControlUnlockedAtPageOne) {
    TempDir dir;
    // One file is truncated prepared-report XML and one is plain text. Both loads must throw
    // bw::Exception and restore the earlier state.
    dir.write("broken.bwp", "<preparedreport><previewpages><page9/>");
    dir.write("notes.txt", "not a prepared report\n");
    show(rowsTemplate(25));
    for (const char* name : {"broken.bwp", "notes.txt"}) {
        SCOPED_TRACE(name);
        preview->SetPageNo(3);
        EXPECT_THROW(preview->LoadFromFile(dir.file(name)), bw::Exception);
        EXPECT_FALSE(preview->Locked());
        EXPECT_FALSE(main().Locked);
        EXPECT_FALSE(preview->MessageShown());
        // The pages shown before stay, in the store and in the view.
        EXPECT_EQ(preview->PageCount(), 3);
        EXPECT_EQ(preview->PageNo(), 1);
        EXPECT_EQ(main().PageList().Count(), 3);
        EXPECT_EQ(preview->Thumbnails().PageList().Count(), 3);
        EXPECT_NE(preview->Pages()->GetPage(2), nullptr);
    }
    // From the keyboard the failure goes through the report's error path, not the event loop.
    report->PreviewOptions.Buttons |= pbLoad;
    // Errors are reported as message boxes, which ui->shown records.
    report->EngineOptions.NewSilentMode = simMessageBoxes;
    ui->queueText(dir.file("broken.bwp"));
    QTest::keyClick(preview.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(ui->shown().size(), 2); // the file dialog, then the error
    EXPECT_EQ(ui->shown().back().icon, bw::platform::MessageIcon::Error);
    EXPECT_FALSE(preview->Locked());
    // Saving where no file can be written fails after unlocking, too.
    show(rowsTemplate(25));
    EXPECT_THROW(preview->SaveToFile(dir.file("no/such/folder/x.bwp")), bw::Exception);
    EXPECT_FALSE(preview->Locked());
    EXPECT_FALSE(preview->MessageShown());
}

TEST_F(PreviewFixture, ExportTakesThePageShownAndPrintingWithoutPrintersFails) {
    TempDir dir;
    show(rowsTemplate(25));
    preview->SetPageNo(2);
    TbwkPngExportFilter png(dir.file("png"));
    png.CurrentPageOnly = true;
    preview->Export(png);
    // CurrentPageOnly exports only the page shown, and its file is named after the page number in
    // four digits.
    EXPECT_EQ(png.Files(), QStringList{dir.file("png/0002.png")});

    // The printing system reports no printers. The scope guard puts the default back when the test
    // ends, whichever way it ends.
    TbwkPrinters::SetPrintingSystem([] { return TbwkPrinters::SystemPrinters{}; });
    const auto restore = qScopeGuard([] { TbwkPrinters::SetPrintingSystem({}); });
    // With the print dialog skipped, Print goes straight to finding a printer. The failure lands
    // in the report's error list instead of throwing.
    report->PrintOptions.ShowDialog = false;
    preview->Print();
    EXPECT_TRUE(report->Errors().contains(Resources().Get("clNoPrinters")));
    EXPECT_FALSE(preview->Locked());
}

TEST_F(PreviewFixture, PagesAreAddedAndDeletedAtThePageShown) {
    show(rowsTemplate(25));
    preview->SetPageNo(2);
    // AddPage inserts at the page shown, so the count grows to 4 while the page number stays 2.
    preview->AddPage();
    EXPECT_EQ(preview->PageCount(), 4);
    EXPECT_EQ(main().PageList().Count(), 4);
    EXPECT_EQ(preview->PageNo(), 2);
    preview->Last();
    preview->DeletePage();
    EXPECT_EQ(preview->PageCount(), 3);
    // Deleting the last page moves the view to the new last page, page 3.
    EXPECT_EQ(preview->PageNo(), 3);
    preview->First();
    preview->DeletePage();
    preview->DeletePage();
    // DeletePage refuses to remove the only remaining page.
    preview->DeletePage(); // the last page stays
    EXPECT_EQ(preview->PageCount(), 1);
    EXPECT_EQ(preview->PageNo(), 1);
}

TEST_F(PreviewFixture, PageSettingsApplyToThePageShownOrToTheTemplate) {
    show(rowsTemplate(25));
    preview->SetPageNo(2);
    // The lambda stands in for the dialog. Changing only the current page turns page 2 (index 1)
    // to landscape, 1123 x 794 pixels, and leaves page 1 as it was.
    preview->PageSettingsDialog = [](TbwkReportPage& page, TbwkPageSettingsScope& scope) {
        page.SetOrientation(poLandscape);
        scope = TbwkPageSettingsScope::CurrentPage;
        return true;
    };
    preview->PageSetup();
    EXPECT_EQ(pages().GetPageSize(1), QSize(1123, 794));
    EXPECT_EQ(pages().GetPageSize(0), QSize(794, 1123));
    EXPECT_EQ(main().PageList().Item(1).Width, 1123);

    // With AllPages the change goes to the template page Page1 and the report is prepared again.
    // The larger top margin leaves fewer rows per page, so the page count grows.
    preview->PageSettingsDialog = [](TbwkReportPage& page, TbwkPageSettingsScope& scope) {
        page.TopMargin = 50;
        scope = TbwkPageSettingsScope::AllPages;
        return true;
    };
    preview->PageSetup();
    EXPECT_EQ(dynamic_cast<TbwkReportPage*>(report->FindObject("Page1"))->TopMargin, 50);
    EXPECT_GT(preview->PageCount(), 3); // fewer rows fit below the wider margin
    EXPECT_EQ(main().PageList().Count(), preview->PageCount());
}

TEST_F(PreviewFixture, TheOutlineListsItemsAndAClickGoesToThem) {
    TableSource data("Data", "create table t (id varchar(5), kind varchar(5))",
                     {"insert into t values ('1', 'A')", "insert into t values ('2', 'B')",
                      "insert into t values ('3', 'C')"},
                     "select * from t");
    // &#34; is the XML escape for a double quote, so the condition reads Data."kind". Each
    // 600-high group header needs more than half a page, so the groups A, B and C start pages 1, 2
    // and 3.
    load(pageTemplate(
        band("TbwkGroupHeader", "Group1", 10, 600,
             " Condition=\"Data.&#34;kind&#34;\" OutlineText=\"Data.&#34;kind&#34;\"") +
        band("TbwkMasterData", "Master1", 700, 20, " DataSetName=\"Data\"")));
    data.addTo(*report);
    report->PreviewOptions.OutlineVisible = true;
    report->SetPreview(preview.get());
    ASSERT_TRUE(report->PrepareReport());
    settle();
    EXPECT_TRUE(preview->OutlineVisible());
    EXPECT_TRUE(preview->OutlineTree().isVisible());
    // The outline and the thumbnails share one pane, and showing one hides the other.
    EXPECT_FALSE(preview->Thumbnails().isVisible());
    QTreeWidget& tree = preview->OutlineTree();
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "B");
    preview->SetOutlineColor(Qt::yellow);
    EXPECT_EQ(preview->OutlineColor(), QColor(Qt::yellow));
    tree.setCurrentItem(tree.topLevelItem(2));
    // The item is selected and then itemClicked is emitted, as a real click would do both.
    emit tree.itemClicked(tree.topLevelItem(2), 0);
    EXPECT_EQ(preview->PageNo(), 3);
    // The view scrolls so that page 3's top sits 10 pixels below the top of the view.
    EXPECT_EQ(main().VertPosition(), main().PageBounds(2).top() - 10);

    // Showing the thumbnails hides the outline; the layout width follows the panes.
    const int width = main().LayoutWidth();
    preview->SetThumbnailVisible(true);
    EXPECT_FALSE(preview->OutlineVisible());
    EXPECT_TRUE(preview->Thumbnails().isVisible());
    preview->SetThumbnailVisible(false);
    // With both panes hidden, the page layout gets back the width the pane took.
    EXPECT_GT(main().LayoutWidth(), width);
}

TEST_F(PreviewFixture, AReportFreedOrAPreviewFreedDetachesTheOther) {
    show(rowsTemplate(25));
    // Freeing the report detaches the preview, which drops its pages. The later settle() checks
    // that painting with no report works.
    report.reset();
    EXPECT_EQ(preview->Report(), nullptr);
    EXPECT_EQ(preview->PageCount(), 0);
    settle(); // paints the empty view

    report = std::make_unique<TbwkReport>();
    show(rowsTemplate(5));
    // Freeing the preview clears the report's pointer, so PrepareReport finds no preview to
    // notify.
    preview.reset();
    EXPECT_EQ(report->Preview(), nullptr);
    EXPECT_TRUE(report->PrepareReport()); // no preview to tell
}

TEST_F(PreviewFixture, AnEditedPageComesBackFlattenedAndTheTemplateStaysTheStores) {
    show(pageTemplate(band("TbwkMasterData", "Master1", 10, 100, " RowCount=\"12\"",
                           placedMemo("Memo1", "Row [Line]", " DataField=\"x\"", 40))));
    preview->SetPageNo(2);
    QStringList seen;
    // EditPage hands the designer hook a report built from page 2. The hook records every band and
    // memo it finds and edits the first memo.
    windows->design = [&](TbwkReport& edited) {
        for (TbwkComponent* object : edited.AllObjects()) {
            if (dynamic_cast<TbwkBand*>(object))
                seen << "band";
            if (auto* memo = dynamic_cast<TbwkMemoView*>(object)) {
                seen << QString("%1 on %2 at %3,%4 field '%5'")
                            .arg(memo->ObjectText().trimmed(), memo->Parent()->Name())
                            .arg(memo->Left())
                            .arg(memo->Top())
                            .arg(memo->DataField);
                if (seen.size() == 1)
                    memo->SetObjectText("edited");
            }
        }
        // Modified tells the preview to take the edited page back. The next EditPage leaves it
        // unset, and the page stays as stored.
        edited.Modified = true;
    };
    preview->EditPage();
    ASSERT_GE(seen.size(), 2);
    // The page comes back flattened. The bands are gone, the memos hold their printed text, sit at
    // page-relative positions 0 and 100, and have no data field.
    EXPECT_EQ(seen.first(), "Row 11 on Page1 at 40,0 field ''");
    EXPECT_FALSE(seen.contains("band"));
    EXPECT_EQ(seen[1], "Row 12 on Page1 at 40,100 field ''");
    EXPECT_FALSE(preview->Locked());
    // Emptying the cache makes GetPage read page 2 back from the store, proving the edit was saved
    // and not just cached.
    pages().EmptyPageCache();
    QStringList texts;
    for (TbwkComponent* object : pages().GetPage(1)->AllObjects())
        if (dynamic_cast<TbwkMemoView*>(object))
            texts << object->ObjectText().trimmed();
    EXPECT_EQ(texts, QStringList({"edited", "Row 12"}));

    // Not modified: the page stays; no editing allowed: no designer.
    windows->design = [&](TbwkReport&) { seen << "asked"; };
    preview->EditPage();
    report->PreviewOptions.AllowEdit = false;
    preview->EditPage();
    // Only the first of the two EditPage calls reaches the designer; with AllowEdit off the second
    // is refused.
    EXPECT_EQ(seen.count("asked"), 1);

    // The template pages are shown and stay the store's.
    windows->design = [&](TbwkReport& shown) {
        seen << QString("template %1").arg(shown.PagesCount());
    };
    preview->ShowTemplate();
    EXPECT_TRUE(seen.contains("template 1"));
    ASSERT_EQ(pages().SourcePageCount(), 1);
    // After ShowTemplate the store still holds its one template page, and that page has no parent.
    EXPECT_EQ(pages().SourcePage(0)->Parent(), nullptr);
}
