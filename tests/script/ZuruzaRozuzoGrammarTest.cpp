/*
 * Parses sources in the ZuruzaRozuzo dialect and compares each result with compact tree text,
 * where each node prints as name(children) and each leaf as kind:text. The pas helper names the
 * dialect. body wraps statements in a main block, expects success and returns only the tree. Tests
 * cover statements and expressions, declarations, the line:column places written into the XML
 * form, error messages with their places, and a #language directive that switches dialect.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

using namespace bw::script;
using namespace bw::script::test;

namespace {

// Leaves failure to the caller, who reads ok and error from the result.
ParseResult pas(const QByteArray& source) {
    return parse(QStringLiteral("ZuruzaRozuzo"), source);
}

// The statements of the main block, in compact form.
QByteArray body(const QByteArray& statements) {
    // The tree text starts at the main block's compoundstmt, as the cases below show.
    const ParseResult r = pas("begin " + statements + " end.");
    // Failure is recorded without stopping, so the remaining cases still run against whatever tree
    // the parser returned.
    EXPECT_TRUE(r.ok) << r.error.toStdString() << " in " << statements.toStdString();
    return r.tree;
}

} // namespace

TEST(ZuruzaRozuzoGrammar, Statements) {
    struct Case {
        const char* source;
        const char* tree;
    } cases[] = {
        {"a := 1", "compoundstmt(assignstmt(dsgn(node:a) expr(number:1)))"},
        {"f(a, )", "compoundstmt(callstmt(dsgn(node:f expr(dsgn(node:a)))))"},
        {"if a then else b := 1;",
         "compoundstmt(ifstmt(expr(dsgn(node:a)) thenstmt() elsestmt(assignstmt(dsgn(node:b) "
         "expr(number:1)))))"},
        {"x := -a.b[1, 2] * (c + $1F)",
         "compoundstmt(assignstmt(dsgn(node:x) expr(op:unminus dsgn(node:a node:b node:[ "
         "expr(number:1) expr(number:2)) op:* op:( expr(dsgn(node:c) op:+ number:$1F) op:))))"},
        {"x := not a and (b <> c) or (d >= e)",
         "compoundstmt(assignstmt(dsgn(node:x) expr(op:not dsgn(node:a) op:and op:( "
         "expr(dsgn(node:b) op:<> dsgn(node:c)) op:) op:or op:( expr(dsgn(node:d) op:>= "
         "dsgn(node:e)) op:))))"},
        {"x := i in [1, 3..5]",
         "compoundstmt(assignstmt(dsgn(node:x) expr(dsgn(node:i) op:in set(expr(number:1) "
         "expr(number:3) range:. expr(number:5)))))"},
        {"x := 'It''s' + #65", "compoundstmt(assignstmt(dsgn(node:x) expr(string:'It's' op:+ "
                               "string:'A')))"},
        {"p := @Proc", "compoundstmt(assignstmt(dsgn(node:p) expr(dsgn(addr:@ node:Proc))))"},
        {"for i := 10 downto 1 do break",
         "compoundstmt(forstmt(ident:i expr(number:10) downto:downto expr(number:1) break()))"},
        {"while a do begin continue; exit end",
         "compoundstmt(whilestmt(expr(dsgn(node:a)) compoundstmt(continue() exit())))"},
        {"repeat a until b", "compoundstmt(repeatstmt(callstmt(dsgn(node:a)) expr(dsgn(node:b))))"},
        {"case x of 1, 2: a; 3..4: b; else c end",
         "compoundstmt(casestmt(expr(dsgn(node:x)) caseselector(set(expr(number:1) "
         "expr(number:2)) callstmt(dsgn(node:a))) caseselector(set(expr(number:3) range:. "
         "expr(number:4)) callstmt(dsgn(node:b))) callstmt(dsgn(node:c))))"},
        {"try a finally b end",
         "compoundstmt(trystmt(callstmt(dsgn(node:a)) finallystmt(callstmt(dsgn(node:b)))))"},
        {"try a except b end",
         "compoundstmt(trystmt(callstmt(dsgn(node:a)) exceptstmt(callstmt(dsgn(node:b)))))"},
        {"with a, b.c do d", "compoundstmt(with(dsgn(node:a) dsgn(node:b node:c) "
                             "callstmt(dsgn(node:d))))"},
        {"x := <bwkDBDataset1.\"name\">", "compoundstmt(assignstmt(dsgn(node:x) expr(dsgn(node:Get "
                                          "expr(string:'bwkDBDataset1.\"name\"')))))"},
        {"; ;", "compoundstmt()"},
    };
    // Several cases check lenient spots. An empty trailing argument is dropped, and an empty
    // then-branch gives thenstmt(). Doubled quotes collapse, #65 becomes 'A', and ".." shows as
    // range:. with unary minus as op:unminus. Text in angle brackets becomes a call to Get with
    // that text as a string, and bare semicolons give an empty block.
    for (const Case& c : cases)
        EXPECT_EQ(body(c.source), QByteArray(c.tree)) << c.source;
}

TEST(ZuruzaRozuzoGrammar, Declarations) {
    // One source with every kind of declaration: constants, several names sharing a type and
    // initializer, a two-dimension array, var and const parameters with a default, a procedure's
    // locals, and a function result.
    const ParseResult r = pas("program p; const c = 5; var a, b: Integer = 1; m: array[0..9, 2] "
                              "of String;\n"
                              "procedure P(var x: Integer; const y: String; z: Integer = 2);\n"
                              "var t: Integer; begin end;\n"
                              "function F: Variant; begin Result := 1 end;\n"
                              "begin end.");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The program header leaves no node, and parameters start with an empty varparams() after
    // which x, y and z look alike; the final compoundstmt is the main block.
    EXPECT_EQ(r.tree, "const(ident:c expr(number:5)) var(ident:a ident:b type:Integer "
                      "init(expr(number:1))) var(ident:m array(dim(expr(number:0) expr(number:9)) "
                      "dim(expr(number:2))) type:String) procedure(name:P "
                      "parameters(varparams() var(ident:x type:Integer) var(ident:y type:String) "
                      "var(ident:z type:Integer init(expr(number:2)))) var(ident:t type:Integer) "
                      "compoundstmt()) function(name:F type:Variant compoundstmt(assignstmt("
                      "dsgn(node:Result) expr(number:1)))) compoundstmt()");
}

TEST(ZuruzaRozuzoGrammar, PlacesInTheTree) {
    const ParseResult r = pas("begin\n  a := b + 1;\nend.");
    ASSERT_TRUE(r.ok);
    // Wrappers carry the place where their text begins, expressions also where they end,
    // leaves the place right after their token.
    EXPECT_TRUE(r.xml.contains("<assignstmt pos=\"2:3\">")) << r.xml.toStdString();
    // Columns trace "  a := b + 1;": b is at 8 and 1 at 12, so the expression ends at 13, just
    // past its last token, and a's leaf is at 4.
    EXPECT_TRUE(r.xml.contains("<expr pos=\"2:8\" pos1=\"2:13\">")) << r.xml.toStdString();
    EXPECT_TRUE(r.xml.contains("<node text=\"a\" pos=\"2:4\"/>")) << r.xml.toStdString();
    // The XML also carries an empty types element when no types are declared.
    EXPECT_TRUE(r.xml.contains("<types/>"));
}

TEST(ZuruzaRozuzoGrammar, ErrorMessagesAndPlaces) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"a := b;", "1:1: 'BEGIN' expected"},
        {"begin a := b; end", "1:18: '.' expected"},
        {"begin\nx := 1\ny := 2\nend.", "3:1: ';' expected"},
        {"begin x := end.", "1:12: Expression expected"},
        {"begin if a b := 1 end.", "1:12: 'THEN' expected"},
        {"begin for i = 1 to 2 do end.", "1:13: ':' expected"},
        {"begin for i := 1 do end.", "1:18: 'TO' or 'DOWNTO' expected"},
        {"begin while a x end.", "1:15: 'DO' expected"},
        {"begin repeat a end.", "1:16: 'UNTIL' expected"},
        {"begin try a end.", "1:13: 'FINALLY' or 'EXCEPT' expected"},
        {"begin case a 1: b end end.", "1:14: 'OF' expected"},
        {"begin x := (1 end.", "1:15: ')' expected"},
        {"begin x := a[1 end.", "1:16: ']' expected"},
        {"begin x := <abc end.", "1:21: '>' expected"},
        {"var a Integer; begin end.", "1:7: ':' expected"},
        {"const c 5; begin end.", "1:9: '=' expected"},
        {"procedure; begin end.", "1:10: Identifier expected"},
        {"begin x := 'abc end.", "1:12: Expression expected"},
        {"begin x := 1 \x80 end.", "1:14: ';' expected"},
        {"begin x := 1 ? end.", "1:14: ';' expected"},
    };
    // A place is the line:column where parsing stopped. At end of input it is one past the last
    // column, as in 1:18 for the missing dot. An unterminated string fails at its opening quote as
    // a missing expression. A stray byte or "?" is reported where ';' was expected.
    for (const Case& c : cases) {
        const ParseResult r = pas(c.source);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.source;
    }
    // A declaration section followed by the block: the failing second repetition is cleared.
    EXPECT_TRUE(pas("var a: Integer; begin end.").ok);
}

TEST(ZuruzaRozuzoGrammar, LanguageDirectiveSelectsTheDialect) {
    // The first line, ended by CR LF, switches to ZavedUvozid; there the tree has no compoundstmt
    // wrapper and "=" assigns.
    const ParseResult r = pas("#language ZavedUvozid\r\nx = 1\r\n");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.tree, "assignstmt(dsgn(node:x) expr(number:1))");
    // The directive keyword matches in any case, and error lines still count the directive line,
    // so the second "=" in "x = = 1" is reported at 2:5.
    const ParseResult bad = pas("#LANGUAGE ZavedUvozid\nx = = 1\n");
    EXPECT_EQ(bad.error.left(4), QStringLiteral("2:5:"));
}
