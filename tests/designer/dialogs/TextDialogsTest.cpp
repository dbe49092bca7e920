// The data tree, the expression editor and the memo editor on the voucher template: the texts
// they insert, a field dragged onto a band, and what the memo editor stores.
#include "DialogFixture.h"

#include "designer/dialogs/TbwkDataTreeForm.h"
#include "designer/dialogs/TbwkExprEditorForm.h"
#include "designer/dialogs/TbwkFormatEditorForm.h"
#include "designer/dialogs/TbwkHighlightEditorForm.h"
#include "designer/dialogs/TbwkMemoEditorForm.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "report/views/TbwkMemoView.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace bw;
using namespace bw::designer;
using namespace bw::report;
using namespace bw::test;

namespace {

using TextDialogsTest = DialogFixture;

// Returns the first item whose column-0 text matches exactly at any depth of the tree, or nullptr
// when none does, so callers assert on the result before dereferencing it.
QTreeWidgetItem* find(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Parameters are counted across both separators: "S", "Index" and "Count" make three, so two
// commas; "A" and "B" make two, so one. A signature without parentheses inserts only the name,
// whether or not it has a return type.
TEST(DataTree, FunctionsInsertTheirNameWithOneCommaPerFurtherParameter) {
    EXPECT_EQ(
        TbwkDataTreeForm::FunctionInsertText("Copy(S: String; Index, Count: Integer): String"),
        "Copy(,,)");
    EXPECT_EQ(TbwkDataTreeForm::FunctionInsertText("Max(A; B: Extended): Extended"), "Max(,)");
    EXPECT_EQ(TbwkDataTreeForm::FunctionInsertText("Date: TDateTime"), "Date");
    EXPECT_EQ(TbwkDataTreeForm::FunctionInsertText("Randomize"), "Randomize");
}

TEST_F(TextDialogsTest, DataTreeShowsSourcesVariablesAndTheirInsertTexts) {
    // A category named with a leading space, then a variable "Sum" filed under "Totals"; the
    // parent node checked below reads "Totals" without the space.
    report->Variables().Add()->Name = " Totals";
    report->Variables().AddVariable("Totals", "Sum", QString("1"));
    TbwkDataTreeForm tree(*report);
    // "Amount" is a field of the fixture's "Goods" source and is found under that source's node.
    QTreeWidgetItem* field = find(tree.DataTree, "Amount");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->parent()->text(0), "Goods");
    tree.DataTree->setCurrentItem(field);
    // A field inserts its source and quoted field name in angle brackets, while a source node
    // inserts nothing.
    EXPECT_EQ(tree.SelectedText(), "<Goods.\"Amount\">");
    tree.DataTree->setCurrentItem(field->parent());
    EXPECT_EQ(tree.SelectedText(), "");

    // SelectedText follows the current tab, so the tab must be switched before reading from the
    // variables tree.
    tree.SetCurrentTab(TbwkDataTreeForm::Tab::Variables);
    QTreeWidgetItem* sum = find(tree.VariablesTree, "Sum");
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->parent()->text(0), "Totals");
    tree.VariablesTree->setCurrentItem(sum);
    // A variable inserts only its own name in angle brackets, without its category.
    EXPECT_EQ(tree.SelectedText(), "<Sum>");
    // Built-in variables such as "TotalPages#" are listed next to the report's own.
    EXPECT_NE(find(tree.VariablesTree, "TotalPages#"), nullptr);
    // Sources, categories and variables show their object images; fields none.
    EXPECT_FALSE(field->parent()->icon(0).isNull());
    EXPECT_TRUE(field->icon(0).isNull());
    EXPECT_FALSE(sum->icon(0).isNull());
    EXPECT_FALSE(sum->parent()->icon(0).isNull());

    // A collapsed source stays collapsed when the tree is filled again; sorting orders fields.
    field->parent()->setExpanded(false);
    // Checking the sort box fills the tree again, so the source item is looked up anew; it keeps
    // its collapsed state and its children now run alphabetically, "Amount" first.
    tree.SortCB->setChecked(true);
    QTreeWidgetItem* source = find(tree.DataTree, "Goods");
    EXPECT_FALSE(source->isExpanded());
    EXPECT_EQ(source->child(0)->text(0), "Amount");

    // Without data sources a note stands in place of the tree.
    report->DataSets().Clear();
    // The tree is not refilled by clearing the data sets, so Rebuild is called before the page is
    // checked.
    tree.Rebuild();
    EXPECT_EQ(tree.DataPage->currentWidget(), tree.NoDataL);
}

TEST_F(TextDialogsTest, DataTreeListsTheScriptFunctionsByCategory) {
    TbwkDataTreeForm tree(*report);
    tree.SetCurrentTab(TbwkDataTreeForm::Tab::Functions);
    QTreeWidgetItem* copy = nullptr;
    // A prefix match can hit several items; the loop keeps the last one found.
    for (QTreeWidgetItem* item :
         tree.FunctionsTree->findItems("Copy(", Qt::MatchStartsWith | Qt::MatchRecursive))
        copy = item;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->parent(), tree.FunctionsTree->topLevelItem(0)); // under its category
    tree.FunctionsTree->setCurrentItem(copy);
    EXPECT_EQ(tree.SelectedText(), "Copy(,,)");
    // The description label opens with the selected function's signature as shown in the tree.
    EXPECT_TRUE(tree.DescriptionL->text().startsWith(copy->text(0)));
}

// Dropping a field from the data tree on a band makes a memo bound to the field with its
// expression as text.
TEST_F(TextDialogsTest, AFieldDraggedFromTheDataTreeOntoABandMakesItsMemo) {
    TbwkDataTreeForm tree(*report);
    // With field insertion on and caption insertion off, the drop creates a single object, as the
    // selection check confirms.
    tree.InsertFieldCB->setChecked(true);
    tree.InsertCaptionCB->setChecked(false);
    const std::unique_ptr<QMimeData> data = tree.DragData(find(tree.DataTree, "Amount"));
    TDesignerWorkspace& workspace = form->Workspace();
    auto* band = report->FindObject("Band3");
    // PageRect is in page units; the offset (200, 40) lands inside the band, and multiplying by
    // the zoom converts the point to workspace pixels for the drop event.
    const QPointF inBand =
        (TbwkDesignerWorkspace::PageRect(band).topLeft() + QPointF(200, 40)) * workspace.Zoom();
    QDropEvent drop(inBand, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The application routes drops only inside a platform drag session; the widget takes it.
    static_cast<QObject&>(workspace).event(&drop);
    ASSERT_EQ(workspace.Selection().size(), 1);
    auto* memo = dynamic_cast<TbwkMemoView*>(workspace.Selection().first());
    ASSERT_NE(memo, nullptr);
    // In memo text the field is wrapped in square brackets, not the angle brackets that
    // SelectedText returns.
    EXPECT_EQ(memo->Memo, QStringList({"[Goods.\"Amount\"]"}));
    EXPECT_EQ(memo->DataField, "Amount");
    EXPECT_EQ(memo->Parent(), band);
}

TEST_F(TextDialogsTest, ExpressionEditorInsertsTreeItemsAtTheCaret) {
    TbwkExprEditorForm dialog("1 + ", *report);
    // Insertion happens at the caret, so it is moved behind "1 + " before the double-click.
    dialog.ExprMemo->moveCursor(QTextCursor::End);
    dialog.DataTree->DataTree->setCurrentItem(find(dialog.DataTree->DataTree, "Amount"));
    // Emitting the signal directly stands for the user's double-click on the current item.
    emit dialog.DataTree->DataTree->itemDoubleClicked(dialog.DataTree->DataTree->currentItem(), 0);
    EXPECT_EQ(dialog.Expression(), "1 + <Goods.\"Amount\">");
    // The next opening shows the tab used last.
    dialog.DataTree->SetCurrentTab(TbwkDataTreeForm::Tab::Variables);
    // The tab is remembered even when the dialog is rejected.
    dialog.reject();
    TbwkExprEditorForm next("", *report);
    EXPECT_EQ(next.DataTree->CurrentTab(), TbwkDataTreeForm::Tab::Variables);
    // ... and the item that was at the top of its view.
    next.DataTree->SetCurrentTab(TbwkDataTreeForm::Tab::Functions);
    // The dialog is shown so that the tree has a viewport in which scrolling can place an item at
    // the top.
    next.show();
    QTreeWidget* functions = next.DataTree->FunctionsTree;
    // The third child of the first top-level node is a category group; its second function is
    // scrolled to the top.
    QTreeWidgetItem* group = functions->topLevelItem(0)->child(2);
    ASSERT_NE(group, nullptr);
    functions->scrollToItem(group->child(1), QAbstractItemView::PositionAtTop);
    // The path holds one text per level from the top-level node down to the scrolled item, hence
    // three entries.
    const QStringList top = next.DataTree->TopItemPath();
    ASSERT_EQ(top.size(), 3);
    next.reject();
    TbwkExprEditorForm third("", *report);
    third.show();
    EXPECT_EQ(third.DataTree->CurrentTab(), TbwkDataTreeForm::Tab::Functions);
    EXPECT_EQ(third.DataTree->TopItemPath(), top);
    // Sets the remembered tab back to Data, so later openings start on the data tab.
    third.DataTree->SetCurrentTab(TbwkDataTreeForm::Tab::Data);
    third.reject();
}

TEST(MemoEditor, InsertedExpressionsAndFormatSuffixes) {
    // The delimiter string is split at its comma into opening and closing parts; a lone
    // angle-bracketed term loses its brackets, "<X>" with "{{,}}" giving "{{X}}", while a compound
    // expression is wrapped whole.
    EXPECT_EQ(TbwkMemoEditorForm::DelimitedExpression("<Goods.\"Amount\">", "[,]"),
              "[Goods.\"Amount\"]");
    EXPECT_EQ(TbwkMemoEditorForm::DelimitedExpression("<A> + <B>", "[,]"), "[<A> + <B>]");
    EXPECT_EQ(TbwkMemoEditorForm::DelimitedExpression("<X>", "{{,}}"), "{{X}}");
    // The suffix is " #", a kind letter and the format; with separator "," the dot of "%2.2n"
    // becomes a comma, with an empty one "#,##0.00" comes out as "#.##0.00", and text formats
    // yield nothing.
    EXPECT_EQ(TbwkMemoEditorForm::FormatSuffix(fkNumeric, "%2.2n", ","), " #n%2,2n");
    EXPECT_EQ(TbwkMemoEditorForm::FormatSuffix(fkNumeric, "#,##0.00", ""), " #n#.##0.00");
    EXPECT_EQ(TbwkMemoEditorForm::FormatSuffix(fkDateTime, "dd.mm.yyyy", ""), " #ddd.mm.yyyy");
    EXPECT_EQ(TbwkMemoEditorForm::FormatSuffix(fkBoolean, "No,Yes", ""), " #bNo,Yes");
    EXPECT_EQ(TbwkMemoEditorForm::FormatSuffix(fkText, "x", ""), "");
}

TEST_F(TextDialogsTest, MemoEditorInsertsAnExpressionAndAFormatAndOkStoresEverything) {
    auto& memo = *dynamic_cast<TbwkMemoView*>(report->FindObject("Memo1"));
    // whenModal runs its handler once a dialog of that type goes modal; the returned value records
    // whether it ran.
    const auto seen = whenModal<TbwkMemoEditorForm>([](TbwkMemoEditorForm& d) {
        d.MemoE->setPlainText("Sum: ");
        d.MemoE->moveCursor(QTextCursor::End);
        // The expression dialog's handler is registered before InsertExpression, which opens that
        // dialog.
        whenModal<TbwkExprEditorForm>([](TbwkExprEditorForm& e) {
            e.ExprMemo->setPlainText("<Goods.\"Amount\">");
            e.OkB->click();
        });
        d.InsertExpression();
        whenModal<TbwkFormatEditorForm>([](TbwkFormatEditorForm& f) {
            f.Page->CategoryLB->setCurrentRow(fkNumeric);
            f.Page->FormatE->setText("%2.2f");
            f.Page->SeparatorE->setText(",");
            f.OkB->click();
        });
        // The suffix goes inside the closing bracket of the expression just inserted, and the
        // separator "," turns "%2.2f" into "%2,2f", as the stored text shows.
        d.InsertFormat();
        d.HighlightPage->ConditionE->setText("Value > 0");
        d.HighlightPage->BoldCB->setChecked(true);
        // Choosing "other" makes the colour come from BackColor, which is set directly rather than
        // through a colour dialog.
        d.HighlightPage->OtherRB->setChecked(true);
        d.HighlightPage->BackColor = 0xFF;
        // The display format set on the format page is stored apart from the format suffix
        // inserted into the text.
        d.FormatPage->CategoryLB->setCurrentRow(fkBoolean);
        d.FormatPage->FormatE->setText("No,Yes");
        d.OkB->click();
    });
    ASSERT_TRUE(EditMemoText(*form, memo));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(memo.Memo, QStringList({"Sum: [Goods.\"Amount\" #n%2,2f]"}));
    EXPECT_EQ(memo.DisplayFormat().Kind, fkBoolean);
    EXPECT_EQ(memo.Highlight().Condition, "Value > 0");
    EXPECT_EQ(memo.Highlight().Color, 0xFF);
    EXPECT_TRUE(memo.Highlight().Font()->Style() & TbwkFont::fsBold);
    const auto saved = saveAndReload();
    auto& savedMemo = *dynamic_cast<TbwkMemoView*>(saved->FindObject("Memo1"));
    EXPECT_EQ(savedMemo.Memo, memo.Memo);
    EXPECT_EQ(savedMemo.Highlight().Condition, "Value > 0");

    whenModal<TbwkMemoEditorForm>([](TbwkMemoEditorForm& d) {
        EXPECT_FALSE(d.WordWrapB->isChecked());
        // The word-wrap choice survives the Cancel below, as the editor opened afterwards shows.
        d.WordWrapB->click(); // kept for the next opening
        d.MemoE->setPlainText("changed");
        d.CancelB->click();
    });
    // Cancel returns false and discards the edited text.
    EXPECT_FALSE(EditMemoText(*form, memo));
    EXPECT_EQ(memo.Memo, QStringList({"Sum: [Goods.\"Amount\" #n%2,2f]"}));
    TbwkMemoEditorForm again(*form, memo);
    EXPECT_TRUE(again.WordWrapB->isChecked());
    EXPECT_EQ(again.MemoE->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

} // namespace
