// The designer window's Toolbars and Help menus and its Edit command.
#include "InspectorFixture.h"

#include "report/model/TbwkPage.h"
#include "report/views/TbwkSubreport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QTableWidget>
#include <QTimer>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

using WindowMenus = InspectorFixture;

TEST_F(WindowMenus, F11ShowsAndHidesTheInspector) {
    QAction* toggle = form->Command("ViewInspector");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->shortcut(), QKeySequence(Qt::Key_F11));
    QDockWidget& place = form->ToolWindowPlace(Qt::LeftDockWidgetArea);
    ASSERT_TRUE(place.isVisible());
    // Each trigger flips the dock's visibility, so the second trigger shows it again.
    toggle->trigger();
    EXPECT_FALSE(place.isVisible());
    toggle->trigger();
    EXPECT_TRUE(place.isVisible());
}

TEST_F(WindowMenus, HelpListsTheCommandsAndAboutNamesTheVersion) {
    int rows = 0;
    // trigger() below blocks in the dialog's modal loop, so this zero-delay timer runs inside that
    // loop. It reads the Commands table's row count, then rejects the dialog so trigger() can
    // return. A missing table leaves rows at 0 and fails the check.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* table = dialog->findChild<QTableWidget*>("Commands");
        rows = table ? table->rowCount() : 0;
        dialog->reject();
    });
    form->Command("HelpContents")->trigger();
    EXPECT_GT(rows, 40);
    EXPECT_EQ(form->Command("HelpContents")->shortcut(), QKeySequence(Qt::Key_F1));
    // Drops the messages recorded so far, so the About box's text is the only one counted.
    ui->clear();
    form->Command("HelpAbout")->trigger();
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(ui->texts().first().contains(report->Version()));
}

TEST_F(WindowMenus, EditOnASubreportShowsItsPage) {
    auto* subreport = new TbwkSubreport(report.get());
    subreport->SetParent(object("Band3"));
    subreport->CreateUniqueName();
    subreport->SetBounds(10, 300, 80, 20);
    auto* page = new TbwkReportPage(report.get());
    page->SetParent(report.get());
    page->CreateUniqueName();
    subreport->SetPage(page);
    // Reload after adding the subreport and its page, then start on Page1, so the final check
    // shows that EditEdit moved to the subreport's own page.
    form->ReloadReport();
    form->SetCurrentPage(static_cast<TbwkPage*>(object("Page1")));
    form->Workspace().Select({subreport});
    ASSERT_NE(subreport->Page(), nullptr);
    form->Command("EditEdit")->trigger();
    EXPECT_EQ(form->CurrentPage(), subreport->Page());
}

} // namespace
