// Text search in the prepared pages: case, from the top or the current page, repeating, the
// highlighted match and the end of the pages.
#include "PreviewFixture.h"

#include "preview/PreviewTextSearch.h"
#include "report/persist/Resources.h"

#include <QTest>

using namespace bw::report;
using namespace bw::preview;
using namespace bw::test;

namespace {

struct SearchFixture : PreviewFixture {
    // 25 rows "Row 1" ... "Row 25", ten a page.
    void SetUp() override {
        PreviewFixture::SetUp();
        show(rowsTemplate(25));
        report->PreviewOptions.Buttons |= pbFind;
    }
    // Where the match is: the page and the text of the record found.
    QString found() {
        if (!SearchState().found)
            return "none";
        const int page = main().SearchCursor().lastFoundPage;
        for (const TbwkTextRecord& r : main().SearchCursor().recording.records)
            if (r.bounds == SearchState().foundRect)
                return QString("%1:%2").arg(page + 1).arg(r.text);
        return "?";
    }
};

} // namespace

TEST_F(SearchFixture, FindNextWalksTheMatchesThenReportsTheEnd) {
    preview->SetPageNo(2);
    preview->Find({"row 1", false, true}); // from the top, whatever the page shown
    QStringList seen{found()};
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(preview.get(), Qt::Key_F3);
        seen << found();
    }
    EXPECT_EQ(seen,
              QStringList({"1:Row 1", "1:Row 10", "2:Row 11", "2:Row 12", "2:Row 13", "2:Row 14",
                           "2:Row 15", "2:Row 16", "2:Row 17", "2:Row 18", "2:Row 19", "none"}));
    const QString notFound = Resources().Get("clStrNotFound");
    EXPECT_EQ(ui->texts(), QStringList{notFound});
    // No wrapping: the next F3 says the same.
    QTest::keyClick(preview.get(), Qt::Key_F3);
    EXPECT_EQ(ui->texts(), QStringList({notFound, notFound}));
    EXPECT_EQ(preview->PageNo(), 2); // the view stayed at the last match
}

TEST_F(SearchFixture, CaseAndStartingPageChooseTheMatches) {
    preview->Find({"ROW 2", true, true});
    EXPECT_EQ(found(), "none");
    preview->Find({"Row 2", true, true});
    EXPECT_EQ(found(), "1:Row 2");
    preview->SetPageNo(3);
    preview->Find({"row 2", false, false}); // from the page shown
    EXPECT_EQ(found(), "3:Row 21");
    EXPECT_EQ(preview->PageNo(), 3);
    // The search dialog's answer: asked through the UI services without a dialog of its own.
    ui->queueText("row 5");
    preview->SetPageNo(1);
    QTest::keyClick(preview.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(found(), "1:Row 5");
}

TEST_F(SearchFixture, TheMatchIsShownInvertedAndScrolledIntoView) {
    preview->Find({"Row 9", false, true});
    ASSERT_EQ(found(), "1:Row 9");
    settle();
    const QRectF match = SearchState().foundRect;
    const QRect page = main().ScreenBounds(0);
    const QPoint inside = page.topLeft() + QPoint(int(match.left()) + 1, int(match.bottom()) - 1);
    ASSERT_TRUE(main().viewport()->rect().contains(inside));
    // A pixel of the background inside the rectangle turned black.
    const QImage image = screen();
    int black = 0;
    for (int x = int(match.left()); x < int(match.right()); ++x)
        black += image.pixelColor(page.left() + x, page.top() + int(match.top()) + 1) ==
                 QColor(Qt::black);
    EXPECT_GT(black, int(match.width()) / 2);

    // A match out of sight comes to the middle of the view, and its page becomes the current
    // page (the page field and the status bar follow it).
    preview->SetZoom(2);
    int changedTo = 0;
    preview->OnPageChanged = [&](TbwkPreview&, int pageNo) { changedTo = pageNo; };
    for (const auto& [text, page] : {std::pair{"Row 10", 1}, std::pair{"Row 21", 3}}) {
        SCOPED_TRACE(text);
        preview->Find({text, false, true});
        const QRect bounds = main().PageBounds(page - 1);
        const int top = bounds.top() + qRound(SearchState().foundRect.top() * 2);
        const int bottom = bounds.top() + qRound(SearchState().foundRect.bottom() * 2);
        EXPECT_EQ(main().VertPosition(), (top + bottom) / 2 - main().ClientHeight() / 2);
        EXPECT_EQ(preview->PageNo(), page);
        EXPECT_EQ(changedTo, page);
    }
}

TEST_F(SearchFixture, FindNextNeedsAFindAndAZoomChangeForgetsIt) {
    QTest::keyClick(preview.get(), Qt::Key_F3);
    EXPECT_TRUE(ui->texts().isEmpty()); // no search yet: nothing happens
    preview->Find({"Row 3", false, true});
    EXPECT_TRUE(preview->FindNextAllowed());
    preview->SetZoom(1.5);
    EXPECT_FALSE(preview->FindNextAllowed());
    EXPECT_EQ(main().SearchCursor().recording.page, -1);
    // Cancelling the dialog still allows F3 (it repeats the last text).
    preview->Find();
    EXPECT_TRUE(preview->FindNextAllowed());
}
