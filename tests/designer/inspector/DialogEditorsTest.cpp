// Editors that open the designer's dialogs: from the inspector and from the component editors.
#include "InspectorFixture.h"

#include "designer/dialogs/TbwkFormatEditorForm.h"
#include "designer/dialogs/TbwkFrameEditorForm.h"
#include "designer/dialogs/TbwkMemoEditorForm.h"
#include "report/model/TbwkFrame.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

using DialogEditors = InspectorFixture;

// OK in the memo editor writes the typed text, clears the memo's DataField binding and marks the
// form modified.
TEST_F(DialogEditors, EditingAMemoOpensTheMemoEditorAndOkUnbindsItsField) {
    auto* memo = static_cast<TbwkMemoView*>(object("Memo1"));
    memo->DataField = "单位名称";
    form->Workspace().Select({memo});
    // The handler is set up before EditSelection because the dialog opens inside that call. seen
    // is checked afterwards to prove the dialog actually appeared.
    auto seen = whenModal<TbwkMemoEditorForm>([](TbwkMemoEditorForm& dialog) {
        dialog.MemoE->setPlainText("[Date]");
        dialog.OkB->click();
    });
    form->EditSelection();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(memo->Memo, QStringList{"[Date]"});
    EXPECT_TRUE(memo->DataField.isEmpty());
    EXPECT_TRUE(form->Modified());
}

// Cancel discards the typed text, so both the lines and the form's modified flag stay as they
// were.
TEST_F(DialogEditors, CancellingTheMemoEditorChangesNothing) {
    auto* memo = static_cast<TbwkMemoView*>(object("Memo2"));
    const QStringList before = memo->Memo;
    form->Workspace().Select({memo});
    auto seen = whenModal<TbwkMemoEditorForm>([](TbwkMemoEditorForm& dialog) {
        dialog.MemoE->setPlainText("changed");
        dialog.CancelB->click();
    });
    form->EditSelection();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(memo->Memo, before);
    EXPECT_FALSE(form->Modified());
}

// The Frame row's dialog edits one frame, which is applied to every selected memo and survives a
// save and reload.
TEST_F(DialogEditors, TheFrameRowGivesEveryMemoTheEditedFrame) {
    auto* first = static_cast<TbwkMemoView*>(object("Memo2"));
    auto* second = static_cast<TbwkMemoView*>(object("Memo3"));
    select({first, second});
    ASSERT_TRUE(inspector().SelectProperty("Frame"));
    auto seen = whenModal<TbwkFrameEditorForm>([](TbwkFrameEditorForm& dialog) {
        // ftLeft and ftTop are flags, so the expected frame type is their bitwise union.
        dialog.Frame().Typ = ftLeft | ftTop;
        dialog.accept();
    });
    EXPECT_TRUE(grid().RunEdit());
    EXPECT_TRUE(*seen);
    EXPECT_EQ(first->Frame().Typ, ftLeft | ftTop);
    EXPECT_EQ(second->Frame().Typ, ftLeft | ftTop);
    auto reloaded = saveAndReload();
    EXPECT_EQ(static_cast<TbwkMemoView*>(reloaded->FindObject("Memo3"))->Frame().Typ,
              ftLeft | ftTop);
}

// The format item reached through the context menu applies one dialog result to both selected
// memos. The item carries no check mark.
TEST_F(DialogEditors, TheFormatItemSetsTheFormatOfEverySelectedMemo) {
    auto* first = static_cast<TbwkMemoView*>(object("Memo2"));
    auto* second = static_cast<TbwkMemoView*>(object("Memo3"));
    select({first, second});
    std::unique_ptr<QMenu> menu(form->CreateContextMenu(nullptr));
    QAction* format = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == "mvFormat")
            format = a;
    ASSERT_NE(format, nullptr);
    EXPECT_FALSE(format->isChecked());
    auto seen = whenModal<TbwkFormatEditorForm>([](TbwkFormatEditorForm& dialog) {
        // The category row is chosen by fkNumeric's ordinal, which relies on the list's order
        // matching the enumeration.
        dialog.Page->CategoryLB->setCurrentRow(int(fkNumeric));
        dialog.Page->FormatE->setText("%2.2f");
        dialog.OkB->click();
    });
    format->trigger();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(first->DisplayFormat().Kind, fkNumeric);
    EXPECT_EQ(second->DisplayFormat().FormatStr, "%2.2f");
}

// A picture with no graphic shows the prNotAssigned resource text. The Memo row shows its class
// placeholder, and running its edit opens the memo editor.
TEST_F(DialogEditors, APictureWithoutGraphicSaysSoAndTheMemoRowOpensTheEditor) {
    auto* picture = new TbwkPictureView(report.get());
    picture->SetParent(object("Band3"));
    picture->CreateUniqueName();
    picture->SetBounds(10, 10, 50, 50);
    // Re-setting the current page brings the added picture onto the shown page before it is
    // selected.
    form->SetCurrentPage(form->CurrentPage());
    select({picture});
    EXPECT_EQ(shownValue("Picture"), Resources().Get("prNotAssigned"));
    select({object("Memo2")});
    EXPECT_EQ(shownValue("Memo"), "(TWideStrings)");
    auto seen =
        whenModal<TbwkMemoEditorForm>([](TbwkMemoEditorForm& dialog) { dialog.CancelB->click(); });
    grid().RunEdit();
    EXPECT_TRUE(*seen);
}

} // namespace
