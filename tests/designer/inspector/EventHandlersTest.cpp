// Script event handlers: finding, listing and writing them in each language, and the events
// tab that jumps to them.
#include "InspectorFixture.h"

#include "core/Error.h"
#include "designer/DesignerCaptions.h"
#include "designer/TbwkDesigner.h"
#include "designer/inspector/ScriptEventHandlers.h"
#include "report/model/TbwkPage.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkView.h"

#include "designer/code/TbwkSyntaxMemo.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

// One row per language. It holds the starting script, the index where the new handler's header is
// expected, or -1, and the exact header text.
struct DialectCase {
    const char* language;
    QStringList script;
    int header;       // where the new handler's header goes; -1 when it cannot be written
    const char* line; // the header written
};

class HandlerWriting : public InspectorFixture,
                       public ::testing::WithParamInterface<DialectCase> {};

// Each language puts a new handler where its syntax says: above the main block's begin, or
// above the last line; an empty script has no place for one.
TEST_P(HandlerWriting, ANewHandlerGoesWhereTheLanguageSays) {
    const DialectCase& c = GetParam();
    // proc is asserted non-empty so a missing language descriptor fails here rather than inside
    // WriteHandler.
    const TbwkScriptSyntax syntax = TbwkScriptSyntax::ForLanguage(c.language);
    ASSERT_FALSE(syntax.proc.isEmpty());
    QStringList lines = c.script;
    const int at = WriteHandler(lines, syntax, "Memo1OnBeforePrint",
                                EventParameters("TbwkNotifyEvent", c.language));
    EXPECT_EQ(at, c.header);
    if (at < 0)
        return;
    EXPECT_EQ(lines.at(at), c.line);
    // Only the blank lines are checked, so the layout holds for every syntax. In the first case
    // the header lands at 6, and the begin-like line follows at 7. The empty body line is at 8,
    // the closing line at 9, and a blank separator at 10. The old main "begin" moves to 11.
    EXPECT_EQ(lines.at(at + 2), "");
    EXPECT_EQ(lines.at(at + 4), "");
    // The written handler must be found again at its header index and listed as fitting a notify
    // event.
    EXPECT_EQ(FindProcedure(lines, syntax, "Memo1OnBeforePrint"), at);
    EXPECT_TRUE(CompatibleProcedures(lines, syntax, EventParameters("TbwkNotifyEvent", c.language))
                    .contains("Memo1OnBeforePrint"));
}

// In the first script the header goes above "begin" at index 6, the main block, not the nested
// "begin" inside "if x then begin". V++Evevir uses the "{" at 4. ZavedUvozid and JScript use index
// 2, above their last line. The last two scripts give -1.
INSTANTIATE_TEST_SUITE_P(
    Dialects, HandlerWriting,
    ::testing::Values(
        DialectCase{"ZuruzaRozuzo",
                    {"procedure A(Sender: TbwkComponent);", "begin", "  if x then begin", "  end;",
                     "end;", "", "begin", "  A(nil);", "end."},
                    6,
                    "procedure Memo1OnBeforePrint(Sender: TbwkComponent);"},
        DialectCase{"V++Evevir",
                    {"void A(TbwkComponent Sender)", "{", "}", "", "{", "  x = 1;", "}"},
                    4,
                    "void Memo1OnBeforePrint(TbwkComponent Sender)"},
        DialectCase{"ZavedUvozid",
                    {"sub A(Sender)", "end sub", "x = 1"},
                    2,
                    "sub Memo1OnBeforePrint(Sender)"},
        DialectCase{"JScript",
                    {"function A(Sender) {", "}", "A(null);"},
                    2,
                    "function Memo1OnBeforePrint(Sender)"},
        DialectCase{"JScript", {""}, -1, ""},
        DialectCase{"ZuruzaRozuzo", {"begin", "x := 1;"}, -1, ""}));

TEST(ScriptEventHandlers, CompatibleProceduresIgnoreCaseAndComments) {
    // This test has no fixture, so the language descriptors and event parameters are loaded
    // explicitly.
    LoadDesignerResources(); // the languages' descriptors and the events' parameters
    const TbwkScriptSyntax syntax = TbwkScriptSyntax::ForLanguage("ZuruzaRozuzo");
    const QStringList lines = {
        "procedure A(Sender: TbwkComponent);",
        "PROCEDURE B(sender: tbwkcomponent);", // differs only in case: offered
        "procedure C(Sender: TbwkComponent; var CanClose: Boolean);",
        "{",
        "procedure D(Sender: TbwkComponent);", // commented out
        "}",
        "procedure E (Sender: TbwkComponent);",
    };
    // A, B and E fit a notify event: B differs only in case, and E has a space before its
    // parenthesis. C's extra parameter fits only the close-query event. D lies between the braces
    // and is never listed.
    EXPECT_EQ(
        CompatibleProcedures(lines, syntax, EventParameters("TbwkNotifyEvent", "ZuruzaRozuzo")),
        (QStringList{"A", "B", "E"}));
    EXPECT_EQ(
        CompatibleProcedures(lines, syntax, EventParameters("TbwkCloseQueryEvent", "ZuruzaRozuzo")),
        QStringList{"C"});
    // FindProcedure ignores case too, and skips D inside the braces.
    EXPECT_EQ(FindProcedure(lines, syntax, "d"), -1);
    EXPECT_EQ(FindProcedure(lines, syntax, "b"), 1);
}

using EventsTab = InspectorFixture;

TEST_F(EventsTab, ChoosingAnEmptyEventWritesAHandlerAboveTheMainBlock) {
    select({object("Memo2")});
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnBeforePrint"));
    const QStringList before = form->ScriptLines();
    // The last "begin" is the main block; the new handler's header takes its index and pushes it
    // down five lines.
    const int mainBegin = int(before.lastIndexOf("begin"));
    EXPECT_TRUE(grid().RunEdit());
    const QStringList after = form->ScriptLines();
    EXPECT_EQ(after.at(mainBegin), "procedure Memo2OnBeforePrint(Sender: TbwkComponent);");
    EXPECT_EQ(after.at(mainBegin + 1), "begin");
    EXPECT_EQ(after.at(mainBegin + 3), "end;");
    EXPECT_EQ(after.at(mainBegin + 5), "begin");
    EXPECT_EQ(static_cast<TbwkView*>(object("Memo2"))->OnBeforePrint, "Memo2OnBeforePrint");
    // A null current page means the code tab is shown.
    EXPECT_EQ(form->CurrentPage(), nullptr) << "the code tab shows";
    // CaretPos().line is one-based here, so subtracting 1 compares with list indexes. With the
    // main "begin" at 10, the body line is 12 and the caret line is 13.
    EXPECT_EQ(form->CodeEditor().CaretPos().line - 1, mainBegin + 2);
    EXPECT_TRUE(form->Modified());
    // The template keeps the event and the handler.
    auto reloaded = saveAndReload();
    EXPECT_TRUE(
        reloaded->ScriptText.contains("procedure Memo2OnBeforePrint(Sender: TbwkComponent);"));
}

// The event already names a procedure, so running the edit writes nothing and returns false. It
// only moves the caret to that procedure's body.
TEST_F(EventsTab, AnEventThatNamesAProcedureJumpsToItAndTheListOffersFittingOnes) {
    form->SetCurrentPage(static_cast<TbwkPage*>(object("Page1")));
    select({object("Memo1")});
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnAfterData"));
    // ValueList fills the editor's Values; it must run before they are read.
    grid().CurrentEditor()->ValueList();
    EXPECT_EQ(grid().CurrentEditor()->Values(),
              (QStringList{"Memo1OnBeforePrint", "Memo1OnAfterPrint", "Memo1OnAfterData",
                           "Page1OnAfterPrint"}));
    ASSERT_TRUE(type("OnAfterData", "Memo1OnAfterData"));
    const QStringList lines = form->ScriptLines();
    EXPECT_FALSE(grid().RunEdit()) << "nothing changes";
    EXPECT_EQ(form->ScriptLines(), lines);
    EXPECT_EQ(form->CodeEditor().CaretPos().line - 1,
              lines.indexOf("procedure Memo1OnAfterData(Sender: TbwkComponent);") + 2);
}

// Enter on an event row, or a double click on its value, writes the handler as a double click
// on its name does; the caret stands at column 3 of the empty body line.
TEST_F(EventsTab, EnterAndADoubleClickOnTheValueWriteTheHandler) {
    select({object("Memo2")});
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnBeforePrint"));
    // Return on the value field has the same effect as running the edit: it writes the handler and
    // moves the caret onto its body.
    QTest::keyClick(&grid().ValueField(), Qt::Key_Return);
    EXPECT_EQ(static_cast<TbwkView*>(object("Memo2"))->OnBeforePrint, "Memo2OnBeforePrint");
    const QStringList lines = form->ScriptLines();
    const qsizetype header = lines.indexOf("procedure Memo2OnBeforePrint(Sender: TbwkComponent);");
    ASSERT_GE(header, 0);
    EXPECT_EQ(form->CodeEditor().CaretPos().line - 1, header + 2);
    EXPECT_EQ(form->CodeEditor().CaretPos().column, 3);

    // Writing the handler switched to the code tab, so the page and selection are restored before
    // the double-click case.
    form->SetCurrentPage(&page());
    select({object("Memo2")});
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnAfterPrint"));
    QLineEdit& field = grid().ValueField();
    const QPoint at = field.rect().center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, field.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &twice);
    EXPECT_EQ(static_cast<TbwkView*>(object("Memo2"))->OnAfterPrint, "Memo2OnAfterPrint");
    EXPECT_TRUE(
        form->ScriptLines().contains("procedure Memo2OnAfterPrint(Sender: TbwkComponent);"));
    EXPECT_EQ(form->CodeEditor().CaretPos().column, 3);
}

// A double click on the value of a row just selected edits it once: its second press already
// ran the editor (an enumeration steps to its next value, not two further).
TEST_F(EventsTab, ADoubleClickOnAFreshlySelectedValueEditsOnce) {
    // The press selects and edits; the double click that follows must not edit again. With three
    // names and the value starting at index 2, the result must be index 0.
    select({object("Memo2")});
    ASSERT_TRUE(inspector().SelectProperty("HAlign"));
    const QString before = grid().CurrentEditor()->ValueText();
    QLineEdit& field = grid().ValueField();
    const QPoint at = field.rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        QMouseEvent event(type, at, field.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&field, &event);
    }
    grid().CurrentEditor()->ValueList();
    const QStringList names = grid().CurrentEditor()->Values();
    EXPECT_EQ(names.indexOf(grid().CurrentEditor()->ValueText()),
              (names.indexOf(before) + 1) % names.size());
}

// The list of handlers is wide enough for the longest name.
TEST_F(EventsTab, TheHandlerListShowsLongNamesWhole) {
    // The long header is inserted at the top so it becomes one of the handlers the list offers.
    QStringList script = form->ScriptLines();
    script.insert(0, "procedure AHandlerWithAVeryLongNameThatIsWiderThanTheValueColumn"
                     "OfTheInspector(Sender: TbwkComponent);");
    script.insert(1, "begin");
    script.insert(2, "end;");
    form->SetScriptLines(script);
    form->SetCurrentPage(&page());
    select({object("Memo2")});
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnBeforePrint"));
    // DropDown must run before DropDownList returns the list. The list's window is closed at the
    // end so the popup does not outlive the test.
    grid().DropDown();
    QListWidget* list = grid().DropDownList();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    list->window()->close();
}

// An empty JScript script has no place for a handler. The edit fails, shows dsCantFindProc once
// and leaves the event empty.
TEST_F(EventsTab, WithoutAPlaceForTheHandlerTheEventStaysEmpty) {
    report->ScriptLanguage = "JScript";
    form->SetScriptLines({""});
    select({object("Memo2")});
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnBeforePrint"));
    ui->clear();
    EXPECT_FALSE(grid().RunEdit());
    EXPECT_EQ(ui->texts(), QStringList{Resources().Get("dsCantFindProc")});
    EXPECT_EQ(static_cast<TbwkView*>(object("Memo2"))->OnBeforePrint, "");
}

TEST_F(EventsTab, ScriptEditingRestrictedLeavesEventsAlone) {
    // The designer component is the program's default one: the restriction must not outlive
    // the test.
    const auto restrictions = form->Designer().Restrictions;
    // The guard restores the restrictions on every exit, including an ASSERT that returns early.
    const auto restore = qScopeGuard([&] { form->Designer().Restrictions = restrictions; });
    form->Designer().Restrictions |= TbwkDesignerRestriction::drDontEditReportScript;
    select({object("Memo2")});
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnBeforePrint"));
    const QStringList lines = form->ScriptLines();
    // With script editing restricted, the edit returns false and leaves every script line as it
    // was.
    EXPECT_FALSE(grid().RunEdit());
    EXPECT_EQ(form->ScriptLines(), lines);
}

} // namespace

namespace {

struct EventsTabDialect {
    const char* language;
    QStringList script;
    const char* header;
};

class EventsTabInEachLanguage : public InspectorFixture,
                                public ::testing::WithParamInterface<EventsTabDialect> {};

// The events tab writes the handler in the report's script language and shows its body.
TEST_P(EventsTabInEachLanguage, WritesTheHandlerInTheLanguagesSyntax) {
    // Each language starts from its own minimal script, which gives WriteHandler somewhere to put
    // the header.
    const EventsTabDialect& d = GetParam();
    report->ScriptLanguage = d.language;
    form->SetScriptLines(d.script);
    select({object("Memo2")});
    inspector().ShowTab(TbwkObjectInspector::Tab::Events);
    ASSERT_TRUE(inspector().SelectProperty("OnPreviewClick"));
    EXPECT_TRUE(grid().RunEdit());
    const QStringList lines = form->ScriptLines();
    const qsizetype at = lines.indexOf(d.header);
    ASSERT_GE(at, 0) << lines.join('\n').toStdString();
    // The caret lands on the empty body line two below the header, whatever the language's block
    // syntax.
    EXPECT_EQ(form->CodeEditor().CaretPos().line - 1, at + 2);
    EXPECT_EQ(static_cast<TbwkView*>(object("Memo2"))->OnPreviewClick, "Memo2OnPreviewClick");
}

// OnPreviewClick takes four parameters. Each expected header writes the last one, Modified, by
// reference in that syntax's own form: var, &, byref, or a leading &.
INSTANTIATE_TEST_SUITE_P(
    Languages, EventsTabInEachLanguage,
    ::testing::Values(
        EventsTabDialect{"ZuruzaRozuzo",
                         {"begin", "end."},
                         "procedure Memo2OnPreviewClick(Sender: TbwkView; Button: TMouseButton; "
                         "Shift: Integer; var Modified: Boolean);"},
        EventsTabDialect{
            "V++Evevir",
            {"{", "}"},
            "void Memo2OnPreviewClick(TbwkView Sender, TMouseButton Button, int Shift, "
            "bool &Modified)"},
        EventsTabDialect{"ZavedUvozid",
                         {"x = 1"},
                         "sub Memo2OnPreviewClick(Sender, Button, Shift, byref Modified)"},
        EventsTabDialect{"JScript",
                         {"x = 1;"},
                         "function Memo2OnPreviewClick(Sender, Button, Shift, &Modified)"}));

} // namespace
