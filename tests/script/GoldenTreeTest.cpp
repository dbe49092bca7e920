#include "ScriptTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace bw::script;
using namespace bw::script::test;

// One program per dialect that uses every construct of the dialect, parsed to its whole syntax
// tree (places included) and compared with the reviewed tree beside it. Run with
// BW_UPDATE_GOLDEN=1 to rewrite the trees after a deliberate change, then review the diff.
TEST(GoldenTree, EveryConstructOfEachDialect) {
    const struct {
        const char* file;
        const char* dialect;
        const char* unit;
    } programs[] = {
        {"all.pas", "ZuruzaRozuzo", "var u: Integer; begin end."},
        {"all.cpp", "V++Evevir", "int u; {}"},
        {"all.vb", "ZavedUvozid", "Dim u"},
        {"all.js", "JScript", "var u"},
    };
    const QString folder = QStringLiteral(BW_SCRIPT_FIXTURES "/golden/");
    const bool update = qEnvironmentVariableIsSet("BW_UPDATE_GOLDEN");
    for (const auto& p : programs) {
        SCOPED_TRACE(p.file);
        QFile source(folder + QLatin1String(p.file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        TktCompileContext context;
        context.getUnit = [&](const QString&) { return std::optional<QByteArray>(p.unit); };
        const ParseResult r = parse(QString::fromLatin1(p.dialect), source.readAll(), &context);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        QFile golden(folder + QLatin1String(p.file) + QStringLiteral(".tree.xml"));
        if (update) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(r.xml);
            continue;
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        EXPECT_EQ(r.xml.toStdString(), golden.readAll().toStdString());
    }
}
