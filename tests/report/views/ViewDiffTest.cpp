// Difference lists of views: which attributes a copy writes against the object it was copied
// from, and that the reference's complete property text followed by the list rebuilds the copy.
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/XMLSerializer.h"
#include "report/views/TbwkLineView.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"
#include "report/views/TbwkShapeView.h"

#include <functional>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

using Change = std::function<void(TbwkView&)>;

// Casts by reference, so a view of the wrong class throws std::bad_cast and fails the test rather
// than yielding a null pointer.
template <class T> T& as(TbwkView& view) {
    return dynamic_cast<T&>(view);
}

// Each test gets a report with one page and one master-data band; every view is read as a child of
// that band, and one serializer both writes the copies and reads them back.
struct ViewDiff : ::testing::Test {
    TbwkReport report;
    TbwkComponent* band = nullptr;
    TbwkXMLSerializer serializer;

    // Silent mode is set on the report before the page and band are made with the report and the
    // page as their constructor arguments.
    void SetUp() override {
        report.EngineOptions.NewSilentMode = simSilent;
        auto* page = new TbwkReportPage(&report);
        page->SetName("Page1");
        band = new TbwkMasterData(page);
        band->SetName("Band1");
    }

    // An object made from a text as prepared pages make them: class name and attributes.
    TbwkView* read(const QByteArray& text) {
        // The errors are checked after every read, so text the serializer rejects shows its
        // messages instead of only a null view.
        TbwkComponent* made = serializer.ReadComponentStr(band, text);
        EXPECT_TRUE(serializer.Errors().isEmpty()) << serializer.Errors().join('\n').toStdString();
        // A component that is no view casts to null; the expectation reports the text, but null is
        // still returned, which is why the tests use ASSERT_NE before dereferencing.
        auto* view = dynamic_cast<TbwkView*>(made);
        EXPECT_NE(view, nullptr) << text.toStdString();
        return view;
    }
    // A new object of the class on the band, set up, with a faithful copy of it.
    std::pair<TbwkView*, TbwkView*> referenceAndCopy(const char* className, const Change& setUp) {
        // A bare class name is the text of a new object with every default, for example
        // "TbwkShapeView".
        TbwkView* reference = read(className);
        if (setUp)
            setUp(*reference);
        // The copy is read from the reference's written text, so before any change the two agree,
        // and GetDiff lists only later changes plus what a class always writes, such as memo text
        // or ImageIndex.
        return {reference, read(serializer.WriteComponentStr(reference))};
    }
    // Everything a template carries of the object, defaults included.
    static QByteArray fullText(TbwkComponent* object) {
        // A separate writer with WriteDefaults on, so the shared serializer keeps writing compact
        // text.
        TbwkXMLSerializer writer;
        writer.WriteDefaults = true;
        return writer.WriteComponentStr(object);
    }
};

// A CRLF break, which the lists write as &#13;&#10;.
void setMemoText(TbwkView& view) {
    as<TbwkCustomMemoView>(view).SetObjectText("one\r\ntwo");
}

} // namespace

// Each case compares the copy's list against the reference with exact text, order included; an
// empty list means nothing differs.
TEST_F(ViewDiff, ListsWhatDiffersInItsOrder) {
    struct Case {
        const char* className;
        Change setUpReference;
        Change change;
        QByteArray diff;
    } cases[] = {
        {"TbwkShapeView", nullptr, nullptr, ""},
        {"TbwkShapeView", nullptr,
         [](TbwkView& v) {
             // The list follows write order, not the order of setting; Left is written as "l", and
             // the enum values appear as numbers (baRight and skEllipse both as 2).
             v.SetLeft(5);
             v.BrushStyle = 2;
             v.Align = baRight;
             v.Color = 255;
             v.Cursor = 3;
             v.Printable = false;
             as<TbwkShapeView>(v).Shape = skEllipse;
         },
         R"( l="5" BrushStyle="2" Align="2" Color="255" Cursor="3" Printable="0" Shape="2")"},
        {"TbwkShapeView", nullptr,
         [](TbwkView& v) {
             // Markup characters become numeric references: < as &#60;, " as &#34;, > as &#62; and
             // & as &#38;.
             v.TagStr = "a<\"b\">&";
             v.URL = "http://x/?a=1&b=2";
         },
         R"( TagStr="a&#60;&#34;b&#34;&#62;&#38;" URL="http://x/?a=1&#38;b=2")"},
        // The frame's own attributes; sides that follow the frame's new style stay out.
        {"TbwkShapeView", nullptr,
         [](TbwkView& v) {
             v.Frame().DropShadow = true;
             v.Frame().ShadowColor = 128;
             v.Frame().ShadowWidth = 6;
             // SetStyle restyles the sides too, so none of theirs is listed; fsDouble is written
             // as 5, and the four side flags together as 15.
             v.Frame().SetStyle(fsDouble);
             v.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
         },
         R"( Frame.DropShadow="1" Frame.ShadowColor="128" Frame.ShadowWidth="6" Frame.Style="5")"
         R"( Frame.Typ="15")"},
        // A written frame attribute resets the sides: a side is compared with the frame.
        {"TbwkShapeView", nullptr,
         [](TbwkView& v) {
             // The left side's colour 0 equals the reference's but differs from the frame's new
             // 255, so it is listed.
             v.Frame().SetColor(255);
             v.Frame().LeftLine().Color = 0;
         },
         R"( Frame.Color="255" Frame.LeftLine.Color="0")"},
        {"TbwkShapeView", [](TbwkView& v) { v.Frame().LeftLine().Width = 3; },
         [](TbwkView& v) {
             // The left width 3 matches the reference's side but not the frame's new width 2, so
             // it is listed.
             v.Frame().SetWidth(2);
             v.Frame().LeftLine().Width = 3;
         },
         R"( Frame.Width="2" Frame.LeftLine.Width="3")"},
        // Without one, a side is compared with the reference's side.
        {"TbwkShapeView", [](TbwkView& v) { v.Frame().LeftLine().Width = 3; },
         [](TbwkView& v) { v.Frame().TopLine().Width = 2; }, R"( Frame.TopLine.Width="2")"},
        {"TbwkLineView", nullptr,
         [](TbwkView& v) {
             // Top is written as "t"; ftTop alone gives 4.
             v.SetTop(7);
             v.Frame().Typ = ftTop;
         },
         R"( t="7" Frame.Typ="4")"},
        {"TbwkPictureView", nullptr, nullptr, R"( ImageIndex="0")"},
        {"TbwkPictureView", nullptr,
         [](TbwkView& v) {
             // ImageIndex is always listed, even unchanged, as the default picture case's "0"
             // shows.
             v.Color = 255;
             as<TbwkPictureView>(v).ImageIndex = 3;
         },
         R"( Color="255" ImageIndex="3")"},
        // The text is always there.
        {"TbwkMemoView", setMemoText, nullptr, R"( u="one&#13;&#10;two")"},
        {"TbwkMemoView", setMemoText,
         [](TbwkView& v) {
             auto& m = as<TbwkMemoView>(v);
             // AutoWidth is set first; with it on, the width of 500 is left out of the list.
             m.AutoWidth = true;
             m.SetWidth(500); // a memo that sizes itself leaves its width out
             m.GapX = 3;
             m.HAlign = haCenter;
             m.Highlight().Active = true;
             m.LineSpacing = 4;
             m.UseDefaultCharset = true;
         },
         R"( AutoWidth="1" GapX="3" HAlign="2" Highlight.Active="1" LineSpacing="4")"
         R"( UseDefaultCharset="1" u="one&#13;&#10;two")"},
        {"TbwkMemoView", setMemoText,
         [](TbwkView& v) {
             // A changed text is listed first, where an unchanged one comes last, as in the case
             // above.
             auto& m = as<TbwkMemoView>(v);
             m.SetObjectText("3,50");
             m.ParagraphGap = 5;
             m.SetRotation(90);
             m.RTLReading = true;
             m.Underlines = true;
             m.VAlign = vaCenter;
             m.WordWrap = false;
             // fkNumeric is written as 1.
             m.DisplayFormat().Kind = fkNumeric;
             m.DisplayFormat().DecimalSeparator = ",";
             m.DisplayFormat().ThousandSeparator = " ";
             m.DisplayFormat().FormatStr = "%2.2f";
         },
         R"( u="3,50" ParagraphGap="5" Rotation="90" RTLReading="1" Underlines="1" VAlign="2")"
         R"( WordWrap="0" DisplayFormat.Kind="1" DisplayFormat.DecimalSeparator=",")"
         R"( DisplayFormat.ThousandSeparator=" " DisplayFormat.FormatStr="%2.2f")"},
    };
    // The reference's setup runs before copying, so the copy starts equal to it, and only the
    // change is applied to the copy.
    for (const Case& c : cases) {
        auto [reference, copy] = referenceAndCopy(c.className, c.setUpReference);
        if (c.change)
            c.change(*copy);
        EXPECT_EQ(copy->GetDiff(reference), c.diff) << c.className << ": " << c.diff.data();
        // These classes write their own compact list instead of all their properties.
        EXPECT_FALSE(copy->BehaviourFlags() & csoDefaultDiff) << c.className;
    }
    // A plain TbwkView keeps csoDefaultDiff, unlike the classes listed above.
    EXPECT_TRUE(TbwkView().BehaviourFlags() & csoDefaultDiff);
}

// Reference text followed by the list must rebuild the copy; full texts with defaults are
// compared, so unlisted attributes must match as well.
TEST_F(ViewDiff, ReferenceTextAndListRebuildTheChangedObject) {
    // Shared changes: fractional bounds, non-ASCII text, and quotes and markup in TagStr and URL,
    // all of which must survive writing and reading.
    auto changeView = [](TbwkView& v) {
        v.SetBounds(12.5, 30.25, 150, 40);
        v.SetVisible(false);
        v.SetTag(9);
        v.Color = 0x00FF00;
        v.TagStr = "标签 \"一\"";
        v.URL = "mailto:a@b.c?x=<1>&y=2";
        TbwkFrame& f = v.Frame();
        // Only the left and bottom sides, then frame width and colour, then overrides on single
        // sides.
        f.Typ = ftLeft | ftBottom;
        f.SetWidth(2);
        f.SetColor(0x0000FF);
        f.BottomLine().Style = fsDash;
        f.LeftLine().Width = 4;
        f.DropShadow = true;
    };
    // The whole font is replaced through SetFont, including charset 134.
    auto changeFont = [](TbwkView& v) {
        TbwkFont font;
        font.SetName("Tahoma");
        font.SetSize(12);
        font.SetStyle(TbwkFont::fsBold | TbwkFont::fsUnderline);
        font.SetColor(255);
        font.SetCharset(134);
        v.SetFont(font);
    };
    struct Case {
        const char* className;
        Change setUpReference;
        Change change;
    } cases[] = {
        {"TbwkMemoView", setMemoText,
         [&](TbwkView& v) {
             changeView(v);
             changeFont(v);
             auto& m = as<TbwkMemoView>(v);
             // The text holds markup-like content, quotes, a blank line and non-ASCII characters,
             // all of which must survive escaping.
             m.SetObjectText("价格 <b>\"&amp;\"</b>\r\n\r\n第三行 'x'");
             m.HAlign = haRight;
             m.VAlign = vaBottom;
             m.Highlight().Active = true;
             m.GapY = 0.5;
             m.CharSpacing = 1.25;
             m.SetRotation(270);
             m.WordWrap = false;
             m.DisplayFormat().Kind = fkDateTime;
             m.DisplayFormat().FormatStr = "yyyy年m月";
         }},
        // A reference with its own font, the copy following its parent's again.
        {"TbwkSysMemoView",
         [&](TbwkView& v) {
             setMemoText(v);
             changeFont(v);
         },
         [](TbwkView& v) {
             // The copy returns to its parent's font and to empty text, so the list must express a
             // return from the reference's own values.
             v.SetParentFont(true);
             as<TbwkSysMemoView>(v).SetObjectText("");
         }},
        {"TbwkShapeView", nullptr,
         [&](TbwkView& v) {
             changeView(v);
             v.BrushStyle = 6;
             v.Align = baClient;
             as<TbwkShapeView>(v).Shape = skDiamond;
         }},
        {"TbwkLineView", [](TbwkView& v) { v.Frame().SetStyle(fsDot); },
         [](TbwkView& v) {
             // A zero-height line with only its top side drawn.
             v.SetBounds(0, 10, 200, 0);
             v.Frame().Typ = ftTop;
             v.Frame().SetStyle(fsSolid);
             v.Frame().TopLine().Width = 3;
         }},
        {"TbwkPictureView", nullptr,
         [&](TbwkView& v) {
             changeView(v);
             as<TbwkPictureView>(v).ImageIndex = 2;
         }},
    };
    for (const Case& c : cases) {
        // The class name labels failures, since every case shares the same assertions.
        SCOPED_TRACE(c.className);
        auto [reference, copy] = referenceAndCopy(c.className, c.setUpReference);
        c.change(*copy);
        const QByteArray diff = copy->GetDiff(reference);
        // The list's attributes follow the reference's in one text; the test relies on the later
        // values winning when the text is read.
        TbwkView* rebuilt = read(serializer.WriteComponentStr(reference) + diff);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(fullText(rebuilt).toStdString(), fullText(copy).toStdString()) << diff.data();
        // Highlight and text are also checked directly, beside the full-text comparison.
        if (auto* memo = dynamic_cast<TbwkCustomMemoView*>(copy)) {
            EXPECT_EQ(dynamic_cast<TbwkCustomMemoView*>(rebuilt)->Highlight().Active,
                      memo->Highlight().Active);
            EXPECT_EQ(rebuilt->ObjectText(), memo->ObjectText());
        }
        if (auto* picture = dynamic_cast<TbwkPictureView*>(copy)) {
            EXPECT_EQ(dynamic_cast<TbwkPictureView*>(rebuilt)->ImageIndex, picture->ImageIndex);
        }

        // Without a reference the list alone rebuilds an object changed in what it lists.
        if (!c.setUpReference) {
            TbwkView* fresh = read(c.className);
            c.change(*fresh);
            // The list begins with a space, so the class name and the list concatenate into valid
            // text.
            TbwkView* alone = read(c.className + fresh->GetDiff(nullptr));
            EXPECT_EQ(fullText(alone).toStdString(), fullText(fresh).toStdString());
        }
    }
}

TEST_F(ViewDiff, SplitMemoPartsCarryTheirParagraphBreaks) {
    auto [reference, copy] = referenceAndCopy("TbwkMemoView", setMemoText);
    auto& part = as<TbwkMemoView>(*copy);
    // GetDiff lists LastParaBreak after the text, then clears it and sets FirstParaBreak, so the
    // next call describes the following part.
    part.LastParaBreak = true; // the first part ends at a paragraph boundary
    const QByteArray first = part.GetDiff(reference);
    EXPECT_TRUE(first.endsWith(R"(u="one&#13;&#10;two" LastParaBreak="1")")) << first.data();
    // The next part starts with it.
    EXPECT_TRUE(part.FirstParaBreak);
    EXPECT_FALSE(part.LastParaBreak);
    // The second call lists FirstParaBreak and clears it in turn.
    const QByteArray second = part.GetDiff(reference);
    EXPECT_TRUE(second.endsWith(R"(u="one&#13;&#10;two" FirstParaBreak="1")")) << second.data();
    EXPECT_FALSE(part.FirstParaBreak);

    // A text carrying both flags sets both on the rebuilt memo.
    auto* rebuilt = dynamic_cast<TbwkMemoView*>(
        read(serializer.WriteComponentStr(reference) + second + R"( LastParaBreak="1")"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->FirstParaBreak);
    EXPECT_TRUE(rebuilt->LastParaBreak);
}
