// The preview control on prepared reports: zoom and its modes, page numbers, keys, the page
// following the view, live pages while preparing, refreshing, and the painted page against the
// PNG export.
#include "PreviewFixture.h"

#include "platform/SqlDataset.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDBDataset.h"
#include "report/output/PngExportFilter.h"

#include "support/TempDir.h"

#include <QFile>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

using namespace bw::report;
using namespace bw::preview;
using bw::test::PreviewFixture;

namespace {

int scrollBarWidth(const QWidget& widget) {
    return widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

} // namespace

TEST_F(PreviewFixture, ZoomIsClampedAndFitsThePageInItsModes) {
    show(rowsTemplate(25));
    ASSERT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(main().PageList().Count(), 3);
    EXPECT_EQ(preview->Thumbnails().PageList().Count(), 3);

    preview->SetZoomMode(zmPageWidth);
    EXPECT_DOUBLE_EQ(preview->Zoom(), double(main().width() - scrollBarWidth(main()) - 26) / 794);
    EXPECT_EQ(main().PageList().Item(0).Width, main().LayoutWidth());
    // 800 high, 1000 wide: the page is relatively taller, so its height decides.
    preview->SetZoomMode(zmWholePage);
    EXPECT_DOUBLE_EQ(preview->Zoom(), double(main().height() - 26) / 1123);
    EXPECT_EQ(main().VertPosition(), 0);

    preview->SetZoom(0.1);
    EXPECT_EQ(preview->Zoom(), 0.25);
    EXPECT_EQ(preview->ZoomMode(), zmDefault);
    // At a quarter all three pages fit in one row.
    EXPECT_EQ(main().PageList().Item(2).OffsetY, 10);
    EXPECT_GT(main().PageList().Item(2).OffsetX, main().PageList().Item(1).OffsetX);
    EXPECT_EQ(preview->Thumbnails().Zoom(), 0.1);

    preview->MouseWheelScroll(-120, Qt::Vertical, true); // 0.15 is raised to 0.3
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.3);
    preview->MouseWheelScroll(-120, Qt::Vertical, true);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.3);
    preview->MouseWheelScroll(120, Qt::Vertical, true);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.4);
    preview->MouseWheelScroll(0, Qt::Vertical, true);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.4);

    preview->SetZoom(1);
    preview->MouseWheelScroll(-120, Qt::Vertical, false); // towards the user: down
    EXPECT_EQ(main().VertPosition(), 20);
    preview->MouseWheelScroll(120, Qt::Vertical, false);
    EXPECT_EQ(main().VertPosition(), 0);
}

TEST_F(PreviewFixture, PageNumbersAreClampedAndKeysNavigate) {
    // Nothing attached: no pages, every page number is 0.
    preview->SetPageNo(5);
    EXPECT_EQ(preview->PageNo(), 0);
    preview->Last();
    EXPECT_EQ(preview->PageNo(), 0);

    show(rowsTemplate(25));
    QList<int> heard;
    preview->OnPageChanged = [&](TbwkPreview&, int pageNo) { heard << pageNo; };
    struct Step {
        int set, expected;
    } steps[] = {{0, 1}, {9, 3}, {-4, 1}, {2, 2}};
    for (const Step& s : steps) {
        preview->SetPageNo(s.set);
        EXPECT_EQ(preview->PageNo(), s.expected) << s.set;
    }
    EXPECT_EQ(heard, QList<int>({1, 3, 1, 2}));
    // The page's top is 10 pixels below the top of the view.
    EXPECT_EQ(main().VertPosition(), main().PageBounds(1).top() - 10);

    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        int pageNo;
    } keys[] = {{Qt::Key_End, Qt::NoModifier, 3},
                {Qt::Key_Home, Qt::NoModifier, 1},
                {Qt::Key_PageDown, Qt::ControlModifier, 2},
                {Qt::Key_PageDown, Qt::ControlModifier, 3},
                {Qt::Key_PageUp, Qt::ControlModifier, 2}};
    for (const Key& k : keys) {
        QTest::keyClick(preview.get(), Qt::Key(k.key), k.modifiers);
        EXPECT_EQ(preview->PageNo(), k.pageNo) << k.key;
    }
    preview->First();
    QTest::keyClick(preview.get(), Qt::Key_PageDown);
    EXPECT_EQ(main().VertPosition(), 300);
    QTest::keyClick(preview.get(), Qt::Key_Down);
    EXPECT_EQ(main().VertPosition(), 308);
    QTest::keyClick(preview.get(), Qt::Key_Up);
    EXPECT_EQ(main().VertPosition(), 300);
    preview->SetZoom(2); // wider than the view
    const int left = main().HorzPosition();
    QTest::keyClick(preview.get(), Qt::Key_Right);
    EXPECT_EQ(main().HorzPosition(), left + 8);
    QTest::keyClick(preview.get(), Qt::Key_Left);
    EXPECT_EQ(main().HorzPosition(), left);
}

TEST_F(PreviewFixture, TheLastPageStaysCurrentWhenTheViewCannotScrollToItsTop) {
    show(rowsTemplate(25));
    preview->SetZoom(0.5); // the last page is shorter than the view
    preview->Last();
    EXPECT_EQ(preview->PageNo(), 3);
    EXPECT_EQ(main().VertPosition(), main().VertRange() - main().VertPage());
}

TEST_F(PreviewFixture, AfterAZoomTheCurrentPageIsThePageTheViewShows) {
    show(rowsTemplate(35)); // four pages
    QList<int> heard;
    preview->OnPageChanged = [&](TbwkPreview&, int pageNo) { heard << pageNo; };
    const auto shownPage = [&] { return main().PageList().FindPage(main().VertPosition(), 0) + 1; };
    // The last page, seen from the end of the view: at 200 % or at the page's width the same
    // position shows an earlier page, which becomes the current one.
    const std::function<void()> zooms[] = {[&] { preview->SetZoom(2); },
                                           [&] { preview->SetZoomMode(zmPageWidth); }};
    for (const auto& zoom : zooms) {
        preview->SetZoom(0.5);
        preview->Last();
        ASSERT_EQ(preview->PageNo(), 4);
        zoom();
        EXPECT_LT(shownPage(), 4);
        EXPECT_EQ(preview->PageNo(), shownPage());
        EXPECT_EQ(heard.back(), shownPage());
    }
    // Pages sharing the view's top row: the current one stays.
    preview->SetZoom(0.25);
    preview->SetPageNo(2);
    preview->SetZoom(0.26);
    EXPECT_EQ(preview->PageNo(), 2);
}

TEST_F(PreviewFixture, TheThumbnailStripShowsTheWidestPageWhole) {
    using namespace bw::test;
    show(pageTemplate(band("TbwkMasterData", "Master1", 10, 100, " RowCount=\"12\"",
                           placedMemo("Memo1", "Row [Line]")),
                      {}, " Orientation=\"poLandscape\""));
    ASSERT_GT(pages().GetPageSize(0).width(), pages().GetPageSize(0).height());
    preview->SetThumbnailVisible(true);
    settle();
    TbwkPreviewWorkspace& thumbs = preview->Thumbnails();
    ASSERT_GT(thumbs.PageList().Count(), 0);
    for (int i = 0; i < thumbs.PageList().Count(); ++i) {
        const QRect bounds = thumbs.ScreenBounds(i);
        EXPECT_GE(bounds.left(), 0) << i;
        EXPECT_LE(bounds.right(), thumbs.viewport()->width()) << i;
    }
    EXPECT_LT(thumbs.Zoom(), 0.1);
    // Portrait pages fit at the usual zoom.
    show(rowsTemplate(25));
    EXPECT_EQ(thumbs.Zoom(), 0.1);
}

TEST_F(PreviewFixture, TheCurrentPageFollowsTheViewAndOnlyItsFrameMoves) {
    show(rowsTemplate(25));
    // Page 2's top is at 1143; it becomes current within a fifth of its height (225).
    ASSERT_EQ(main().PageBounds(1).top(), 1143);
    main().SetVertPosition(917);
    EXPECT_EQ(preview->PageNo(), 1);
    main().SetVertPosition(918);
    EXPECT_EQ(preview->PageNo(), 2);
    EXPECT_EQ(main().VertPosition(), 918); // the page number did not scroll back
    // The frame moved with the page number: none is left beside the first page's rest.
    settle();
    const QImage scrolled = screen();
    const QRect first1 = main().ScreenBounds(0), second1 = main().ScreenBounds(1);
    // Near the top the pixels were scrolled, not painted afresh.
    ASSERT_LT(first1.top(), 30);
    EXPECT_EQ(scrolled.pixelColor(first1.left() - 2, 30), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(scrolled.pixelColor(second1.left() - 2, second1.top() + 50),
              QColor(0x20, 0x40, 0x80));

    // All pages in one row: a new page number moves the frame and repaints no page.
    preview->SetZoom(0.25);
    settle();
    const qint64 drawn = main().PagesDrawn();
    preview->SetPageNo(3);
    settle();
    EXPECT_EQ(main().PagesDrawn(), drawn);
    const QRect third = main().ScreenBounds(2);
    const QImage image = screen();
    EXPECT_EQ(image.pixelColor(third.left() - 2, third.center().y()), QColor(0x20, 0x40, 0x80));
    const QRect first = main().ScreenBounds(0);
    EXPECT_EQ(image.pixelColor(first.left() - 2, first.center().y()), QColor(0x80, 0x80, 0x80));
}

TEST_F(PreviewFixture, PagesAppearWhileTheReportIsStillPreparing) {
    load(rowsTemplate(600)); // 60 pages
    report->SetPreview(preview.get());
    int seenWhileRunning = 0;
    bool paintedWhileRunning = false, refusedWhileRunning = false;
    windows->onProcessEvents = [&] {
        if (!preview->Running() || main().PageList().Count() == 0)
            return;
        seenWhileRunning = std::max(seenWhileRunning, main().PageList().Count());
        EXPECT_EQ(preview->PageNo(), 1);
        if (paintedWhileRunning)
            return;
        const QRect first = main().ScreenBounds(0);
        paintedWhileRunning = screen().pixelColor(first.center()) == QColor(Qt::white);
        preview->SaveToFile(QStringLiteral("/nonexistent/never.bwp")); // refused quietly
        refusedWhileRunning = ui->shown().empty();
    };
    ASSERT_TRUE(report->PrepareReport()) << report->Errors().join('\n').toStdString();
    windows->onProcessEvents = nullptr;
    EXPECT_GT(seenWhileRunning, 0);
    EXPECT_LT(seenWhileRunning, 60);
    EXPECT_TRUE(paintedWhileRunning);
    EXPECT_TRUE(refusedWhileRunning);
    EXPECT_FALSE(preview->Running());
    EXPECT_EQ(main().PageList().Count(), 60);
    EXPECT_EQ(preview->Thumbnails().PageList().Count(), 60);
    EXPECT_EQ(main().VertRange(), main().PageList().GetMaxBounds().height() + 10);
}

TEST_F(PreviewFixture, ShowReportWithAPlacedControlPreparesInTheEventLoop) {
    load(rowsTemplate(25));
    report->SetPreview(preview.get());
    report->ShowReport();
    EXPECT_EQ(preview->PageCount(), 0); // preparation starts from the event loop
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return preview->PageCount() == 3 && !preview->Running(); }, 10000));
    EXPECT_EQ(main().PageList().Count(), 3);
    EXPECT_EQ(preview->PageNo(), 1);
}

TEST_F(PreviewFixture, RefreshKeepsTheViewWhenThePagesRemain) {
    show(rowsTemplate(25));
    preview->SetPageNo(2);
    main().SetVertPosition(main().VertPosition() + 40);
    const int position = main().VertPosition();
    preview->RefreshReport();
    EXPECT_EQ(preview->PageNo(), 2);
    EXPECT_EQ(main().VertPosition(), position);
    EXPECT_FALSE(preview->Locked());
    EXPECT_FALSE(main().Locked);

    auto* band = dynamic_cast<TbwkDataBand*>(report->FindObject("Master1"));
    ASSERT_TRUE(band);
    band->SetRowCount(5);
    preview->RefreshReport();
    EXPECT_EQ(preview->PageCount(), 1);
    EXPECT_EQ(preview->PageNo(), 1);
    EXPECT_EQ(main().VertPosition(), 0);
}

TEST_F(PreviewFixture, APagePaintedAtZoomOneMatchesItsPngExport) {
    // The voucher template over its SQLite table: the page the operator sees and prints.
    bw::test::TempDir dir;
    bw::platform::SqlConnection connection;
    connection.database = dir.file("data.db");
    connection.createFile = true;
    bw::platform::SqlDataset table(connection, "select * from danwei");
    table.execute(
        QString::fromUtf8("create table danwei (\"单位名称\" varchar(50), \"姓名\" varchar(50))"));
    for (int i = 1; i <= 7; ++i)
        table.execute(
            QString::fromUtf8("insert into danwei values ('A%1', '')").arg(i, 4, 10, QChar('0')));
    TbwkDBDataset source;
    source.SetName("bwkDBDataset1");
    source.SetDataSet(&table);
    QFile file(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    preview->resize(1300, 1000);
    show(file.readAll());
    ASSERT_EQ(preview->PageCount(), 2);
    ASSERT_EQ(preview->Zoom(), 1.0);

    TbwkPngExportFilter png(dir.file("png"));
    png.PageNumbers = "1";
    pages().Export(png);
    ASSERT_EQ(png.Files().size(), 1);
    const QImage exported(png.Files().first());
    const QRect onScreen = main().ScreenBounds(0);
    ASSERT_EQ(onScreen.size(), exported.size());
    const QImage painted = screen().copy(onScreen);
    // The preview draws the page's 1-pixel frame over its edge; everything inside is the same.
    int differences = 0, frame = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const bool edge =
                x == 0 || y == 0 || x == painted.width() - 1 || y == painted.height() - 1;
            if (edge)
                frame += painted.pixelColor(x, y) == QColor(Qt::black);
            else
                differences += painted.pixel(x, y) != exported.pixel(x, y);
        }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(frame, 2 * (painted.width() + painted.height()) - 4);
}
