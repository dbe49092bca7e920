// The report-wide dialogs through the designer window's commands on the voucher template:
// variables, data, styles, tab order, report settings, page settings and the report tree.
#include "DialogFixture.h"

#include "designer/TbwkDesigner.h"
#include "designer/dialogs/TbwkDataTreeForm.h"
#include "designer/dialogs/TbwkPageEditorForm.h"
#include "designer/dialogs/TbwkReportDataForm.h"
#include "designer/dialogs/TbwkReportEditorForm.h"
#include "designer/dialogs/TbwkReportTreeForm.h"
#include "designer/dialogs/TbwkStringsEditorForm.h"
#include "designer/dialogs/TbwkStyleEditorForm.h"
#include "designer/dialogs/TbwkTabOrderEditorForm.h"
#include "designer/dialogs/TbwkVarEditorForm.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "report/model/TbwkDialogControl.h"
#include "report/model/TbwkDialogPage.h"
#include "report/persist/ResourceImages.h"
#include "report/persist/Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace bw;
using namespace bw::designer;
using namespace bw::report;
using namespace bw::test;

namespace {

using ReportDialogsTest = DialogFixture;

// Names in list order. Categories and variables share one flat list, and in these tests a
// category's name starts with a space, as in " New Category1".
QStringList names(const TbwkVariables& variables) {
    QStringList list;
    for (int i = 0; i < variables.Count(); ++i)
        list << variables.Items(i)->Name;
    return list;
}

// First item anywhere in the tree whose text matches exactly; value(0) gives nullptr when none
// does.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& text) {
    return tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

TEST_F(ReportDialogsTest, VariablesEditorAddsCategoriesAndVariablesWhereTheSelectionSays) {
    TbwkVarEditorForm dialog(*report);
    EXPECT_EQ(dialog.Root()->text(0), QString::fromUtf8("(未定义变量)"));
    dialog.NewCategory();
    dialog.NewCategory();
    EXPECT_EQ(names(dialog.Variables()), QStringList({" New Category1", " New Category2"}));
    EXPECT_NE(node(dialog.Tree, "New Category1"), nullptr);
    // The root's caption differs once a category exists.
    EXPECT_EQ(dialog.Root()->text(0), QString::fromUtf8("变量"));

    dialog.Tree->setCurrentItem(dialog.Root()); // the root: the last category
    dialog.NewVariable();
    dialog.Tree->setCurrentItem(node(dialog.Tree, "New Category1"));
    dialog.NewVariable();
    dialog.Tree->setCurrentItem(node(dialog.Tree, "New Variable2")); // a variable: its category
    dialog.NewVariable();
    // Variables are numbered by creation order across categories: New Variable1 went to the last
    // category from the root, 2 to the end of New Category1, and 3 right after the selected New
    // Variable2 in its category.
    EXPECT_EQ(names(dialog.Variables()),
              QStringList({" New Category1", "New Variable2", "New Variable3", " New Category2",
                           "New Variable1"}));

    // Renaming to a name in use keeps the old one with the message.
    QTreeWidgetItem* second = node(dialog.Tree, "New Variable2");
    // Renaming goes through the tree item's text: a name already in use is refused with a message
    // and the text is set back, while Total is accepted and is item 1 of the flat list, just after
    // New Category1.
    second->setText(0, "New Variable1");
    EXPECT_EQ(ui->texts().last(), QString::fromUtf8("名称重复"));
    EXPECT_EQ(second->text(0), "New Variable2");
    second->setText(0, "Total");
    EXPECT_EQ(dialog.Variables().Items(1)->Name, "Total");

    // A data-tree item dropped on the expression box goes in as its expression.
    dialog.Tree->setCurrentItem(second);
    // DragData builds the mime data that a drag of the data tree's Amount field carries; the
    // hand-made drop event delivers it to the expression box.
    const auto data = dialog.DataTree->DragData(node(dialog.DataTree->DataTree, "Amount"));
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    // Drops reach widgets only inside a platform drag session: the dialog's filter takes it.
    static_cast<QObject&>(dialog).eventFilter(dialog.ValueE->viewport(), &drop);
    EXPECT_EQ(dialog.ValueE->toPlainText(), "<Goods.\"Amount\">");
    // Moving the selection away commits the box's text to the variable Total.
    dialog.Tree->setCurrentItem(dialog.Root());
    EXPECT_EQ(dialog.Variables().Variable("Total").toString(), "<Goods.\"Amount\">");
}

TEST_F(ReportDialogsTest, VariablesEditAsListKeepsValuesAndOkGivesTheReportTheCopy) {
    // A name with a leading space is a category; AddVariable then puts Sum under Old.
    report->Variables().Add()->Name = " Old";
    report->Variables().AddVariable("Old", "Sum", QString("[Goods.\"Amount\"]"));
    const auto seen = whenModal<TbwkVarEditorForm>([](TbwkVarEditorForm& d) {
        whenModal<TbwkStringsEditorForm>([](TbwkStringsEditorForm& s) {
            // In the list form the leading space is swapped: categories plain, variables indented.
            // The new text renames Old to Totals, keeps Sum's value and adds Count.
            EXPECT_EQ(s.Lines(), QStringList({"Old", " Sum"}));
            s.MemoE->setPlainText("Totals\n Sum\n Count");
            s.OkB->click();
        });
        d.EditAsList();
        d.Tree->setCurrentItem(node(d.Tree, "Count"));
        d.ValueE->setPlainText("1");
        // Marking the document modified is what makes the typed 1 a pending value that OK stores.
        d.ValueE->document()->setModified(true);
        d.OkB->click(); // stores the pending value first
    });
    form->ShowVariables();
    EXPECT_TRUE(*seen);
    // The dialog edits a copy: the report shows the new list only after OK, and the cancelled
    // opening below leaves it at three entries.
    const TbwkVariables& variables = report->Variables();
    EXPECT_EQ(names(variables), QStringList({" Totals", "Sum", "Count"}));
    EXPECT_EQ(variables.Variable("Sum").toString(), "[Goods.\"Amount\"]");
    EXPECT_EQ(variables.Variable("Count").toString(), "1");
    EXPECT_TRUE(form->Modified());
    // The data tree shows the new variables at once.
    EXPECT_NE(node(form->DataTree().VariablesTree, "Count"), nullptr);
    const auto saved = saveAndReload();
    EXPECT_EQ(names(saved->Variables()), QStringList({" Totals", "Sum", "Count"}));

    whenModal<TbwkVarEditorForm>([](TbwkVarEditorForm& d) {
        // 76 is the box's height on this opening; the 90 set here carries over to the next dialog
        // even though this opening is cancelled.
        EXPECT_EQ(d.ValueE->height(), 76);
        d.ValueE->setFixedHeight(90);
        d.NewCategory();
        d.CancelB->click();
    });
    form->ShowVariables();
    EXPECT_EQ(report->Variables().Count(), 3);
    // The expression box's height is kept for the next opening.
    TbwkVarEditorForm again(*report);
    EXPECT_EQ(again.ValueE->height(), 90);
}

// Unchecking the only source, Goods, and pressing OK removes it from the report, and the data tree
// switches to its no-data label.
TEST_F(ReportDialogsTest, ReportDataChecksTheReportsSourcesAndOkTakesTheCheckedOnes) {
    const auto seen = whenModal<TbwkReportDataForm>([](TbwkReportDataForm& d) {
        ASSERT_EQ(d.SourcesLB->count(), 1);
        EXPECT_EQ(d.SourcesLB->item(0)->text(), "Goods");
        EXPECT_EQ(d.SourcesLB->item(0)->checkState(), Qt::Checked);
        d.SourcesLB->item(0)->setCheckState(Qt::Unchecked);
        d.OkB->click();
    });
    form->ShowReportData();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(report->DataSets().Count(), 0);
    EXPECT_EQ(form->DataTree().DataPage->currentWidget(), form->DataTree().NoDataL);
}

TEST_F(ReportDialogsTest, StyleEditorAddsRenamesAndDeletesAndOkGivesTheReportTheStyles) {
    const auto seen = whenModal<TbwkStyleEditorForm>([](TbwkStyleEditorForm& d) {
        EXPECT_FALSE(d.ColorB->isEnabled()); // nothing to colour yet
        // Rename acts on the current row, which after the two Adds is the second style, so
        // Items(1) ends up as Heading; renaming Style1 to the same name is then refused.
        d.Add();
        d.Add();
        EXPECT_EQ(d.StylesLB->count(), 2);
        EXPECT_TRUE(d.ColorB->isEnabled());
        d.Rename("Heading");
        d.StylesLB->setCurrentRow(0);
        d.Rename("Heading");
        EXPECT_EQ(d.Current()->Name(), "Style1"); // the duplicate is refused
        d.Add();
        d.Delete();
        EXPECT_EQ(d.StylesLB->currentRow(), 1); // the last entry, where the deleted one stood
        // The colour is set on the dialog's style list directly; OK copies both styles to the
        // report, and the colour survives the save and reload.
        d.Styles().Items(1)->Color = 0xFF;
        d.OkB->click();
    });
    form->ShowStyles();
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(ui->texts().contains("Duplicate name"));
    ASSERT_EQ(report->Styles().Count(), 2);
    EXPECT_EQ(report->Styles().Items(1)->Name(), "Heading");
    const auto saved = saveAndReload();
    ASSERT_NE(saved->Styles().Find("Heading"), nullptr);
    EXPECT_EQ(saved->Styles().Find("Heading")->Color, 0xFF);
}

// A bare dialog control registered under the class name TbwkTestControl, which the tab-order list
// shows after each control's name.
class TestControl : public TbwkDialogControl {
    BW_DECLARE_CLASS

public:
    using TbwkDialogControl::TbwkDialogControl;
};

// Built once, on first call, with TbwkDialogControl's info as its parent class.
const bw::ClassInfo& TestControl::staticClassInfo() {
    static const bw::ClassInfo info =
        bw::ClassBuilder<TestControl>("TbwkTestControl", &TbwkDialogControl::staticClassInfo())
            .build();
    return info;
}

// The dialog reorders the page's objects at once, and the selection follows the moved entry;
// reject puts back the order the page had when the dialog opened, while accept keeps it.
TEST_F(ReportDialogsTest, TabOrderExchangesNeighboursAndCancelRestoresTheOrder) {
    auto* page = new TbwkDialogPage(report.get());
    QList<TbwkComponent*> controls;
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
        auto* control = new TestControl(report.get());
        control->SetParent(page);
        control->SetName(name);
        controls << control;
    }
    {
        TbwkTabOrderEditorForm dialog(*page);
        EXPECT_EQ(dialog.ControlsLB->item(0)->text(), "Edit1: TbwkTestControl");
        dialog.ControlsLB->setCurrentRow(2);
        dialog.MoveUp();
        EXPECT_EQ(page->Objects(), QList<TbwkComponent*>({controls[0], controls[2], controls[1]}));
        EXPECT_EQ(dialog.ControlsLB->currentRow(), 1);
        dialog.MoveDown();
        EXPECT_EQ(page->Objects(), controls);
        dialog.MoveUp();
        dialog.reject();
    }
    EXPECT_EQ(page->Objects(), controls);
    TbwkTabOrderEditorForm dialog(*page);
    dialog.ControlsLB->setCurrentRow(0);
    dialog.MoveDown();
    dialog.accept();
    EXPECT_EQ(page->Objects(), QList<TbwkComponent*>({controls[1], controls[0], controls[2]}));
}

TEST_F(ReportDialogsTest, ReportSettingsRefuseBadCopiesAndOkStoresTheDescription) {
    // The state label says the report is not inherited, so DetachRB is disabled. A non-numeric
    // copy count makes OK show a message and keep the dialog open; valid values then go through,
    // with the description split into lines.
    const auto seen = whenModal<TbwkReportEditorForm>([this](TbwkReportEditorForm& d) {
        EXPECT_EQ(d.StateL->text(), QString::fromUtf8("报表不是继承的."));
        EXPECT_FALSE(d.DetachRB->isEnabled());
        d.CopiesE->setText("two");
        d.AuthorE->setText("Clerk");
        d.OkB->click();
        EXPECT_TRUE(d.isVisible()); // still open
        EXPECT_FALSE(ui->texts().isEmpty());
        d.CopiesE->setText("2");
        d.MajorE->setText("3");
        d.DescriptionM->setPlainText("one\ntwo");
        d.DoublePassCB->setChecked(true);
        d.OkB->click();
    });
    form->ShowReportOptions();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(report->PrintOptions.Copies, 2);
    EXPECT_EQ(report->ReportOptions.Author, "Clerk");
    EXPECT_EQ(report->ReportOptions.VersionMajor, "3");
    EXPECT_EQ(report->ReportOptions.Description, QStringList({"one", "two"}));
    EXPECT_TRUE(report->EngineOptions.DoublePass);
    const auto saved = saveAndReload();
    EXPECT_EQ(saved->ReportOptions.Author, "Clerk");
    EXPECT_EQ(saved->PrintOptions.Copies, 2);

    whenModal<TbwkReportEditorForm>([](TbwkReportEditorForm& d) {
        d.AuthorE->setText("Other");
        d.CancelB->click();
    });
    form->ShowReportOptions();
    EXPECT_EQ(report->ReportOptions.Author, "Clerk");
}

TEST_F(ReportDialogsTest, ReportSettingsInheritFromAChosenTemplateAndDetachAgain) {
    // A template folder holding one saved report whose only page is BasePage.
    const QString folder = dir.file("templates");
    QDir().mkpath(folder);
    {
        TbwkReport base;
        auto* basePage = new TbwkReportPage(&base);
        basePage->SetName("BasePage");
        base.SaveToFile(folder + "/base.bwt");
    }
    // The queued text is what the recording UI returns when BrowseTemplateDir asks for a folder.
    ui->queueText(folder);
    whenModal<TbwkReportEditorForm>([](TbwkReportEditorForm& d) {
        d.BrowseTemplateDir();
        ASSERT_EQ(d.TemplatesLB->count(), 1);
        EXPECT_EQ(d.TemplatesLB->item(0)->text(), "base.bwt");
        d.TemplatesLB->setCurrentRow(0);
        d.InheritRB->setChecked(true);
        d.OkB->click();
    });
    form->ShowReportOptions();
    // Inheriting records the folder on the designer, sets the parent report to base.bwt and brings
    // the base's BasePage into the report.
    EXPECT_EQ(form->Designer().TemplateDir, folder);
    EXPECT_TRUE(report->ParentReport().endsWith("base.bwt"))
        << report->ParentReport().toStdString();
    EXPECT_NE(report->FindObject("BasePage"), nullptr);

    whenModal<TbwkReportEditorForm>([](TbwkReportEditorForm& d) {
        EXPECT_TRUE(d.StateL->text().contains("base.bwt")) << d.StateL->text().toStdString();
        // Now that the report is inherited, the state names the template and DetachRB is enabled;
        // detaching clears the parent report.
        ASSERT_TRUE(d.DetachRB->isEnabled());
        d.DetachRB->setChecked(true);
        d.OkB->click();
    });
    form->ShowReportOptions();
    EXPECT_TRUE(report->ParentReport().isEmpty());
}

TEST_F(ReportDialogsTest, PageSettingsMarkTheReportModifiedOnlyOnOk) {
    // Cleared first so the flag checked afterwards comes from the page dialog alone.
    form->SetModified(false);
    whenModal<TbwkPageEditorForm>([](TbwkPageEditorForm& d) { d.CancelB->click(); });
    form->ShowPageSettings();
    EXPECT_FALSE(form->Modified());
    whenModal<TbwkPageEditorForm>([](TbwkPageEditorForm& d) {
        d.PortraitRB->setChecked(true);
        d.OkB->click();
    });
    form->ShowPageSettings();
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(page().Orientation(), poPortrait);
}

TEST_F(ReportDialogsTest, ReportTreeAndWorkspaceSelectEachOthersObjects) {
    TbwkReportTreeForm& tree = form->ReportTree();
    TbwkComponent* band = report->FindObject("Band3");
    // Selection runs both ways: a tree node selects its object in the workspace, and a workspace
    // selection moves the tree's current node.
    tree.Tree->setCurrentItem(tree.NodeOf(band));
    EXPECT_EQ(form->Workspace().Selection(), QList<TbwkComponent*>({band}));
    TbwkComponent* memo = report->FindObject("Memo2");
    form->Workspace().Select({memo});
    EXPECT_EQ(tree.Tree->currentItem(), tree.NodeOf(memo));
    EXPECT_EQ(tree.Tree->topLevelItem(0)->text(0), "Report");
    // The data page shows its dialog components alone (the data source here).
    QTreeWidgetItem* data = tree.NodeOf(report->FindObject("Data"));
    ASSERT_NE(data, nullptr);
    // The one child is the Goods user data set that the fixture adds to the data page.
    EXPECT_EQ(data->childCount(), 1);
}

// The tree's nodes show the object images: the report, pages and bands their own, other
// objects their palette image.
TEST_F(ReportDialogsTest, ReportTreeNodesShowTheObjectImages) {
    TbwkReportTreeForm& tree = form->ReportTree();
    const QList<QImage>& images = Resources().ObjectImageList();
    // Compares the node's icon, rendered at the expected image's size, with the palette image,
    // both as ARGB32; a missing node counts as a mismatch.
    const auto shows = [&](QTreeWidgetItem* node, int image) {
        const QImage expected = images.at(image).convertToFormat(QImage::Format_ARGB32);
        return node && node->icon(0)
                               .pixmap(expected.size())
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32) == expected;
    };
    EXPECT_TRUE(shows(tree.Tree->topLevelItem(0), oiReport));
    EXPECT_TRUE(shows(tree.NodeOf(report->FindObject("Data")), oiDataPage));
    EXPECT_TRUE(shows(tree.NodeOf(&page()), oiReportPage));
    EXPECT_TRUE(shows(tree.NodeOf(report->FindObject("Band3")), oiBand));
    EXPECT_TRUE(shows(tree.NodeOf(report->FindObject("Memo2")), oiMemo));
}

} // namespace
