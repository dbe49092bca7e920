#include "script/guimodules/GuiModulesTestSupport.h"

#include "platform/UiServices.h"
#include "support/RecordingUiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace bw::script::test;

namespace {

using FormsModule = GuiModulesFixture;

// Once the modal form is up: types into its edit, ticks its check box and clicks the button with
// that caption.
void answerModalForm(const QString& typed, const QString& button) {
    QTimer::singleShot(0, [typed, button] {
        QWidget* form = QApplication::activeModalWidget();
        ASSERT_TRUE(form);
        if (auto* edit = form->findChild<QLineEdit*>())
            edit->setText(typed);
        if (auto* box = form->findChild<QCheckBox*>())
            box->click();
        for (auto* b : form->findChildren<QPushButton*>())
            if (b->text() == button)
                b->click();
    });
}

// While modal forms come up: clicks the button with that caption on each, one form after
// another, until the test ends.
class ModalClicker {
public:
    explicit ModalClicker(const QString& button) {
        QObject::connect(&timer_, &QTimer::timeout, [button] {
            if (QWidget* form = QApplication::activeModalWidget())
                for (auto* b : form->findChildren<QPushButton*>())
                    if (b->text() == button && b->isVisible())
                        return b->click();
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
};

} // namespace

// A script builds a form of real widgets, shows it modally and reads back what the user
// entered; a button's ModalResult ends the form with it.
TEST_F(FormsModule, AModalFormReturnsTheButtonsResultAndItsControlsReadBack) {
    answerModalForm(QStringLiteral("typed text"), QStringLiteral("OK"));
    EXPECT_EQ(
        runWithModules(
            pascalDialect,
            "var F: TForm; E: TEdit; C: TCheckBox; B: TButton; r: Integer;\n"
            "begin F := TForm.Create(nil); F.Caption := 'Ask';\n"
            "E := TEdit.Create(F); E.Parent := F; E.Text := 'start';\n"
            "C := TCheckBox.Create(F); C.Parent := F; C.Caption := 'Tick'; C.Top := 30;\n"
            "B := TButton.Create(F); B.Parent := F; B.Caption := 'OK'; B.ModalResult := mrOk;\n"
            "B.SetBounds(10, 60, 80, 24); ShowMessage(B.Left + B.Top + B.Width);\n"
            "r := F.ShowModal; ShowMessage(r); ShowMessage(E.Text); ShowMessage(C.Checked);\n"
            "ShowMessage(E.Owner.ClassName); F.Free end.")
            .toStdString(),
        "150 1 typed text True TForm");
}

// Events bind to script procedures: a button's OnClick sets the form's ModalResult, OnShow can
// end the form at once, OnCloseQuery can refuse a close.
TEST_F(FormsModule, EventsOfControlsAndFormsCallScriptProcedures) {
    answerModalForm(QString(), QStringLiteral("Yes"));
    EXPECT_EQ(
        runWithModules(
            pascalDialect,
            "var F: TForm; B: TButton; n: Integer;\n"
            "procedure YesClick(Sender: TObject); begin n := n + 1; F.ModalResult := mrYes end;\n"
            "procedure FormShow(Sender: TObject); begin F.ModalResult := mrCancel end;\n"
            "procedure NoClose(Sender: TObject; var CanClose: Boolean); begin CanClose := False "
            "end;\n"
            "begin F := TForm.Create(nil); B := TButton.Create(F); B.Parent := F;\n"
            "B.Caption := 'Yes'; B.OnClick := 'YesClick'; ShowMessage(F.ShowModal); "
            "ShowMessage(n);\n"
            "F.OnShow := 'FormShow'; ShowMessage(F.ShowModal);\n"
            "F.OnShow := '0'; F.OnCloseQuery := 'NoClose'; F.Show; F.Close; "
            "ShowMessage(F.Visible);\n"
            "F.OnCloseQuery := '0'; F.Free end.")
            .toStdString(),
        "6 1 2 True");
}

// A handler that fails while its form is modal ends the modal run, and the failure reaches the
// script at ShowModal: the form is down, nothing else is shown, and the form shows modally again
// afterwards. A form without a modal run shows a failed handler as an error instead.
TEST_F(FormsModule, AHandlerFailureEndsShowModalAndRaisesAtIt) {
    const ModalClicker clicker(QStringLiteral("Go"));
    EXPECT_EQ(runWithModules(
                  pascalDialect,
                  "var F: TForm; B: TButton; n: Integer;\n"
                  "procedure GoClick(Sender: TObject); begin n := n + 1;\n"
                  "  if n = 1 then RaiseException('click failed'); F.ModalResult := mrOk end;\n"
                  "begin F := TForm.Create(nil); B := TButton.Create(F); B.Parent := F;\n"
                  "B.Caption := 'Go'; B.OnClick := 'GoClick';\n"
                  "try ShowMessage(F.ShowModal) except ShowMessage(ExceptionMessage) end;\n"
                  "ShowMessage(F.Visible); ShowMessage(F.ShowModal); ShowMessage(n); F.Free "
                  "end.")
                  .toStdString(),
              "click failed False 1 2");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FormsModule, AFailureUncaughtByTheScriptEndsTheRunAtShowModal) {
    const ModalClicker clicker(QStringLiteral("Go"));
    EXPECT_EQ(
        runWithModules(pascalDialect,
                       "var F: TForm; B: TButton;\n"
                       "procedure GoClick(Sender: TObject); begin RaiseException('no') end;\n"
                       "begin F := TForm.Create(nil); B := TButton.Create(F); B.Parent := F;\n"
                       "B.Caption := 'Go'; B.OnClick := 'GoClick'; F.ShowModal;\n"
                       "ShowMessage('not reached') end.")
            .toStdString(),
        " error: no");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FormsModule, AHandlerFailureOutsideAModalRunIsShownAsAnError) {
    auto previous = bw::platform::setUi(std::make_unique<bw::platform::RecordingUiServices>());
    auto& recording = static_cast<bw::platform::RecordingUiServices&>(bw::platform::ui());
    ModuleRun run(pascalDialect,
                  "var F: TForm; B: TButton;\n"
                  "procedure GoClick(Sender: TObject); begin RaiseException('shown') end;\n"
                  "procedure FreeForm; begin F.Free end;\n"
                  "begin F := TForm.Create(nil); B := TButton.Create(F); B.Parent := F;\n"
                  "B.Caption := 'Go'; B.OnClick := 'GoClick'; F.Show end.");
    EXPECT_EQ(run.run().toStdString(), "");
    QWidget* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QPushButton*>())
            form = w;
    ASSERT_TRUE(form);
    form->findChild<QPushButton*>()->click();
    EXPECT_EQ(recording.texts(), QStringList{QStringLiteral("shown")});
    run.script->callScriptFunction("FreeForm", {});
    bw::platform::setUi(std::move(previous));
}

// Lists of combo boxes, list boxes and memos are TStrings kept in step with their widgets.
TEST_F(FormsModule, ItemsAndLinesFollowTheirWidgetsInTwoDialects) {
    expectModuleCases({
        {pascalDialect,
         "var F: TForm; B: TComboBox; L: TListBox; M: TMemo; begin F := TForm.Create(nil);\n"
         "B := TComboBox.Create(F); B.Parent := F; B.Items.Add('one'); B.Items.Add('two');\n"
         "B.ItemIndex := 1; ShowMessage(B.Text); L := TListBox.Create(F); L.Parent := F;\n"
         "L.Items.CommaText := 'a,b,c'; L.MultiSelect := True; L.Selected[2] := True;\n"
         "ShowMessage(L.SelCount); try L.Selected[3] := True except "
         "ShowMessage(ExceptionMessage) end;\n"
         "M := TMemo.Create(F); M.Lines.Text := 'x' + Chr(13) + Chr(10) + 'y'; "
         "ShowMessage(M.Lines.Count);\n"
         "F.Free end.",
         "two 1 List index out of bounds (3) 2"},
        {jsDialect,
         "var F = new TForm(nil); var B = new TComboBox(F); B.Parent = F; B.Items.Add(\"a\"); "
         "B.ItemIndex = 0; ShowMessage(B.ItemIndex); B.ItemIndex = 5; ShowMessage(B.ItemIndex); "
         "try { B.Parent = B; } except { ShowMessage(\"refused\"); } F.Free;",
         "0 -1 refused"},
    });
}

// The rich-text edit shows rich text formatted, and plain when asked to.
TEST_F(FormsModule, RichTextEditShowsFormattedText) {
    EXPECT_EQ(runWithModules(pascalDialect,
                             "var R: TRxRichEdit; begin R := TRxRichEdit.Create(nil);\n"
                             "R.Lines.Text := '<b>bold</b> text'; ShowMessage(R.DocumentText);\n"
                             "R.PlainText := True; ShowMessage(R.DocumentText); R.Free end.")
                  .toStdString(),
              "bold text <b>bold</b> text");
}
