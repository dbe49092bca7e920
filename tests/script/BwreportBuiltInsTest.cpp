#ifdef BW_BWREPORT

#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

// bwreport script run registers the whole built-in library: formatting, dates, strings and
// maths work from a script file, ShowMessage prints UTF-8, and a library error exits with 1.
TEST(BwreportBuiltIns, ScriptRunHasTheWholeLibrary) {
    bw::test::TempDir dir;
    dir.write(
        "lib.pas",
        QString::fromUtf8("begin\n"
                          "  ShowMessage(Format('%5.2f|%s', [3.14159, '单位']));\n"
                          "  ShowMessage(FormatDateTime('yyyy年m月d日', EncodeDate(2024, 1, 2)));\n"
                          "  ShowMessage(DaysInMonth(1900, 2));\n"
                          "  ShowMessage(NameCase('jOHN smith') + ' ' + BoolToStr(True));\n"
                          "  StrToInt('x');\n"
                          "end.")
            .toUtf8());
    const bw::test::ToolRun r =
        bw::test::runTool(QStringLiteral(BW_BWREPORT), {"script", "run", dir.file("lib.pas")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString::fromUtf8(" 3.14|单位\n2024年1月2日\n28\nJohn Smith -1\n"));
    EXPECT_EQ(r.err, QStringLiteral("'x' is not a valid integer value\n"));
}

#endif
