/*
 * Tests the script built-in library by running small programs through LibraryRun: most cases wrap
 * one expression in ShowMessage, compile it, run it with a fixed clock and a recording dialog
 * host, and compare the texts the dialogs saw, joined by "|". An error raised while running is
 * appended to those texts as "error: message", so results and errors are checked by the same
 * string comparison. A few tests call formatFloat and formatDateTime directly without a script.
 * The last test removes everything the built-in registrar owns and checks that the engine's own
 * names remain.
 */
#include "core/TextCodec.h"
#include "script/TktScript.h"
#include "script/builtins/TktBuiltIns.h"
#include "script/builtins/TktFormatting.h"

#include <gtest/gtest.h>

// Placed in the Qt namespace so gtest finds it by argument-dependent lookup and prints a failing
// QString as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace bw;
using namespace bw::script;

namespace {

// Records the dialogs a script opens and answers input from a prepared text.
class RecordingDialogs : public TktDialogHost {
public:
    // Every text passed to a dialog, in call order; LibraryRun::run joins them with "|".
    QStringList shown;
    QString answer;
    // When false, inputQuery leaves value untouched and reports a cancel, which the "cancelled"
    // run relies on.
    bool answers = false;
    // Returned by every messageDlg call, so the script sees 6 as MessageDlg's result.
    int dlgResult = 6;

    void showMessage(const QString& text) override { shown.append(text); }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override {
        // Recorded before value is replaced, so the entry holds what the script passed in, e.g.
        // "C|P|v" even when the answer is "答".
        shown.append(caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value);
        if (answers)
            value = answer;
        return answers;
    }
    int messageDlg(const QString& text, int dlgType, int buttons) override {
        // Type and buttons are recorded as numbers after the text, e.g. "sure?|3|3".
        shown.append(QStringLiteral("%1|%2|%3").arg(text).arg(dlgType).arg(buttons));
        return dlgResult;
    }
};

// A script with the whole library, a fixed clock (2024-02-29 13:05:09.250) and recorded dialogs.
struct LibraryRun {
    // Shared so a test can set answers before run and read shown afterwards while the host holds
    // the same object.
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::shared_ptr<TktBuiltInHost> host = std::make_shared<TktBuiltInHost>();
    TktScript script;

    LibraryRun() {
        // Every call returns the same instant, so Now, Date and Time give fixed text, and 2024 is
        // the current year that StrToDate uses for "3/4" and two-digit years.
        host->clock = [] { return QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9, 250)); };
        host->dialogs = dialogs;
        addBuiltInFunctions(script, host);
    }

    // Runs a ZuruzaRozuzo program (UTF-8 source); the shown texts joined by "|", or
    // "error: message".
    QString run(const QString& source, const QString& dialect = QStringLiteral("ZuruzaRozuzo")) {
        script.syntaxType = dialect;
        // The source is encoded with encode936 before compiling, so string lengths count those
        // bytes: Length('中文ab') gives 6.
        script.text = codec::encode936(source);
        // On a compile failure nothing runs, and the result is "compile: " with the error place
        // and text instead of any shown texts.
        if (!script.compileProgram())
            return QStringLiteral("compile: ") +
                   QString::fromLatin1(script.compileError().place()) + QLatin1Char(' ') +
                   script.compileError().text();
        // Catching here keeps the texts shown before the error, e.g. "my fault|error: again" when
        // only the first exception was caught in the script.
        try {
            script.runProgram();
        } catch (const Exception& e) {
            dialogs->shown.append(QStringLiteral("error: ") + e.message());
        }
        return dialogs->shown.join(QLatin1Char('|'));
    }
};

// The text ShowMessage shows for one expression.
QString show(const QString& expression) {
    // A fresh LibraryRun per expression, so recorded texts from one case never leak into the next.
    LibraryRun r;
    return r.run(QStringLiteral("begin ShowMessage(%1); end.").arg(expression));
}

struct Case {
    const char* expression;
    const char* expected;
};

// Each case runs in its own script; the expression is streamed into the failure message to name
// the case.
void expectAll(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(show(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected))
            << c.expression;
}

} // namespace

// BoolToStr gives "-1" for True; StrToInt takes "$" hex and leading spaces; with the clock year
// 2024, the two-digit year 99 reads as 1999 and 30 as 2030.
TEST(BuiltInFunctions, Conversions) {
    expectAll({
        {"IntToStr(-42)", "-42"},
        {"IntToStr(3000000000 * 2)", "6000000000"},
        {"FloatToStr(1/3)", "0.333333333333333"},
        {"FloatToStr(2.5)", "2.5"},
        {"BoolToStr(True)", "-1"},
        {"BoolToStr(1 = 2)", "0"},
        {"VarToStr(Null) + 'x'", "x"},
        {"StrToInt('$FF') + 1", "256"},
        {"StrToInt(' -12')", "-12"},
        {"StrToInt64('9000000000') + 1", "9000000001"},
        {"StrToFloat('2.5') * 2", "5"},
        {"DateToStr(EncodeDate(2024, 3, 5))", "2024/3/5"},
        {"TimeToStr(EncodeTime(7, 5, 3, 0))", "7:05:03"},
        {"DateTimeToStr(EncodeDate(2024, 3, 5))", "2024/3/5"},
        {"DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 58, 0))", "2024/3/5 23:59:58"},
        {"DateToStr(StrToDate('2023/12/31'))", "2023/12/31"},
        {"DateToStr(StrToDate('2023-1-2'))", "2023/1/2"},
        {"DateToStr(StrToDate('2023年1月2日'))", "2023/1/2"},
        {"DateTimeToStr(StrToDateTime('2023年1月2日 8:00'))", "2023/1/2 8:00:00"},
        // Two numbers are month and day of the current year; two-digit years fall near it.
        {"DateToStr(StrToDate('3/4'))", "2024/3/4"},
        {"DateToStr(StrToDate('99/1/2'))", "1999/1/2"},
        {"DateToStr(StrToDate('30/1/2'))", "2030/1/2"},
        {"TimeToStr(StrToTime('下午 3:04'))", "15:04:00"},
        {"TimeToStr(StrToTime('12:00:01 AM'))", "0:00:01"},
        {"DateTimeToStr(StrToDateTime('2024/1/2 3:04:05'))", "2024/1/2 3:04:05"},
        {"StrToBool('True')", "-1"},
        {"StrToBool('0')", "0"},
    });
}

// Each bad text raises an error whose message quotes the input; uncaught, it ends the run and
// appears as "error: ...".
TEST(BuiltInFunctions, ConversionsOfBadTextRaiseCatchableErrors) {
    expectAll({
        {"StrToInt('12a')", "error: '12a' is not a valid integer value"},
        {"StrToInt('99999999999')", "error: '99999999999' is not a valid integer value"},
        {"StrToFloat('abc')", "error: 'abc' is not a valid floating point value"},
        {"StrToDate('2023/2/30')", "error: '2023/2/30' is not a valid date"},
        {"StrToDate('2023/2')", "error: '2023/2' is not a valid date"},
        {"StrToDate('2023年1/2')", "error: '2023年1/2' is not a valid date"},
        {"StrToDate('2023年1月')", "error: '2023年1月' is not a valid date"},
        {"StrToTime('25:00')", "error: '25:00' is not a valid time"},
        {"StrToDateTime('2024/1/2 x')", "error: '2024/1/2 x' is not a valid date and time"},
        {"StrToBool('maybe')",
         "error: Could not convert variant of type (String) into type (Boolean)"},
    });
    // The text StrToBool gives reads as a Boolean again.
    EXPECT_EQ(LibraryRun().run("begin if StrToBool('True') then ShowMessage('yes');"
                               " if not StrToBool('False') then ShowMessage('no'); end."),
              "yes|no");
    // Caught inside the script, the message reaches ExceptionMessage without the "error: " prefix,
    // which only run adds.
    LibraryRun r;
    EXPECT_EQ(r.run("begin try StrToInt('x') except ShowMessage('caught ' + ExceptionMessage) "
                    "end; end."),
              "caught 'x' is not a valid integer value");
}

// Copy treats a start below 1 as 1 and a count past the end as the rest, so Copy('abc', -3, 2) is
// "ab"; a negative count or a start past the end gives an empty text.
TEST(BuiltInFunctions, Strings) {
    expectAll({
        {"Copy('abcdef', 2, 3)", "bcd"},
        {"Copy('abc', 5, 1) + '|'", "|"},
        {"Copy('abc', -3, 2)", "ab"},
        {"Copy('abc', 2, 100)", "bc"},
        {"Copy('abc', 2, -1) + '|'", "|"},
        {"Pos('c', 'abc')", "3"},
        {"Pos('', 'abc')", "0"},
        {"Pos('C', 'abc')", "0"},
        {"Length('中文ab')", "6"},
        {"Length(VarArrayCreate([0, 9], varVariant))", "10"},
        {"Uppercase('abc中ｘ')", "ABC中Ｘ"},
        {"Lowercase('ABC')", "abc"},
        // Bytes that are no character survive a case change.
        {"Ord(Copy(Uppercase('a' + Chr(255) + 'b'), 2, 1)) + Length(Uppercase(Chr(128) + 'x'))",
         "257"},
        {"Copy(Uppercase('a' + Chr(255) + 'b'), 3, 1) + NameCase('ｘｙ ａb')", "BＸｙ Ａb"},
        {"'[' + Trim(#9'  a b '#13#10) + ']'", "[a b]"},
        {"NameCase('jOHN smith')", "John Smith"},
        {"CompareText('ABC', 'abc')", "0"},
        {"CompareText('a', 'B')", "-1"},
        {"CompareText('张', '李')", "1"},
        {"Chr(65) + Chr(321)", "AA"},
        {"Ord('A')", "65"},
        {"Ord('')", "0"},
    });
    LibraryRun r;
    // Traced: Delete at index 0 changes nothing ("abc"), Insert at 99 appends, Insert at -5
    // prepends, and SetLength 4 on "<a" pads with two spaces before the "|".
    EXPECT_EQ(
        r.run("var s: String; begin s := 'abcdef'; Delete(s, 2, 3); ShowMessage(s);"
              " s := 'abc'; Delete(s, 0, 1); ShowMessage(s); DeleteStr(s, 2, 99); ShowMessage(s);"
              " s := 'ad'; Insert('bc', s, 2); ShowMessage(s); Insert('!', s, 99); ShowMessage(s);"
              " Insert('<', s, -5); ShowMessage(s);"
              " SetLength(s, 2); ShowMessage(s); SetLength(s, 4); ShowMessage(s + '|'); end."),
        "aef|abc|a|abcd|abcd!|<abcd!|<a|<a  |");
}

TEST(BuiltInFunctions, SetLengthOfArraysAndBadLengths) {
    LibraryRun r;
    // The array is resized in place and stays writable at index 5 after the resize.
    EXPECT_EQ(r.run("var a: Variant; begin a := VarArrayCreate([1, 3], varInteger);"
                    " SetLength(a, 6); ShowMessage(Length(a)); a[5] := 7; ShowMessage(a[5]); end."),
              "5|7");
    // Length of a two-dimensional array counts the first dimension only: [0, 1, 0, 2] gives 2.
    expectAll({
        {"Length(VarArrayCreate([0, 1, 0, 2], varString))", "2"},
        {"'[' + VarArrayCreate([0, 1], varString)[1] + ']'", "[]"},
        {"VarType(VarArrayCreate([0, 1], varDouble))", "8197"},
        {"VarArrayCreate([0, 100000, 0, 100000], varVariant)", "error: Variant array too large"},
        {"VarArrayCreate([5, 1], varVariant)", "error: Invalid variant array bounds: 5..1"},
        {"VarArrayCreate([0], varVariant)",
         "error: VarArrayCreate needs a low and a high bound for each dimension"},
        {"VarArrayCreate([0, 1], 99)", "error: Invalid variant array element type: 99"},
    });
    // Each bad length runs in its own LibraryRun, since the error ends the program and would
    // otherwise mix texts.
    EXPECT_EQ(LibraryRun().run("var s: String; begin SetLength(s, -1); end."),
              "error: Invalid length: -1");
    EXPECT_EQ(LibraryRun().run("var s: String; begin SetLength(s, 2000000000); end."),
              "error: String too long");
    EXPECT_EQ(LibraryRun().run("var a: Variant; begin a := VarArrayCreate([0, 1], varVariant);"
                               " SetLength(a, 2000000000); end."),
              "error: Array too large: 2000000000 elements");
}

// Round takes halves to even: -2.5 and 2.5 go to -2 and 2, 3.5 to 4; results outside the range
// raise "Floating point overflow".
TEST(BuiltInFunctions, Mathematics) {
    expectAll({
        {"Round(-2.5)", "-2"},
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Round(1e10)", "10000000000"},
        {"Trunc(-2.7)", "-2"},
        {"Int(2.7)", "2"},
        {"VarType(Int(2.7))", "5"},
        {"Frac(-2.25)", "-0.25"},
        {"Sqrt(16)", "4"},
        {"Abs(-1.5)", "1.5"},
        {"Round(Sin(Pi / 2) * 1000)", "1000"},
        {"Round(Cos(0))", "1"},
        {"Round(Tan(Pi / 4) * 1000)", "1000"},
        {"Round(ArcTan(1) * 4 * 1000)", "3142"},
        {"Exp(0)", "1"},
        {"Ln(1)", "0"},
        {"FloatToStr(Pi)", "3.14159265358979"},
        {"Sqrt(-1)", "error: Invalid floating point operation"},
        {"Ln(0)", "error: Invalid floating point operation"},
        {"Exp(1000)", "error: Floating point overflow"},
        {"Round(1e30)", "error: Floating point overflow"},
    });
}

// DayOfWeek counts Sunday as 1 (2024-03-03) and Saturday as 7 (2024-03-09); EncodeDate(1899, 12,
// 31) is day 1 of the date count.
TEST(BuiltInFunctions, DatesAndTheClock) {
    expectAll({
        {"DaysInMonth(2000, 2)", "29"},
        {"DaysInMonth(1900, 2)", "28"},
        {"DaysInMonth(2023, 13)", "0"},
        {"IsLeapYear(2024)", "True"},
        {"IsLeapYear(2100)", "False"},
        {"DayOfWeek(EncodeDate(2024, 3, 3))", "1"},
        {"DayOfWeek(EncodeDate(2024, 3, 9))", "7"},
        {"EncodeDate(1899, 12, 31) * 1", "1"},
        {"EncodeDate(2023, 2, 29)", "error: Invalid argument to date encode"},
        {"EncodeTime(24, 0, 0, 0)", "error: Invalid argument to time encode"},
        {"DateTimeToStr(Now)", "2024/2/29 13:05:09"},
        {"DateTimeToStr(Date)", "2024/2/29"},
        {"TimeToStr(Time)", "13:05:09"},
        {"VarType(Now)", "7"},
        {"DateToStr(1e10)", "error: Invalid date value: 1e+10"},
    });
    // DecodeDate and DecodeTime write back through their Integer variables, which are then shown
    // in order.
    LibraryRun r;
    EXPECT_EQ(
        r.run(
            "var y, m, d, h, n, s, z: Integer; begin DecodeDate(EncodeDate(2024, 12, 31), y, m, d);"
            " DecodeTime(EncodeTime(1, 2, 3, 4), h, n, s, z);"
            " ShowMessage(y); ShowMessage(m); ShowMessage(d); ShowMessage(h); ShowMessage(n);"
            " ShowMessage(s); ShowMessage(z); end."),
        "2024|12|31|1|2|3|4");
}

// Arguments come from the open array in order unless an index like "%1:" picks one; "%*d" takes
// the width from the array first.
TEST(BuiltInFunctions, FormatFollowsItsArguments) {
    expectAll({
        {"Format('%5.2f', [3.14159])", " 3.14"},
        {"Format('%d-%s', [42, 'ab'])", "42-ab"},
        {"Format('[%-5d|%5s|%.3d]', [7, 'x', 5])", "[7    |    x|005]"},
        {"Format('%x %u', [255, -1])", "FF 4294967295"},
        {"Format('%n', [1234567.891])", "1,234,567.89"},
        {"Format('%m|%m', [-1234.5, 0.5])", "¥-1,234.50|¥0.50"},
        {"Format('%e', [1234.5])", "1.23450000000000E+003"},
        {"Format('%.3e', [-0.00012345])", "-1.23E-004"},
        {"Format('%g|%g', [0.5, 1e20])", "0.5|1E20"},
        // Every precision writes the general format one way: fixed from 0.00001 up to what
        // its digits carry, then an exponent without "+" or leading zeros.
        {"Format('%g|%.3g|%.14g|%.15g|%.3g|%.14g', [0.00001234, 0.00001234, 0.00001234, "
         "0.00001234, 123456.0, 1e20])",
         "0.00001234|0.0000123|0.00001234|0.00001234|1.23E5|1E20"},
        {"Format('%.2g|%.4g|%.3g', [0.000001234, -0.5, 999.9])", "1.2E-6|-0.5|1E3"},
        {"Format('%.0f|%.2f', [2.5, 0.125])", "3|0.13"},
        {"Format('%.2f', [1.005])", "1.01"},
        {"Format('%1:s%0:s', ['a', 'b'])", "ba"},
        {"Format('%*d', [4, 1])", "   1"},
        {"Format('%.2s|%%', ['abc'])", "ab|%"},
        {"Format('%d', [Null])", "0"},
        {"Format('%s', [123])", "error: Format '%s' invalid or incompatible with argument"},
        {"Format('%f', [1])", "error: Format '%f' invalid or incompatible with argument"},
        {"Format('%d %d', [1])", "error: No argument for format '%d %d'"},
        {"Format('%q', [1])", "error: Format '%q' invalid or incompatible with argument"},
        {"Format('abc%', [1])", "error: Format 'abc%' invalid or incompatible with argument"},
    });
}

// 300 "x" characters plus the two angle brackets give 302, so %s truncates nothing.
TEST(BuiltInFunctions, FormatKeepsLongTextWhole) {
    LibraryRun r;
    EXPECT_EQ(r.run("var s: String; i: Integer; begin for i := 1 to 300 do s := s + 'x';"
                    " ShowMessage(Length(Format('<%s>', [s]))); end."),
              "302");
}

TEST(BuiltInFunctions, FormatFloatPatterns) {
    using builtins::formatFloat;
    // The pattern may hold up to three sections split by ";": positive, negative, zero, with
    // quoted text copied as is.
    const struct {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"#.##", 0.5, ".5"},
        {"0.##", 1, "1"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", -1234, "-1,234"},
        {"000", 7, "007"},
        {"000-0000", 1234567, "123-4567"},
        {"0.00", 0.125, "0.13"},
        {"0", 2.5, "3"},
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;;'nothing'", 0, "nothing"},
        {"'¥'#,##0.00", 12.3, "¥12.30"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00123, "1.2E-3"},
        {"0.0e-00", 1234, "1.2e03"},
        {"", 2.5, "2.5"},
        {"abc", 5, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
    EXPECT_EQ(show("FormatFloat('#,##0.00', 1234.5)"), "1,234.50");
}

TEST(BuiltInFunctions, FormatDateTimePatterns) {
    using builtins::formatDateTime;
    // Sunday 2024-03-03 14:05:09.007
    const double when = 45354 + (((14 * 60 + 5) * 60 + 9) * 1000 + 7) / 86400000.0;
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-03 14:05:09.007"},
        {"yy/m/d h:n:s z", "24/3/3 14:5:9 7"},
        {"ddd dddd", "周日 星期日"},
        {"mmm|mmmm", "三月|三月"},
        {"ddddd", "2024/3/3"},
        {"dddddd", "2024年3月3日"},
        {"c", "2024/3/3 14:05:09"},
        {"t|tt", "14:05|14:05:09"},
        {"h:mm am/pm", "2:05 pm"},
        {"hh:mm AM/PM", "02:05 PM"},
        {"h a/p", "2 p"},
        {"h ampm", "2 下午"},
        {"\"year\" yyyy 'mm'", "year 2024 mm"},
        {"hh\"h\"mm", "14h05"},
        {"", "2024/3/3 14:05:09"},
    };
    // Called directly on the day-count value, without a script or clock.
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), when), QString::fromUtf8(c.expected))
            << c.pattern;
    EXPECT_EQ(show("FormatDateTime('yyyy年m月d日', EncodeDate(2024, 1, 2))"), "2024年1月2日");
    // Value 0 is midnight, which the 12-hour form writes as 12 with "am".
    EXPECT_EQ(formatDateTime(QStringLiteral("h:nn am/pm"), 0), QStringLiteral("12:00 am"));
}

// The mask's second field chooses whether the input holds the mask's literals ("1") or not ("0");
// the third field fills missing positions, e.g. "12*-****".
TEST(BuiltInFunctions, FormatMaskText) {
    expectAll({
        {"FormatMaskText('000-0000;0;_', '1234567')", "123-4567"},
        {"FormatMaskText('000-0000;1;_', '123-4567')", "123-4567"},
        {"FormatMaskText('000-0000;0;*', '12')", "12*-****"},
        {"FormatMaskText('>LL<ll;0', 'abCD')", "ABcd"},
        {"FormatMaskText('\\(000\\) 000;0', '123456')", "(123) 456"},
    });
}

TEST(BuiltInFunctions, OtherFunctions) {
    // Traced: 5, Inc to 6, Inc by 10 to 16, Dec to 15, Dec by 5 to 10.
    LibraryRun r;
    EXPECT_EQ(
        r.run("var x: Integer; begin x := 5; Inc(x); ShowMessage(x); Inc(x, 10); ShowMessage(x);"
              " Dec(x); Dec(x, 5); ShowMessage(x); end."),
        "6|16|10");
    // ExtractFilePath keeps everything up to the last "/" or "\" and also a drive prefix like
    // "C:", giving an empty text for a bare name.
    expectAll({
        {"ValidInt('12') and not ValidInt('1.5')", "True"},
        {"ValidFloat('1.5') and not ValidFloat('x')", "True"},
        {"ValidDate('2024/2/29') and not ValidDate('2023/2/29')", "True"},
        {"ExtractFilePath('/home/a/b.bwt')", "/home/a/"},
        {"ExtractFilePath('C:\\dir\\b.bwt')", "C:\\dir\\"},
        {"ExtractFilePath('C:b.bwt')", "C:"},
        {"'[' + ExtractFilePath('b.bwt') + ']'", "[]"},
        // The second byte of 曳 (0xD2 0x5C) is "\" and no separator.
        {"ExtractFilePath('a/曳')", "a/"},
        {"VarType(1) + VarType('s') * 100", "25603"},
        {"VarType(Null)", "1"},
        {"varArray + varByRef", "24576"},
        {"(Random >= 0) and (Random < 1)", "True"},
        {"CreateOleObject('Excel.Application')", "error: OLE automation is not available on this "
                                                 "system; cannot create 'Excel.Application'"},
    });
    // The first exception is caught in the script; the second is not, so run records it as an
    // error after "my fault".
    EXPECT_EQ(
        LibraryRun().run("begin try RaiseException('my fault') except ShowMessage(ExceptionMessage)"
                         " end; RaiseException('again'); end."),
        "my fault|error: again");
}

TEST(BuiltInFunctions, DialogsGoThroughTheHost) {
    // With answers on, InputQuery replaces s and returns True, InputBox returns the answer, and
    // MessageDlg returns dlgResult 6.
    LibraryRun r;
    r.dialogs->answers = true;
    r.dialogs->answer = QStringLiteral("答");
    EXPECT_EQ(r.run("var s: String; begin s := 'v'; if InputQuery('C', 'P', s) then ShowMessage(s);"
                    " ShowMessage(InputBox('C2', 'P2', 'def')); ShowMessage(MessageDlg('sure?', 3, "
                    "3, 0)); end."),
              "C|P|v|答|C2|P2|def|答|sure?|3|3|6");
    // Without answers, InputQuery returns False and leaves s as "v", and InputBox returns its
    // default "def".
    LibraryRun cancelled;
    EXPECT_EQ(
        cancelled.run(
            "var s: String; begin s := 'v'; ShowMessage(InputQuery('C', 'P', s)); ShowMessage(s);"
            " ShowMessage(InputBox('C', 'P', 'def')); end."),
        "C|P|v|False|v|C|P|def|def");
}

TEST(BuiltInFunctions, EveryDialectSeesTheLibrary) {
    const struct {
        const char* dialect;
        const char* source;
    } cases[] = {
        {"V++Evevir", "{ ShowMessage(Copy(\"abcdef\", 2, 3) + IntToStr(Round(-2.5))); }"},
        {"ZavedUvozid", "ShowMessage(Copy(\"abcdef\", 2, 3) + IntToStr(Round(-2.5)))"},
        {"JScript", "ShowMessage(Copy(\"abcdef\", 2, 3) + IntToStr(Round(-2.5)));"},
    };
    // The same Copy and Round calls in three dialects must each give "bcd-2", so the library is
    // not tied to one syntax.
    for (const auto& c : cases) {
        LibraryRun r;
        EXPECT_EQ(r.run(QString::fromUtf8(c.source), QString::fromLatin1(c.dialect)), "bcd-2")
            << c.dialect;
    }
}

TEST(BuiltInFunctions, TheLibraryCanBeTakenAwayAgain) {
    LibraryRun r;
    // The library was added through the built-in host, not through a registrar set on the script.
    EXPECT_EQ(r.script.registrar(), nullptr);
    EXPECT_NE(r.script.findName("FormatFloat"), nullptr);
    EXPECT_NE(r.script.findName("varTypeMask"), nullptr);
    // Removes both functions and constants owned by tktBuiltInRegistrar, as the two lookups after
    // it check.
    r.script.removeOwnedItems(tktBuiltInRegistrar);
    EXPECT_EQ(r.script.findName("FormatFloat"), nullptr);
    EXPECT_EQ(r.script.findName("varTypeMask"), nullptr);
    EXPECT_NE(r.script.findName("True"), nullptr); // the engine's own constants stay
}
