// Inherited reports: loading the ancestor template, writing only what differs from it, chains
// that loop, names from Windows templates, and InheritFromTemplate's merge.
#include "ReportDocumentSupport.h"

#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <QScopeGuard>

using namespace bw::report;
using namespace bw::report::test;

namespace {

// Ancestor used by most tests: Page1 holds Band1 (Height 40), which holds Memo1 at Left 10 with
// Width 50 and the text "parent".
QByteArray parentTemplate() {
    return templateText(
        R"(<TbwkReport ScriptText.Text="begin&#13;&#10;end."><TbwkTestPage Name="Page1">)"
        R"(<TbwkTestMasterData Name="Band1" Height="40">)"
        R"(<TbwkTestMemoView Name="Memo1" Left="10" Width="50" Text="parent"/>)"
        R"(</TbwkTestMasterData></TbwkTestPage></TbwkReport>)");
}

// Returns the start tag of the first element whose Name matches, from its '<' up to but not
// including the next '>'. A self-closing tag therefore keeps its '/': for <inherited Name="Memo1"
// Left="20"/> the result is <inherited Name="Memo1" Left="20"/. If no element has that name, the
// result is empty. The closing quote in the search stops Memo1 from matching Memo10.
QByteArray elementOf(const QByteArray& document, const QByteArray& name) {
    const qsizetype at = document.indexOf("Name=\"" + name + "\"");
    if (at < 0)
        return {};
    const qsizetype start = document.lastIndexOf('<', at);
    return document.mid(start, document.indexOf('>', at) - start);
}

} // namespace

// The child moves the ancestor's Memo1 to Left 20 and adds its own Memo2; everything else comes
// from parent.bwt.
TEST_F(ReportDocumentTest, ChildTemplateReadsOverItsAncestorAndWritesOnlyDifferences) {
    bw::test::TempDir dir;
    dir.write("parent.bwt", parentTemplate());
    dir.write("child.bwt", templateText(R"(<TbwkReport ParentReport="parent.bwt">)"
                                        R"(<inherited Name="Page1"><inherited Name="Band1">)"
                                        R"(<inherited Name="Memo1" Left="20"/>)"
                                        R"(<TbwkTestMemoView Name="Memo2" Text="own"/>)"
                                        R"(</inherited></inherited></TbwkReport>)"));
    TbwkReport report;
    ASSERT_TRUE(report.LoadFromFile(dir.file("child.bwt")));
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(report.FileName, dir.file("child.bwt"));
    ASSERT_NE(report.AncestorReport(), nullptr);
    TbwkComponent* memo1 = report.FindObject("Memo1");
    TbwkComponent* memo2 = report.FindObject("Memo2");
    ASSERT_TRUE(memo1 && memo2);
    EXPECT_DOUBLE_EQ(memo1->Left(), 20);
    // Only Left was overridden, so Memo1's text still comes from the ancestor.
    EXPECT_EQ(memo1->ObjectText().trimmed(), "parent");
    EXPECT_TRUE(memo1->IsAncestorObject());
    EXPECT_FALSE(memo2->IsAncestorObject());
    // The child gives no script, so the ancestor's script is the one in effect.
    EXPECT_EQ(report.ScriptText, QStringList({"begin", "end."}));

    const QByteArray out = bw::test::savedBytes(report);
    EXPECT_TRUE(out.contains(R"(ParentReport="parent.bwt")"));
    // The script equals the ancestor's, so it is not written at all.
    EXPECT_FALSE(out.contains("ScriptText")) << out.constData();
    // Page1 differs in nothing, so only its name is written; there is no '/' because the element
    // still holds children.
    EXPECT_EQ(elementOf(out, "Page1"), R"(<inherited Name="Page1")");
    EXPECT_EQ(elementOf(out, "Memo1"), R"(<inherited Name="Memo1" Left="20"/)");
    EXPECT_TRUE(elementOf(out, "Memo2").startsWith("<TbwkTestMemoView"));

    // Read back: the same tree, and saving again gives the same text.
    dir.write("child2.bwt", out);
    TbwkReport again;
    again.LoadFromFile(dir.file("child2.bwt"));
    EXPECT_TRUE(again.Errors().isEmpty()) << again.Errors().join('\n').toStdString();
    // A second load and save must give back the same bytes, so a difference-only save can be read
    // again without drift.
    EXPECT_EQ(bw::test::savedBytes(again), out);

    // An empty ParentReport ends the inheritance: everything is written in full.
    report.SetParentReport(QString());
    EXPECT_FALSE(memo1->IsAncestorObject());
    EXPECT_TRUE(elementOf(bw::test::savedBytes(report), "Memo1").startsWith("<TbwkTestMemoView"));
}

// Three failure shapes: a report naming itself, two reports naming each other, and a parent that
// does not exist. Each must leave a readable error line.
TEST_F(ReportDocumentTest, AncestorsThatLoopOrAreMissingGiveAnErrorLine) {
    bw::test::TempDir dir;
    dir.write("self.bwt", templateText(R"(<TbwkReport ParentReport="self.bwt"/>)"));
    dir.write("a.bwt", templateText(R"(<TbwkReport ParentReport="b.bwt"/>)"));
    dir.write("b.bwt", templateText(R"(<TbwkReport ParentReport="a.bwt"/>)"));
    dir.write("lost.bwt", templateText(R"(<TbwkReport ParentReport="nowhere.bwt">)"
                                       R"(<inherited Name="Page1"/></TbwkReport>)"));
    struct Case {
        const char* file;
        const char* error;
    };
    for (const Case& c : {Case{"self.bwt", "form a cycle (self.bwt -> self.bwt)"},
                          Case{"a.bwt", "form a cycle (a.bwt -> b.bwt -> a.bwt)"},
                          Case{"lost.bwt", "Cannot find the parent report \"nowhere.bwt\""}}) {
        TbwkReport report;
        report.EngineOptions.NewSilentMode = simSilent;
        report.LoadFromFile(dir.file(c.file));
        EXPECT_TRUE(report.Errors().join('\n').contains(c.error))
            << c.file << ": " << report.Errors().join('\n').toStdString();
        // Only the a.bwt case ends with an ancestor attached; self.bwt and lost.bwt load without
        // one.
        EXPECT_EQ(report.AncestorReport() != nullptr, QByteArray(c.file) == "a.bwt");
    }
    // Loaded from a stream, the report has no file of its own to recognise: the cycle is found
    // among the ancestors (the templates are found in the application folder).
    const QString appFolder = TbwkReport::GetApplicationFolder();
    // Restores the shared application folder on every exit from the test, so later tests find the
    // folder as it was.
    const auto restoreFolder = qScopeGuard([&] { TbwkReport::SetApplicationFolder(appFolder); });
    TbwkReport::SetApplicationFolder(dir.path());
    for (const char* file : {"self.bwt", "a.bwt"}) {
        TbwkReport report;
        report.EngineOptions.NewSilentMode = simSilent;
        // These bytes come with no file name, so the cycle can only be seen among the ancestors,
        // which are looked up in the application folder.
        bw::test::loadBytes(report, dir.read(file));
        EXPECT_TRUE(report.Errors().join('\n').contains("form a cycle"))
            << file << ": " << report.Errors().join('\n').toStdString();
    }
    // The name stays, so saving does not lose the link.
    TbwkReport lost;
    lost.EngineOptions.NewSilentMode = simSilent;
    lost.LoadFromFile(dir.file("lost.bwt"));
    // The unresolved parent name is kept as written, so a later save still carries the link.
    EXPECT_EQ(lost.ParentReport(), "nowhere.bwt");
}

TEST_F(ReportDocumentTest, AChainOfThreeAncestorsLoadsAndSavesOnlyTheChildsDifferences) {
    bw::test::TempDir dir;
    dir.write("grand.bwt", parentTemplate());
    dir.write("parent.bwt", templateText(R"(<TbwkReport ParentReport="grand.bwt">)"
                                         R"(<inherited Name="Page1"><inherited Name="Band1">)"
                                         R"(<inherited Name="Memo1" Left="20"/>)"
                                         R"(<TbwkTestMemoView Name="Memo2" Text="middle"/>)"
                                         R"(</inherited></inherited></TbwkReport>)"));
    dir.write("child.bwt", templateText(R"(<TbwkReport ParentReport="parent.bwt">)"
                                        R"(<inherited Name="Page1"><inherited Name="Band1">)"
                                        R"(<inherited Name="Memo2" Left="30"/>)"
                                        R"(<TbwkTestMemoView Name="Memo3" Text="own"/>)"
                                        R"(</inherited></inherited></TbwkReport>)"));
    TbwkReport report;
    report.EngineOptions.NewSilentMode = simSilent;
    ASSERT_TRUE(report.LoadFromFile(dir.file("child.bwt")));
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    TbwkComponent* memo1 = report.FindObject("Memo1");
    TbwkComponent* memo2 = report.FindObject("Memo2");
    TbwkComponent* memo3 = report.FindObject("Memo3");
    ASSERT_TRUE(memo1 && memo2 && memo3);
    EXPECT_DOUBLE_EQ(memo1->Left(), 20);
    EXPECT_DOUBLE_EQ(memo2->Left(), 30);
    EXPECT_TRUE(memo1->IsAncestorObject() && memo2->IsAncestorObject());
    EXPECT_FALSE(memo3->IsAncestorObject());

    const QByteArray out = bw::test::savedBytes(report);
    // Memo1's Left 20 is already set by parent.bwt, so the child writes Memo1 with no attributes
    // other than its name.
    EXPECT_EQ(elementOf(out, "Memo1"), R"(<inherited Name="Memo1"/)") << out.constData();
    EXPECT_EQ(elementOf(out, "Memo2"), R"(<inherited Name="Memo2" Left="30"/)");
    EXPECT_TRUE(elementOf(out, "Memo3").startsWith("<TbwkTestMemoView"));
    dir.write("again.bwt", out);
    TbwkReport again;
    again.EngineOptions.NewSilentMode = simSilent;
    again.LoadFromFile(dir.file("again.bwt"));
    EXPECT_EQ(bw::test::savedBytes(again), out);
}

TEST_F(ReportDocumentTest, WindowsAncestorNamesAreFoundBesideTheReport) {
    bw::test::TempDir dir;
    dir.write("parent.bwt", parentTemplate());
    QDir(dir.path()).mkdir("sub");
    dir.write("sub/parent.bwt", parentTemplate());
    // The backslash separator in the stored name is expected back as a forward slash, resolved
    // against the report's own folder.
    dir.write("sub.bwt", templateText(R"(<TbwkReport ParentReport="sub\parent.bwt"/>)"));
    TbwkReport relative;
    relative.LoadFromFile(dir.file("sub.bwt"));
    EXPECT_EQ(relative.ParentReport(), "sub/parent.bwt");
    EXPECT_NE(relative.FindObject("Memo1"), nullptr);
    dir.write("child.bwt",
              templateText(R"(<TbwkReport ParentReport="C:\Reports\parent.bwt"></TbwkReport>)"));
    TbwkReport report;
    report.LoadFromFile(dir.file("child.bwt"));
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    EXPECT_NE(report.FindObject("Memo1"), nullptr);
    EXPECT_EQ(report.ParentReport(), "C:/Reports/parent.bwt");
    // Saving rewrites the stored parent name to the bare file name, both in the object and in the
    // written file.
    report.SaveToFile(dir.file("child.bwt"));
    EXPECT_EQ(report.ParentReport(), "parent.bwt");
    EXPECT_TRUE(dir.read("child.bwt").contains(R"(ParentReport="parent.bwt")"));
}

// mine.bwt has a Band1 that clashes with the template's Band1 and whose Child points at Band2,
// plus Mine, which has no clash.
TEST_F(ReportDocumentTest, InheritFromTemplateMergesDropsOrRenamesDuplicates) {
    bw::test::TempDir dir;
    dir.write("parent.bwt", parentTemplate());
    dir.write("mine.bwt",
              templateText(R"(<TbwkReport ScriptLanguage="ZavedUvozid" )"
                           R"(ScriptText.Text="x = 1 &#39;*/"><TbwkTestPage Name="Page1">)"
                           R"(<TbwkTestMasterData Name="Band1" Height="80" Child="Band2"/>)"
                           R"(<TbwkTestMasterData Name="Band2"/>)"
                           R"(<TbwkTestMemoView Name="Mine"/></TbwkTestPage></TbwkReport>)"));
    using C = TbwkInheritConflicts;
    struct Case {
        TbwkInheritConflicts conflicts;
        std::optional<TbwkInheritConflicts> answer;
        bool made;
        const char* band1Name; // what became of my Band1
    };
    // Drop: my Band1 is gone. Rename: it becomes TestMasterData1. Ask answered with Rename: the
    // same, with one question asked. Ask with no answer: nothing is inherited and the call returns
    // false.
    for (const Case& c :
         {Case{C::Drop, {}, true, nullptr}, Case{C::Rename, {}, true, "TestMasterData1"},
          Case{C::Ask, C::Rename, true, "TestMasterData1"}, Case{C::Ask, {}, false, "Band1"}}) {
        TbwkReport report;
        report.LoadFromFile(dir.file("mine.bwt"));
        windows->conflictAnswer = c.answer;
        windows->conflictAsked = 0;
        EXPECT_EQ(report.InheritFromTemplate(dir.file("parent.bwt"), c.conflicts), c.made);
        EXPECT_EQ(windows->conflictAsked, c.conflicts == C::Ask ? 1 : 0);
        EXPECT_NE(report.FindObject("Mine"), nullptr);
        // A refused merge must leave the report untouched: no parent, no ancestor objects, and my
        // Band1 still 80 high.
        if (!c.made) {
            EXPECT_TRUE(report.ParentReport().isEmpty());
            EXPECT_EQ(report.FindObject("Memo1"), nullptr);
            EXPECT_DOUBLE_EQ(report.FindObject("Band1")->Height(), 80);
            continue;
        }
        EXPECT_EQ(report.ParentReport(), "parent.bwt");
        EXPECT_TRUE(report.FindObject("Memo1")->IsAncestorObject());
        // After any merge, Band1 is the template's band (Height 40), not mine.
        EXPECT_DOUBLE_EQ(report.FindObject("Band1")->Height(), 40); // the template's
        auto* band2 = dynamic_cast<TestBand*>(report.FindObject("Band2"));
        ASSERT_NE(band2, nullptr);
        if (c.band1Name) {
            auto* mine = dynamic_cast<TestBand*>(report.FindObject(c.band1Name));
            ASSERT_NE(mine, nullptr) << c.band1Name;
            EXPECT_DOUBLE_EQ(mine->Height(), 80);
            // The renamed band's Child reference still points at Band2.
            EXPECT_EQ(mine->Child.get(), band2); // references follow
        }
        // The template's script comes first, then a marker line, then my old script turned into
        // "//" comment lines.
        EXPECT_EQ(report.ScriptText,
                  QStringList({"begin", "end.", "//**********Script from parent report**********",
                               "//x = 1 '*/"}));
    }
    TbwkReport report;
    report.LoadFromFile(dir.file("parent.bwt"));
    // Inheriting from the template the report was itself loaded from returns false.
    EXPECT_FALSE(report.InheritFromTemplate(dir.file("parent.bwt")));

    // A template that cannot be read: the report stays as it was, with the reason in Errors.
    report.LoadFromFile(dir.file("mine.bwt"));
    EXPECT_FALSE(report.InheritFromTemplate(dir.file("none.bwt")));
    EXPECT_TRUE(report.ParentReport().isEmpty());
    EXPECT_NE(report.FindObject("Mine"), nullptr);
    EXPECT_DOUBLE_EQ(report.FindObject("Band1")->Height(), 80);
    EXPECT_TRUE(report.Errors().join('\n').contains("none.bwt"));
}

// The ancestor is saved with a password; the stub answers "pw" and counts how many times it is
// asked.
TEST_F(ReportDocumentTest, AnAncestorsPasswordIsAskedOnceForTheChild) {
    bw::test::TempDir dir;
    TbwkReport parent;
    parent.ReportOptions.Password = "pw";
    parent.SaveToFile(dir.file("parent.bwt"));
    dir.write("child.bwt", templateText(R"(<TbwkReport ParentReport="parent.bwt"/>)"));
    windows->password = QString("pw");
    TbwkReport child;
    child.LoadFromFile(dir.file("child.bwt"));
    EXPECT_EQ(windows->passwordAsked, 1);
    EXPECT_TRUE(child.Errors().isEmpty()) << child.Errors().join('\n').toStdString();
    // The child takes over the ancestor's password, and after saving and reloading it still has
    // the same one.
    EXPECT_EQ(child.ReportOptions.Password, "pw");
    // Saved and read again, the child still carries the same password.
    child.SaveToFile(dir.file("child.bwt"));
    TbwkReport again;
    again.LoadFromFile(dir.file("child.bwt"));
    EXPECT_EQ(again.ReportOptions.Password, "pw");
    EXPECT_TRUE(again.Errors().isEmpty()) << again.Errors().join('\n').toStdString();
}
