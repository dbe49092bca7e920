// The mouse on prepared pages: cursors, hyperlinks, hints, click and double-click events with
// the Modified write-back, script errors, events that re-prepare the report, drag-scrolling,
// the right button and thumbnails, and drill-down group headers.
#include "PreviewFixture.h"

#include "preview/PreviewCursors.h"
#include "report/model/TbwkBand.h"
#include "report/views/TbwkMemoView.h"

#include "support/FailureCases.h"

#include <QTest>
#include <QToolTip>

using namespace bw::report;
using namespace bw::preview;
using namespace bw::test;

namespace {

// Every click of these tests is a single click unless two come within 100 ms.
struct MouseFixture : PreviewFixture {
    // The application-wide double-click interval from before SetUp; TearDown puts it back so later
    // tests see the platform's own value.
    int savedInterval = 0;
    void SetUp() override {
        PreviewFixture::SetUp();
        savedInterval = QApplication::doubleClickInterval();
        // At 100 ms, two clicks sent with no wait between them pair as a double-click. This is
        // what the click, double-click and single-again test relies on.
        QApplication::setDoubleClickInterval(100);
    }
    void TearDown() override {
        QApplication::setDoubleClickInterval(savedInterval);
        PreviewFixture::TearDown();
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(main().viewport(), button, Qt::NoModifier, at);
    }
    // 120 ms is longer than the 100 ms interval set in SetUp, so the next click starts afresh
    // instead of pairing with the previous one as a double-click.
    void pauseBetweenClicks() { QTest::qWait(120); }
    void moveTo(QPoint at) { QTest::mouseMove(main().viewport(), at); }
    Qt::CursorShape cursorShape() { return main().viewport()->cursor().shape(); }

    // Three rows of memos: links, hints and cursors in row 1, click events in row 2.
    static QByteArray linksTemplate(const QString& script = {}) {
        // The memos sit at left 0, 310 and 620 with 10-pixel gaps, so each centre that pointOn
        // returns falls inside one memo only. "@3" names a page number. The hint's text before the
        // bar becomes the tooltip and the part after it becomes HintText, and Cursor -3 gives Qt's
        // cross cursor.
        const QString row1 =
            placedMemo("Jump", "to 3", " URL=\"@3\"") +
            placedMemo("Web", "web", " URL=\"http://example.com/\"", 310) +
            placedMemo("Hinted", "hint",
                       " Hint=\"short|the long part\" ShowHint=\"True\" Cursor=\"-3\"", 620, 90);
        // Clicked carries both script events. "#Far" needs the anchor the script adds while
        // preparing, and "@x3" is a page reference that cannot be read as a number.
        const QString row2 = placedMemo("Clicked", "click me",
                                        " OnPreviewClick=\"ClickedClick\" "
                                        "OnPreviewDblClick=\"ClickedDbl\"") +
                             placedMemo("Anchor", "anchor", " URL=\"#Far\"", 310) +
                             placedMemo("Bad", "bad", " URL=\"@x3\"", 620, 90);
        // Master2's 14 rows of 400 pixels spread the report over at least four pages. The script
        // counts Master2's printed rows and adds the anchor Far after the seventh, which puts Far
        // on a later page than the first.
        return pageTemplate(
            band("TbwkReportTitle", "Title1", 10, 30, {}, row1) +
                band("TbwkMasterData", "Master1", 50, 30, " RowCount=\"1\"", row2) +
                band("TbwkMasterData", "Master2", 100, 400,
                     " RowCount=\"14\" OnAfterPrint=\"Master2After\"",
                     placedMemo("Filler", "filler [Line]")),
            bw::test::scriptAttribute(script + "\nvar Rows: Integer;\n"
                                               "procedure Master2After(Sender: TbwkComponent);\n"
                                               "begin\n  Rows := Rows + 1;\n"
                                               "  if Rows = 7 then Engine.AddAnchor('Far');\n"
                                               "end;\nbegin\nend."));
    }
    // ClickedClick copies its running count into the view's Tag and sets Modified, so the page is
    // stored back with that Tag. ClickedDbl's count is read later through Calc("Doubles").
    static QString clickScript() {
        return "var Clicks, Doubles: Integer;\n"
               "procedure ClickedClick(View: TbwkComponent; Button, Shift: Integer; var "
               "Modified: Boolean);\nbegin\n  Clicks := Clicks + 1;\n  View.Tag := Clicks;\n"
               "  Modified := True\nend;\n"
               "procedure ClickedDbl(View: TbwkComponent; Button, Shift: Integer; var "
               "Modified: Boolean);\nbegin\n  Doubles := Doubles + 1\nend;";
    }
};

} // namespace

TEST_F(MouseFixture, ViewsUnderTheMouseSetCursorLinkAndHint) {
    show(linksTemplate(clickScript()));
    ASSERT_GE(preview->PageCount(), 4);
    QStringList over;
    // Records each view the mouse enters. The expected list at the end shows that the empty part
    // of the page adds nothing.
    report->OnMouseOverObject = [&](TbwkComponent* view) { over << view->Name(); };

    moveTo(pointOn(0, "Web"));
    EXPECT_EQ(cursorShape(), Qt::PointingHandCursor); // a link without its own cursor
    EXPECT_EQ(preview->StatusText(), "http://example.com/");
    EXPECT_TRUE(ui->opened().isEmpty()); // moving opens nothing

    moveTo(pointOn(0, "Hinted"));
    EXPECT_EQ(cursorShape(), Qt::CrossCursor);
    EXPECT_EQ(preview->StatusText(), "");
    // The part after the bar goes to HintText and the part before it to the tooltip.
    EXPECT_EQ(preview->HintText(), "the long part");
    EXPECT_EQ(main().viewport()->toolTip(), "short");

    // With report hints off, even a view's own hint no longer reaches HintText.
    preview->UseReportHints = false;
    moveTo(pointOn(0, "Jump"));
    EXPECT_EQ(preview->HintText(), "");

    // Filler is 20 pixels high inside a 400-pixel band, so its centre at 10 plus 300 lands at 310,
    // in the band's empty space.
    moveTo(pointOn(0, "Filler") + QPoint(0, 300)); // an empty part of the page
    // Over empty page area the cursor is the preview's own hand cursor, not Qt's pointing hand
    // that links use.
    EXPECT_EQ(cursorShape(), CursorOf(crBwkHand).shape());
    EXPECT_EQ(over, QStringList({"Web", "Hinted", "Jump"}));
}

TEST_F(MouseFixture, ClicksFollowLinksAndRunTheViewsEvents) {
    show(linksTemplate(clickScript()));
    QStringList hostClicks;
    // The recorded modified flag shows what the script's handler left in Modified before this host
    // hook ran.
    report->OnClickObject = [&](TbwkComponent* view, int button, int shift, bool& modified) {
        hostClicks << QString("%1 %2 %3 %4").arg(view->Name()).arg(button).arg(shift).arg(modified);
    };

    click(pointOn(0, "Jump"));
    // PageNo counts from 1, so "@3" shows the third page.
    EXPECT_EQ(preview->PageNo(), 3);
    // Going back to the first page keeps the later pointOn(0, …) targets on screen.
    preview->First();

    pauseBetweenClicks();
    click(pointOn(0, "Web"));
    ASSERT_EQ(ui->opened().size(), 1);
    EXPECT_EQ(ui->opened().first().toString(), "http://example.com/");

    // The anchor was set on the page of row 7, at the row's top: that point is 10 pixels below
    // the top of the view.
    pauseBetweenClicks();
    click(pointOn(0, "Anchor"));
    int page = 0, top = 0;
    // The anchor was added as 'Far' and is found under "far".
    ASSERT_TRUE(pages().FindAnchor("far", page, top));
    EXPECT_EQ(preview->PageNo(), page + 1);
    // 10 mm becomes about 38 pixels at the 3.77953 pixels per mm that pointOn also uses. The
    // anchor's top is added to that, and the view stops 10 pixels above the resulting point.
    EXPECT_EQ(main().VertPosition(),
              main().PageBounds(page).top() + qRound(10 * 3.77953 + top) - 10);
    preview->First();

    // A page number that is no number: an error, and no click events.
    pauseBetweenClicks();
    // Clearing both records first means only this click's message and events are compared.
    ui->clear();
    hostClicks.clear();
    click(pointOn(0, "Bad"));
    EXPECT_EQ(ui->texts(), QStringList{"'x3' is not a valid integer value"});
    EXPECT_TRUE(hostClicks.isEmpty());

    // The event's Modified stores the page back: the Tag it set is on the rebuilt page.
    pauseBetweenClicks();
    click(pointOn(0, "Clicked"));
    // Only the Clicked memo triggers the host hook, and the 1 in the last field is the Modified
    // that the script set to True.
    EXPECT_EQ(hostClicks, QStringList{"Clicked 0 8 1"});
    // Emptying the cache makes GetPage rebuild the page from its stored form, so a Tag of 1 shows
    // the write-back and not a cached object.
    pages().EmptyPageCache();
    EXPECT_EQ(pages().GetPage(0)->FindObject("Clicked")->Tag(), 1);
}

// Whatever a click event fails with is shown through the report's error path with the text
// every entry point shows for it, and the preview goes on.
TEST_F(MouseFixture, AClickEventsFailureShowsTheSameTextAsEveryEntryPoint) {
    show(linksTemplate(clickScript()));
    // Message-box mode routes each failure's text to the recorded UI, where it can be compared.
    report->EngineOptions.NewSilentMode = simMessageBoxes;
    for (const FailureCase& failure : failureCases()) {
        SCOPED_TRACE(failure.kind);
        // Each case replaces the hook, so one click raises exactly that case's failure.
        report->OnClickObject = [&](TbwkComponent*, int, int, bool&) { failure.raise(); };
        pauseBetweenClicks();
        ui->clear();
        click(pointOn(0, "Clicked"));
        EXPECT_EQ(ui->texts(), QStringList{failure.text});
    }
    report->OnClickObject = nullptr;
}

TEST_F(MouseFixture, TwoQuickReleasesAreAClickThenADoubleClickAndAThirdIsSingleAgain) {
    show(linksTemplate(clickScript()));
    QStringList heard;
    report->OnClickObject = [&](TbwkComponent*, int, int, bool&) { heard << "click"; };
    report->OnDblClickObject = [&](TbwkComponent*, int, int, bool&) { heard << "double"; };
    int controlClicks = 0, controlDoubles = 0;
    preview->OnClick = [&](TbwkPreview&) { ++controlClicks; };
    preview->OnDblClick = [&](TbwkPreview&) { ++controlDoubles; };
    const QPoint at = pointOn(0, "Clicked");
    // These three clicks come within 100 ms: the second pairs with the first as a double-click,
    // and the third has no partner left, so it is a single click again.
    click(at);
    click(at);
    click(at);
    EXPECT_EQ(heard, QStringList({"click", "double", "click"}));
    // The control's OnClick fires on every release, including the one that completed the double.
    EXPECT_EQ(controlClicks, 3);
    EXPECT_EQ(report->Calc("Doubles").toInt(), 1);

    // Qt's own double-click event raises the control's OnDblClick.
    QTest::mouseDClick(main().viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(controlDoubles, 1);
}

TEST_F(MouseFixture, TheRightButtonChoosesThePageButClicksNothing) {
    show(linksTemplate(clickScript()));
    // At a quarter zoom the second page is on screen beside the first, so pointOn(1, …) hits it.
    preview->SetZoom(0.25); // pages side by side
    bool heard = false;
    report->OnClickObject = [&](TbwkComponent*, int, int, bool&) { heard = true; };
    int controlClicks = 0;
    preview->OnClick = [&](TbwkPreview&) { ++controlClicks; };
    click(pointOn(1, "Filler"), Qt::RightButton);
    EXPECT_EQ(preview->PageNo(), 2);
    EXPECT_EQ(controlClicks, 1);
    EXPECT_FALSE(heard);

    // A thumbnail click chooses its page, and the main view scrolls to it.
    preview->SetZoom(1);
    preview->SetThumbnailVisible(true);
    settle();
    TbwkPreviewWorkspace& thumbs = preview->Thumbnails();
    ASSERT_TRUE(thumbs.isVisible());
    QTest::mouseClick(thumbs.viewport(), Qt::LeftButton, Qt::NoModifier,
                      thumbs.ScreenBounds(3).center());
    // Thumbnail index 3 is the fourth page, because PageNo counts from 1.
    EXPECT_EQ(preview->PageNo(), 4);
    // The main view stops 10 pixels above the chosen page's top.
    EXPECT_EQ(main().VertPosition(), main().PageBounds(3).top() - 10);
    EXPECT_EQ(controlClicks, 1); // only the main view raises OnClick
}

TEST_F(MouseFixture, DraggingScrollsTheView) {
    show(linksTemplate(clickScript()));
    main().SetVertPosition(500);
    const QPoint from(300, 400);
    // The press starts the drag. The move below is built by hand so that it reports the left
    // button as held.
    QTest::mousePress(main().viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(-30, -100)),
                     QPointF(main().viewport()->mapToGlobal(from + QPoint(-30, -100))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main().viewport(), &move);
    // Dragging 100 pixels up scrolls the view 100 pixels down, from 500 to 600.
    EXPECT_EQ(main().VertPosition(), 600);
    QTest::mouseRelease(main().viewport(), Qt::LeftButton, Qt::NoModifier,
                        from + QPoint(-30, -100));
}

TEST_F(MouseFixture, ScriptErrorsOfClicksGoThroughTheReportsErrorPath) {
    show(linksTemplate("procedure ClickedClick(View: TbwkComponent; Button, Shift: Integer; var "
                       "Modified: Boolean);\nbegin\n  View.Tag := 1 div 0\nend;\n"
                       "procedure ClickedDbl(View: TbwkComponent; Button, Shift: Integer; var "
                       "Modified: Boolean);\nbegin\nend;"));
    struct Case {
        TbwkSilentMode mode;
        bool shown;
    } cases[] = {{simMessageBoxes, true}, {simReThrow, true}, {simSilent, false}};
    for (const Case& c : cases) {
        report->EngineOptions.NewSilentMode = c.mode;
        ui->clear();
        pauseBetweenClicks();
        click(pointOn(0, "Clicked")); // no exception reaches Qt
        ASSERT_EQ(ui->texts().size(), c.shown ? 1 : 0) << c.mode;
        if (c.shown)
            EXPECT_TRUE(ui->texts().first().contains("Division by zero"))
                << ui->texts().first().toStdString();
        // Errors is not cleared between cases, so each check only asks whether the text is
        // present.
        EXPECT_TRUE(report->Errors().join('\n').contains("Division by zero"));
    }
}

TEST_F(MouseFixture, EventsThatFreeObjectsOrPrepareAgainLeaveThePreviewConsistent) {
    show(linksTemplate(clickScript()));
    const int count = preview->PageCount();
    // The host frees the view it was told of and keeps the change.
    report->OnClickObject = [&](TbwkComponent* view, int, int, bool& modified) {
        // The host deletes the very view it was handed, then asks for the page to be stored back.
        delete view;
        modified = true;
    };
    click(pointOn(0, "Clicked"));
    EXPECT_TRUE(report->Errors().isEmpty()) << report->Errors().join("\n").toStdString();
    pages().EmptyPageCache();
    // After the rebuild the stored page no longer holds the deleted view.
    EXPECT_FALSE(pages().GetPage(0)->FindObject("Clicked")); // the page without the freed view

    // The host prepares a shorter report inside the click: the clicked page is gone.
    report->OnClickObject = [&](TbwkComponent*, int, int, bool& modified) {
        // Cutting Master2 to one row and preparing inside the click leaves fewer pages, so the
        // clicked third page no longer exists.
        dynamic_cast<TbwkDataBand*>(report->FindObject("Master2"))->SetRowCount(1);
        report->PrepareReport();
        modified = true;
    };
    preview->SetPageNo(3);
    pauseBetweenClicks();
    click(pointOn(2, "Filler") + QPoint(0, 0));
    report->OnClickObject = nullptr;
    pauseBetweenClicks();
    // A later ordinary click checks that the preview still handles input after the page set
    // changed under it.
    click(pointOn(0, "Web"));
    EXPECT_LT(preview->PageCount(), count);
    // The main workspace's page list must follow the new page count, and PageNo must stay within
    // it.
    EXPECT_EQ(main().PageList().Count(), preview->PageCount());
    EXPECT_LE(preview->PageNo(), preview->PageCount());
    settle();
}

TEST_F(MouseFixture, AClickOnADrillDownHeaderTogglesItAndPreparesAgain) {
    // Three rows in two kinds, with A twice and B once, so expanding the first group adds exactly
    // two ids.
    bw::test::TableSource data("Data", "create table t (id varchar(5), kind varchar(5))",
                               {"insert into t values ('1', 'A')",
                                "insert into t values ('2', 'A')",
                                "insert into t values ('3', 'B')"},
                               "select * from t");
    // &#34; stands for the double quotes around the field name inside the attribute value.
    load(pageTemplate(band("TbwkGroupHeader", "Group1", 10, 40,
                           " Condition=\"Data.&#34;kind&#34;\" DrillDown=\"True\"",
                           placedMemo("Kind", "[Data.\"kind\"]")) +
                      band("TbwkMasterData", "Master1", 60, 30, " DataSetName=\"Data\"",
                           placedMemo("Id", "[Data.\"id\"]"))));
    data.addTo(*report);
    report->SetPreview(preview.get());
    ASSERT_TRUE(report->PrepareReport()) << report->Errors().join('\n').toStdString();
    settle();
    auto names = [&] {
        QStringList shown;
        for (TbwkComponent* object : pages().GetPage(0)->AllObjects())
            if (object->Name() == "Id" || object->Name() == "Kind")
                shown << object->ObjectText().trimmed();
        return shown;
    };
    // While collapsed only the group headers print.
    ASSERT_EQ(names(), QStringList({"A", "B"})); // collapsed

    moveTo(pointOn(0, "Kind"));
    EXPECT_EQ(cursorShape(), Qt::PointingHandCursor);
    click(pointOn(0, "Kind"));
    // "Group1.1" is the state the report keeps for the first Group1 header after the click expands
    // it.
    EXPECT_EQ(report->DrillDownState, QStringList{"Group1.1"});
    EXPECT_EQ(names(), QStringList({"A", "1", "2", "B"}));
    // The preview is unlocked again once the second preparation is done.
    EXPECT_FALSE(preview->Locked());
    pauseBetweenClicks();
    click(pointOn(0, "Kind"));
    // A second click on the same header collapses it and empties the state.
    EXPECT_TRUE(report->DrillDownState.isEmpty());
    EXPECT_EQ(names(), QStringList({"A", "B"}));
}

TEST_F(MouseFixture, OddPagesWithMirroredMarginsMeasureFromTheRightMargin) {
    load(pageTemplate(band("TbwkMasterData", "Master1", 10, 600, " RowCount=\"2\"",
                           placedMemo("Linked", "link", " URL=\"@1\"", 0, 100, 100)),
                      {}, " MirrorMargins=\"True\""));
    auto* page = dynamic_cast<TbwkReportPage*>(report->FindObject("Page1"));
    // The margins are set after loading and before preparing, so the prepared pages carry them.
    page->LeftMargin = 10;
    // The difference of 30 mm is 113.4 pixels at 3.77953 pixels per mm, which qRound below turns
    // into 113.
    page->RightMargin = 40; // 30 mm = 113 pixels further right on odd indexes
    report->SetPreview(preview.get());
    ASSERT_TRUE(report->PrepareReport());
    settle();
    ASSERT_EQ(preview->PageCount(), 2);
    const QPoint onFirst = pointOn(0, "Linked");
    moveTo(onFirst);
    // On the first page the memo lies where a left-margin measure puts it, so its link shows in
    // the status bar.
    EXPECT_EQ(preview->StatusText(), "@1");
    // Measured from the left margin the second page's view is missed by 30 mm.
    preview->SetPageNo(2);
    const QPoint shifted = pointOn(1, "Linked") + QPoint(0, 1); // not where the mouse is
    moveTo(shifted);
    // pointOn measures from the left margin, so on the mirrored second page this point misses the
    // memo.
    EXPECT_EQ(preview->StatusText(), "");
    // Moving 113 pixels further right lands on the memo again.
    moveTo(shifted + QPoint(qRound(30 * 3.77953), 0));
    EXPECT_EQ(preview->StatusText(), "@1");
}
