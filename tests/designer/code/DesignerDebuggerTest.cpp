// The code tab of the designer window on a real template: completion from the report's
// classes, compile errors, and the script debugger (breakpoints, steps, watches, evaluation,
// stop) in two dialects, with the template left as it was.
#include "designer/TbwkDesignerForm.h"
#include "designer/code/TbwkCompletionList.h"
#include "designer/code/TbwkScriptDebugger.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/code/TbwkWatchWindow.h"

#include "platform/UiServices.h"
#include "preview/TbwkPreviewForm.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkReport.h"
#include "script/TktScript.h"
#include "support/RecordingUiServices.h"

#include "support/StreamBytes.h"
#include "support/TempDir.h"
#include "support/TemplateXml.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace bw;
using namespace bw::report;
using namespace bw::test;
using namespace bw::designer;

namespace {

struct DesignerDebuggerTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::UiServices> previousUi;
    std::unique_ptr<TbwkReportWindows> previousWindows;
    std::unique_ptr<TbwkReport> report = std::make_unique<TbwkReport>();
    std::unique_ptr<TbwkDesignerForm> form;
    // What each stop of the debugger does, in order; a stop beyond them stops the run.
    std::vector<std::function<void()>> atStops;
    QList<int> stoppedLines;

    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        RegisterReportEngine();
        previousUi = platform::setUi(std::make_unique<platform::RecordingUiServices>());
        previousWindows = SetReportWindows(std::make_unique<TbwkReportWindows>());
        // A report that prepares without data: one band printed once with two memos.
        const QString file = dir.file("debug.bwt");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pageTemplate(band("TbwkMasterData", "MasterData1", 20, 100,
                                    " RowCount=\"1\" OnBeforePrint=\"BandBeforePrint\"",
                                    memo("Memo2", "two") + memo("Memo3", "three"))));
        out.close();
        report->EngineOptions.NewSilentMode = simSilent;
        ASSERT_TRUE(report->LoadFromFile(file));
    }
    void TearDown() override {
        form.reset();
        report.reset();
        SetReportWindows(std::move(previousWindows));
        platform::setUi(std::move(previousUi));
    }
    void open(const QString& language, const QStringList& script) {
        report->ScriptLanguage = language;
        report->ScriptText = script;
        form = std::make_unique<TbwkDesignerForm>(*report);
        form->show();
        auto formStop = form->Debugger().OnStopped;
        form->Debugger().OnStopped = [this, formStop] {
            formStop();
            stoppedLines.append(form->Debugger().StoppedLine());
            const qsizetype index = stoppedLines.size() - 1;
            if (index < qsizetype(atStops.size()))
                atStops[index]();
            else
                form->Debugger().Stop();
        };
    }
    TbwkSyntaxMemo& code() { return form->CodeEditor(); }
    TbwkScriptDebugger& debugger() { return form->Debugger(); }
    QString watchText(int index) { return form->WatchWindow().EntryText(index); }
};

const QStringList kPascal = {
    "var",                        // 1
    "  i, total: Integer;",       // 2
    "",                           // 3
    "procedure Add(v: Integer);", // 4
    "begin",                      // 5
    "  total := total + v;",      // 6
    "end;",                       // 7
    "",                           // 8
    "begin",                      // 9
    "  total := 0;",              // 10
    "  for i := 1 to 3 do",       // 11
    "    Add(i);",                // 12
    "  Memo2.Left := 99;",        // 13
    "  Memo3.Visible := False;",  // 14
    "end.",                       // 15
};

} // namespace

TEST_F(DesignerDebuggerTest, BreakpointStepWatchEvaluateAndStopInZuruzaRozuzo) {
    // A breakpoint stops the run on its line with the code tab shown; step over stays in the
    // procedure that stopped, step into enters a call; watches and evaluation read the run's
    // state; stop ends the run and the template comes back as it was.
    open("ZuruzaRozuzo", kPascal);
    const QByteArray before = savedBytes(*report);
    code().AddBreakpoint(12);
    form->WatchWindow().AddWatch("total");
    form->WatchWindow().AddWatch("i * 10");
    form->WatchWindow().SetEnabled(1, false);
    EXPECT_EQ(watchText(0), "total: not accessible");
    EXPECT_EQ(watchText(1), "i * 10: disabled");

    atStops = {
        [&] {
            EXPECT_EQ(form->CurrentPage(), nullptr); // the code tab
            EXPECT_EQ(code().ActiveLine(), 12);
            EXPECT_EQ(code().CaretPos().line, 12);
            EXPECT_EQ(watchText(0), "total: 0");
            EXPECT_TRUE(code().IsRunLine(10));
            EXPECT_FALSE(code().IsRunLine(3));
            EXPECT_EQ(debugger().Evaluate("i"), "1");
            EXPECT_EQ(debugger().Evaluate("i = 1"), "True");
            EXPECT_EQ(debugger().Evaluate("'a' + 'b'"), "'ab'");
            // Nothing may replace the report while it runs.
            EXPECT_FALSE(form->Command("FileOpen")->isEnabled());
            debugger().StepInto();
        },
        [&] {
            EXPECT_EQ(code().ActiveLine(), 6); // inside Add
            EXPECT_EQ(debugger().Evaluate("v"), "1");
            debugger().StepOver();
        },
        [&] {
            EXPECT_EQ(watchText(0), "total: 1");
            form->WatchWindow().SetEnabled(1, true);
            debugger().Run();
        },
        [&] {
            // The next pass of the loop hits the breakpoint again.
            EXPECT_EQ(code().ActiveLine(), 12);
            EXPECT_EQ(watchText(1), "i * 10: 20");
            debugger().Stop();
        },
    };
    debugger().Run();
    EXPECT_EQ(stoppedLines.size(), 4);
    // Step over from the procedure's last statement stops back in the caller.
    EXPECT_EQ(stoppedLines, QList<int>({12, 6, 11, 12}));
    EXPECT_EQ(debugger().State(), TbwkDebugState::Idle);
    EXPECT_EQ(code().ActiveLine(), -1);
    EXPECT_TRUE(report->Script().onRunLine == nullptr);
    EXPECT_EQ(savedBytes(*report), before);
    EXPECT_TRUE(form->Command("FileOpen")->isEnabled());
    EXPECT_EQ(watchText(0), "total: not accessible");
    // The watch list is kept in the designer settings.
    EXPECT_EQ(form->Settings().WatchList, QStringList({"total", "i * 10"}));
}

// The preview is modal and shown after the designer: at a stop the designer takes the keys
// above it (F8 steps, as the user presses it), and the preview takes them back afterwards.
TEST_F(DesignerDebuggerTest, AtAStopTheDesignerTakesInputAboveTheModalPreview) {
    SetReportWindows(MakeDesignerWindows());
    open("ZuruzaRozuzo", kPascal);
    code().AddBreakpoint(10);
    QPointer<QWidget> preview;
    bool stepped = false;
    atStops = {[&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<bw::preview::TbwkPreviewForm*>(w))
                preview = w;
        EXPECT_NE(preview, nullptr) << "the modal preview is open";
        EXPECT_EQ(QApplication::activeModalWidget(), form.get());
        EXPECT_TRUE(form->isEnabled());
        // Returns as soon as the window is active; the limit only stops a run that never is.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), 30000));
        QTest::keyClick(form->windowHandle(), Qt::Key_F8);
        stepped = debugger().State() != TbwkDebugState::Paused;
        if (!stepped)
            debugger().Stop(); // the key did not arrive: end the run
    }};
    // Once the run went on, the preview has the input again; it is closed as the user would.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (debugger().State() == TbwkDebugState::Running && preview &&
            QApplication::activeModalWidget() == preview)
            preview->close();
    });
    closer.start();
    debugger().Run();
    EXPECT_TRUE(stepped);
    EXPECT_EQ(stoppedLines, QList<int>({10, 11}));
    EXPECT_EQ(debugger().State(), TbwkDebugState::Idle);
    EXPECT_EQ(form->windowModality(), Qt::NonModal) << "its own modality again";
    EXPECT_TRUE(form->isVisible());
}

TEST_F(DesignerDebuggerTest, RunToCursorAndStepsInJScript) {
    // F4 runs to the caret's line with a temporary breakpoint that goes once reached; a run
    // without breakpoints runs to the end.
    open("JScript", {"var total = 0;",                 // 1
                     "for (var i = 1; i <= 3; i++) {", // 2
                     "  total = total + i;",           // 3
                     "}",                              // 4
                     "Memo2.Left = 99;"});             // 5
    form->ShowScriptPosition(2, 0);
    atStops = {
        [&] {
            EXPECT_EQ(code().ActiveLine(), 3);
            EXPECT_FALSE(code().HasBreakpoint(3));
            EXPECT_EQ(debugger().Evaluate("total"), "0");
            debugger().StepOver();
        },
        [&] {
            EXPECT_NE(code().ActiveLine(), 3);
            debugger().StepOver();
        },
        [&] { debugger().StepOver(); },
        [&] {
            EXPECT_EQ(debugger().Evaluate("total"), "1");
            EXPECT_EQ(debugger().Evaluate("total == 1"), "True");
            debugger().Run();
        },
    };
    form->Command("ScriptRunToCursor")->trigger();
    EXPECT_EQ(stoppedLines.size(), 4);
    EXPECT_EQ(debugger().State(), TbwkDebugState::Idle);
    EXPECT_EQ(code().BreakpointCount(), 0);

    // Preview while stopped goes on with the run instead of starting another.
    stoppedLines.clear();
    code().AddBreakpoint(5);
    atStops = {[&] { form->Preview(); }};
    form->Command("ScriptRun")->trigger();
    EXPECT_EQ(stoppedLines, QList<int>({5}));
    EXPECT_EQ(debugger().State(), TbwkDebugState::Idle);
}

TEST_F(DesignerDebuggerTest, EveryDialectStopsStepsAndEvaluates) {
    // The same breakpoint, step and evaluation in each of the four dialects.
    struct Case {
        QString language;
        QStringList script;
        int breakpoint;
    };
    const Case cases[] = {
        {"ZuruzaRozuzo",
         {"var x: Integer;", "begin", "  x := 5;", "  x := x + 1;", "  x := 0;", "end."},
         4},
        {"V++Evevir", {"int x;", "{", "  x = 5;", "  x = x + 1;", "  x = 0;", "}"}, 4},
        {"ZavedUvozid", {"x = 5", "x = x + 1", "x = 0"}, 2},
        {"JScript", {"var x = 5;", "x = x + 1;", "x = 0;"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        stoppedLines.clear();
        open(c.language, c.script);
        code().AddBreakpoint(c.breakpoint);
        QString atBreakpoint, afterStep;
        atStops = {[&] {
                       atBreakpoint = debugger().Evaluate("x");
                       debugger().StepInto();
                   },
                   [&] {
                       afterStep = debugger().Evaluate("x");
                       debugger().Stop();
                   }};
        debugger().Run();
        EXPECT_EQ(stoppedLines, QList<int>({c.breakpoint, c.breakpoint + 1}));
        EXPECT_EQ(atBreakpoint, "5");
        EXPECT_EQ(afterStep, "6");
        EXPECT_EQ(debugger().State(), TbwkDebugState::Idle);
        form.reset();
    }
}

TEST_F(DesignerDebuggerTest, StoppingInAnEventHandlerOrClosingTheWindowEndsTheRunCleanly) {
    // A stop inside a band's event handler, while the engine prepares pages: the evaluation
    // dialog reads the handler's state; closing the window stops the run instead of closing,
    // and the template is as before.
    open("ZuruzaRozuzo", {"procedure BandBeforePrint(Sender: TbwkComponent);", // 1
                          "begin",                                             // 2
                          "  Memo2.Text := 'changed';",                        // 3
                          "  Memo3.Left := 200;",                              // 4
                          "end;",                                              // 5
                          "",                                                  // 6
                          "begin",                                             // 7
                          "end."});                                            // 8
    const QByteArray before = savedBytes(*report);
    form->ShowScriptPosition(3, 2);
    form->Command("ScriptBreakpoint")->trigger();
    EXPECT_TRUE(code().HasBreakpoint(4));
    bool closed = true;
    atStops = {[&] {
        EXPECT_EQ(code().ActiveLine(), 4);
        code().SetSelection({3, 3}, {13, 3});
        form->Command("ScriptEvaluate")->trigger();
        ASSERT_NE(form->EvaluateDialog(), nullptr);
        EXPECT_EQ(form->EvaluateDialog()->Expression(), "Memo2.Text");
        form->EvaluateDialog()->EvaluateNow();
        // A text object's text ends with a line break after its line.
        EXPECT_EQ(form->EvaluateDialog()->ResultM->toPlainText(), "'changed\n'");
        closed = form->close();
    }};
    form->Command("ScriptRun")->trigger();
    EXPECT_FALSE(closed);
    EXPECT_EQ(stoppedLines, QList<int>({4}));
    EXPECT_EQ(debugger().State(), TbwkDebugState::Idle);
    EXPECT_EQ(savedBytes(*report), before);
    EXPECT_TRUE(form->Command("FileOpen")->isEnabled());
    // Once the run ended the window closes as usual.
    EXPECT_TRUE(form->close());
}

TEST_F(DesignerDebuggerTest, ACompileErrorOnPreviewPutsTheCaretThereWithTheMessage) {
    // The preview is not run; the code tab shows the error's place and text.
    open("ZuruzaRozuzo", {"begin", "  Memo2.Left := ;", "end."});
    form->Preview();
    EXPECT_EQ(form->CurrentPage(), nullptr);
    EXPECT_EQ(code().CaretPos().line, 2);
    EXPECT_FALSE(code().Message().isEmpty());
    // Any caret movement clears the message.
    code().SetPos(1, 1);
    EXPECT_TRUE(code().Message().isEmpty());
}

TEST_F(DesignerDebuggerTest, CompletionListsTheMembersOfTheObjectsAndTheirProperties) {
    // "Memo2." lists the text object's members, "Memo2.Font." the font's; an unknown start or
    // member gives an empty list; no parts list the report's objects.
    open("ZuruzaRozuzo", {"begin", "  Memo2.", "  Memo2.Font.", "  Nothing.", "  ", "end."});
    const auto completionsAt = [&](int line) {
        // A column past the end is clamped to the line's end.
        form->ShowScriptPosition(line - 1, 1000);
        EXPECT_EQ(code().CaretPos().column, int(code().Lines()[line - 1].size()) + 1);
        code().ShowCompletion();
        return code().CompletionList()->Entries();
    };
    const auto hasEntry = [](const QList<TbwkCompletionEntry>& list, const QString& start,
                             TbwkMemberKind kind) {
        for (const TbwkCompletionEntry& e : list)
            if (e.text.startsWith(start) && e.kind == kind)
                return true;
        return false;
    };
    const QList<TbwkCompletionEntry> memo = completionsAt(2);
    EXPECT_TRUE(hasEntry(memo, "Left: ", TbwkMemberKind::Property));
    EXPECT_TRUE(hasEntry(memo, "Font: ", TbwkMemberKind::Property));
    const QList<TbwkCompletionEntry> font = completionsAt(3);
    EXPECT_TRUE(hasEntry(font, "Size: ", TbwkMemberKind::Property));
    EXPECT_FALSE(hasEntry(font, "Left: ", TbwkMemberKind::Property));
    EXPECT_TRUE(completionsAt(4).isEmpty());
    EXPECT_TRUE(hasEntry(completionsAt(5), "Memo2 : TbwkMemoView", TbwkMemberKind::Var));

    // Choosing an entry inserts its name; a method gets "()" with the caret between.
    completionsAt(2);
    code().InsertCompletion({"Left: Extended", TbwkMemberKind::Property});
    EXPECT_EQ(code().Lines()[1], "  Memo2.Left");
    code().InsertCompletion({"Prepare(x: Integer)", TbwkMemberKind::Procedure});
    EXPECT_EQ(code().Lines()[1], "  Memo2.LeftPrepare()");
    EXPECT_EQ(code().CaretPos().column, 21);
    EXPECT_TRUE(form->Modified());
}

TEST_F(DesignerDebuggerTest, StopInsideARecursiveCallEndsTheCallersToo) {
    // An activation clears its stop when it returns: the stop must reach the activation that
    // called it, which would loop on here.
    open("ZuruzaRozuzo", {"procedure P(N: Integer);", // 1
                          "begin",                    // 2
                          "  if N = 0 then P(1)",     // 3
                          "  else Memo2.Left := 5;",  // 4
                          "  while N = 0 do ;",       // 5
                          "end;",                     // 6
                          "begin",                    // 7
                          "  P(0);",                  // 8
                          "end."});                   // 9
    code().AddBreakpoint(4);
    atStops = {[&] { debugger().Stop(); }};
    debugger().Run();
    EXPECT_EQ(stoppedLines, QList<int>({4}));
    EXPECT_EQ(debugger().State(), TbwkDebugState::Idle);
    EXPECT_TRUE(report->Script().onRunLine == nullptr);
}
