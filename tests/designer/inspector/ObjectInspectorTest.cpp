// The object inspector on the voucher template: rows, typed values, lists, units, errors.
#include "InspectorFixture.h"

#include "core/Error.h"
#include "designer/inspector/TbwkPropertyEditor.h"
#include "report/model/TbwkBand.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

using ObjectInspectorTest = InspectorFixture;

// Selecting one memo lists its top-level rows, and they are compared with a case-insensitive sort
// of themselves, so the grid must order rows ignoring case; the chooser names the object as its
// name, a colon and its class name.
TEST_F(ObjectInspectorTest, ASingleMemoShowsItsSortedPropertiesAndTheChooserNamesIt) {
    select({object("Memo2")});
    const QStringList names = rowNames();
    EXPECT_TRUE(names.contains("Name"));
    EXPECT_FALSE(names.contains("OnBeforePrint")) << "events live on their own tab";
    EXPECT_FALSE(names.contains("GroupIndex")) << "hidden for report components";
    EXPECT_FALSE(names.contains("FirstParaBreak"));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(inspector().Chooser().currentText(), "Memo2: TbwkMemoView");
}

// A picture is added to Band3 so that objects of two different classes are selected; only rows
// that both classes have and that allow several objects stay, so per-object rows such as Name and
// Memo drop out.
TEST_F(ObjectInspectorTest, AMemoAndAPictureShareOnlyMultiSelectRowsAndTypingWritesBoth) {
    auto* band = object("Band3");
    auto* picture = new TbwkPictureView(report.get());
    picture->SetParent(band);
    picture->CreateUniqueName();
    picture->SetBounds(10, 10, 50, 50);
    form->SetCurrentPage(form->CurrentPage()); // the workspace takes the new object
    select({object("Memo2"), picture});
    const QStringList names = rowNames();
    EXPECT_FALSE(names.contains("Name"));
    EXPECT_FALSE(names.contains("Memo"));
    EXPECT_TRUE(names.contains("Left"));
    EXPECT_TRUE(names.contains("Frame"));
    // With more than one object selected the chooser has no current entry, so its index is -1.
    EXPECT_EQ(inspector().Chooser().currentIndex(), -1);
    // With pixels as the unit, the typed 40 is stored as it is, with no conversion.
    form->SetUnits(TbwkDesignerUnits::Pixels);
    ASSERT_TRUE(type("Left", "40"));
    EXPECT_EQ(object("Memo2")->Left(), 40);
    EXPECT_EQ(picture->Left(), 40);
    EXPECT_TRUE(form->Modified());
    // Saving and reloading proves that the typed value reached the report model and is written
    // out, not only shown.
    auto reloaded = saveAndReload();
    EXPECT_EQ(reloaded->FindObject("Memo2")->Left(), 40);
}

TEST_F(ObjectInspectorTest, PositionsShowInTheDesignersUnits) {
    auto* memo = object("Memo2");
    // 96 pixels is one inch, so the same position shows as 2.54 in centimetres and as 1 in inches.
    memo->SetLeft(96);
    select({memo});
    form->SetUnits(TbwkDesignerUnits::Centimetres);
    EXPECT_EQ(shownValue("Left"), "2.54");
    // Zeroing the position first makes the next check prove that typing, and not the earlier
    // SetLeft, produced 96.
    memo->SetLeft(0);
    ASSERT_TRUE(type("Left", "2,54")); // either decimal separator
    EXPECT_NEAR(memo->Left(), 96, 1e-9);
    form->SetUnits(TbwkDesignerUnits::Pixels);
    EXPECT_EQ(shownValue("Left"), "96");
    form->SetUnits(TbwkDesignerUnits::Inches);
    EXPECT_EQ(shownValue("Left"), "1");
}

TEST_F(ObjectInspectorTest, BadTypedValuesShowTheMessageAndLeaveThePropertyAlone) {
    auto* memo = static_cast<TbwkMemoView*>(object("Memo2"));
    select({memo});
    form->SetUnits(TbwkDesignerUnits::Pixels);
    const double width = memo->Width();
    struct Case {
        const char* property;
        const char* text;
    };
    // Each pins one kind of refusal: not a number, out of range, a taken or bad name, an
    // enumeration value that does not exist, a reference the report lacks, a bad character.
    for (const Case& c : {Case{"Width", "12a"}, Case{"Width", "1e308"}, Case{"Name", "Memo3"},
                          Case{"Name", "1 bad"}, Case{"HAlign", "haNowhere"},
                          Case{"FlowTo", "NoSuchMemo"}, Case{"WordWrap", "maybe"}}) {
        // Each case must fail and leave exactly one message on the ui stub; clearing the stub
        // before each case keeps the count per case.
        ui->clear();
        EXPECT_FALSE(type(c.property, c.text)) << c.property << " " << c.text;
        EXPECT_EQ(ui->texts().size(), 1) << c.property << " " << c.text;
    }
    // After all seven refusals nothing has changed: width, name and alignment keep their values,
    // and the form is not marked modified.
    EXPECT_EQ(memo->Width(), width);
    EXPECT_EQ(memo->Name(), "Memo2");
    EXPECT_EQ(memo->HAlign, haCenter);
    EXPECT_FALSE(form->Modified());
    ui->clear();
    // Repeating one refusal checks its message text, and checks that the value field goes back to
    // the current value instead of keeping the bad text.
    EXPECT_FALSE(type("HAlign", "haNowhere"));
    EXPECT_EQ(ui->texts().value(0), Resources().Get("prInvProp"));
    EXPECT_EQ(grid().ValueField().text(), "haCenter") << "the old value shows again";
}

// The Delete key frees the inspected object; the inspector lets go of it before it shows the
// report's change (reading the freed object crashed).
TEST_F(ObjectInspectorTest, DeletingTheInspectedObjectWithTheKeyLeavesItBehind) {
    // Memo2 is made the inspected object first, so the inspector holds it when the key deletes it.
    select({object("Memo2")});
    ASSERT_EQ(inspector().Chooser().currentText(), "Memo2: TbwkMemoView");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The key is sent straight to the workspace, as a user's Delete would be; after it the object
    // must be gone, the form modified, no error shown, and the chooser no longer naming it.
    QApplication::sendEvent(&form->Workspace(), &press);
    EXPECT_EQ(object("Memo2"), nullptr);
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(ui->texts().isEmpty());
    EXPECT_FALSE(inspector().Chooser().currentText().startsWith("Memo2"));
}

TEST_F(ObjectInspectorTest, RenamingRefreshesTheChooserAndEnumerationsCycleOnEdit) {
    auto* memo = static_cast<TbwkMemoView*>(object("Memo2"));
    select({memo});
    // A rename through the grid must also rewrite the chooser entry, because the entry carries the
    // name.
    ASSERT_TRUE(type("Name", "Title"));
    EXPECT_EQ(memo->Name(), "Title");
    EXPECT_EQ(inspector().Chooser().currentText(), "Title: TbwkMemoView");
    // A double click on an enumeration steps to the next value of its sorted list.
    ASSERT_TRUE(inspector().SelectProperty("HAlign"));
    // RunEdit stands in for the double click: starting from haCenter, each call moves one step,
    // and after the last value it wraps to the first.
    EXPECT_TRUE(grid().RunEdit());
    EXPECT_EQ(memo->HAlign, haLeft); // haBlock, haCenter, haLeft, haRight
    EXPECT_TRUE(grid().RunEdit());
    EXPECT_EQ(memo->HAlign, haRight);
    EXPECT_TRUE(grid().RunEdit());
    EXPECT_EQ(memo->HAlign, haBlock);
}

TEST_F(ObjectInspectorTest, SubPropertiesExpandAndSetElementsSwitchTheirBit) {
    auto* memo = object("Memo2");
    select({memo});
    ASSERT_TRUE(inspector().SelectProperty("Font"));
    // The current row is read before expanding, because expanding inserts the sub-rows directly
    // after it at level 1.
    const int fontRow = grid().CurrentRow();
    grid().ToggleExpanded(fontRow);
    ASSERT_GT(grid().Rows().size(), fontRow + 1);
    EXPECT_EQ(grid().Rows().at(fontRow + 1).level, 1);
    // Font.Style expands into its elements; fsBold = True sets the bold bit.
    int styleRow = -1;
    // The search looks only below the Font row and stops at the first Style row.
    for (int i = fontRow + 1; i < grid().Rows().size() && styleRow < 0; ++i)
        if (grid().Rows().at(i).item->Editor->DisplayName() == "Style")
            styleRow = i;
    ASSERT_GE(styleRow, 0);
    // An empty set shows as [].
    EXPECT_EQ(grid().Rows().at(styleRow).item->Editor->ValueText(), "[]");
    grid().ToggleExpanded(styleRow);
    // Expanding Style puts its elements directly beneath it, with fsBold first.
    grid().SelectRow(styleRow + 1);
    EXPECT_EQ(grid().CurrentEditor()->DisplayName(), "fsBold");
    grid().ValueField().setText("True");
    EXPECT_TRUE(grid().ApplyText());
    // Bit 0 of the style is fsBold, and the parent Style row's text is rebuilt from the bits to
    // list it.
    EXPECT_TRUE(memo->Font()->Style() & 1);
    EXPECT_EQ(grid().Rows().at(styleRow).item->Editor->ValueText(), "[fsBold]");
}

TEST_F(ObjectInspectorTest, TheDropDownListOffersValuesAndAPickAppliesIt) {
    auto* memo = static_cast<TbwkMemoView*>(object("Memo2"));
    select({memo});
    ASSERT_TRUE(inspector().SelectProperty("VAlign"));
    // DropDown fills the list with the property's values and marks the current one; picking by
    // text applies the value at once, with no ApplyText call.
    grid().DropDown();
    QListWidget* list = grid().DropDownList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentItem()->text(), "vaCenter");
    grid().PickFromList("vaBottom");
    EXPECT_EQ(memo->VAlign, vaBottom);
    // Without a database the template's data source is not there: the row says so, and a
    // name the report does not have is refused.
    select({object("Memo1")});
    // An unassigned reference shows the resource text for not assigned rather than an empty field.
    EXPECT_EQ(shownValue("DataSet"), Resources().Get("prNotAssigned"));
    ui->clear();
    EXPECT_FALSE(type("DataSet", "NoSuchSource"));
    EXPECT_EQ(ui->texts(), QStringList{Resources().Get("prInvProp")});
}

TEST_F(ObjectInspectorTest, ColoursShowTheirNamesAndTakeNamesOrNumbers) {
    auto* memo = static_cast<TbwkMemoView*>(object("Memo2"));
    select({memo});
    // A colour name stores its number and shows back as the name; a plain number is stored
    // unchanged; an unknown name is refused and the previous number stays.
    ASSERT_TRUE(type("Color", "clRed"));
    EXPECT_EQ(memo->Color, 0x0000FF);
    EXPECT_EQ(shownValue("Color"), "clRed");
    ASSERT_TRUE(type("Color", "123456"));
    EXPECT_EQ(memo->Color, 123456);
    EXPECT_FALSE(type("Color", "clNoSuch"));
    EXPECT_EQ(memo->Color, 123456);
}

TEST_F(ObjectInspectorTest, TheChooserSelectsTheObjectInTheWorkspace) {
    select({object("Memo2")});
    const int at = inspector().Chooser().findText("Memo5: TbwkMemoView");
    ASSERT_GE(at, 0);
    // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction, so
    // the signal is emitted by hand to run the inspector's handler.
    inspector().Chooser().setCurrentIndex(at);
    emit inspector().Chooser().activated(at);
    ASSERT_EQ(form->Workspace().Selection().size(), 1);
    EXPECT_EQ(form->Workspace().Selection().first(), object("Memo5"));
    // The inspector follows the new selection, so its Name row shows Memo5.
    EXPECT_EQ(shownValue("Name"), "Memo5");
}

TEST_F(ObjectInspectorTest, TheDescriptionNamesTheProperty) {
    select({object("Memo2")});
    ASSERT_TRUE(inspector().SelectProperty("WordWrap"));
    // The description pane's text must include the name of the selected property.
    EXPECT_TRUE(inspector().Description().text().contains("WordWrap"));
}

TEST(ObjectInspectorOwner, AnInspectorNeedsADesignerWindow) {
    // A plain QWidget is not a designer window, so construction throws bw::Exception with the
    // message below; FAIL runs only if nothing is thrown.
    QWidget notADesigner;
    try {
        TbwkObjectInspector inspector(&notADesigner);
        FAIL() << "no error";
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), "The Owner of the object inspector should be TbwkCustomDesigner");
    }
}

} // namespace
