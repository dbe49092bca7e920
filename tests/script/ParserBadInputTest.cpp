#include "ScriptTestSupport.h"
#include "support/SmallStack.h"

#include <ctime>
#include <gtest/gtest.h>

using namespace bw::script;
using namespace bw::script::test;

namespace {

ParseResult pas(const QByteArray& source, bool highChars = false) {
    TktCompileContext context;
    context.highCharIdentifiers = highChars;
    return parse(QStringLiteral("ZuruzaRozuzo"), source, &context);
}

} // namespace

TEST(ParserBadInput, UnterminatedTextsAndStrayBytes) {
    struct Case {
        QByteArray source;
        const char* error;
    } cases[] = {
        {"{ never closed begin end.", "1:26: 'BEGIN' expected"},
        {"begin x := 'open\nend.", "1:12: Expression expected"},
        {"begin x := 1 \xFF end.", "1:14: ';' expected"},
        {"begin x := 1 @ end.", "1:14: ';' expected"},
        // A lead byte at the very end of the text.
        {"begin x := 'a\xB5", "1:12: Expression expected"},
    };
    for (const Case& c : cases) {
        const ParseResult r = pas(c.source);
        EXPECT_FALSE(r.ok) << c.source.toStdString();
        EXPECT_EQ(r.error, QString::fromLatin1(c.error)) << c.source.toStdString();
    }
    // Control bytes, NUL included, are blanks.
    EXPECT_TRUE(pas(QByteArray("begin x := 1\0\x01 end.", 20)).ok);
    // A lead byte without a valid trail byte stands alone and ends nothing it should not.
    EXPECT_TRUE(pas("begin x := '\xB5'; end.").ok);
    EXPECT_TRUE(pas("begin \xB5\xA5 := 1; \xB5 := 2 end.", true).ok);
    EXPECT_FALSE(pas("begin \xB5\xA5 := 1 end.", false).ok);
}

TEST(ParserBadInput, HugeOneLineProgramsFailFast) {
    // Processor time, which a busy machine does not stretch.
    const std::clock_t start = std::clock();
    const QByteArray ten(10 * 1024 * 1024, 'a');
    const ParseResult comment = pas("{" + ten + " begin end.");
    EXPECT_EQ(comment.error, QStringLiteral("1:10485773: 'BEGIN' expected"));
    const ParseResult string = pas("begin x := '" + ten + " end.");
    EXPECT_EQ(string.error, QStringLiteral("1:12: Expression expected"));
    const ParseResult word = pas("begin " + ten + " := 1 end");
    EXPECT_EQ(word.error, QStringLiteral("1:10485776: '.' expected"));
    // Generous bound even under sanitizers: the scans above are each linear.
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 60.0);
}

TEST(ParserBadInput, DeepStatementNesting) {
    const ParseResult r = pas(QByteArray(3000 * 6, ' ').replace("      ", "begin ") +
                              QByteArray(3000 * 4, ' ').replace("    ", "end ") + ".");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("Program nested too deeply")))
        << r.error.toStdString();
    const QByteArray twenty = QByteArray(20 * 6, ' ').replace("      ", "begin ") +
                              QByteArray(20 * 4, ' ').replace("    ", "end ") + ".";
    EXPECT_TRUE(pas(twenty).ok);
}

TEST(ParserBadInput, DeepNestingOnASmallStackIsRefusedBeforeTheStackRunsOut) {
    // 1,400 levels pass the nesting limit; the thread's 2 MB stack does not hold them.
    const QByteArray deep = QByteArray(1400 * 6, ' ').replace("      ", "begin ") +
                            QByteArray(1400 * 4, ' ').replace("    ", "end ") + ".";
    ParseResult r;
    bw::test::RunWithStack(2 * 1024 * 1024, [&] { r = pas(deep); });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("Program nested too deeply")))
        << r.error.toStdString();
}
