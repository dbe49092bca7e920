// The workspace's context menu: the component editor's check items and what each switches.
#include "InspectorFixture.h"

#include "core/PropertyRegistry.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkComponent.h"
#include "report/persist/ReportClasses.h"
#include "report/views/TbwkMemoView.h"

#include <QAction>
#include <QMenu>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

struct ContextMenuTest : InspectorFixture {
    std::unique_ptr<QMenu> menu;
    // The fixture's unique_ptr holds the menu, so each call frees the previous menu. Any item
    // pointer taken from an earlier menu must be looked up again after reopening.
    void openMenu() { menu.reset(form->CreateContextMenu(nullptr)); }
    // Searches by objectName, which holds the item's resource name and not its visible text.
    // Returns nullptr when the current menu lacks the item, so callers check before dereferencing.
    // openMenu must have run first, since this reads the menu's actions.
    QAction* item(const QString& resourceName) {
        for (QAction* a : menu->actions())
            if (a->objectName() == resourceName)
                return a;
        return nullptr;
    }
    // Opens the menu and chooses an item; false when the menu has no such item.
    bool choose(const QString& resourceName) {
        // A new menu is built on every choice, so the item found and its check mark reflect the
        // values as they stand just before this choice.
        openMenu();
        QAction* a = item(resourceName);
        if (!a)
            return false;
        a->trigger();
        return true;
    }
    // Reads the property through the class's type info and returns its ordinal, so booleans
    // compare as 0/1 and enumerations by position. FindProperty's result is dereferenced without a
    // check, so the name must exist on the component's class.
    int64_t ordinal(TbwkComponent* c, const char* property) {
        return c->classInfo()->FindProperty(QString::fromLatin1(property))->Read(c).ordinal();
    }
};

// Every item of the text objects' menu switches its property on (checked) and off again.
TEST_F(ContextMenuTest, EveryMemoItemSwitchesItsProperty) {
    auto* memo = object("Memo2");
    select({memo});
    // Each row pairs an item's resource name with the property it switches and the ordinal that
    // counts as on. StretchMode and ShiftMode each appear twice, with 1 and 2 as different on
    // values of one property.
    struct Item {
        const char* caption;
        const char* property;
        int64_t on;
    };
    for (const Item& i :
         {Item{"mvAutoWidth", "AutoWidth", 1}, Item{"mvWWrap", "WordWrap", 1},
          Item{"mvSuppress", "SuppressRepeated", 1}, Item{"mvHideZ", "HideZeros", 1},
          Item{"mvExpr", "AllowExpressions", 1}, Item{"mvHTML", "AllowHTMLTags", 1},
          Item{"mvStretch", "StretchMode", 1}, Item{"mvStretchToMax", "StretchMode", 2},
          Item{"mvShift", "ShiftMode", 1}, Item{"mvShiftOver", "ShiftMode", 2},
          Item{"mvVisible", "Visible", 1}, Item{"mvPrintable", "Printable", 1}}) {
        // The starting state decides the expected result. For mvStretchToMax with StretchMode at
        // 0, wasOn is false, so the choice must set 2. Had StretchMode already been 2, the choice
        // must set 0.
        const bool wasOn = ordinal(memo, i.property) == i.on;
        ASSERT_TRUE(choose(i.caption)) << i.caption;
        EXPECT_EQ(ordinal(memo, i.property), wasOn ? 0 : i.on) << i.caption;
        // The menu is reopened so the check mark is read from a menu built after the change.
        openMenu();
        EXPECT_EQ(item(i.caption)->isChecked(), !wasOn) << i.caption;
        // The second choice switches back. Only whether the value equals the on value is compared,
        // not the exact starting ordinal.
        ASSERT_TRUE(choose(i.caption));
        EXPECT_EQ(ordinal(memo, i.property) == i.on, wasOn) << i.caption;
    }
    // After twelve pairs of switches the form must count as modified, even though each property
    // ends in its starting on/off state.
    EXPECT_TRUE(form->Modified());
}

// With several memos selected, the first memo's state decides the direction. The protected memo
// keeps both its WordWrap and its lines through the switch and the clear item.
TEST_F(ContextMenuTest, TwoMemosFollowTheFirstAndAProtectedOneKeepsItsSetting) {
    auto* first = static_cast<TbwkMemoView*>(object("Memo2"));
    auto* second = static_cast<TbwkMemoView*>(object("Memo3"));
    auto* locked = static_cast<TbwkMemoView*>(object("Memo4"));
    first->WordWrap = true;
    second->WordWrap = false;
    locked->WordWrap = true;
    locked->Memo = QStringList{"keep"};
    locked->SetRestrictions(rfDontModify);
    select({first, second, locked});
    // Because the first memo starts on, every modifiable memo is switched off, including the
    // second, which was already off. The memos do not toggle independently.
    ASSERT_TRUE(choose("mvWWrap"));
    EXPECT_FALSE(first->WordWrap);
    EXPECT_FALSE(second->WordWrap);
    EXPECT_TRUE(locked->WordWrap);
    // mvClear empties the lines of the modifiable memos; the memo with rfDontModify keeps its
    // single line.
    ASSERT_TRUE(choose("mvClear"));
    EXPECT_TRUE(first->Memo.isEmpty());
    EXPECT_EQ(locked->Memo, QStringList{"keep"});
}

// Band items need a selection of exactly one band. A mixed selection led by a band shows neither
// band items nor memo items.
TEST_F(ContextMenuTest, BandItemsShowForASingleBandOnly) {
    auto* band = object("Band3");
    select({band, object("Memo2")});
    openMenu();
    EXPECT_EQ(item("bvPrintIfEmpty"), nullptr);
    EXPECT_EQ(item("mvWWrap"), nullptr) << "the first object is the band";
    select({band});
    openMenu();
    for (const char* caption :
         {"mvStretch", "bvSplit", "bvKeepChild", "bvPrintChild", "bvStartPage", "bvPrintIfEmpty",
          "bvFooterAfterEach", "bvKeepDetail", "bvKeepFooter", "bvKeepHeader"})
        EXPECT_NE(item(caption), nullptr) << caption;
    // The visible text differs from the object name; item lookup always goes by objectName.
    EXPECT_EQ(item("bvKeepHeader")->text(), "表头与数据同页");
    // One choice is expected to give 1, so this band starts with KeepFooter off.
    ASSERT_TRUE(choose("bvKeepFooter"));
    EXPECT_EQ(ordinal(band, "KeepFooter"), 1);
}

// Switching ResetPageNumbers on must also turn StartNewPage on. This is seen as the bvStartPage
// check mark in a menu opened after the choice.
TEST_F(ContextMenuTest, ResettingPageNumbersAlsoStartsANewPage) {
    TbwkComponent* header = addBand("TbwkGroupHeader", 400);
    select({header});
    ASSERT_EQ(ordinal(header, "StartNewPage"), 0);
    ASSERT_TRUE(choose("bvResetPageNo"));
    EXPECT_EQ(ordinal(header, "ResetPageNumbers"), 1);
    openMenu();
    EXPECT_TRUE(item("bvStartPage")->isChecked());
}

// Page headers get bvOnFirst and page footers get bvOnLast, without the split, new-page or stretch
// items that other bands show.
TEST_F(ContextMenuTest, PageHeadersAndFootersOfferTheirOwnItems) {
    TbwkComponent* header = addBand("TbwkPageHeader", 400);
    select({header});
    openMenu();
    EXPECT_NE(item("bvOnFirst"), nullptr);
    EXPECT_EQ(item("bvSplit"), nullptr);
    EXPECT_EQ(item("bvStartPage"), nullptr);
    TbwkComponent* footer = addBand("TbwkPageFooter", 450);
    select({footer});
    openMenu();
    EXPECT_NE(item("bvOnLast"), nullptr);
    EXPECT_EQ(item("mvStretch"), nullptr) << "page footers have only their two items";
    // Reading the starting value keeps the test independent of the new footer's default: 0 becomes
    // 1, and any nonzero value becomes 0.
    const int64_t before = ordinal(footer, "PrintOnLastPage");
    ASSERT_TRUE(choose("bvOnLast"));
    EXPECT_EQ(ordinal(footer, "PrintOnLastPage"), before ? 0 : 1);
}

// Clipboard, delete, select-all and z-order commands stay in the menu for a memo; AddChildBand
// appears only once a band is selected.
TEST_F(ContextMenuTest, TheMenuKeepsTheClipboardAndOrderCommands) {
    select({object("Memo2")});
    openMenu();
    for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditDelete", "EditSelectAll",
                             "EditBringToFront", "EditSendToBack"})
        EXPECT_NE(item(name), nullptr) << name;
    EXPECT_EQ(item("AddChildBand"), nullptr);
    select({object("Band3")});
    openMenu();
    EXPECT_NE(item("AddChildBand"), nullptr);
}

} // namespace

namespace {

// Every switch of the other editors: an object of the class, the item, the property and its
// "on" value; choosing the item twice switches the property on and off again.
TEST_F(ContextMenuTest, EveryOtherEditorItemSwitchesItsProperty) {
    // Same shape as the memo rows, plus the class to create. mvStretch switches Stretched on
    // pictures and column headers but StretchMode on memos, so one item name can switch different
    // properties by class.
    struct Item {
        const char* className;
        const char* caption;
        const char* property;
        int64_t on;
    };
    const Item items[] = {
        {"TbwkLineView", "lvDiagonal", "Diagonal", 1},
        {"TbwkPictureView", "pvAutoSize", "AutoSize", 1},
        {"TbwkPictureView", "mvStretch", "Stretched", 1},
        {"TbwkPictureView", "pvCenter", "Center", 1},
        {"TbwkPictureView", "pvAspect", "KeepAspectRatio", 1},
        {"TbwkSubreport", "srParent", "PrintOnParent", 1},
        {"TbwkBarCodeView", "bcCalcChecksum", "CalcCheckSum", 1},
        {"TbwkBarCodeView", "bcShowText", "ShowText", 1},
        {"TbwkBarCodeView", "mvPrintable", "Printable", 1},
        {"TbwkShapeView", "mvShift", "ShiftMode", 1},
        {"TbwkMasterData", "bvPrintIfEmpty", "PrintIfDetailEmpty", 1},
        {"TbwkMasterData", "bvFooterAfterEach", "FooterAfterEach", 1},
        {"TbwkMasterData", "bvKeepDetail", "KeepTogether", 1},
        {"TbwkMasterData", "bvKeepHeader", "KeepHeader", 1},
        {"TbwkMasterData", "bvSplit", "AllowSplit", 1},
        {"TbwkMasterData", "bvStartPage", "StartNewPage", 1},
        {"TbwkHeader", "bvReprint", "ReprintOnNewPage", 1},
        {"TbwkGroupHeader", "bvKeepGroup", "KeepTogether", 1},
        {"TbwkGroupHeader", "bvDrillDown", "DrillDown", 1},
        {"TbwkReportTitle", "bvPrintChild", "PrintChildIfInvisible", 1},
        {"TbwkReportTitle", "bvKeepChild", "KeepChild", 1},
        {"TbwkColumnHeader", "mvStretch", "Stretched", 1},
    };
    // Tops grow by 30 for every row, band or not, so band tops are 400 plus 30 times the row
    // index. For example, the first TbwkMasterData row, index 10, sits at 700. Distinct tops keep
    // the new bands from overlapping.
    double top = 400;
    for (const Item& i : items) {
        // The assertion ends the test on an unregistered class name before Create is called on a
        // null class.
        const ClassInfo* cls = FindReportClass(QString::fromLatin1(i.className));
        ASSERT_NE(cls, nullptr) << i.className;
        auto* c = static_cast<TbwkComponent*>(cls->Create(report.get()));
        // Bands are placed on Page1 and every other object inside Band3, where its bounds start at
        // 5,5.
        c->SetParent(cls->InheritsFrom(QStringLiteral("TbwkBand")) ? object("Page1")
                                                                   : object("Band3"));
        c->CreateUniqueName();
        // Only bands use the growing top; objects inside Band3 all share top 5.
        c->SetBounds(5, cls->InheritsFrom(QStringLiteral("TbwkBand")) ? top : 5, 40, 20);
        top += 30;
        // Re-setting the current page after adding makes the new object part of the shown page
        // before the selection names it.
        form->SetCurrentPage(form->CurrentPage());
        select({c});
        // As in the memo test, the expectation depends on the starting state, so a class whose
        // default is already on is switched off and back on.
        const bool wasOn = ordinal(c, i.property) == i.on;
        ASSERT_TRUE(choose(i.caption)) << i.className << " " << i.caption;
        EXPECT_EQ(ordinal(c, i.property) == i.on, !wasOn) << i.className << " " << i.caption;
        ASSERT_TRUE(choose(i.caption));
        EXPECT_EQ(ordinal(c, i.property) == i.on, wasOn) << i.className << " " << i.caption;
    }
}

} // namespace
