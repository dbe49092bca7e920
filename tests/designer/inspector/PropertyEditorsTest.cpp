// The property editors' texts and the registry's lookup rules.
#include "InspectorFixture.h"

#include "core/PropertyRegistry.h"
#include "designer/DesignerRegistry.h"
#include "designer/inspector/PropertyEditors.h"
#include "designer/inspector/ReportPropertyEditors.h"
#include "platform/PlatformNames.h"
#include "report/persist/ReportClasses.h"
#include "report/views/TbwkMemoView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

using PropertyEditorsTest = InspectorFixture;

// A registry entry for a type alone is replaced by one registered earlier; an entry for a class
// of the object and the name ends the search whatever the type; an empty editor hides.
TEST_F(PropertyEditorsTest, TheRegistryLookupFollowsItsOrderRules) {
    // In a fresh registry the lookup returns no value at all; this differs from a found but empty
    // factory, which hides the row.
    TbwkDesignerRegistry r;
    const ClassInfo& memo = TbwkMemoView::staticClassInfo();
    const PropertyInfo& wordWrap = *memo.FindProperty(u"WordWrap");
    const PropertyInfo& hAlign = *memo.FindProperty(u"HAlign");
    EXPECT_FALSE(r.FindPropertyEditor(wordWrap, memo).has_value()) << "nothing registered";
    r.RegisterPropertyEditor("Boolean", nullptr, EditorFactory<TbwkBooleanEditor>());
    r.RegisterPropertyEditor("Boolean", nullptr, EditorFactory<TbwkStringEditor>());
    auto found = r.FindPropertyEditor(wordWrap, memo);
    ASSERT_TRUE(found && *found);
    // The found factory is called with the form to build an editor, and the dynamic_cast checks
    // which class it built.
    EXPECT_NE(dynamic_cast<TbwkBooleanEditor*>((*found)(*form).get()), nullptr)
        << "the earlier type entry wins";
    const ClassInfo* view = FindReportClassFamily(u"TbwkCustomMemoView");
    // The names are given as one string separated by a semicolon and a space; afterwards both
    // HAlign and WordWrap are found with an empty factory, even though WordWrap's type has an
    // editor registered.
    r.HideProperties(*view, "HAlign; WordWrap");
    found = r.FindPropertyEditor(wordWrap, memo);
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found) << "an ancestor's hidden name hides it";
    found = r.FindPropertyEditor(hAlign, memo);
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
    // An event property still returns a value with no editor registered for it, and that value is
    // empty, so the event gets no row.
    const PropertyInfo& event = *memo.FindProperty(u"OnBeforePrint");
    EXPECT_TRUE(r.FindPropertyEditor(event, memo).has_value());
    EXPECT_FALSE(*r.FindPropertyEditor(event, memo)) << "no event editor registered: hidden";
}

// Each editor's text for a value and what typing that text stores.
TEST_F(PropertyEditorsTest, ValueTextsRoundTrip) {
    auto* memo = static_cast<TbwkMemoView*>(object("Memo2"));
    select({memo});
    struct Case {
        const char* property;
        const char* typed;
        const char* shown;
    };
    // Typed text is trimmed and a comma is taken as the decimal point (2,5 shows as 2.5); a cursor
    // number that has a name shows the name, and one without a name stays a number; booleans show
    // capitalised; an empty style stays empty.
    for (const Case& c :
         {Case{"GapX", " 2,5 ", "2.5"}, Case{"Rotation", "90", "90"},
          Case{"Cursor", "crHandPoint", "crHandPoint"}, Case{"Cursor", "-3", "crCross"},
          Case{"Cursor", "77", "77"}, Case{"ShowHint", "true", "True"},
          Case{"URL", "http://x", "http://x"}, Case{"Style", "", ""}}) {
        ASSERT_TRUE(type(c.property, c.typed)) << c.property << " " << c.typed;
        EXPECT_EQ(shownValue(c.property), c.shown) << c.property << " " << c.typed;
    }
    // Expanding Font exposes Charset, whose default value shows as its constant name.
    ASSERT_TRUE(inspector().SelectProperty("Font"));
    grid().ToggleExpanded(grid().CurrentRow());
    for (const auto& row : grid().Rows())
        if (row.level == 1 && row.item->Editor->DisplayName() == "Charset")
            EXPECT_EQ(row.item->Editor->ValueText(), "DEFAULT_CHARSET");
}

TEST(PlatformNames, ShortcutsModalResultsAndCharacterSets) {
    using namespace bw::platform;
    // ShortcutToText writes the modifiers in the order Shift, Ctrl, Alt, whatever order they were
    // combined in; TextToShortcut reads them case-insensitively in any order, and an unknown key
    // gives 0.
    EXPECT_EQ(ShortcutToText(scCtrl | 'A'), "Ctrl+A");
    EXPECT_EQ(ShortcutToText(scShift | scCtrl | 0x70), "Shift+Ctrl+F1");
    EXPECT_EQ(ShortcutToText(scShift | scAlt | 0x08), "Shift+Alt+BkSp");
    EXPECT_EQ(TextToShortcut("ctrl+shift+f1"), scShift | scCtrl | 0x70);
    EXPECT_EQ(TextToShortcut("Ctrl+Nothing"), 0);
    // Modal results without a name print as their number; an empty text reads as 0, and unknown
    // text is refused.
    EXPECT_EQ(ModalResultToText(10), "mrYesToAll");
    EXPECT_EQ(ModalResultToText(11), "11");
    EXPECT_EQ(TextToModalResult("MROK"), 1);
    EXPECT_EQ(TextToModalResult(""), 0);
    EXPECT_FALSE(TextToModalResult("maybe"));
    EXPECT_EQ(CharsetToText(134), "GB2312_CHARSET");
    // A $ prefix reads as hexadecimal.
    EXPECT_EQ(TextToColor("$FF"), 0xFF);
    EXPECT_EQ(ColorToText(0x1FFFFFFF), "clNone");
}

TEST_F(PropertyEditorsTest, TheShortcutListHasNoneAndTheUsualShortcuts) {
    TbwkShortcutEditor editor(*form);
    editor.ValueList();
    // ValueList fills Values, and the fixed positions pin the list's order: (None) first, the Ctrl
    // letters from index 1, the Ctrl+Alt letters from 27, F1 at 53 and Shift+Alt+BkSp last, 109
    // entries in all.
    ASSERT_EQ(editor.Values().size(), 109);
    EXPECT_EQ(editor.Values().first(), "(None)");
    EXPECT_EQ(editor.Values().at(1), "Ctrl+A");
    EXPECT_EQ(editor.Values().at(27), "Ctrl+Alt+A");
    EXPECT_EQ(editor.Values().at(53), "F1");
    EXPECT_EQ(editor.Values().last(), "Shift+Alt+BkSp");
}

TEST_F(PropertyEditorsTest, AClickBesideTheColumnLineTogglesABoolean) {
    auto* memo = static_cast<TbwkMemoView*>(object("Memo2"));
    select({memo});
    ASSERT_TRUE(inspector().SelectProperty("WordWrap"));
    const bool before = memo->WordWrap;
    const int row = grid().CurrentRow();
    // Another row is made current first, so the click has to both select the WordWrap row and
    // toggle it.
    grid().SelectRow(0);
    // Six pixels right of the split line lands in the value column; three pixels below the row's
    // top, corrected by the scroll offset, lands inside that row.
    const QPoint at(grid().Split() + 6,
                    row * grid().RowHeight() + 3 - grid().verticalScrollBar()->value());
    QMouseEvent press(QEvent::MouseButtonPress, at, grid().viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid().viewport(), &press);
    EXPECT_EQ(memo->WordWrap, !before);
    EXPECT_EQ(grid().CurrentRow(), row);
}

// With two memos selected, the Font sub-rows belong to both, so one typed size reaches each memo.
TEST_F(PropertyEditorsTest, TwoMemosShareTheirFontRowsAndTypingChangesBoth) {
    auto* first = static_cast<TbwkMemoView*>(object("Memo2"));
    auto* second = static_cast<TbwkMemoView*>(object("Memo3"));
    select({first, second});
    ASSERT_TRUE(inspector().SelectProperty("Font"));
    grid().ToggleExpanded(grid().CurrentRow());
    int sizeRow = -1;
    // The loop has no break, so it keeps the last level-1 Size row, not the first.
    for (int i = 0; i < grid().Rows().size(); ++i)
        if (grid().Rows().at(i).level == 1 &&
            grid().Rows().at(i).item->Editor->DisplayName() == "Size")
            sizeRow = i;
    ASSERT_GE(sizeRow, 0);
    grid().SelectRow(sizeRow);
    grid().ValueField().setText("20");
    ASSERT_TRUE(grid().ApplyText());
    EXPECT_EQ(first->Font()->Size(), 20);
    EXPECT_EQ(second->Font()->Size(), 20);
}

TEST_F(PropertyEditorsTest, PaintingTheGridDrawsEveryKindOfRow) {
    select({object("Memo2")});
    // Each of these rows that the memo has is expanded, to bring sub-rows and set elements into
    // the drawing; if SelectProperty fails, that row is skipped.
    for (const char* expand : {"Font", "Frame", "Restrictions"})
        if (inspector().SelectProperty(expand))
            grid().ToggleExpanded(grid().CurrentRow());
    // A tall grid lets every row be drawn; the test checks only that rendering runs and yields an
    // image, once normally and once while the inspector is locked.
    grid().resize(400, 3000);
    QImage image(grid().viewport()->size(), QImage::Format_RGB32);
    grid().viewport()->render(&image);
    EXPECT_FALSE(image.isNull());
    inspector().Lock();
    grid().viewport()->render(&image);
    inspector().Unlock();
}

} // namespace
