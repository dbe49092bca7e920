// The prepared pages store: aliases, pages stored as differences and rebuilt, the outline,
// anchors, logical page numbers, passes, editing, the spill file, export and .bwp files.
#include "core/Error.h"
#include "platform/Canvas.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/output/PngExportFilter.h"
#include "report/pages/PageList.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/StreamCompression.h"
#include "report/persist/XMLItem.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// A report with one page: a master-data band holding a memo and a picture.
struct PagesFixture : ::testing::Test {
    TbwkReport report;
    // The page, band, memo and picture are made in SetUp with their parents passed in. The tests
    // change the band, memo and picture between pages.
    TbwkReportPage* page = nullptr;
    TbwkMasterData* band = nullptr;
    TbwkMemoView* memo = nullptr;
    TbwkPictureView* picture = nullptr;
    std::unique_ptr<TbwkPreviewPages> pages;

    // Builds Page1 with MasterData1 at top 20, 100 high, holding Memo1 and Picture1. It then
    // starts the store and registers Page1 as a source page, which gives the objects the aliases
    // b1, m1 and p1 checked below.
    void SetUp() override {
        report.EngineOptions.NewSilentMode = simSilent;
        page = new TbwkReportPage(&report);
        page->SetName("Page1");
        page->SetDefaults();
        band = new TbwkMasterData(page);
        band->SetName("MasterData1");
        band->SetBounds(0, 20, 700, 100);
        memo = new TbwkMemoView(band);
        memo->SetName("Memo1");
        memo->SetBounds(10, 10, 300, 30);
        // The frame differs from the default, so a test can check that page elements leave out an
        // attribute equal to the source's.
        memo->Frame().Typ = 15;
        picture = new TbwkPictureView(band);
        picture->SetName("Picture1");
        picture->SetBounds(400, 10, 60, 60);
        pages = std::make_unique<TbwkPreviewPages>(report);
        pages->Initialize();
        pages->RegisterSourcePage(*page);
    }

    // One prepared page per text, the band placed lower on each, the picture drawn in a colour.
    void preparePages(const QStringList& texts) {
        // AddObject takes the band as it stands at that moment, so each page gets its own text,
        // top and picture: page i has the band at 20 + 10 × i.
        for (int i = 0; i < texts.size(); ++i) {
            pages->AddPage(*page);
            memo->SetObjectText(texts[i]);
            band->SetTop(20 + 10 * i);
            QImage image(8, 8, QImage::Format_RGB32);
            // Neighbouring pages get different colours, so a picture from the wrong page changes
            // the drawn image.
            image.fill(i % 2 ? Qt::red : Qt::blue);
            QBuffer png;
            png.open(QIODevice::ReadWrite);
            image.save(&png, "PNG");
            png.seek(0);
            picture->ReadPicture(png, true);
            pages->AddObject(*band);
        }
        // Finish comes after the last page and before any page is read back.
        pages->Finish();
    }

    // The page drawn at a scale onto an image of the given size (the page's size by default).
    QImage drawn(TbwkPreviewPages& store, int index, double scale = 1, QSize size = {}) {
        if (size.isEmpty())
            size = store.GetPageSize(index);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        canvas.setAntialiasCurves(false);
        store.DrawPage(index, canvas, scale, scale, 0, 0);
        return image;
    }

    // Returns '(none)' for an index with no page and '(no memo)' for a page without Memo1, such as
    // an added empty page.
    QString memoTextOn(int index) {
        TbwkReportPage* rebuilt = pages->GetPage(index);
        if (!rebuilt)
            return "(none)";
        auto* copy = dynamic_cast<TbwkMemoView*>(rebuilt->FindObject("Memo1"));
        return copy ? copy->ObjectText().trimmed() : "(no memo)";
    }
};

QByteArray savedBytes(TbwkPreviewPages& store,
                      TbwkFileCompression compression = TbwkFileCompression::Plain) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    store.SaveToStream(buffer, compression);
    return buffer.data();
}

// Partial loading is off, so the whole file is read here.
void loadBytes(TbwkPreviewPages& store, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    store.LoadFromStream(buffer, TbwkPartialLoading::Off);
}

} // namespace

// Each case fills a fresh dictionary with the taken aliases and asks for a new 'm' alias. A gap
// below the highest number is filled (m1 and m3 give m2), yet with only m10000 taken the answer is
// m10001 rather than m1.
TEST(Dictionary, NewAliasesTakeTheNextFreeNumber) {
    struct Case {
        QStringList taken;
        QString expected;
    } cases[] = {
        {{}, "m1"},
        {{"m1", "m2", "m3"}, "m4"}, // dense from 1: the next one
        {{"m10000"}, "m10001"},     // the probe starts at 10000
        {{"m1", "m3"}, "m2"},       // a gap below the highest taken number is filled
        {{"b1"}, "m1"},             // prefixes count apart
    };
    for (const Case& c : cases) {
        TbwkDictionary dictionary;
        for (const QString& alias : c.taken)
            dictionary.Add(alias, "Page0.X", nullptr);
        EXPECT_EQ(dictionary.NewAlias("m", "Page0.Memo1", nullptr), c.expected)
            << c.taken.join(',').toStdString();
    }
}

// Page texts are 1-based and the results are 0-based, for a count of 5. A reversed range and the
// numbers 0 and 9 give nothing, and a non-number throws.
TEST(PageList, SelectionTextsGivePagesInTheirOrderWithinTheCount) {
    struct Case {
        QString text;
        std::vector<int> indexes; // 0-based
    } cases[] = {
        {"", {0, 1, 2, 3, 4}},
        {"1,3", {0, 2}},
        {" 2 - 4 ", {1, 2, 3}},
        {"4-", {3, 4}},                 // to the last page
        {"5,1", {4, 0}},                // the order given
        {"3-1", {}},                    // nothing below the start
        {"2-2000000000", {1, 2, 3, 4}}, // clamped, never expanded past the count
        {"0,9", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TbwkPageList(c.text, 5).Indexes(), c.indexes) << c.text.toStdString();
    EXPECT_THROW(TbwkPageList("1,x", 5), bw::ConvertError);
}

// Page elements are named after their source page (page0) and hold only aliases: b1 for the band,
// with m1 inside it. GetPage rebuilds a page from that element and the source objects.
TEST_F(PagesFixture, SourceObjectsGetAliasesAndPagesStoreOnlyAlias) {
    EXPECT_EQ(band->AliasName(), "b1");
    EXPECT_EQ(memo->AliasName(), "m1");
    EXPECT_EQ(picture->AliasName(), "p1");
    EXPECT_EQ(pages->Dictionary().SourceNameOf(u"m1"), "Page0.Memo1");
    // The copy lost its data link and points back at the template object.
    auto* copy = dynamic_cast<TbwkMemoView*>(memo->SourceComponent());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->SourceComponent(), memo);
    EXPECT_EQ(copy->DataSet(), nullptr);

    preparePages({"first", "second", "third"});
    ASSERT_EQ(pages->Count(), 3);
    const TbwkXMLItem* element = pages->Document().Root()->FindItem("previewpages")->Items(1);
    EXPECT_EQ(element->Name, "page0");
    ASSERT_EQ(element->Count(), 1);
    EXPECT_EQ(element->Items(0)->Name, "b1");
    EXPECT_EQ(element->Items(0)->Items(0)->Name, "m1");
    // The memo's element holds no attribute that equals its source object.
    EXPECT_FALSE(element->Items(0)->Items(0)->Text.contains("Frame.Typ"));

    EXPECT_EQ(memoTextOn(0), "first");
    EXPECT_EQ(memoTextOn(2), "third");
    // Page 1's band was added at 20 + 10 × 1 = 30.
    EXPECT_NEAR(pages->GetPage(1)->FindObject("MasterData1")->Top(), 30, 1e-9);
    // 210 / 25.4 × 96 ≈ 793.7 and 297 / 25.4 × 96 ≈ 1122.5, which round to 794 × 1123.
    EXPECT_EQ(pages->GetPageSize(0), QSize(794, 1123)); // A4 portrait at 96 per inch
    // An index past the last page gives an empty size and no page, not an exception.
    EXPECT_EQ(pages->GetPageSize(7), QSize(0, 0));
    EXPECT_EQ(pages->GetPage(7), nullptr);
}

// With two pages cached, reading 0, 1, 0 leaves page 1 as the least recent. Pages 2 and 3 then
// push out page 1 and then page 0. Getting the same pointer for page 0 shows a cached page is
// handed back rather than rebuilt.
TEST_F(PagesFixture, TheCacheKeepsTheMostRecentlyDrawnPages) {
    report.PreviewOptions.PagesInCache = 2;
    preparePages({"a", "b", "c", "d"});
    TbwkReportPage* first = pages->GetPage(0);
    pages->GetPage(1);
    EXPECT_EQ(pages->GetPage(0), first); // still cached: the same object
    pages->GetPage(2);                   // evicts page 1, the least recent
    pages->GetPage(3);                   // evicts page 0
    EXPECT_EQ(pages->CachedPageCount(), 2);
    EXPECT_EQ(memoTextOn(0), "a"); // rebuilt
}

// A page leaving the cache is made into the next page built: what it keeps and what is built
// again must give the page as built afresh, with its objects in their order, however the pages
// differ (texts, places, the number of bands).
TEST_F(PagesFixture, APageMadeFromOneLeavingTheCacheIsThePageBuiltAfresh) {
    // Each page: the bands' texts and tops.
    const QList<QList<std::pair<QString, double>>> layouts = {{{"a", 20}, {"b", 200}},
                                                              {{"a", 20}, {"c", 200}},
                                                              {{"a", 20}},
                                                              {{"d", 20}, {"a", 200}, {"a", 400}},
                                                              {{"d", 20}, {"a", 200}},
                                                              {{"a", 30}}};
    // The same band is added one to three times per page with other texts and tops. The counts 2,
    // 2, 1, 3, 2, 1 make each page gain or lose bands against the page before.
    for (const auto& bands : layouts) {
        pages->AddPage(*page);
        for (const auto& [text, top] : bands) {
            memo->SetObjectText(text);
            band->SetTop(top);
            pages->AddObject(*band);
        }
    }
    pages->Finish();
    // Gives one entry per object, in the page's object order: name, parent, absolute position and
    // trimmed text.
    const auto describe = [](TbwkReportPage& built) {
        QStringList parts;
        for (TbwkComponent* object : built.AllObjects()) {
            parts << QStringLiteral("%1 %2 %3,%4 %5")
                         .arg(object->Name())
                         .arg(object->Parent() ? object->Parent()->Name() : QString())
                         .arg(object->AbsLeft())
                         .arg(object->AbsTop())
                         .arg(object->ObjectText().trimmed());
        }
        return parts.join(u'|');
    };
    QStringList afresh, remade;
    QList<QImage> afreshImages, remadeImages;
    // The cache is emptied before each page, so each page is built from nothing.
    for (int i = 0; i < pages->Count(); ++i) {
        pages->EmptyPageCache();
        afresh << describe(*pages->GetPage(i));
        afreshImages << drawn(*pages, i, 0.5);
    }
    // With one page cached and the pages read in order, every page after the first is made from
    // the page leaving the cache.
    report.PreviewOptions.PagesInCache = 1;
    pages->EmptyPageCache();
    for (int i = 0; i < pages->Count(); ++i) {
        remade << describe(*pages->GetPage(i));
        remadeImages << drawn(*pages, i, 0.5);
    }
    ASSERT_EQ(remade, afresh);
    // Page 4's third band, added at top 400, is listed under Page1 at 0,400 with no text of its
    // own.
    EXPECT_TRUE(afresh[3].contains("|MasterData1 Page1 0,400 |")) << afresh[3].toStdString();
    // Images are compared as well, because describe leaves out pictures and frames.
    for (int i = 0; i < pages->Count(); ++i)
        EXPECT_EQ(remadeImages[i], afreshImages[i]) << "page " << i + 1;
}

// With the file cache on and MaxMemSize 0, page elements beyond the first two are moved out to a
// spill file in dir.
TEST_F(PagesFixture, PageElementsMoveToAnUnlinkedSpillFileAndComeBack) {
    bw::test::TempDir dir;
    report.EngineOptions.UseFileCache = true;
    report.EngineOptions.MaxMemSize = 0; // every page beyond the limit at once
    report.EngineOptions.TempDir = dir.path();
    pages->Initialize();
    QStringList texts;
    for (int i = 0; i < 8; ++i)
        texts << QString("text %1").arg(i);
    preparePages(texts);
    TbwkXMLItem* list = pages->Document().Root()->FindItem("previewpages");
    EXPECT_TRUE(list->Items(0)->Loaded); // the first two pages always stay
    EXPECT_TRUE(list->Items(1)->Loaded);
    EXPECT_FALSE(list->Items(4)->Loaded);
    EXPECT_TRUE(pages->Document().SpillFileMade());
    // The spill file exists, yet dir lists no files: the file has no name in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // nothing left behind
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(memoTextOn(i), texts[i]);

    // Pages read back only to be drawn leave the cache without being written out again (the
    // last page, never moved out yet, goes out once); a page changed meanwhile is written out
    // with its change.
    report.PreviewOptions.PagesInCache = 1;
    pages->EmptyPageCache();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(memoTextOn(i), texts[i]);
    pages->GetPage(0); // the last page leaves the cache
    // This is the spill size after every page has been out once. Reading all eight pages again
    // must leave it unchanged.
    const qint64 spilled = pages->Document().SpillStream()->size();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(memoTextOn(i), texts[i]);
    EXPECT_EQ(pages->Document().SpillStream()->size(), spilled);
    // Page 5 is read into the cache first, so the cut below changes the cached copy.
    ASSERT_NE(pages->GetPage(5), nullptr);
    pages->PageCursor = 5;
    // CutTail from mark 0 takes every object off page 5, the current page.
    pages->CutTail(0);
    pages->GetPage(6); // page 5 leaves the cache
    EXPECT_GT(pages->Document().SpillStream()->size(), spilled);
    // Page 5 comes back from the spill file with the cut kept, so it has no objects.
    EXPECT_EQ(pages->GetPage(5)->AllObjects().size(), 0);
}

// A HardMemoryLimit of 0 moves page elements out even without the file cache. Page 2 is out, yet
// it still rebuilds with its text.
TEST_F(PagesFixture, WithoutTheFileCacheOldPagesStillMoveOutBeyondTheHardLimit) {
    pages->HardMemoryLimit = 0;
    preparePages({"a", "b", "c", "d", "e"});
    TbwkXMLItem* list = pages->Document().Root()->FindItem("previewpages");
    EXPECT_FALSE(list->Items(2)->Loaded);
    EXPECT_EQ(memoTextOn(2), "c");
}

// AddItem enters the new item, so 1.1 nests under 第一章 and 2.1 under Chapter 2. LevelUp steps out
// one level, and LevelRoot returns to the top, where two items remain.
TEST_F(PagesFixture, OutlineItemsNestAndMoveWithTheirSubtree) {
    preparePages({"a", "b"});
    pages->PageCursor = 0;
    TbwkOutline& outline = pages->Outline();
    outline.AddItem(QString::fromUtf8("第一章"), 10);
    outline.AddItem("1.1", 40);
    outline.LevelUp();
    TbwkXMLItem* mark = outline.CurrentMark();
    outline.LevelUp();
    outline.AddItem("Chapter 2", 500);
    outline.AddItem("2.1", 520);
    outline.LevelRoot();
    ASSERT_EQ(outline.Count(), 2);
    EXPECT_EQ(outline.Item(0).Text, QString::fromUtf8("第一章"));

    // Kept together: chapter 2 moves to the next page, its first item to the top (20).
    outline.MoveItems(outline.Root()->Items(0), 20);
    // Chapter 2 moved from top 500 to 20 on page 1, a shift of 480.
    EXPECT_EQ(outline.Item(1).Page, 1);
    EXPECT_EQ(outline.Item(1).Top, 20);
    outline.LevelInto(1);
    EXPECT_EQ(outline.Item(0).Page, 1);
    EXPECT_EQ(outline.Item(0).Top, 40); // 520 corrected by the same amount
    outline.LevelRoot();
    EXPECT_EQ(outline.Item(0).Page, 0); // the item before stays
    // The mark taken inside the first chapter still reads top 40, so items before the moved
    // subtree are left alone.
    EXPECT_EQ(mark->Prop("top"), "40");
}

// Anchor names ignore case, and pages come back 1-based: cursor 2 gives page 3. An unknown name
// gives page 1.
TEST_F(PagesFixture, AnchorsIgnoreLetterCaseAndTheLatestWins) {
    TbwkEngineState& engine = report.CalcContext().EngineState();
    preparePages({"a", "b", "c"});
    pages->PageCursor = 0;
    engine.CurY = 100.4;
    pages->AddAnchor("Total");
    pages->PageCursor = 2;
    pages->AddAnchor("TOTAL");
    EXPECT_EQ(pages->GetAnchorPage("total"), 3);
    EXPECT_EQ(pages->GetAnchorPage("nowhere"), 1);
    EXPECT_EQ(pages->AnchorMark(), 1);
    pages->MoveAnchors(0, 15); // the anchor after the first moves on a page, to the new top
    EXPECT_EQ(pages->GetAnchorPage("total"), 4);
    EXPECT_EQ(pages->Document().Root()->FindItem("anchors")->Items(1)->Prop("top"), "15");
    // The first anchor, set at CurY 100.4, is stored as 100 and was not moved.
    EXPECT_EQ(pages->Document().Root()->FindItem("anchors")->Items(0)->Prop("top"), "100");
}

// The first pass's pages are dropped, so five pages remain. Numbering restarts at page 3, making
// ranges 1–2 and 3–5, so page 4 is page 2 of 3.
TEST_F(PagesFixture, ResetPageNumbersInADoublePassNumbersEachRangeFromOne) {
    // Five pages, numbering restarted at page 3; the final pass reads the first pass's numbers.
    TbwkEngineState& engine = report.CalcContext().EngineState();
    engine.DoublePass = true;
    for (const bool finalPass : {false, true}) {
        engine.FinalPass = finalPass;
        pages->StartPass();
        for (int p = 0; p < 5; ++p) {
            if (p == 2)
                pages->RestartPageNumbering();
            pages->AddPage(*page);
            pages->AddObject(*band);
        }
        if (!finalPass)
            pages->DropPassPages(); // closes the last range of the first pass
    }
    ASSERT_EQ(pages->Count(), 5);
    const int expected[5][2] = {{1, 2}, {2, 2}, {1, 3}, {2, 3}, {3, 3}};
    for (int p = 0; p < 5; ++p) {
        pages->PageCursor = p;
        EXPECT_EQ(pages->LogicalPageNo(), expected[p][0]) << p;
        EXPECT_EQ(pages->LogicalTotalPages(), expected[p][1]) << p;
    }
}

// The band is 100 high. The first row sits at 20, so the lowest point is 120, and a second copy at
// 200 takes it to 300. Cutting back to the mark removes that copy, and pasting at 150 gives 150 +
// 100 = 250. No 'cutted' element is left afterwards.
TEST_F(PagesFixture, CutRowsPasteAtTheNewPlaceAndBandsCount) {
    preparePages({"a"});
    pages->PageCursor = 0;
    const int mark = pages->CurrentMark();
    band->SetTop(200);
    pages->AddObject(*band);
    EXPECT_NEAR(pages->LowestY(0), 300, 1e-9);
    EXPECT_TRUE(pages->HasBandCopy(*band));
    pages->CutTail(mark);
    EXPECT_NEAR(pages->LowestY(0), 120, 1e-9); // only the first row is left
    pages->PasteTail(0, 150);
    EXPECT_NEAR(pages->LowestY(0), 250, 1e-9);
    EXPECT_EQ(pages->Document().Root()->Find("cutted"), -1);
}

TEST_F(PagesFixture, EditingPagesKeepsAtLeastOnePage) {
    preparePages({"a", "b"});
    // The empty page at index 1 pushes 'b' to index 2.
    pages->AddEmptyPage(1);
    ASSERT_EQ(pages->Count(), 3);
    EXPECT_EQ(memoTextOn(1), "(no memo)"); // the source page's background only
    EXPECT_EQ(memoTextOn(2), "b");
    pages->DeletePage(1);
    pages->DeletePage(1);
    // This delete is refused because the store keeps its last page.
    pages->DeletePage(0); // the last page stays
    ASSERT_EQ(pages->Count(), 1);
    TbwkReportPage* edited = pages->GetPage(0);
    dynamic_cast<TbwkMemoView*>(edited->FindObject("Memo1"))->SetObjectText("edited");
    // ModifyPage writes the changed page back into the store, so the next rebuild shows the edit.
    pages->ModifyPage(0, *edited);
    EXPECT_EQ(memoTextOn(0), "edited");
}

// The other store is a save-and-load copy of the two pages, with one outline item on its second
// page. Appended after the first two pages, that page becomes index 3, and its outline item moves
// with it from page 1 to page 3.
TEST_F(PagesFixture, AnAppendedReportFollowsWithItsOutlineShifted) {
    preparePages({"a", "b"});
    TbwkReport other;
    TbwkPreviewPages appended(other);
    loadBytes(appended, savedBytes(*pages));
    appended.PageCursor = 1;
    appended.Outline().AddItem("Second", 5);
    pages->AppendReport(appended);
    ASSERT_EQ(pages->Count(), 4);
    EXPECT_EQ(memoTextOn(3), "b");
    EXPECT_EQ(drawn(*pages, 3), drawn(appended, 1));
    pages->Outline().LevelRoot();
    ASSERT_EQ(pages->Outline().Count(), 1);
    EXPECT_EQ(pages->Outline().Item(0).Page, 3);
}

TEST_F(PagesFixture, ASavedPreparedReportLoadsBackTheSame) {
    report.ReportOptions.Name = QString::fromUtf8("提货券");
    report.PreviewOptions.OutlineVisible = true;
    report.PreviewOptions.OutlineWidth = 180;
    // The report name and the memo text, with &, < and > and Chinese characters, test escaping and
    // encoding through a save and load in both compressions.
    preparePages({QString::fromUtf8("甲 & <乙>"), "second", "third"});
    pages->PageCursor = 1;
    pages->Outline().AddItem("Two", 30);
    pages->AddAnchor("here");
    const QImage before[3] = {drawn(*pages, 0), drawn(*pages, 1), drawn(*pages, 2)};

    for (TbwkFileCompression compression :
         {TbwkFileCompression::Plain, TbwkFileCompression::Compressed}) {
        const QByteArray bytes = savedBytes(*pages, compression);
        // Compressed saves start with the gzip magic bytes 1f 8b; plain saves do not.
        EXPECT_EQ(bytes.startsWith("\x1f\x8b"), compression == TbwkFileCompression::Compressed);
        TbwkReport other;
        TbwkPreviewPages loaded(other);
        loadBytes(loaded, bytes);
        ASSERT_EQ(loaded.Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(drawn(loaded, i), before[i]) << "page " << i; // pictures included
        EXPECT_EQ(other.ReportOptions.Name, QString::fromUtf8("提货券"));
        EXPECT_TRUE(other.PreviewOptions.OutlineVisible);
        EXPECT_EQ(other.PreviewOptions.OutlineWidth, 180);
        ASSERT_EQ(loaded.Outline().Count(), 1);
        EXPECT_EQ(loaded.Outline().Item(0).Text, "Two");
        EXPECT_EQ(loaded.Outline().Item(0).Page, 1);
        // The anchor set with cursor 1 reads as page 2, looked up in another letter case.
        EXPECT_EQ(loaded.GetAnchorPage("HERE"), 2);
        // Saving again gives the same file.
        const QByteArray again = savedBytes(loaded), first = savedBytes(*pages);
        EXPECT_EQ(again, first);
        // On a mismatch both saves are written out so they can be compared.
        if (again != first) {
            QFile a("/tmp/again.xml"), b("/tmp/first.xml");
            a.open(QIODevice::WriteOnly);
            a.write(again);
            b.open(QIODevice::WriteOnly);
            b.write(first);
        }
    }
}

// Loading a missing file returns false when false is passed and throws bw::FileError when true is
// passed. After loading the real file, the element at index 4 is not yet read in, yet drawing that
// page still gives the same image.
TEST_F(PagesFixture, FilesLoadPartiallyAndStayOpenUntilCleared) {
    bw::test::TempDir dir;
    QStringList texts;
    for (int i = 0; i < 6; ++i)
        texts << QString("page %1").arg(i);
    preparePages(texts);
    const QString file = dir.file("report.bwp");
    pages->SaveToFile(file);
    TbwkReport other;
    TbwkPreviewPages loaded(other);
    EXPECT_FALSE(loaded.LoadFromFile(dir.file("missing.bwp"), false));
    EXPECT_THROW(loaded.LoadFromFile(dir.file("missing.bwp"), true), bw::FileError);
    ASSERT_TRUE(loaded.LoadFromFile(file, true));
    EXPECT_FALSE(loaded.Document().Root()->FindItem("previewpages")->Items(4)->Loaded);
    EXPECT_EQ(drawn(loaded, 4), drawn(*pages, 4));
}

// Each case damages a good save of two pages with one outline item. It expects a bw::Exception
// carrying the given message, after which the store holds no pages and no source pages.
TEST_F(PagesFixture, DamagedFilesAreRefusedWithAClearErrorAndLeaveTheStoreEmpty) {
    preparePages({"a", "b"});
    pages->Outline().AddItem("Intro", 0);
    const QByteArray good = savedBytes(*pages);
    // Only the pages name the alias differently; the dictionary keeps it.
    const qsizetype pagesEnd = good.indexOf("</previewpages>");
    QByteArray unknownAlias =
        good.left(pagesEnd).replace("<m1 ", "<m99 ").replace("<m1/", "<m99/") + good.mid(pagesEnd);
    QByteArray outlinePastTheEnd = good;
    // The outline item saved with page 1 and top 0 is sent to page 7, beyond the two pages.
    outlinePastTheEnd.replace("page=\"1\" top=\"0\"", "page=\"7\" top=\"0\"");
    QByteArray negativePage = outlinePastTheEnd;
    negativePage.replace("page=\"7\"", "page=\"-3\"");
    QByteArray unknownSource = good;
    unknownSource.replace("<page0>", "<page9>").replace("</page0>", "</page9>");
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"truncated", good.left(good.size() / 2), "Invalid file format"},
        {"unknown alias", unknownAlias, "unknown object \"m99\""},
        {"outline past the end", outlinePastTheEnd, "points to page 7 of 2"},
        {"negative page", negativePage, "points to page -3"},
        {"unknown source page", unknownSource, "unknown source page \"page9\""},
        {"not a prepared report", "<?xml version=\"1.0\"?><report/>", "not a prepared report"},
        {"damaged compression", QByteArray("\x1f\x8b\x08\x00garbage", 11), "解压缩"},
    };
    for (const Case& c : cases) {
        // Each case must differ from the good file, because a replace that found nothing would
        // test the good file instead.
        ASSERT_NE(c.bytes, good) << c.what;
        TbwkReport other;
        other.EngineOptions.NewSilentMode = simSilent;
        TbwkPreviewPages loaded(other);
        try {
            loadBytes(loaded, c.bytes);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const bw::Exception& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.what << ": " << e.message().toStdString();
        }
        EXPECT_EQ(loaded.Count(), 0) << c.what;
        EXPECT_EQ(loaded.SourcePageCount(), 0) << c.what;
    }
}

// Four MiB of spaces is four times the 1 MiB MaxInflatedSize. The load must stop with an exception
// and leave an error in the report.
TEST_F(PagesFixture, ACompressedStreamThatInflatesWithoutEndIsCut) {
    preparePages({"a"});
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    plain.write(QByteArray(4 * 1024 * 1024, ' ')); // compresses to almost nothing
    plain.seek(0);
    QBuffer compressed;
    compressed.open(QIODevice::WriteOnly);
    DeflateGzip(plain, compressed);
    TbwkReport other;
    TbwkPreviewPages loaded(other);
    loaded.MaxInflatedSize = 1024 * 1024;
    EXPECT_THROW(loadBytes(loaded, compressed.data()), bw::Exception);
    EXPECT_TRUE(other.Errors().join(' ').contains(QString::fromUtf8("解压缩")));
}

// PageNumbers '1,3' selects indexes 0 and 2. Files are named by their 1-based page number in four
// digits.
TEST_F(PagesFixture, PngExportWritesOneNumberedImagePerSelectedPage) {
    bw::test::TempDir dir;
    preparePages({"a", "b", "c"});
    TbwkPngExportFilter filter(dir.file("png"), 192);
    filter.PageNumbers = "1,3";
    pages->Export(filter);
    EXPECT_EQ(QDir(dir.file("png")).entryList(QDir::Files), QStringList({"0001.png", "0003.png"}));
    const QImage image(dir.file("png/0003.png"));
    // 210 / 25.4 × 192 ≈ 1587.4 and 297 / 25.4 × 192 ≈ 2245.0, which give 1587 × 2245.
    EXPECT_EQ(image.size(), QSize(1587, 2245)); // A4 at 192 dpi
    // 192 dpi is twice the page size's 96 per inch, so drawing at scale 2 onto the same size must
    // give the same pixels.
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), drawn(*pages, 2, 2, image.size()));

    // Without a resolution the image equals the page drawn at scale 1. CurrentPageOnly writes only
    // CurrentPreviewPage, index 1, as 0002.png.
    TbwkPngExportFilter current(dir.file("current"));
    current.CurrentPageOnly = true;
    pages->CurrentPreviewPage = 1;
    pages->Export(current);
    EXPECT_EQ(QImage(dir.file("current/0002.png")), drawn(*pages, 1));
}
