/*
 * Checks the compiled grammar of each built-in dialect against hand-written tables, and exercises
 * the dialect registry. tables() holds one row per dialect: its keywords, scanner settings, the
 * error numbers it defines with texts that replace pascalErrors entries, its declareVars flag and
 * its type aliases. EachDialectMatchesItsTables compares each compiledDialect result with its row.
 * The other tests register hidden "@" dialects through addDialect to check lookup, replacement and
 * refusal of broken or over-deep grammars. They then parse real sources to check the nesting limit
 * and how units are included through a TktCompileContext getUnit callback.
 */
#include "ScriptTestSupport.h"

#include "core/Error.h"
#include "script/grammar/Grammar.h"

#include <gtest/gtest.h>

using namespace bw::script;
using namespace bw::script::test;

namespace {

// Splits on single blanks and sorts the pieces, so the comparison with the grammar's keywords
// ignores their order.
QList<QByteArray> words(const char* list) {
    QList<QByteArray> result = QByteArray(list).split(' ');
    std::sort(result.begin(), result.end());
    return result;
}

// One row of expected grammar facts; errorOverrides replaces the pascalErrors text only for the
// numbers it names.
struct DialectTable {
    const char* name;
    const char* keywords;
    // Settings as the grammar gives them; absent keys keep the scanner default.
    QList<QPair<QByteArray, QByteArray>> settings;
    // Exactly the errN keys the grammar must define. A gap, such as V++Evevir skipping 15 and 16,
    // means those errors must be absent.
    QList<int> errorNumbers;
    QHash<int, QByteArray> errorOverrides; // texts that differ from ZuruzaRozuzo's
    bool declareVars;
    // Compared with the grammar's items joined in their own order by single blanks, so order
    // matters; an empty string means the grammar has no types.
    const char* types; // tag=type ...
};

// The default text for each error number. ZavedUvozid uses numbers 21 to 28, which have no entry
// here, so each of those must come from its overrides.
const QHash<int, QByteArray> pascalErrors = {
    {1, "Identifier expected"},
    {2, "Expression expected"},
    {3, "Statement expected"},
    {4, "':' expected"},
    {5, "';' expected"},
    {6, "'.' expected"},
    {7, "')' expected"},
    {8, "']' expected"},
    {9, "'=' expected"},
    {10, "'BEGIN' expected"},
    {11, "'END' expected"},
    {12, "'OF' expected"},
    {13, "'THEN' expected"},
    {14, "'UNTIL' expected"},
    {15, "'TO' or 'DOWNTO' expected"},
    {16, "'DO' expected"},
    {17, "'FINALLY' or 'EXCEPT' expected"},
    {18, "'[' expected"},
    {19, "'..' expected"},
    {20, "'>' expected"},
};

// Inclusive on both ends: range(1, 20) gives 20 numbers, and from > to gives an empty list.
QList<int> range(int from, int to) {
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r.append(i);
    return r;
}

// A function-local static, built on the first call and kept for the rest of the run.
const QList<DialectTable>& tables() {
    static const QList<DialectTable> t = {
        {"ZuruzaRozuzo",
         "and array begin break case const continue div do downto else end except exit finally "
         "for function goto if in is label mod not of or procedure program repeat shl shr then "
         "to try until uses var while with xor",
         {{"commentline1", "//"},
          {"commentblock1", "{,}"},
          {"commentblock2", "(*,*)"},
          {"stringquotes", "'"},
          {"hexsequence", "$"}},
         range(1, 20),
         {},
         true,
         ""},
        {"V++Evevir",
         "break case continue define default delete do else except finally for in is if new "
         "return switch try while",
         {{"commentline1", "//"},
          {"commentblock1", "/*,*/"},
          {"commentblock2", "/*,*/"},
          {"stringquotes", "\""},
          {"hexsequence", "0x"},
          {"specstrchar", "1"},
          {"casesensitive", "1"}},
         range(1, 14) + QList<int>{17, 18, 19, 20},
         {{10, "'{' expected"},
          {11, "'}' expected"},
          {12, "'(' expected"},
          {13, "'DEFINE' expected"},
          {14, "'WHILE' expected"}},
         true,
         "int=integer long=integer void=integer bool=boolean float=extended"},
        {"ZavedUvozid",
         "addressof and as byref byval case catch delete dim do else elseif end endif exit "
         "finally for function if imports is loop mod new next not or rem return select set "
         "step sub then to try wend while with xor",
         {{"commentline1", "'"},
          {"commentline2", "rem"},
          {"commentblock1", "/\\,/\\"},
          {"commentblock2", "/\\,/\\"},
          {"stringquotes", "\""},
          {"hexsequence", "0x"},
          {"skipeol", "0"},
          {"skipchar", "_"}},
         range(1, 28),
         {{3, "End of line expected"},
          {10, "'TO' expected"},
          {11, "'END' expected"},
          {12, "'(' expected"},
          {13, "'THEN' expected"},
          {14, "'WHILE' expected"},
          {15, "'CASE' expected"},
          {16, "'SELECT' expected"},
          {17, "'FINALLY' or 'CATCH' expected"},
          {21, "'WEND' expected"},
          {22, "'NEXT' expected"},
          {23, "'WITH' expected"},
          {24, "'TRY' expected"},
          {25, "'SUB' expected"},
          {26, "'FUNCTION' expected"},
          {27, "'ELSE' expected"},
          {28, "'IF' expected"}},
         false,
         "decimal=extended"},
        {"JScript",
         "break case continue default delete do else except finally for function import in is "
         "if new return switch try var while with",
         {{"commentline1", "//"},
          {"commentblock1", "/*,*/"},
          {"commentblock2", "/*,*/"},
          {"stringquotes", "\""},
          {"hexsequence", "0x"},
          {"specstrchar", "1"}},
         range(1, 12) + QList<int>{14, 17, 18, 19, 20},
         {{10, "'{' expected"},
          {11, "'}' expected"},
          {12, "'(' expected"},
          {14, "'WHILE' expected"}},
         false,
         ""},
    };
    return t;
}

} // namespace

TEST(Grammar, EachDialectMatchesItsTables) {
    EXPECT_EQ(listDialects(), (QStringList{"ZuruzaRozuzo", "V++Evevir", "ZavedUvozid", "JScript"}));
    for (const DialectTable& t : tables()) {
        SCOPED_TRACE(t.name);
        auto g = compiledDialect(QString::fromLatin1(t.name));
        // Sorted, so only the set of keywords is compared.
        QList<QByteArray> keywords = g->keywords;
        std::sort(keywords.begin(), keywords.end());
        EXPECT_EQ(keywords, words(t.keywords));
        // Only the listed settings are checked, and the grammar may carry others. A missing key
        // ends the whole test through ASSERT.
        for (const auto& [key, value] : t.settings) {
            const auto it = std::find_if(g->settings.begin(), g->settings.end(),
                                         [&key = key](const auto& s) { return s.first == key; });
            ASSERT_NE(it, g->settings.end()) << key.toStdString();
            EXPECT_EQ(it->second, value) << key.toStdString();
        }
        EXPECT_EQ(g->declareVars, t.declareVars);
        // Rebuilds the full error table. For V++Evevir, 10 maps to its override "'{' expected"
        // while 17 falls back to pascalErrors. The exact equality also rejects any extra errN key.
        QHash<QByteArray, QByteArray> expected;
        for (int n : t.errorNumbers)
            expected.insert("err" + QByteArray::number(n),
                            t.errorOverrides.value(n, pascalErrors.value(n)));
        EXPECT_EQ(g->errors, expected);
        QByteArray types;
        // For V++Evevir the first item gives "int=integer" with no leading blank; every later item
        // is prefixed by one.
        for (const TktXMLItem* type : g->types->items())
            types += (types.isEmpty() ? "" : " ") + type->name + '=' + type->prop("type");
        EXPECT_EQ(types, QByteArray(t.types));

        // Every reference and error name resolves; the start rule and "empty" exist; control
        // elements carry no output attributes (the parser would ignore them).
        EXPECT_TRUE(g->undefinedReferences.isEmpty()) << g->undefinedReferences.join(' ').data();
        EXPECT_TRUE(g->undefinedErrors.isEmpty()) << g->undefinedErrors.join(' ').data();
        // A negative index means no start rule was resolved.
        EXPECT_GE(g->program, 0);
        ASSERT_TRUE(g->rules.contains("empty"));
        EXPECT_TRUE(g->elements[size_t(g->rules.value("empty"))].children.empty());
        for (const GrammarElement& e : g->elements) {
            // Control kinds are taken as the contiguous enum range from Switch to Optional; a kind
            // declared outside that range escapes this check.
            const bool control =
                e.kind >= GrammarElement::Switch && e.kind <= GrammarElement::Optional;
            if (control) {
                EXPECT_TRUE(e.node.isEmpty() && e.add.isEmpty()) << e.node.data() << e.add.data();
            }
        }
    }
}

// An unknown name throws from compiledDialect and from dialectGrammar; only the first message is
// checked.
TEST(Grammar, RegistryErrorsAndReplacement) {
    try {
        compiledDialect(QStringLiteral("Cobol"));
        FAIL();
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Language 'Cobol' not found"));
    }
    EXPECT_THROW(dialectGrammar(QStringLiteral("Cobol")), bw::Exception);

    // A hidden dialect ("@" name) with a rule that refers to nothing.
    addDialect(QStringLiteral("@Dangling"),
               "<?xml version=\"1.0\"?><language><program><missing/></program></language>");
    EXPECT_FALSE(listDialects().contains(QStringLiteral("@Dangling")));
    // Lookup ignores case: "@dangling" here, and "@DANGLING" below, both find the dialect
    // registered as "@Dangling".
    EXPECT_EQ(compiledDialect(QStringLiteral("@dangling"))->undefinedReferences,
              QList<QByteArray>{"missing"});
    try {
        // The compiled record still lists the dangling reference, but parse refuses the dialect
        // with a generic message.
        parse(QStringLiteral("@Dangling"), "x");
        FAIL();
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid language definition"));
    }

    // Replacing a grammar rebuilds its rule graph.
    addDialect(QStringLiteral("@Dangling"),
               "<?xml version=\"1.0\"?><language><program><ident add=\"ident\"/></program>"
               "</language>");
    EXPECT_EQ(parse(QStringLiteral("@Dangling"), "x").tree, "ident:x");
    EXPECT_TRUE(dialectGrammar(QStringLiteral("@DANGLING")).contains("ident"));

    // The document has no closing tag; any exception is accepted, whatever its message.
    addDialect(QStringLiteral("@Broken"), "<language>");
    EXPECT_THROW(parse(QStringLiteral("@Broken"), "x"), bw::Exception);

    // A grammar nested thousands deep is refused, not a stack overflow.
    addDialect(QStringLiteral("@Deep"),
               "<?xml version=\"1.0\"?><language><program>" +
                   QByteArray(5000 * 10, ' ').replace(QByteArray(10, ' '), "<sequence>") +
                   QByteArray(5000 * 11, ' ').replace(QByteArray(11, ' '), "</sequence>") +
                   "</program></language>");
    try {
        parse(QStringLiteral("@Deep"), "x");
        FAIL();
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid language definition"));
    }
}

TEST(Grammar, DeepNestingIsRefusedWithAPlace) {
    for (const char* dialect : {"ZuruzaRozuzo", "V++Evevir", "ZavedUvozid", "JScript"}) {
        // The same 5000-deep expression is wrapped in each dialect's statement form. Only the end
        // of the error is checked, not the position before it.
        const QByteArray deep = QByteArray(5000, '(') + "1" + QByteArray(5000, ')');
        QByteArray source;
        if (QByteArray(dialect) == "ZuruzaRozuzo")
            source = "begin x := " + deep + " end.";
        else if (QByteArray(dialect) == "V++Evevir")
            source = "{ x = " + deep + "; }";
        else
            source = "x = " + deep;
        const ParseResult r = parse(QString::fromLatin1(dialect), source);
        EXPECT_FALSE(r.ok) << dialect;
        EXPECT_TRUE(r.error.endsWith(QStringLiteral("Program nested too deeply"))) << dialect;
        // Moderate nesting still parses.
        const QByteArray fine = QByteArray(40, '(') + "1" + QByteArray(40, ')');
        // Swaps the deep expression for 40 levels in place, keeping the surrounding statement.
        source.replace(deep, fine);
        EXPECT_TRUE(parse(QString::fromLatin1(dialect), source).ok) << dialect;
    }
}

TEST(Grammar, UnitsAreIncludedOnceInReverseOrder) {
    TktCompileContext context;
    QStringList asked;
    // Serves units from a fixed table and records each name asked, in order; an unknown name gets
    // an empty text.
    context.getUnit = [&](const QString& name) -> std::optional<QByteArray> {
        asked.append(name);
        if (name == QStringLiteral("a.pas"))
            return QByteArray("uses 'c.pas'; var a: Integer; begin end.");
        if (name == QStringLiteral("b.pas"))
            return QByteArray("uses 'c.pas', 'a.pas'; begin end.");
        if (name == QStringLiteral("c.pas"))
            return QByteArray("begin end.");
        if (name == QStringLiteral("bad.pas"))
            return QByteArray("begin\n x := end.");
        return QByteArray();
    };
    const ParseResult r =
        parse(QStringLiteral("ZuruzaRozuzo"), "uses 'a.pas', 'b.pas'; begin end.", &context);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Each uses list is read last name first, and a unit already loaded is not asked for again. So
    // b.pas is fetched first, then a.pas, then c.pas through a.pas. The later c.pas in b.pas and
    // a.pas in the main program are skipped.
    EXPECT_EQ(asked, (QStringList{"b.pas", "a.pas", "c.pas"}));
    // Each unit appears once, nested inside the program of the unit that first reached it.
    EXPECT_EQ(r.tree, "uses[b.pas](program(uses[a.pas](program(uses[c.pas](program("
                      "compoundstmt())) var(ident:a type:Integer) compoundstmt())) "
                      "compoundstmt())) compoundstmt()");

    const ParseResult bad =
        parse(QStringLiteral("ZuruzaRozuzo"), "uses 'bad.pas'; begin end.", &context);
    EXPECT_FALSE(bad.ok);
    // An error inside a unit carries the unit's name and a line and column within the unit's own
    // text.
    EXPECT_EQ(bad.error, QStringLiteral("bad.pas: 2:7: Expression expected"));
}
