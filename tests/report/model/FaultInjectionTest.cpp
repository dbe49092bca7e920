// Every save and load path of the report library meets a failing stream (each read and each
// write failing in turn) and a disk that fills up part-way: the failure is reported, and the
// file that was there before stays as it was.
#include "ReportDocumentSupport.h"

#include "core/Error.h"
#include "report/model/TbwkStyles.h"
#include "report/model/TbwkVariables.h"
#include "report/persist/WideStrings.h"
#include "report/persist/XMLDocument.h"

#include "support/FailedSaves.h"
#include "support/FailingDevice.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

using namespace bw::report;
using namespace bw::report::test;
using bw::test::expectEveryFaultReported;
using bw::test::expectFailedSavesKeepTheOldFile;
using bw::test::FailingDevice;

namespace {

QByteArray sampleTemplate() {
    return templateText(
        R"(<TbwkReport ScriptText.Text="begin&#13;&#10;end."><TbwkReportPage Name="Page1">)"
        R"(<TbwkMasterData Name="MasterData1" Height="50"/></TbwkReportPage></TbwkReport>)");
}

void fillVariables(TbwkVariables& variables) {
    variables.AddVariable("Sales", "Total", "[Amount] * 2");
    variables.AddVariable("Sales", "Note", "单位名称");
}

void fillStyles(TbwkStyles& styles) {
    TbwkStyleItem* style = styles.Add();
    style->SetName("Boxed");
    style->Color = 255;
}

// Whether f raised one of the system's exceptions.
bool raises(const std::function<void()>& f) {
    try {
        f();
        return false;
    } catch (const bw::Exception&) {
        return true;
    }
}

} // namespace

TEST(FaultInjection, EveryFailedReadOrWriteOfAStreamIsReported) {
    TbwkReport source;
    source.EngineOptions.NewSilentMode = simSilent;
    bw::test::loadBytes(source, sampleTemplate());
    ASSERT_TRUE(source.Errors().isEmpty()) << source.Errors().join('\n').toStdString();
    const QByteArray templ = bw::test::savedBytes(source);

    // A template load collects its errors instead of raising them.
    expectEveryFaultReported(
        templ,
        [](FailingDevice& device) {
            TbwkReport report;
            report.EngineOptions.NewSilentMode = simSilent;
            report.LoadFromStream(device);
            return !report.Errors().isEmpty();
        },
        "template load");
    expectEveryFaultReported(
        {}, [&](FailingDevice& device) { return raises([&] { source.SaveToStream(device); }); },
        "template save");

    TbwkXMLDocument document;
    bw::test::loadBytes(document, templ);
    expectEveryFaultReported(
        templ,
        [](FailingDevice& device) {
            TbwkXMLDocument doc;
            return raises([&] { doc.LoadFromStream(device); });
        },
        "XML document load");
    expectEveryFaultReported(
        {}, [&](FailingDevice& device) { return raises([&] { document.SaveToStream(device); }); },
        "XML document save");

    TWideStrings text;
    text.SetText("第一行\r\nline two");
    const QByteArray textBytes = bw::test::savedBytes(text);
    expectEveryFaultReported(
        textBytes,
        [](FailingDevice& device) {
            TWideStrings lines;
            return raises([&] { lines.LoadFromStream(device); });
        },
        "text load");
    expectEveryFaultReported(
        {}, [&](FailingDevice& device) { return raises([&] { text.SaveToStream(device); }); },
        "text save");

    TbwkVariables variables;
    fillVariables(variables);
    const QByteArray variableBytes = bw::test::savedBytes(variables);
    expectEveryFaultReported(
        variableBytes,
        [](FailingDevice& device) {
            TbwkVariables loaded;
            return raises([&] { loaded.LoadFromStream(device); });
        },
        "variables load");
    expectEveryFaultReported(
        {}, [&](FailingDevice& device) { return raises([&] { variables.SaveToStream(device); }); },
        "variables save");

    TbwkStyles styles;
    fillStyles(styles);
    const QByteArray styleBytes = bw::test::savedBytes(styles);
    expectEveryFaultReported(
        styleBytes,
        [](FailingDevice& device) {
            TbwkStyles loaded;
            return raises([&] { loaded.LoadFromStream(device); });
        },
        "styles load");
    expectEveryFaultReported(
        {}, [&](FailingDevice& device) { return raises([&] { styles.SaveToStream(device); }); },
        "styles save");
}

TEST(FaultInjection, ASaveThatFillsTheDiskKeepsTheOldFile) {
    bw::test::TempDir dir;
    const QByteArray old = "the file as it was before the save\n";
    for (const char* name : {"report.bwt", "doc.xml", "text.txt", "vars.xml", "styles.bws"})
        dir.write(name, old);

    TbwkReport report;
    report.EngineOptions.NewSilentMode = simSilent;
    bw::test::loadBytes(report, sampleTemplate());
    expectFailedSavesKeepTheOldFile(
        dir.file("report.bwt"), [&] { report.SaveToFile(dir.file("report.bwt")); }, "template");

    TbwkXMLDocument document;
    bw::test::loadBytes(document, sampleTemplate());
    expectFailedSavesKeepTheOldFile(
        dir.file("doc.xml"), [&] { document.SaveToFile(dir.file("doc.xml")); }, "XML document");

    TWideStrings text;
    text.SetText("第一行\r\nline two");
    expectFailedSavesKeepTheOldFile(
        dir.file("text.txt"), [&] { text.SaveToFile(dir.file("text.txt")); }, "text");

    TbwkVariables variables;
    fillVariables(variables);
    expectFailedSavesKeepTheOldFile(
        dir.file("vars.xml"), [&] { variables.SaveToFile(dir.file("vars.xml")); }, "variables");

    TbwkStyles styles;
    fillStyles(styles);
    expectFailedSavesKeepTheOldFile(
        dir.file("styles.bws"), [&] { styles.SaveToFile(dir.file("styles.bws")); }, "styles");
}
