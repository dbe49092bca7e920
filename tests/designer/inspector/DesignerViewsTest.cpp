// What the designer window shows follows its state: the inspector, the trees and the toolbars
// after the report's tree was replaced (undo, redo, preview, a new report), the built-in
// layout, the zoom box and the status bar.
#include "InspectorFixture.h"

#include "core/IniFile.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/dialogs/TbwkReportTreeForm.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkView.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

struct DesignerViewsTest : InspectorFixture {
    // The object the inspector's rows describe.
    Persistent* inspected() {
        TbwkPropertyEditor* editor = grid().CurrentEditor();
        return editor ? editor->Object() : nullptr;
    }
    // Checks that the inspector shows one object with its rows, the chooser naming it.
    void expectInspecting(TbwkComponent* object) {
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(grid().Locked());
        EXPECT_FALSE(grid().Rows().isEmpty());
        EXPECT_EQ(inspected(), object);
        EXPECT_EQ(inspector().Chooser().currentText(),
                  object->Name() + ": " + object->classInfo()->Name);
    }
    // Selects a sub-row (level 1) of a top-level row by name.
    bool selectSubRow(const QString& parent, const QString& name) {
        if (!inspector().SelectProperty(parent))
            return false;
        grid().ToggleExpanded(grid().CurrentRow());
        const auto& rows = grid().Rows();
        for (int i = grid().CurrentRow() + 1; i < rows.size() && rows.at(i).level > 0; ++i) {
            if (rows.at(i).level == 1 && rows.at(i).item->Editor->DisplayName() == name) {
                grid().SelectRow(i);
                return true;
            }
        }
        return false;
    }
};

// After undo, redo and preview the inspector, the workspace and the report tree work on the
// new objects, with the objects of the same names selected; a new report shows its page.
TEST_F(DesignerViewsTest, AfterAReloadTheViewsBindToTheNewObjectsAndKeepTheSelection) {
    select({object("Memo2")});
    const QString left = shownValue("Left");
    ASSERT_TRUE(type("Left", "1"));
    const auto expectMemo2Again = [&](const char* step) {
        SCOPED_TRACE(step);
        TbwkComponent* memo = object("Memo2");
        EXPECT_EQ(form->Workspace().Selection(), QList<TbwkComponent*>{memo});
        expectInspecting(memo);
        QTreeWidgetItem* node = form->ReportTree().NodeOf(memo);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(form->ReportTree().Tree->currentItem(), node);
    };

    form->Undo();
    expectMemo2Again("undo");
    EXPECT_EQ(shownValue("Left"), left);
    // The events tab binds a handler to the object undo brought back.
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnBeforePrint"));
    EXPECT_TRUE(grid().RunEdit());
    EXPECT_EQ(static_cast<TbwkView*>(object("Memo2"))->OnBeforePrint, "Memo2OnBeforePrint");
    inspector().ShowTab(TbwkObjectInspector::Tab::Properties);

    form->SetCurrentPage(&page());
    select({object("Memo2")});
    form->Undo();
    form->Redo();
    expectMemo2Again("redo");

    form->Preview();
    expectMemo2Again("preview");

    ui->queueAnswer(platform::No); // the changes are not saved first
    form->NewReport();
    ASSERT_NE(report->FindObject("ReportTitle1"), nullptr);
    expectInspecting(form->CurrentPage());

    form->NewPage();
    form->DeletePage();
    expectInspecting(form->CurrentPage());
}

// Without stored settings the window is maximised with the inspector and the report tree on
// the left and the data tree on the right, and the inspector shows the page.
TEST_F(DesignerViewsTest, TheBuiltInLayoutShowsBothTreesAndTheInspectorShowsThePage) {
    // A window of its own, as it opens (the fixture's was given a size).
    form.reset();
    form = std::make_unique<TbwkDesignerForm>(*report);
    form->show();
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    QDockWidget& inspectorPlace = form->ToolWindowPlace(Qt::LeftDockWidgetArea);
    QDockWidget& dataTree = form->ToolWindowPlace(Qt::RightDockWidgetArea);
    QDockWidget& reportTree = form->ReportTreePlace();
    for (QDockWidget* dock : {&inspectorPlace, &dataTree, &reportTree})
        EXPECT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
    EXPECT_EQ(form->dockWidgetArea(&dataTree), Qt::RightDockWidgetArea);
    EXPECT_EQ(form->dockWidgetArea(&reportTree), Qt::LeftDockWidgetArea);
    EXPECT_GT(reportTree.y(), inspectorPlace.y()) << "below the inspector";
    expectInspecting(&page());
}

TEST_F(DesignerViewsTest, TheZoomBoxShowsTheZoomOnOpeningAndAfterARestoredSetting) {
    EXPECT_EQ(form->ZoomBox().currentText(), "100%");
    form->SetZoom(2);
    EXPECT_EQ(form->ZoomBox().currentText(), "200%");
    // A dialog page shows at 1; the report page has its zoom again afterwards.
    form->NewDialog();
    EXPECT_EQ(form->ZoomBox().currentText(), "100%");
    form->SetCurrentPage(&page());
    EXPECT_EQ(form->Zoom(), 2);
    ui->queueAnswer(platform::No); // closing without saving the new page
    form->close();
    form = std::make_unique<TbwkDesignerForm>(*report);
    form->show();
    EXPECT_EQ(form->ZoomBox().currentText(), "200%");
    EXPECT_EQ(form->Zoom(), 2);
}

TEST_F(DesignerViewsTest, TheFontBoxesFollowAChangeMadeInTheInspector) {
    select({object("Memo2")});
    ASSERT_TRUE(selectSubRow("Font", "Size"));
    grid().ValueField().setText("21");
    ASSERT_TRUE(grid().ApplyText());
    EXPECT_EQ(object("Memo2")->Font()->Size(), 21);
    EXPECT_EQ(form->FontSizeBox().currentText(), "21");
}

// The status bar shows the selection however it was chosen, in hundredths of a centimetre,
// and the caret's line and column on the code tab.
TEST_F(DesignerViewsTest, TheStatusBarFollowsTheSelectionAndTheCodeTab) {
    TbwkComponent* memo = object("Memo2");
    const QRectF r = TbwkDesignerWorkspace::PageRect(memo);
    const auto cm = [](double px) { return QString::number(px * 0.026458333, 'f', 2); };
    inspector().OnSelectionChanged(memo); // as the chooser does
    EXPECT_EQ(form->StatusPanel(1).text(), cm(r.left()) + "; " + cm(r.top()));
    EXPECT_EQ(form->StatusPanel(2).text(), cm(r.width()) + "; " + cm(r.height()));
    // Tab from the keyboard selects the next object.
    QTest::keyClick(&form->Workspace(), Qt::Key_Tab);
    TbwkComponent* next = form->Workspace().Selection().first();
    ASSERT_NE(next, memo);
    const QRectF n = TbwkDesignerWorkspace::PageRect(next);
    EXPECT_EQ(form->StatusPanel(1).text(), cm(n.left()) + "; " + cm(n.top()));
    form->SetCurrentPage(nullptr);
    EXPECT_EQ(form->StatusPanel(1).text(), QString("%1; %2")
                                               .arg(form->CodeEditor().CaretPos().line)
                                               .arg(form->CodeEditor().CaretPos().column));
    EXPECT_TRUE(form->StatusPanel(2).text().isEmpty());
}

} // namespace
