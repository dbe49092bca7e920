// The report document: published properties and how they are written, the option groups'
// reset and load rules, the data page, the password, errors by silent mode, files, the
// data-source list, preparing, showing and designing through the service interfaces.
#include "ReportDocumentSupport.h"

#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/TextCodec.h"
#include "report/model/TbwkDataSet.h"
#include "report/persist/Resources.h"
#include "report/persist/XMLEscape.h"

#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QEventLoop>
#include <QTimer>

using namespace bw::report;
using namespace bw::report::test;

namespace {

// The root start tag without its '>'; the first "<TbwkReport" is the root because the pages come
// after it.
QByteArray rootTag(const QByteArray& document) {
    const qsizetype start = document.indexOf("<TbwkReport");
    return document.mid(start, document.indexOf('>', start) - start);
}

// The text a load error box shows: the clErrors heading, then each error on its own line, all
// joined by CR LF.
QString errorsText(const QStringList& lines) {
    return Resources().Get("clErrors") + "\r\n" + lines.join("\r\n");
}

} // namespace

TEST_F(ReportDocumentTest, NewReportWritesTheDeclaredDefaultsRule) {
    TbwkReport report;
    // Printer, CreateDate and LastChange are matched only up to the '=', and PropData only by its
    // first bytes, so their full values are not fixed by this test.
    const QByteArray root = rootTag(bw::test::savedBytes(report));
    // In order; only what has no declared default or differs from it.
    const QList<QByteArray> expected = {"Version=\"4.8.27\"",
                                        "DotMatrixReport=\"False\"",
                                        "IniFile=\"\\Software\\Bellwork\"",
                                        "PreviewOptions.Buttons=\"4095\"",
                                        "PreviewOptions.Zoom=\"1\"",
                                        "PrintOptions.Printer=",
                                        "PrintOptions.PrintOnSheet=\"0\"",
                                        "ReportOptions.CreateDate=",
                                        "ReportOptions.LastChange=",
                                        "ReportOptions.Description.Text=\"\"",
                                        "ScriptLanguage=\"ZuruzaRozuzo\"",
                                        "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\"",
                                        "PropData=\"084461746173657473010009"};
    // Each part is searched from where the previous one was found, so the parts must appear in
    // this order. A missing part yields -1 and fails the check, and at stays put so the later
    // parts are still checked.
    qsizetype at = 0;
    for (const QByteArray& part : expected) {
        const qsizetype found = root.indexOf(part, at);
        EXPECT_GE(found, at) << part.constData() << " in " << root.constData();
        at = std::max(at, found);
    }
    // None of these may appear in the root tag; "Preview=" and "DataSet=" include the '=' so that
    // longer names such as PreviewOptions. do not match.
    for (const char* absent : {"OldStyleProgress", "ShowProgress", "StoreInDFM", "EngineOptions.",
                               "Modal", "Preview=", "DataSet=", "SwapPageSize"})
        EXPECT_FALSE(root.contains(absent)) << absent;
    EXPECT_EQ(report.SystemVariables(), QStringList({"Date", "Time", "Page", "Page#", "TotalPages",
                                                     "TotalPages#", "Line", "Line#", "CopyName#"}));
    EXPECT_EQ(report.GetDescription(), Resources().Get("obReport"));
}

TEST_F(ReportDocumentTest, ClearResetsOnlyWhatEachGroupNames) {
    TbwkReport report;
    report.EngineOptions.ConvertNulls = false;
    report.EngineOptions.DoublePass = true;
    report.EngineOptions.MaxMemSize = 99;
    report.PreviewOptions.OutlineVisible = true;
    report.PreviewOptions.PagesInCache = 7;
    report.PreviewOptions.Modal = false;
    report.PrintOptions.Copies = 3;
    report.PrintOptions.Duplex = dmVertical;
    report.ReportOptions.Author = "A";
    report.ReportOptions.Password = "p";
    report.ScriptText = {"x"};
    report.DotMatrixReport = true;
    report.Variables().SetVariable("V", 1);
    // Clear resets each option group by its own rule. EngineOptions keeps MaxMemSize,
    // PreviewOptions keeps Modal and PrintOptions keeps Duplex, while every other value set above
    // goes back to its default.
    report.Clear();
    EXPECT_TRUE(report.EngineOptions.ConvertNulls);
    EXPECT_FALSE(report.EngineOptions.DoublePass);
    EXPECT_EQ(report.EngineOptions.MaxMemSize, 99);
    EXPECT_FALSE(report.PreviewOptions.OutlineVisible);
    EXPECT_EQ(report.PreviewOptions.PagesInCache, 50);
    EXPECT_FALSE(report.PreviewOptions.Modal);
    EXPECT_EQ(report.PrintOptions.Copies, 1);
    EXPECT_EQ(report.PrintOptions.Duplex, dmVertical);
    EXPECT_TRUE(report.ReportOptions.Author.isEmpty());
    EXPECT_TRUE(report.ReportOptions.Password.isEmpty());
    EXPECT_EQ(report.ScriptText, QStringList({"begin", "", "end."}));
    EXPECT_FALSE(report.DotMatrixReport);
    EXPECT_EQ(report.Variables().Count(), 0);

    // With InfoOnly set, Clear keeps the Author but still clears the Name.
    report.ReportOptions.InfoOnly = true;
    report.ReportOptions.Author = "B";
    report.ReportOptions.Name = "N";
    report.Clear();
    EXPECT_EQ(report.ReportOptions.Author, "B");
    EXPECT_TRUE(report.ReportOptions.Name.isEmpty());
}

TEST_F(ReportDocumentTest, LoadTakesOnlyTheTemplatesShareOfTheOptions) {
    TbwkReport report;
    report.PreviewOptions.Modal = true;
    report.EngineOptions.NewSilentMode = simSilent;
    report.ShowProgress = false;
    report.IniFile = "host.ini";
    bw::test::loadBytes(
        report,
        templateText(R"(<TbwkReport Version="1.0" PreviewOptions.Modal="False" )"
                     R"(PreviewOptions.OutlineVisible="True" PreviewOptions.OutlineWidth="200" )"
                     R"(PreviewOptions.Zoom="2" EngineOptions.ConvertNulls="False" )"
                     R"(EngineOptions.DoublePass="True" EngineOptions.NewSilentMode="simReThrow" )"
                     R"(EngineOptions.MaxMemSize="3" ShowProgress="True" IniFile="x.ini" )"
                     R"(PrintOptions.Copies="4" ScriptLanguage="JScript"/>)"));
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    // The template's Version is replaced by the program's own.
    EXPECT_EQ(report.Version(), "4.8.27");
    // Modal, NewSilentMode, ShowProgress and IniFile keep the host's values. Zoom returns to 1
    // instead of 2, and MaxMemSize comes out as 10 instead of 3. The outline settings,
    // ConvertNulls, DoublePass, Copies and ScriptLanguage come from the template.
    EXPECT_TRUE(report.PreviewOptions.Modal);
    EXPECT_DOUBLE_EQ(report.PreviewOptions.Zoom, 1.0);
    EXPECT_TRUE(report.PreviewOptions.OutlineVisible);
    EXPECT_EQ(report.PreviewOptions.OutlineWidth, 200);
    EXPECT_FALSE(report.EngineOptions.ConvertNulls);
    EXPECT_TRUE(report.EngineOptions.DoublePass);
    EXPECT_EQ(report.EngineOptions.NewSilentMode, simSilent);
    EXPECT_EQ(report.EngineOptions.MaxMemSize, 10);
    EXPECT_FALSE(report.ShowProgress);
    EXPECT_EQ(report.IniFile, "host.ini");
    EXPECT_EQ(report.PrintOptions.Copies, 4);
    EXPECT_EQ(report.ScriptLanguage, "JScript");
}

TEST_F(ReportDocumentTest, DataPageIsAddedFirstUnderAFreeName) {
    TbwkReport report;
    bw::test::loadBytes(report,
                        templateText(R"(<TbwkReport><TbwkTestPage Name="Page1"/></TbwkReport>)"));
    // The template named one page, yet there are two, because the data page was put first under
    // the name "Data".
    ASSERT_EQ(report.PagesCount(), 2);
    EXPECT_EQ(report.Pages(0)->classInfo(), &TestDataPage::staticClassInfo());
    EXPECT_EQ(report.Pages(0)->Name(), "Data");
    EXPECT_EQ(report.Pages(1)->Name(), "Page1");
    // An index past the last page gives null instead of failing.
    EXPECT_EQ(report.Pages(2), nullptr);

    // The template's own page takes "Data", so the added data page gets the next free name,
    // "Data1".
    bw::test::loadBytes(report,
                        templateText(R"(<TbwkReport><TbwkTestPage Name="Data"/></TbwkReport>)"));
    ASSERT_EQ(report.PagesCount(), 2);
    EXPECT_EQ(report.Pages(0)->Name(), "Data1");

    // One that the template has is kept where it is, and not doubled on the next load.
    bw::test::loadBytes(report, bw::test::savedBytes(report));
    EXPECT_EQ(report.PagesCount(), 2);
    EXPECT_EQ(report.Pages(0)->Name(), "Data1");
}

TEST_F(ReportDocumentTest, MissingFileLeavesTheReportEmpty) {
    bw::test::TempDir dir;
    TbwkReport report;
    bw::test::loadBytes(report,
                        templateText(R"(<TbwkReport><TbwkTestPage Name="Page1"/></TbwkReport>)"));
    // Set after the load, so that the reset to the default script is visible.
    report.ScriptText = {"x"};
    // A missing file returns false, empties the report and shows no message; only passing true as
    // the second argument makes it throw FileError.
    EXPECT_FALSE(report.LoadFromFile(dir.file("none.bwt")));
    EXPECT_EQ(report.PagesCount(), 0);
    EXPECT_EQ(report.ScriptText, QStringList({"begin", "", "end."}));
    EXPECT_TRUE(report.FileName.isEmpty());
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_THROW(report.LoadFromFile(dir.file("none.bwt"), true), bw::FileError);
}

TEST_F(ReportDocumentTest, BrokenFilesAreReportedBySilentMode) {
    bw::test::TempDir dir;
    const QByteArray good =
        templateText(R"(<TbwkReport><TbwkTestPage Name="Page1"/></TbwkReport>)");
    // Four broken forms: empty, not XML, cut off 20 bytes before the end, and four binary bytes.
    const QList<QByteArray> broken = {QByteArray(), "not xml at all", good.left(good.size() - 20),
                                      QByteArray("\x1f\x8b\x08\x00", 4)};
    for (const QByteArray& bytes : broken) {
        dir.write("bad.bwt", bytes);
        TbwkReport report;
        ui->clear();
        // The file exists, so LoadFromFile returns true even though the content failed; the
        // failure shows in Errors().
        EXPECT_TRUE(report.LoadFromFile(dir.file("bad.bwt")));
        ASSERT_FALSE(report.Errors().isEmpty()) << bytes.constData();
        // In the default silent mode the errors appear in exactly one error box.
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_EQ(ui->shown()[0].text, errorsText(report.Errors()));
        EXPECT_EQ(ui->shown()[0].caption, Resources().Get("mbError"));
        EXPECT_EQ(ui->shown()[0].icon, bw::platform::MessageIcon::Error);

        // simSilent records the errors without showing a box.
        report.EngineOptions.NewSilentMode = simSilent;
        ui->clear();
        report.LoadFromFile(dir.file("bad.bwt"));
        EXPECT_FALSE(report.Errors().isEmpty());
        EXPECT_TRUE(ui->shown().empty());

        // simReThrow throws instead.
        report.EngineOptions.NewSilentMode = simReThrow;
        EXPECT_THROW(report.LoadFromFile(dir.file("bad.bwt")), bw::Exception);
        // Defined state: loading something good afterwards works.
        dir.write("good.bwt", good);
        report.EngineOptions.NewSilentMode = simSilent;
        report.LoadFromFile(dir.file("good.bwt"));
        EXPECT_TRUE(report.Errors().isEmpty());
        // The data page plus Page1.
        EXPECT_EQ(report.PagesCount(), 2);
    }
}

TEST_F(ReportDocumentTest, PasswordIsStoredShiftedAndCheckedOnce) {
    TbwkReport report;
    report.ReportOptions.Password = "secret";
    const QByteArray bytes = bw::test::savedBytes(report);
    // The stored form is shifted byte by byte, as the next test computes, while the password in
    // memory stays as set.
    EXPECT_TRUE(bytes.contains("ReportOptions.Password=\"i[Yh[j\"")) << bytes.constData();
    EXPECT_EQ(report.ReportOptions.Password, "secret");

    struct Case {
        std::optional<QString> answer;
        bool accepted;
    };
    // A right answer, a wrong answer and a cancelled prompt.
    for (const Case& c : {Case{QString("secret"), true}, Case{QString("wrong"), false},
                          Case{std::nullopt, false}}) {
        TbwkReport other;
        windows->password = c.answer;
        windows->passwordAsked = 0;
        ui->clear();
        bw::test::loadBytes(other, bytes);
        // Each load of a protected template asks exactly once.
        EXPECT_EQ(windows->passwordAsked, 1);
        if (c.accepted) {
            EXPECT_EQ(other.ReportOptions.Password, "secret");
            EXPECT_EQ(other.ReportOptions.AcceptedPassword, "secret");
            EXPECT_TRUE(other.Errors().isEmpty());
            EXPECT_EQ(other.PagesCount(), 1); // the data page
            // Accepted once: the same report does not ask again.
            bw::test::loadBytes(other, bytes);
            EXPECT_EQ(windows->passwordAsked, 1);
        } else {
            // A wrong or missing answer refuses the template: one error line, one box, no pages,
            // and the password cleared.
            EXPECT_EQ(other.Errors(), QStringList({"Invalid password"}));
            ASSERT_EQ(ui->shown().size(), 1u); // reported once
            EXPECT_EQ(ui->shown()[0].text, errorsText({"Invalid password"}));
            EXPECT_EQ(other.PagesCount(), 0);
            EXPECT_TRUE(other.ReportOptions.Password.isEmpty());
        }
    }
}

TEST_F(ReportDocumentTest, PasswordsBeyondAsciiSurviveTheirStoredForm) {
    bw::test::TempDir dir;
    for (const QString& password : {QString("密码"), QString("口令123"), QString("a\tb")}) {
        TbwkReport report;
        report.ReportOptions.Password = password;
        report.SaveToFile(dir.file("p.bwt"));
        const QByteArray bytes = dir.read("p.bwt");
        // The expected stored form: the password as code page 936 bytes, each byte lowered by 10,
        // then escaped for XML.
        QByteArray stored = bw::codec::encode936(password);
        for (char& c : stored)
            c = char(uchar(c) - 10);
        EXPECT_TRUE(bytes.contains("ReportOptions.Password=\"" + StrToXML(stored) + '"'))
            << bytes.constData();
        // The fake answers the prompt with the right password, so the reload is accepted.
        windows->password = password;
        TbwkReport back;
        back.LoadFromFile(dir.file("p.bwt"));
        EXPECT_TRUE(back.Errors().isEmpty()) << back.Errors().join('\n').toStdString();
        EXPECT_EQ(back.ReportOptions.Password, password);
    }
}

TEST_F(ReportDocumentTest, RoundTripKeepsListsOptionsAndScript) {
    TbwkReport report;
    bw::test::loadBytes(report,
                        templateText(R"(<TbwkReport><TbwkTestPage Name="Page1"/></TbwkReport>)"));
    // Script text with characters that need XML escaping.
    report.ScriptText = {"begin", "  x := '<&\">';", "end."};
    report.ReportOptions.Description = {"line 1", "行 2"};
    report.ReportOptions.Author = "作者";
    report.PrintOptions.PrintMode = pmScale;
    report.PreviewOptions.ThumbnailVisible = true;
    report.DataSets().Add()->SetDataSetName("bwkDBDataset1");
    // The leading space in this name is kept through the round trip.
    report.Variables().Add()->Name = " Totals";
    report.Variables().SetVariable("Sum1", "[a] + 1");
    TbwkStyleItem* style = report.Styles().Add();
    style->SetName("Title");
    style->Color = 255;
    style->Font()->SetSize(14);

    const QByteArray first = bw::test::savedBytes(report);
    TbwkReport copy;
    bw::test::loadBytes(copy, first);
    EXPECT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join('\n').toStdString();
    // The copy saves byte for byte what the first save produced.
    EXPECT_EQ(bw::test::savedBytes(copy), first);
    EXPECT_EQ(copy.ScriptText, report.ScriptText);
    EXPECT_EQ(copy.ReportOptions.Description, report.ReportOptions.Description);
    EXPECT_EQ(copy.ReportOptions.Author, "作者");
    EXPECT_EQ(copy.PrintOptions.PrintMode, pmScale);
    EXPECT_TRUE(copy.PreviewOptions.ThumbnailVisible);
    ASSERT_EQ(copy.DataSets().Count(), 1);
    EXPECT_EQ(copy.DataSets().Items(0)->DataSetName(), "bwkDBDataset1");
    EXPECT_EQ(copy.DataSets().Items(0)->DataSet(), nullptr); // the host did not create it
    ASSERT_EQ(copy.Variables().Count(), 2);
    EXPECT_EQ(copy.Variables().Items(0)->Name, " Totals");
    // Variable lookup ignores case, so "sum1" finds "Sum1".
    EXPECT_EQ(copy.Variables().Variable("sum1").toString(), "[a] + 1");
    ASSERT_EQ(copy.Styles().Count(), 1);
    EXPECT_EQ(copy.Styles().Items(0)->Name(), "Title");
    EXPECT_EQ(copy.Styles().Items(0)->Color, 255);
    EXPECT_EQ(copy.Styles().Items(0)->Font()->Size(), 14);
}

TEST_F(ReportDocumentTest, DataSourcesBindByUserNameAndDropOutWhenFreed) {
    bw::Component window;
    auto* source = new TbwkUserDataSet(&window);
    source->SetName("Query1");
    source->SetUserName("Goods");
    auto* report = new TbwkReport(&window);
    // PropData is cut from the save of a throwaway report holding two data-set entries, "goods"
    // and "Missing"; the +10 skips the text PropData=" itself.
    bw::test::loadBytes(*report, templateText(R"(<TbwkReport DataSetName="Goods" PropData=")" + [] {
        TbwkReport r;
        r.DataSets().Add()->SetDataSetName("goods");
        r.DataSets().Add()->SetDataSetName("Missing");
        const QByteArray s = bw::test::savedBytes(r);
        const qsizetype at = s.indexOf("PropData=\"") + 10;
        return s.mid(at, s.indexOf('"', at) - at);
    }() + R"("/>)"));
    EXPECT_TRUE(report->Errors().isEmpty()) << report->Errors().join('\n').toStdString();
    // The root's DataSetName "Goods" binds to the source whose user name is Goods.
    EXPECT_EQ(report->DataSet(), source);
    ASSERT_EQ(report->DataSets().Count(), 2);
    // The entry "goods" binds to the same source despite the different case, while "Missing" finds
    // nothing and stays unbound.
    EXPECT_EQ(report->DataSets().Items(0)->DataSet(), source);
    EXPECT_EQ(report->GetDataset("GOODS"), source);
    EXPECT_EQ(report->GetDataset("Query2"), nullptr);
    TbwkComponent* found = nullptr;
    QString field;
    // A quoted field name after the dot comes back without its quotes.
    EXPECT_TRUE(report->GetDatasetAndField(R"(Goods."单位名称")", found, field));
    EXPECT_EQ(found, source);
    EXPECT_EQ(field, "单位名称");
    EXPECT_FALSE(report->GetDatasetAndField("Goods.Name", found, field));
    // There are two entries, but only the bound one is listed.
    EXPECT_EQ(report->GetDataSetList().size(), 1);

    // Preparing with an unbound entry fails before anything runs.
    report->EngineOptions.NewSilentMode = simSilent;
    EXPECT_FALSE(report->PrepareReport());
    // The error is the clDSNotExist text with its %s replaced by the entry's name.
    EXPECT_EQ(report->Errors(),
              QStringList({Resources().Get("clDSNotExist").replace("%s", "Missing")}));
    EXPECT_FALSE(runner->calls.contains("RunEngine"));

    // The designer's list: the global list of sources, or the report's enabled ones.
    TestSource global;
    global.UserName = "Shared";
    // With the global provider set, and UseGlobalDataSetList not yet switched off, the active list
    // is the global one, and FindDataSource matches the user name regardless of case.
    TbwkReport::SetGlobalDataSources([&] { return QList<TbwkComponent*>{&global}; });
    EXPECT_EQ(report->GetActiveDataSetList(), QList<TbwkComponent*>{&global});
    EXPECT_EQ(report->FindDataSource("shared"), &global);
    // Switched off, the list comes from EnabledDataSets, and the global source is no longer found.
    report->EngineOptions.UseGlobalDataSetList = false;
    report->EnabledDataSets.append(bw::Ref<TbwkComponent>(source));
    EXPECT_EQ(report->GetActiveDataSetList(), QList<TbwkComponent*>{source});
    EXPECT_EQ(report->FindDataSource("shared"), nullptr);
    // Cleared because the provider refers to a local object that is about to go away.
    TbwkReport::SetGlobalDataSources(nullptr);

    // Freeing the source removes it from the enabled list, unbinds the root and drops its entry,
    // leaving only "Missing".
    delete source;
    EXPECT_TRUE(report->GetActiveDataSetList().isEmpty());
    EXPECT_EQ(report->DataSet(), nullptr);
    ASSERT_EQ(report->DataSets().Count(), 1);
    EXPECT_EQ(report->DataSets().Items(0)->DataSetName(), "Missing");
}

TEST_F(ReportDocumentTest, PrepareRestoresTheTemplateAndReportsFailures) {
    TbwkReport report;
    bw::test::loadBytes(report,
                        templateText(R"(<TbwkReport><TbwkTestPage Name="Page1"/></TbwkReport>)"));
    // The password is already accepted, so preparing asks for none.
    report.ReportOptions.Password = "pw";
    report.ReportOptions.AcceptedPassword = "pw";
    QStringList callbacks;
    report.OnBeginDoc = [&](TbwkReport&) { callbacks << "begin"; };
    report.OnAfterScriptCompile = [&](TbwkReport&) { callbacks << "compiled"; };
    report.OnEndDoc = [&](TbwkReport&) { callbacks << "end"; };
    // The engine changes the template; preparing must bring it back afterwards.
    runner->duringEngine = [](TbwkReport& r) {
        r.FindObject("Page1")->SetName("Changed");
        r.ScriptText = {"changed"};
    };
    EXPECT_TRUE(report.PrepareReport());
    EXPECT_EQ(runner->calls,
              QStringList({"ClearPreparedPages", "PrepareScript", "RunMainBlock", "RunEngine"}));
    EXPECT_EQ(callbacks, QStringList({"begin", "compiled", "end"}));
    // The renamed page and the changed script are undone: the template was restored after the
    // engine ran.
    EXPECT_NE(report.FindObject("Page1"), nullptr);
    EXPECT_EQ(report.ScriptText, QStringList({"begin", "", "end."}));
    EXPECT_EQ(report.ReportOptions.Password, "pw");
    EXPECT_EQ(windows->passwordAsked, 0);

    // A compile error: reported, the template restored, the result false.
    runner->calls.clear();
    // With a compile error, nothing after PrepareScript runs.
    runner->compileError = "Script 错误";
    ui->clear();
    // Even here the error is shown once in a box, under the default silent mode.
    EXPECT_FALSE(report.PrepareReport(false));
    EXPECT_EQ(runner->calls, QStringList({"PrepareScript"}));
    EXPECT_EQ(report.Errors(), QStringList({"Script 错误"}));
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_NE(report.FindObject("Page1"), nullptr);

    // The file cache keeps the template in a temporary file, removed afterwards.
    bw::test::TempDir dir;
    runner->compileError.clear();
    report.EngineOptions.UseFileCache = true;
    // TempDir points at the test folder, so the emptiness check can see any leftover file.
    report.EngineOptions.TempDir = dir.path();
    EXPECT_TRUE(report.PrepareReport());
    EXPECT_NE(report.FindObject("Page1"), nullptr);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ReportDocumentTest, ShowReportOpensThePreviewBeforeThePagesAreMade) {
    TbwkReport report;
    windows->previewWindow = true;
    runner->duringEngine = [&](TbwkReport&) { log << "pages made"; };
    // Runs inside the modal preview: a local event loop that only the preparation, or the 5 second
    // guard, ends.
    windows->duringModalPreview = [&] {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(5000);
        // Replaced inside the loop so that making the pages also quits it; the pages are therefore
        // made from the event loop, after the preview is shown.
        runner->duringEngine = [&](TbwkReport&) {
            log << "pages made";
            loop.quit();
        };
        loop.exec();
    };
    report.ShowReport();
    // The preview is shown before the pages are made, and it is gone once ShowReport returns.
    EXPECT_EQ(log, QStringList({"preview shown", "pages made", "preview closed"}));
    EXPECT_EQ(report.PreviewWindow(), nullptr);

    // Prepared first with OldStyleProgress; no preview when it fails.
    log.clear();
    report.OldStyleProgress = true;
    windows->duringModalPreview = nullptr;
    runner->duringEngine = [&](TbwkReport&) { log << "pages made"; };
    report.ShowReport();
    EXPECT_EQ(log, QStringList({"pages made", "preview shown", "preview closed"}));
    log.clear();
    // A failed engine run means no preview at all.
    runner->engineResult = false;
    report.ShowReport();
    EXPECT_EQ(log, QStringList({"pages made"}));
}

TEST_F(ReportDocumentTest, TheRunnersStateLivesAndDiesWithTheReport) {
    // A run state that reports its own destruction through the flag.
    struct State : TbwkReportRunState {
        bool* freed;
        explicit State(bool* f) : freed(f) {}
        ~State() override { *freed = true; }
    };
    bool freed = false;
    {
        TbwkReport report;
        report.SetRunState(std::make_unique<State>(&freed));
        report.EngineOptions.NewSilentMode = simSilent;
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        report.LoadFromStream(empty);
        EXPECT_NE(report.RunState(), nullptr); // loads and clears keep it
        EXPECT_FALSE(freed);
    }
    // Destroying the report frees the run state it owns.
    EXPECT_TRUE(freed);
}

TEST_F(ReportDocumentTest, DesignerOnlyWhenOneIsPartOfTheProgram) {
    TbwkReport report;
    report.Modified = true;
    // With no designer in the program, nothing is logged and Modified stays set.
    report.DesignReport();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(report.DesignPreviewPage());
    EXPECT_TRUE(report.Modified);

    windows->designer = true;
    // A modal designer clears Modified and resets the script.
    report.DesignReport();
    EXPECT_EQ(log, QStringList({"designer initialised", "designer modal"}));
    EXPECT_FALSE(report.Modified);
    EXPECT_TRUE(runner->calls.contains("ResetScript"));

    log.clear();
    // Non-modal: DesignReport returns with the designer still open. Calling it again opens no
    // second designer, as the log holds only one pair of entries.
    report.DesignReport(false);
    EXPECT_TRUE(report.DesignerOpen());
    report.DesignReport();
    // While a designer is open, DesignPreviewPage logs nothing and returns false.
    EXPECT_FALSE(report.DesignPreviewPage());
    EXPECT_EQ(log, QStringList({"designer initialised", "designer non-modal"}));
    windows->closeDesigner();
    EXPECT_FALSE(report.DesignerOpen());
    log.clear();
    // Once the designer is closed, DesignPreviewPage opens a modal designer of prepared pages, yet
    // still returns false.
    EXPECT_FALSE(report.DesignPreviewPage());
    EXPECT_EQ(log, QStringList({"designer modal (prepared pages)"}));
}

TEST_F(ReportDocumentTest, TerminatedStopsTheScriptAndProgressTexts) {
    TbwkReport report;
    // Terminating also stops the script through the runner.
    report.SetTerminated(true);
    EXPECT_TRUE(report.Terminated());
    EXPECT_TRUE(runner->calls.contains("StopScript"));
    QList<int> seen;
    report.OnProgress = [&](TbwkReport&, TbwkProgressType, int page) { seen << page; };
    // Only the call at 3 reaches OnProgress; the later call at 4, made after ProgressStop and with
    // ThreadSafeMode on, does not.
    report.ProgressStart(ptRunning);
    report.Progress(ptRunning, 3);
    report.ProgressStop(ptRunning);
    report.EngineOptions.ThreadSafeMode = true;
    report.Progress(ptRunning, 4);
    EXPECT_EQ(seen, QList<int>({3}));
}

TEST_F(ReportDocumentTest, SettingsStoreAndFailedSavesKeepTheOldFile) {
    bw::test::TempDir dir;
    // Points the per-user settings folder at the temporary folder, so the default ini file is
    // looked for there.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    TbwkReport report;
    EXPECT_EQ(report.GetIniFile()->path(), dir.file("Bellwork.ini"));
    report.IniFile = dir.file("own.ini");
    EXPECT_EQ(report.GetIniFile()->path(), dir.file("own.ini"));
    TbwkReport::SetApplicationFolder(dir.path());
    // The folder comes back with a trailing slash.
    EXPECT_EQ(TbwkReport::GetApplicationFolder(), dir.path() + "/");
    // Reset so that no later test sees the temporary folder.
    TbwkReport::SetApplicationFolder(QString());

    dir.write("a.bwt", "old");
    // The writer fails after writing part of its data; the old file must survive unchanged.
    EXPECT_THROW(bw::SaveFileAtomically(dir.file("a.bwt"),
                                        [](QIODevice& f) {
                                            f.write("partial");
                                            throw bw::Exception("disk full");
                                        }),
                 bw::Exception);
    EXPECT_EQ(dir.read("a.bwt"), "old");
    // A folder that does not exist makes SaveToFile throw FileError.
    EXPECT_THROW(report.SaveToFile(dir.file("no/such/folder/a.bwt")), bw::FileError);
    report.SaveToFile(dir.file("a.bwt"));
    EXPECT_TRUE(dir.read("a.bwt").contains("<TbwkReport"));
}

TEST_F(ReportDocumentTest, DialogComponentsMoveOntoANewDataPage) {
    TbwkReport report;
    bw::test::loadBytes(
        report, templateText(R"(<TbwkReport><TbwkTestPage Name="Page1">)"
                             R"(<TbwkTestDialogComponent Name="Db1"/><TbwkTestMasterData Name="B">)"
                             R"(<TbwkTestDialogComponent Name="Db2"/></TbwkTestMasterData>)"
                             R"(</TbwkTestPage></TbwkReport>)"));
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    // The added data page is first, and both dialog components, the one on Page1 and the one in
    // band B, end up on it.
    TbwkComponent* data = report.Pages(0);
    ASSERT_EQ(data->Name(), "Data");
    ASSERT_EQ(data->Objects().size(), 2);
    EXPECT_EQ(data->Objects()[0]->Name(), "Db1");
    // Db1 is placed at 60, 20, and Db2 further right at 124.
    EXPECT_DOUBLE_EQ(data->Objects()[0]->Left(), 60);
    EXPECT_DOUBLE_EQ(data->Objects()[0]->Top(), 20);
    EXPECT_DOUBLE_EQ(data->Objects()[1]->Left(), 124);
    // The band is left without its component.
    EXPECT_TRUE(report.FindObject("B")->Objects().isEmpty());
}

TEST_F(ReportDocumentTest, BadOptionValuesCostAnErrorLineAndKeepTheDefault) {
    TbwkReport report;
    report.EngineOptions.NewSilentMode = simSilent;
    bw::test::loadBytes(report,
                        templateText(R"(<TbwkReport PrintOptions.PrintMode="7" )"
                                     R"(PreviewOptions.Buttons="-1" PrintOptions.Copies="x" )"
                                     R"(PreviewOptions.OutlineWidth="99999999999"/>)"));
    // One error line for each bad value: PrintMode 7, a negative Buttons, a non-numeric Copies and
    // an OutlineWidth beyond int.
    EXPECT_EQ(report.Errors().size(), 4) << report.Errors().join('\n').toStdString();
    // Each option keeps its default.
    EXPECT_EQ(report.PrintOptions.PrintMode, pmDefault);
    EXPECT_EQ(report.PreviewOptions.Buttons, kDefaultPreviewButtons);
    EXPECT_EQ(report.PrintOptions.Copies, 1);
    EXPECT_EQ(report.PreviewOptions.OutlineWidth, 120);
}

TEST_F(ReportDocumentTest, NoPromptInThreadSafeModeAndInfoOnlyKeepsTheDescription) {
    TbwkReport source;
    source.ReportOptions.Password = "pw";
    source.ReportOptions.Author = "作者";
    bw::test::loadBytes(source,
                        templateText(R"(<TbwkReport><TbwkTestPage Name="Page1"/></TbwkReport>)"));
    // Set again after the load, since loading starts from a cleared report.
    source.ReportOptions.Password = "pw";
    source.ReportOptions.Author = "作者";
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The saved template is protected by the password.
    source.SaveToStream(buffer);

    TbwkReport threadSafe;
    // ThreadSafeMode never prompts: the password is taken as stored and the page loads.
    threadSafe.EngineOptions.ThreadSafeMode = true;
    bw::test::loadBytes(threadSafe, buffer.data());
    EXPECT_EQ(windows->passwordAsked, 0);
    EXPECT_EQ(threadSafe.ReportOptions.Password, "pw");
    EXPECT_NE(threadSafe.FindObject("Page1"), nullptr);

    TbwkReport info;
    // InfoOnly reads the descriptive options without a prompt, leaving the password empty and
    // loading no pages.
    info.ReportOptions.InfoOnly = true;
    bw::test::loadBytes(info, buffer.data());
    EXPECT_EQ(windows->passwordAsked, 0);
    EXPECT_EQ(info.ReportOptions.Author, "作者");
    EXPECT_TRUE(info.ReportOptions.Password.isEmpty());
    EXPECT_EQ(info.PagesCount(), 0);
}

TEST_F(ReportDocumentTest, NonModalPreviewLetsTheProgramsLoopPrepare) {
    TbwkReport report;
    windows->previewWindow = true;
    report.PreviewOptions.Modal = false;
    runner->duringEngine = [&](TbwkReport&) { log << "pages made"; };
    // ShowReport returns after showing the non-modal window, with nothing prepared yet.
    report.ShowReport();
    EXPECT_EQ(log, QStringList({"preview shown non-modal"}));
    // The timer fires in the program's message loop.
    QEventLoop loop;
    // The 500 ms loop gives the program's loop time to run the preparation.
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(log, QStringList({"preview shown non-modal", "pages made"}));
    // The window stays the report's until it is closed.
    EXPECT_NE(report.PreviewWindow(), nullptr);
    windows->closePreview();
    EXPECT_EQ(report.PreviewWindow(), nullptr);

    // A failure inside the program's loop cannot be thrown to anyone: it is shown.
    report.EngineOptions.NewSilentMode = simReThrow;
    runner->compileError = "bad script";
    // simReThrow is set, yet the error of the deferred preparation ends up in the recording UI.
    report.ShowReport();
    QEventLoop again;
    QTimer::singleShot(500, &again, &QEventLoop::quit);
    again.exec();
    EXPECT_TRUE(ui->texts().join('\n').contains("bad script"))
        << ui->texts().join('\n').toStdString();
    windows->closePreview();
    runner->compileError.clear();
    // Back to message boxes for the rest of the test.
    report.EngineOptions.NewSilentMode = simMessageBoxes;

    // Without any preview the pages are prepared at once.
    log.clear();
    windows->previewWindow = false;
    // With no preview window, the preparation happens inside ShowReport itself.
    report.ShowReport();
    EXPECT_EQ(log, QStringList({"pages made"}));
}

TEST_F(ReportDocumentTest, RealDataSourcesAreFoundInTheGlobalList) {
    bw::Component window;
    auto* source = new TbwkUserDataSet(&window);
    source->SetName("User1");
    source->SetUserName("Goods");
    TbwkReport report;
    TbwkDataSetItem* entry = report.DataSets().Add();
    entry->SetDataSetName("goods");
    // Setting the entry's name binds it at once to the source with the matching user name.
    EXPECT_EQ(entry->DataSet(), source);
    report.SetDataSetName("GOODS");
    EXPECT_EQ(report.DataSet(), source);
    EXPECT_TRUE(report.GetActiveDataSetList().contains(source));
    EXPECT_EQ(report.GetDataSetList().size(), 1);
    EXPECT_TRUE(report.GetDataSetList(true).isEmpty()); // user data sources left out
    delete source;
    // Freeing the source removes the entry altogether.
    EXPECT_EQ(report.DataSets().Count(), 0);
    EXPECT_EQ(report.DataSet(), nullptr);
    // The root keeps the name in the source's own spelling, "Goods", not the "GOODS" it was set
    // with.
    EXPECT_EQ(report.DataSetName(), "Goods");
}
