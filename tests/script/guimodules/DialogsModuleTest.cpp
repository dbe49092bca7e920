/*
 * Runs scripts in two dialects against the dialogs module, with a recording UI service installed
 * for each test so dialog calls are answered from queued text rather than by a person. The fixture
 * swaps the recording services in at SetUp and restores the previous ones at TearDown, so later
 * tests get back the UI they had. Expected outputs are the ShowMessage arguments joined by spaces.
 */
#include "platform/UiServices.h"
#include "script/guimodules/GuiModulesTestSupport.h"
#include "support/RecordingUiServices.h"

using namespace bw::script::test;
using namespace bw::platform;

namespace {

// Recording UI services for one test; the previous ones come back afterwards.
struct DialogsModule : GuiModulesFixture {
    void SetUp() override {
        auto services = std::make_unique<RecordingUiServices>();
        // The raw pointer is taken before the move, since setUi takes ownership; it stays usable
        // while these services are installed.
        ui_ = services.get();
        // setUi hands back the services it replaces, kept here for TearDown.
        previous_ = setUi(std::move(services));
    }
    void TearDown() override { setUi(std::move(previous_)); }

    RecordingUiServices* ui_ = nullptr;
    std::unique_ptr<UiServices> previous_;
};

} // namespace

// The dialog functions take the module's enumeration types and ask through the program's
// dialogs.
TEST_F(DialogsModule, MessageFunctionsTakeTheirEnumerationTypes) {
    // mbYes + mbNo combines buttons. As traced by the expected text, MessageDlg answers 1,
    // InputQuery answers False and leaves s as 'x', and InputBox returns its default.
    expectModuleCases({
        {pascalDialect,
         "var s: String; begin ShowMessage(MessageDlg('Sure?', mtConfirmation, mbYes + mbNo, 0));\n"
         "s := 'x'; ShowMessage(InputQuery('C', 'P', s)); ShowMessage(s);\n"
         "ShowMessage(InputBox('C', 'P', 'dflt')) end.",
         "Sure? 1 False x dflt"},
        {jsDialect, "ShowMessage(MessageDlg(\"Go?\", mtWarning, mbOK, 0) == mrOk);", "Go? True"},
    });
}

// Execute asks through the UI services: the answer fills the dialog's properties; nobody
// answering is a cancel that changes nothing.
TEST_F(DialogsModule, CommonDialogsAskThroughTheUiServices) {
    // The four queued answers go in order to the file, color, font and print dialogs; the fifth
    // Execute finds none and cancels.
    ui_->queueText(QStringLiteral("/tmp/chosen"));
    ui_->queueText(QStringLiteral("#00ff00"));
    ui_->queueText(QStringLiteral("Liberation Serif,14,bold"));
    ui_->queueText(QStringLiteral("Office"));
    // The chosen path gains DefaultExt ".txt", "#00ff00" reads back as 65280, bold reads as style
    // 1, and the cancelled open dialog keeps 'kept'.
    EXPECT_EQ(
        runWithModules(
            pascalDialect,
            "var O: TOpenDialog; C: TColorDialog; F: TFontDialog; P: TPrintDialog;\n"
            "begin O := TOpenDialog.Create(nil); O.Title := 'Open it'; O.DefaultExt := 'txt';\n"
            "O.Filter := 'Text|*.txt'; ShowMessage(O.Execute); ShowMessage(O.FileName);\n"
            "C := TColorDialog.Create(nil); ShowMessage(C.Execute); ShowMessage(C.Color);\n"
            "F := TFontDialog.Create(nil); ShowMessage(F.Execute); ShowMessage(F.Font.Name);\n"
            "ShowMessage(F.Font.Size); ShowMessage(F.Font.Style);\n"
            "P := TPrintDialog.Create(nil); ShowMessage(P.Execute); ShowMessage(P.PrinterName);\n"
            "O.FileName := 'kept'; ShowMessage(O.Execute); ShowMessage(O.FileName) end.")
            .toStdString(),
        "True /tmp/chosen.txt True 65280 True Liberation Serif 14 1 True Office False kept");
    // The first recorded dialog is the open dialog, showing the Title the script set.
    ASSERT_FALSE(ui_->shown().empty());
    EXPECT_EQ(ui_->shown().front().caption, QStringLiteral("Open it"));
}
