#include "report/model/UiScriptDialogs.h"
#include "platform/UiServices.h"
#include "script/TktScript.h"
#include "support/RecordingUiServices.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::platform;

TEST(UiScriptDialogs, ScriptDialogsGoThroughTheUiServices) {
    auto recording = std::make_unique<RecordingUiServices>();
    RecordingUiServices& shown = *recording;
    auto previous = setUi(std::move(recording));
    shown.queueText(QStringLiteral("typed"));
    shown.queueAnswer(Ok); // ShowMessage('hello')
    shown.queueAnswer(Ok); // ShowMessage(v)
    shown.queueAnswer(No); // MessageDlg

    script::TktScript s;
    auto host = std::make_shared<script::TktBuiltInHost>();
    host->dialogs = std::make_shared<report::UiScriptDialogs>();
    script::addBuiltInFunctions(s, host);
    // Buttons 3 = Yes and No; the answer No is modal result 7. The second question has nobody
    // to answer it: cancelled, the value stays.
    s.text = "var v: String; begin ShowMessage('hello');\n"
             "v := 'start'; if InputQuery('Title', 'Name?', v) then ShowMessage(v);\n"
             "ShowMessage(MessageDlg('Sure?', 3, 3, 0));\n"
             "ShowMessage(InputBox('Title', 'Again?', 'default')) end.";
    ASSERT_TRUE(s.compileProgram()) << s.compileError().text().toStdString();
    s.runProgram();
    const auto kept = setUi(std::move(previous)); // keeps the recording alive for the checks

    EXPECT_EQ(shown.texts(),
              QStringList({"hello", "Name?", "typed", "Sure?", "7", "Again?", "default"}));
    ASSERT_EQ(shown.shown().size(), 7u);
    EXPECT_EQ(shown.shown()[1].caption, QStringLiteral("Title"));
    EXPECT_EQ(shown.shown()[3].icon, MessageIcon::Question);
    EXPECT_EQ(shown.shown()[3].buttons, MessageButtons(Yes | No));
}
