// Every text the designer shows comes from the string resources as a text, never as the
// resource's name or number: the window with its menus, toolbars and tool windows, the object
// inspector's rows, the context menus, the band captions and every dialog.
#include "inspector/InspectorFixture.h"

#include "core/PropertyRegistry.h"
#include "designer/DesignerCaptions.h"
#include "designer/TbwkDesignerOptionsForm.h"
#include "designer/code/TbwkWatchWindow.h"
#include "designer/dialogs/TbwkBandEditorForms.h"
#include "designer/dialogs/TbwkConnectionsForm.h"
#include "designer/dialogs/TbwkDataTreeForm.h"
#include "designer/dialogs/TbwkExprEditorForm.h"
#include "designer/dialogs/TbwkFormatEditorForm.h"
#include "designer/dialogs/TbwkFrameEditorForm.h"
#include "designer/dialogs/TbwkHighlightEditorForm.h"
#include "designer/dialogs/TbwkMemoEditorForm.h"
#include "designer/dialogs/TbwkPageEditorForm.h"
#include "designer/dialogs/TbwkPictureEditorForm.h"
#include "designer/dialogs/TbwkReportDataForm.h"
#include "designer/dialogs/TbwkReportEditorForm.h"
#include "designer/dialogs/TbwkReportTreeForm.h"
#include "designer/dialogs/TbwkStringsEditorForm.h"
#include "designer/dialogs/TbwkStyleEditorForm.h"
#include "designer/dialogs/TbwkSysMemoEditorForm.h"
#include "designer/dialogs/TbwkTabOrderEditorForm.h"
#include "designer/dialogs/TbwkVarEditorForm.h"
#include "designer/wizards/TbwkNewItemsForm.h"
#include "designer/wizards/TbwkStdWizardForm.h"
#include "platform/PlatformNames.h"
#include "report/model/TbwkBand.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"

#include "support/VisibleTexts.h"

#include <QMenu>
#include <QToolBar>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

// Fixture that scans the texts of the designer's widgets for resource names; every hit collects in
// scan.Findings, reported at once by expectNoFindings.
struct VisibleTextsTest : InspectorFixture {
    VisibleTextScan scan;

    // Every row of both inspector tabs, sub-rows expanded: its name, its description and its
    // value (an enumeration's own value names are values, not resource names).
    void scanInspector(const QString& where) {
        for (auto tab : {TbwkObjectInspector::Tab::Properties, TbwkObjectInspector::Tab::Events}) {
            inspector().ShowTab(tab);
            // Rows().size() is read again each pass, so rows that an expansion inserts after i are
            // reached by the same loop and expanded in turn.
            for (int i = 0; i < grid().Rows().size(); ++i) {
                TbwkPropertyItem* item = grid().Rows().at(i).item;
                if (item->SubList && !item->Expanded)
                    grid().ToggleExpanded(i);
            }
            for (int i = 0; i < grid().Rows().size(); ++i) {
                // Each row is selected so the description panel shows that row's text.
                grid().SelectRow(i);
                TbwkPropertyEditor* editor = grid().Rows().at(i).item->Editor.get();
                const QString at = where + u'.' + editor->DisplayName();
                scan.Text(at + QStringLiteral(" (name)"), editor->DisplayName());
                // The description comes as HTML and is scanned as plain text.
                const QString description =
                    QTextDocumentFragment::fromHtml(inspector().Description().text()).toPlainText();
                scan.Text(at + QStringLiteral(" (description)"), description);
                // A description holding "prop" plus the row's own name is reported directly: it
                // shows a resource key in place of its text.
                if (description.contains(QStringLiteral("prop") + editor->DisplayName()))
                    scan.Findings << at + QStringLiteral(" (description): ") + description;
                // Numbers are the values of numeric properties.
                const QString value = editor->ValueText();
                bool number = false;
                value.toDouble(&number);
                // Numbers and the enumeration's own value names are skipped; anything else is
                // scanned as a value, which the predicate judges apart from captions.
                if (!number && !editor->Property().ElementNames.contains(value))
                    scan.Text(at + QStringLiteral(" (value)"), value, TextKind::Value);
            }
        }
        // Last, the inspector widget's own texts.
        scan.Widget(&inspector());
    }

    // All findings are printed on failure, one per line.
    void expectNoFindings() {
        EXPECT_TRUE(scan.Findings.isEmpty()) << scan.Findings.join('\n').toStdString();
    }
};

} // namespace

// The predicate: names of key shape that the resource tables define; words of the script
// language, values and plain numbers are not names.
TEST(VisibleTextPredicate, FindsResourceNamesOnly) {
    // Each case gives a text, how it is shown, and the resource names ResourceNamesIn must find in
    // it, in order.
    struct Case {
        const char* text;
        TextKind kind;
        QStringList names;
    };
    // The cases include two names in one text, an ampersand dropped from "&5900", "1" as a name in
    // a caption but not as a value, "100" a name as a value while "10" and "100%" are not, and no
    // names inside non-Latin text, script signatures, object names or unknown prop names.
    const Case cases[] = {
        {"oiProp", TextKind::Caption, {"oiProp"}},
        {"propColor.TFont", TextKind::Caption, {"propColor.TFont"}},
        {"dtNoData.\n\ndtNoData1", TextKind::Caption, {"dtNoData", "dtNoData1"}},
        {"2101", TextKind::Caption, {"2101"}},
        {"&5900", TextKind::Caption, {"5900"}},
        {"1", TextKind::Caption, {"1"}},
        {"1", TextKind::Value, {}},
        {"10", TextKind::Value, {}},
        {"100%", TextKind::Value, {}},
        {"100", TextKind::Value, {"100"}},
        {"页 2101", TextKind::Caption, {}},
        {"SVarRequired", TextKind::Caption, {"SVarRequired"}},
        {"Copy(S: String; Index, Count: Integer): String", TextKind::Value, {}},
        {"Date", TextKind::Value, {}},
        {"propNoSuchThing", TextKind::Caption, {}},
        {"haCenter", TextKind::Value, {}},
        {"Memo1", TextKind::Caption, {}},
        {"属性", TextKind::Caption, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourceNamesIn(QString::fromUtf8(c.text), c.kind), c.names) << c.text;
}

// The main window and the three tool windows are scanned, then every toolbar title must differ
// from the listed English words.
TEST_F(VisibleTextsTest, TheWindowMenusToolbarsAndToolWindowsShowTexts) {
    form->resize(1200, 900);
    scan.Widget(form.get());
    scan.Widget(&form->DataTree());
    scan.Widget(&form->ReportTree());
    scan.Widget(&form->WatchWindow());
    expectNoFindings();

    QStringList titles;
    for (const QToolBar* bar : form->findChildren<QToolBar*>())
        titles << bar->windowTitle();
    for (const char* english : {"Standard", "Palette", "Text", "Frame"})
        EXPECT_FALSE(titles.contains(QString::fromLatin1(english))) << english;
}

// The inspector is scanned for every object, a group header added among them, then with nothing
// selected and for the report itself; the first tab must show the text of "oiProp", not the key.
TEST_F(VisibleTextsTest, TheInspectorShowsDescriptionsAndValuesOfEveryObject) {
    addBand("TbwkGroupHeader", 400);
    for (TbwkComponent* c : report->AllObjects()) {
        select({c});
        scanInspector(c->Name());
    }
    form->Workspace().Select({});
    // Select({}) is followed by SelectionChanged so the inspector follows the empty selection.
    form->Workspace().SelectionChanged();
    scanInspector(QStringLiteral("(nothing selected)"));
    inspector().Inspect({report.get()});
    scanInspector(QStringLiteral("Report"));
    expectNoFindings();
    EXPECT_EQ(inspector().Tabs().tabText(0), Resources().Get("oiProp"));
    EXPECT_NE(inspector().Tabs().tabText(0), "oiProp");
}

// Seven more band kinds are added so that each gets its own context menu, scanned action by
// action.
TEST_F(VisibleTextsTest, ContextMenusOfEveryKindOfObjectShowTexts) {
    for (const char* band : {"TbwkGroupHeader", "TbwkHeader", "TbwkPageHeader", "TbwkPageFooter",
                             "TbwkColumnHeader", "TbwkReportSummary", "TbwkDetailData"})
        addBand(band, 500);
    for (TbwkComponent* c : report->AllObjects()) {
        select({c});
        std::unique_ptr<QMenu> menu(form->CreateContextMenu(nullptr));
        scan.Actions(c->Name(), menu->actions());
    }
    expectNoFindings();
}

// The caption strip of a band starts with the band's own type name.
TEST_F(VisibleTextsTest, BandCaptionsNameTheBandType) {
    // Each band class is made as a probe owned here; its type name is scanned, must differ from
    // its description, and must be unlike every other class's name.
    QSet<QString> names;
    for (const ClassInfo* cls : BandClasses()) {
        std::unique_ptr<TbwkComponent> probe(static_cast<TbwkComponent*>(cls->Create(nullptr)));
        auto* band = dynamic_cast<TbwkBand*>(probe.get());
        ASSERT_NE(band, nullptr) << cls->Name.toStdString();
        const QString name = BandTypeName(*band);
        scan.Text(cls->Name, name);
        EXPECT_NE(name, band->GetDescription()) << cls->Name.toStdString();
        names.insert(name);
    }
    expectNoFindings();
    EXPECT_EQ(names.size(), BandClasses().size()) << "each band type has a name of its own";
    auto* title = dynamic_cast<TbwkBand*>(addBand("TbwkReportTitle", 0));
    ASSERT_NE(title, nullptr);
    // A newly added report title and the loaded Band3 show the expected names.
    EXPECT_EQ(BandTypeName(*title), QString::fromUtf8("报表标题"));
    EXPECT_EQ(BandTypeName(*static_cast<TbwkBand*>(object("Band3"))), QString::fromUtf8("主数据"));
}

// Each dialog is built from objects of the loaded report and its texts are scanned; the two editor
// modes, both evaluate modes with a stub that returns empty text, and both options forms each make
// one dialog.
TEST_F(VisibleTextsTest, EveryDialogShowsTexts) {
    auto* group = static_cast<TbwkGroupHeader*>(addBand("TbwkGroupHeader", 400));
    auto* memo = dynamic_cast<TbwkMemoView*>(object("Memo2"));
    ASSERT_NE(memo, nullptr);
    TbwkDataBand* dataBand = nullptr;
    for (TbwkComponent* c : report->AllObjects())
        if (!dataBand)
            dataBand = dynamic_cast<TbwkDataBand*>(c);
    ASSERT_NE(dataBand, nullptr);
    // A default picture view whose empty picture feeds the picture editor.
    const TbwkPictureView picture;

    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<TbwkGroupEditorForm>(*group, *report));
    dialogs.push_back(std::make_unique<TbwkDataBandEditorForm>(*dataBand, *report));
    dialogs.push_back(std::make_unique<TbwkConnectionEditForm>(TbwkConnection{}));
    dialogs.push_back(std::make_unique<TbwkConnectionsForm>());
    dialogs.push_back(std::make_unique<TbwkDataTreeForm>(*report));
    dialogs.push_back(std::make_unique<TbwkExprEditorForm>(QString(), *report));
    dialogs.push_back(std::make_unique<TbwkFormatEditorForm>(memo->DisplayFormat()));
    dialogs.push_back(std::make_unique<TbwkFrameEditorForm>());
    dialogs.push_back(std::make_unique<TbwkHighlightEditorForm>(memo->Highlight()));
    dialogs.push_back(std::make_unique<TbwkMemoEditorForm>(*form, *memo));
    dialogs.push_back(std::make_unique<TbwkPageEditorForm>(page(), TbwkDesignerUnits::Centimetres));
    dialogs.push_back(std::make_unique<TbwkPictureEditorForm>(picture.Picture()));
    dialogs.push_back(std::make_unique<TbwkReportDataForm>(*report));
    dialogs.push_back(
        std::make_unique<TbwkReportDataForm>(*report, TbwkReportDataChoice::Connection));
    dialogs.push_back(std::make_unique<TbwkReportEditorForm>(*report, dir.path(), QStringList()));
    dialogs.push_back(std::make_unique<TbwkReportTreeForm>(*report));
    dialogs.push_back(std::make_unique<TbwkStringsEditorForm>(QStringList{"a"}));
    dialogs.push_back(std::make_unique<TbwkStyleEditorForm>(report->Styles(), form.get()));
    for (auto mode : {TbwkSysMemoMode::AllKinds, TbwkSysMemoMode::AggregateOnly})
        dialogs.push_back(
            std::make_unique<TbwkSysMemoEditorForm>(QString(), mode, QStringList(), *report));
    dialogs.push_back(std::make_unique<TbwkTabOrderEditorForm>(page()));
    dialogs.push_back(std::make_unique<TbwkVarEditorForm>(*report));
    for (auto mode : {TbwkEvaluateMode::Evaluate, TbwkEvaluateMode::Watch})
        dialogs.push_back(
            std::make_unique<TbwkEvaluateForm>(mode, [](const QString&) { return QString(); }));
    dialogs.push_back(std::make_unique<TbwkWatchWindow>());
    dialogs.push_back(std::make_unique<TbwkDesignerOptionsForm>(form->Settings(), false));
    dialogs.push_back(std::make_unique<TbwkDesignerOptionsForm>(form->Settings(), true));
    dialogs.push_back(std::make_unique<TbwkNewItemsForm>(*form));
    for (const auto& dialog : dialogs)
        scan.Widget(dialog.get());
    // The dialogs are destroyed here, before the wizards run, since they were given objects of the
    // report that the wizards clear.
    dialogs.clear();
    // The wizards clear the report: last.
    for (auto kind : {TbwkReportKind::Standard, TbwkReportKind::DotMatrix}) {
        TbwkStdWizardForm wizard(*form, kind);
        scan.Widget(&wizard);
    }
    expectNoFindings();
}

// The new-items dialog's tabs are Chinese like the rest of the designer.
TEST_F(VisibleTextsTest, TheNewItemsTabsAreChinese) {
    // Exactly two tabs, with the expected texts in order.
    TbwkNewItemsForm items(*form);
    const auto* tabs = items.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("项目"));
    EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("从模板"));
}

// A system colour kept in the older form (top bit and index, -2147483640 for the window text
// colour) shows by its name; other colours by name or number as the colour editor writes them.
TEST_F(VisibleTextsTest, ColoursShowSystemColourNames) {
    // -2147483640 is 0x80000008, top bit plus index 8; 0xFF000008 gives the same name. A top-bit
    // value the function has no name for falls back to its signed decimal number.
    EXPECT_EQ(platform::ColorToText(-2147483640), "clWindowText");
    EXPECT_EQ(platform::ColorToText(int32_t(0xFF000008u)), "clWindowText");
    EXPECT_EQ(platform::ColorToText(int32_t(0x8000000Fu)), "clBtnFace");
    EXPECT_EQ(platform::ColorToText(0x0000FF), "clRed");
    EXPECT_EQ(platform::ColorToText(123456), "123456");
    EXPECT_EQ(platform::ColorToText(int32_t(0x800000FEu)), QString::number(int32_t(0x800000FEu)));

    // Through the inspector: the voucher's texts keep their font colour in the older form.
    auto* memo = dynamic_cast<TbwkMemoView*>(object("Memo3"));
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->Font()->Color(), -2147483640);
    select({memo});
    QString shown;
    for (int i = 0; i < grid().Rows().size(); ++i)
        if (grid().Rows().at(i).item->Editor->DisplayName() == "Font") {
            if (!grid().Rows().at(i).item->Expanded)
                grid().ToggleExpanded(i);
            // The inner loop stops at the first row back at level 0, the end of Font's sub-rows;
            // Color is selected so the value field shows its text.
            for (int j = i + 1; j < grid().Rows().size() && grid().Rows().at(j).level > 0; ++j)
                if (grid().Rows().at(j).item->Editor->DisplayName() == "Color") {
                    grid().SelectRow(j);
                    shown = grid().ValueField().text();
                }
        }
    EXPECT_EQ(shown, "clWindowText");
}
