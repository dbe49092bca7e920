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

// Gives one report page holding one master data band, plus a script, as template text; it is the
// load source for both the report and the XML document below.
QByteArray sampleTemplate() {
    return templateText(
        R"(<TbwkReport ScriptText.Text="begin&#13;&#10;end."><TbwkReportPage Name="Page1">)"
        R"(<TbwkMasterData Name="MasterData1" Height="50"/></TbwkReportPage></TbwkReport>)");
}

// Two variables in the same category; the second value is non-ASCII text, so the stream paths
// carry multi-byte characters.
void fillVariables(TbwkVariables& variables) {
    variables.AddVariable("Sales", "Total", "[Amount] * 2");
    variables.AddVariable("Sales", "Note", "单位名称");
}

// One named style with a colour, enough for the styles file to have content to write.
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

// The source objects are filled once, and each save lambda below captures them by reference, so
// every injected fault saves the same content.
TEST(FaultInjection, EveryFailedReadOrWriteOfAStreamIsReported) {
    TbwkReport source;
    source.EngineOptions.NewSilentMode = simSilent;
    bw::test::loadBytes(source, sampleTemplate());
    ASSERT_TRUE(source.Errors().isEmpty()) << source.Errors().join('\n').toStdString();
    TbwkXMLDocument document;
    bw::test::loadBytes(document, sampleTemplate());
    TWideStrings text;
    text.SetText("第一行\r\nline two");
    TbwkVariables variables;
    fillVariables(variables);
    TbwkStyles styles;
    fillStyles(styles);

    // Each format: what a save writes, a load into a new object (raising its failure), and a
    // save of the object above.
    using Stream = std::function<void(QIODevice&)>;
    // For each format, the saved bytes are what the load path reads back; a null load means only
    // the save path is exercised.
    struct Format {
        const char* name;
        QByteArray saved;
        Stream load, save;
    };
    // The template save has no load entry because a template load gathers its problems into Errors
    // instead of throwing; that case is checked separately after the loop.
    const Format formats[] = {
        {"XML document", bw::test::savedBytes(document),
         [](QIODevice& d) { TbwkXMLDocument().LoadFromStream(d); },
         [&](QIODevice& d) { document.SaveToStream(d); }},
        {"text", bw::test::savedBytes(text), [](QIODevice& d) { TWideStrings().LoadFromStream(d); },
         [&](QIODevice& d) { text.SaveToStream(d); }},
        {"variables", bw::test::savedBytes(variables),
         [](QIODevice& d) { TbwkVariables().LoadFromStream(d); },
         [&](QIODevice& d) { variables.SaveToStream(d); }},
        {"styles", bw::test::savedBytes(styles),
         [](QIODevice& d) { TbwkStyles().LoadFromStream(d); },
         [&](QIODevice& d) { styles.SaveToStream(d); }},
        {"template save", {}, nullptr, [&](QIODevice& d) { source.SaveToStream(d); }},
    };
    for (const Format& f : formats) {
        if (f.load)
            expectEveryFaultReported(
                f.saved, [&](FailingDevice& device) { return raises([&] { f.load(device); }); },
                f.name);
        // Saves start from an empty device, so only the failing writes matter.
        expectEveryFaultReported(
            {}, [&](FailingDevice& device) { return raises([&] { f.save(device); }); }, f.name);
    }

    // A template load collects its errors instead of raising them.
    expectEveryFaultReported(
        bw::test::savedBytes(source),
        [](FailingDevice& device) {
            // The report is made fresh for each injected fault, so errors from an earlier attempt
            // cannot make a later one look reported.
            TbwkReport report;
            report.EngineOptions.NewSilentMode = simSilent;
            report.LoadFromStream(device);
            return !report.Errors().isEmpty();
        },
        "template load");
}

// Every target file is written with known old bytes first, so the helper can compare the file
// after each failed save with what was there.
TEST(FaultInjection, ASaveThatFillsTheDiskKeepsTheOldFile) {
    bw::test::TempDir dir;
    const QByteArray old = "the file as it was before the save\n";
    for (const char* name : {"report.bwt", "doc.xml", "text.txt", "vars.xml", "styles.bws"})
        dir.write(name, old);

    TbwkReport report;
    report.EngineOptions.NewSilentMode = simSilent;
    bw::test::loadBytes(report, sampleTemplate());
    // The file name is passed both to the helper, to check the file, and to the save call, which
    // is what the helper makes fail.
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
