// The undo buffer and the clipboard on real templates, through the real system clipboard.
#include "DesignerFixture.h"

#include "designer/TbwkClipboard.h"
#include "designer/TbwkUndoBuffer.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDialogPage.h"
#include "report/views/TbwkPictureCache.h"
#include "report/views/TbwkPictureView.h"

#include <QClipboard>
#include <QRandomGenerator>

using namespace bw;
using namespace bw::report;
using namespace bw::test;
using designer::TbwkClipboard;
using designer::TbwkUndoBuffer;

namespace {

// Pixels per millimetre at zoom 1, as in the designer tool tests.
constexpr double kMm = 3.77953;

// Plain fixture: each test loads its own template.
struct UndoTest : DesignerFixture {};

// The undo stack always ends with a snapshot of the current state: GetUndo drops that top snapshot
// and loads the one below, and AddRedo saves the current state first so GetRedo can bring it back.
TEST_F(UndoTest, UndoReturnsTheVoucherTemplateByteForByteAndRedoTheChange) {
    load(voucherTemplate());
    const QByteArray loaded = savedBytes(*report);
    TbwkUndoBuffer undo;
    undo.AddUndo(*report);          // the loaded state
    EXPECT_EQ(undo.UndoCount(), 1); // nothing to undo yet
    TbwkComponent* memo = object("Memo2");
    drag(centre(memo), centre(memo) + QPointF(5 * kMm + 1, 2 * kMm + 1));
    undo.AddUndo(*report);
    undo.ClearRedo();
    const QByteArray moved = savedBytes(*report);
    ASSERT_NE(moved, loaded);

    // The workspace lets go of its objects before the report is reloaded from a snapshot.
    workspace->ClearObjects();
    undo.AddRedo(*report);
    // Stack [loaded, moved]: the top is dropped and loaded restored, leaving one undo and the one
    // redo.
    undo.GetUndo(*report);
    EXPECT_EQ(savedBytes(*report), loaded);
    EXPECT_EQ(undo.UndoCount(), 1);
    EXPECT_EQ(undo.RedoCount(), 1);

    // The redo brings back the moved state; AddUndo puts it on top again, keeping the stack's last
    // entry equal to the report.
    undo.GetRedo(*report);
    undo.AddUndo(*report);
    EXPECT_EQ(savedBytes(*report), moved);
    EXPECT_EQ(undo.RedoCount(), 0);
    showPage(firstPage()); // the workspace shows the reloaded page
    EXPECT_NE(object("Memo2"), nullptr);
}

// Fitting bands by position on a freshly loaded template moves nothing, so the saved bytes stay as
// they were.
TEST_F(UndoTest, OpeningTheVoucherTemplateInTheWorkspaceChangesNothing) {
    const QByteArray xml = voucherTemplate();
    load(xml);
    const QByteArray before = savedBytes(*report);
    workspace->AdjustBands(designer::TbwkReparent::ByPosition);
    EXPECT_EQ(savedBytes(*report), before);
}

// Random noise makes a PNG that cannot shrink, so the two snapshots staying under a tenth of its
// size shows the picture bytes are kept out of them. The bytes come back from the cache on undo,
// and the view is set to store the picture itself rather than an image index.
TEST_F(UndoTest, SnapshotsKeepPicturesOutAndCompressed) {
    load(threeMemos());
    TbwkPictureCache cache;
    auto* picture = new TbwkPictureView(report.get());
    picture->SetParent(object("Band1"));
    picture->SetName("Picture1");
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate());
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    noise.save(&out, "PNG");
    picture->Picture().SetData({"TPNGObject", png});
    // Only a picture stored in the cache can be left out of the snapshots, so this must succeed
    // first.
    ASSERT_TRUE(cache.StorePicture(*picture));

    TbwkUndoBuffer undo(&cache);
    undo.AddUndo(*report);
    undo.AddUndo(*report);
    EXPECT_LT(undo.MemoryUsed(), png.size() / 10);
    // Cleared, so the bytes found after the undo can only come from the cache.
    picture->Picture().Clear();
    undo.GetUndo(*report);
    auto* back = static_cast<TbwkPictureView*>(object("Picture1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Picture().Data().Stored, png);
    // Written to a template again, the picture travels with it.
    EXPECT_TRUE(back->PictureStored);
    EXPECT_FALSE(back->ImageIndexStored);
}

TEST_F(UndoTest, OldStepsGoWhenTheSnapshotsPassTheLimit) {
    load(voucherTemplate());
    TbwkUndoBuffer undo;
    // A limit of one byte: five snapshots leave two undo steps.
    undo.MemoryLimit = 1;
    for (int i = 0; i < 5; ++i)
        undo.AddUndo(*report);
    EXPECT_EQ(undo.UndoCount(), 2);
}

// Copies from the three-memo report into a second report whose only page holds page header
// Header9; otherPage is the last report page among other's objects.
struct ClipboardTest : DesignerFixture {
    TbwkClipboard clipboard;
    std::unique_ptr<TbwkReport> other = std::make_unique<TbwkReport>();
    TbwkReportPage* otherPage = nullptr;

    void SetUp() override {
        DesignerFixture::SetUp();
        load(threeMemos());
        loadBytes(*other, pageTemplate(band("TbwkPageHeader", "Header9", 18.89765, 60)));
        for (TbwkComponent* c : other->Objects())
            if (auto* page = dynamic_cast<TbwkReportPage*>(c))
                otherPage = page;
        ASSERT_NE(otherPage, nullptr);
    }
    // The objects' names in order.
    QStringList names(const QList<TbwkComponent*>& objects) const {
        QStringList list;
        for (const TbwkComponent* c : objects)
            list << c->Name();
        return list;
    }
};

TEST_F(ClipboardTest, TheTextStartsWithTheMarkerLineFeedAndCarriageReturn) {
    // Memo2 is copied alone, so the selection's top-left is its own and its Left comes out 0.
    const QByteArray text = clipboard.CopyText(*firstPage(), {object("Memo2")});
    EXPECT_TRUE(text.startsWith("#BWT clipboard#\n\r<TbwkMemoView Name=\"Memo2\" "));
    // Coordinates are relative to the selection's top-left.
    EXPECT_TRUE(text.contains(" Left=\"0\"")) << text.constData();
    EXPECT_TRUE(text.endsWith("/>"));
}

// Copying Band1 alone brings its three memos along; onPage lists only the band, the memos hang
// under the new band and keep their Top. The names stay, since the other report has none of them.
TEST_F(ClipboardTest, ABandAloneCarriesItsObjectsThroughTheSystemClipboard) {
    clipboard.Copy(*firstPage(), {object("Band1")});
    ASSERT_TRUE(clipboard.PasteAvailable());
    const TbwkClipboard::Pasted pasted = clipboard.Paste(*otherPage);
    EXPECT_EQ(names(pasted.objects), QStringList({"Band1", "Memo1", "Memo2", "Memo3"}));
    EXPECT_EQ(names(pasted.onPage), QStringList({"Band1"}));
    TbwkComponent* band = other->FindObject("Band1");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(other->FindObject("Memo3")->Parent(), band);
    EXPECT_NEAR(other->FindObject("Memo3")->Top(), object("Memo3")->Top(), 1e-6);
}

// With the band and only Memo3 selected, just those two are pasted, Memo3 still inside the band at
// its old Top.
TEST_F(ClipboardTest, ABandWithOneOfItsObjectsCopiesJustThoseAtTheirOffset) {
    clipboard.Copy(*firstPage(), {object("Band1"), object("Memo3")});
    const TbwkClipboard::Pasted pasted = clipboard.Paste(*otherPage);
    EXPECT_EQ(names(pasted.objects), QStringList({"Band1", "Memo3"}));
    EXPECT_EQ(other->FindObject("Memo3")->Parent(), other->FindObject("Band1"));
    EXPECT_NEAR(other->FindObject("Memo3")->Top(), object("Memo3")->Top(), 1e-6);
}

// In the same report each taken name gets the next free number, 4 and 5, then 6 and 7, and the
// pasted objects come out of any group with GroupIndex 0.
TEST_F(ClipboardTest, PastingIntoTheSameReportRenamesTakenNames) {
    clipboard.Copy(*firstPage(), {object("Memo1"), object("Memo2")});
    const TbwkClipboard::Pasted first = clipboard.Paste(*firstPage());
    EXPECT_EQ(names(first.objects), QStringList({"Memo4", "Memo5"}));
    const TbwkClipboard::Pasted second = clipboard.Paste(*firstPage());
    EXPECT_EQ(names(second.objects), QStringList({"Memo6", "Memo7"}));
    for (const TbwkComponent* c : second.objects)
        EXPECT_EQ(c->GroupIndex(), 0);
}

// A second page header is refused by a page that has one, and a dialog page refuses a memo; both
// pastes return nothing and add nothing.
TEST_F(ClipboardTest, PagesRefuseWhatTheyCannotHoldSilently) {
    load(pageTemplate(band("TbwkPageHeader", "Header1", 18.89765, 40)));
    clipboard.Copy(*firstPage(), {object("Header1")});
    // The other page has its own page header already.
    EXPECT_TRUE(clipboard.Paste(*otherPage).objects.isEmpty());
    EXPECT_EQ(other->FindObject("Header1"), nullptr);

    load(threeMemos());
    auto* dialogPage = new TbwkDialogPage(other.get());
    dialogPage->SetParent(other.get());
    clipboard.Copy(*firstPage(), {object("Memo1")});
    EXPECT_TRUE(clipboard.Paste(*dialogPage).objects.isEmpty());
}

// Plain text makes no paste available. Marked texts that are broken (an unknown class, an unclosed
// attribute, no XML, the marker alone) each paste nothing, and the page keeps its object count.
TEST_F(ClipboardTest, TextThatIsNoReportFragmentPastesNothing) {
    platform::ui().setClipboardText("just some words <b>");
    EXPECT_FALSE(clipboard.PasteAvailable());
    EXPECT_TRUE(clipboard.Paste(*otherPage).objects.isEmpty());
    const int before = int(otherPage->AllObjects().size());
    for (const QByteArray& broken :
         {QByteArray("#BWT clipboard#\n\r<TbwkNoSuchClass Name=\"X\"/>"),
          QByteArray("#BWT clipboard#\n\r<TbwkMemoView Name=\"M\" Left=\"1"),
          QByteArray("#BWT clipboard#\n\r<<<>>>"), QByteArray("#BWT clipboard#")})
        EXPECT_TRUE(clipboard.PasteText(broken, *otherPage).objects.isEmpty()) << broken.data();
    EXPECT_EQ(otherPage->AllObjects().size(), before);
}

} // namespace
