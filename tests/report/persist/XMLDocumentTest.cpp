/*
 * Tests the byte-based XML layer. StrToXML and XMLToStr turn attribute bytes into numeric
 * references and back, and ValueToXML writes variants and script values. TbwkXMLItem keeps its
 * attributes as one raw Text string, read and written through Prop and SetProp. TbwkXMLDocument
 * reads a header and a single element tree from a stream and writes it back compact or indented.
 * With partial loading, it can leave marked elements' children unread. It can also move the
 * children of unloadable elements into a spill file, bringing them back with LoadItem.
 */
#include "report/persist/XMLDocument.h"
#include "core/Error.h"
#include "core/ScriptValue.h"
#include "report/persist/XMLEscape.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// Saves into an in-memory buffer and returns the bytes written.
QByteArray save(TbwkXMLDocument& doc) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    return buffer.data();
}

// Loads from an in-memory buffer holding the given bytes; any exception from LoadFromStream
// reaches the test.
void load(TbwkXMLDocument& doc, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.LoadFromStream(buffer);
}

// A header that sets LegacyEncoding when read, as the header test shows.
const QByteArray kHeader = R"(<?xml version="1.0" encoding="utf-8"?>)";

} // namespace

// Quote, <, >, &, CR and LF become decimal references, and bytes above 0x7F pass unchanged.
TEST(XMLEscape, EscapesTheSixBytesAndEveryAmpersand) {
    EXPECT_EQ(StrToXML("a\"b<c>d&e\r\nf"), "a&#34;b&#60;c&#62;d&#38;e&#13;&#10;f");
    // A literal entity stays literal text: its "&" is escaped like any other.
    EXPECT_EQ(StrToXML("&quot;"), "&#38;quot;");
    EXPECT_EQ(StrToXML("\xD6\xD0\xCE\xC4 plain"), "\xD6\xD0\xCE\xC4 plain");
}

// Round trips cover text that already looks like references, high and control bytes, the empty
// value and incomplete references.
TEST(XMLEscape, ValuesSurviveARoundTrip) {
    for (const QByteArray& value :
         {QByteArray("\"<>&\r\n"), QByteArray("&quot;&amp;&#34;&lt;"), QByteArray("\xFF\x80\x01 x"),
          QByteArray(), QByteArray("&#"), QByteArray("a;b&c;")}) {
        EXPECT_EQ(XMLToStr(StrToXML(value)), value) << value.constData();
    }
}

// A decimal reference keeps only its low 8 bits, so &#321; (256 + 65) gives A and &#-1; gives
// 0xFF. Only quot, amp, lt and gt are decoded as named entities. An & that does not begin a
// complete reference ending in a semicolon stays as text.
TEST(XMLEscape, UnescapesReferencesAsFilesOfOlderWritersHaveThem) {
    struct Case {
        const char* in;
        QByteArray out;
    } cases[] = {
        {"&#34;x&#34;", "\"x\""},
        {"&quot;&amp;&lt;&gt;", "\"&<>"},
        {"&#321;", "A"}, // only the low 8 bits count
        {"&#-1;", "\xFF"},
        {"a & b", "a & b"}, // a lone ampersand stays
        {"&#4", "&#4"},     // too short to be a reference
        {"&#12 no semicolon", "&#12 no semicolon"},
        {"&apos;", "&apos;"}, // other entities stay literal
        {"&#65;&#66;x&#67;", "ABxC"},
        {"&#4 &#4 &#4", "&#4 &#4 &#4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMLToStr(c.in), c.out) << c.in;
}

// Text that starts as a reference but is hexadecimal, has no digits, has a number too large to
// convert, or has a space before the semicolon is a ConvertError rather than literal text.
TEST(XMLEscape, ABadReferenceIsAConversionError) {
    for (const char* bad : {"&#x41;", "&#;;", "&#99999999999;", "&#1 2;"})
        EXPECT_THROW(XMLToStr(bad), bw::ConvertError) << bad;
}

// Integers print in full and booleans as 1 and 0. Dates print as year/month/day without leading
// zeros, and times add two-digit minutes and seconds. Strings are written in the code page with
// escaping, and a null variant gives an empty value.
TEST(XMLEscape, ValueToXMLWritesEachKind) {
    EXPECT_EQ(ValueToXML(QVariant(42)), "42");
    EXPECT_EQ(ValueToXML(QVariant(qint64(1) << 40)), "1099511627776");
    EXPECT_EQ(ValueToXML(QVariant(2.5)), "2.5");
    EXPECT_EQ(ValueToXML(QVariant(true)), "1");
    EXPECT_EQ(ValueToXML(QVariant(false)), "0");
    EXPECT_EQ(ValueToXML(QVariant(QDate(2024, 3, 5))), "2024/3/5");
    EXPECT_EQ(ValueToXML(QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)))),
              "2024/3/5 7:08:09");
    EXPECT_EQ(ValueToXML(QVariant(QString::fromUtf8("中\""))), "\xD6\xD0&#34;");
    EXPECT_EQ(ValueToXML(QVariant()), "");
}

// Script values follow the same rules. A Date kind holds days as a number: 45000 is 2023/3/15, and
// a fraction of .75 adds 18:00 (0.75 x 24 hours).
TEST(XMLEscape, ValueToXMLWritesEachScriptValueKind) {
    using bw::ScriptValue;
    using bw::ValueKind;
    EXPECT_EQ(ValueToXML(ScriptValue(int32_t(-7))), "-7");
    EXPECT_EQ(ValueToXML(ScriptValue(int64_t(1) << 40)), "1099511627776");
    EXPECT_EQ(ValueToXML(ScriptValue(0.1)), "0.1");
    EXPECT_EQ(ValueToXML(ScriptValue(true)), "1");
    EXPECT_EQ(ValueToXML(ScriptValue(QByteArray("a\"b"))), "a&#34;b");
    EXPECT_EQ(ValueToXML(ScriptValue(QString::fromUtf8("中"))), "\xD6\xD0");
    EXPECT_EQ(ValueToXML(ScriptValue(2.5).convertedTo(ValueKind::Currency)), "2.5");
    EXPECT_EQ(ValueToXML(ScriptValue(45000.0).convertedTo(ValueKind::Date)), "2023/3/15");
    EXPECT_EQ(ValueToXML(ScriptValue(45000.75).convertedTo(ValueKind::Date)), "2023/3/15 18:00:00");
    EXPECT_EQ(ValueToXML(ScriptValue()), "");
}

// Prop matches an attribute name whole, ignoring case, and returns the value unescaped. name
// therefore does not match UserName, Name= matches nothing, and a missing attribute gives an empty
// value.
TEST(XMLItem, PropMatchesWholeNamesIgnoringCase) {
    TbwkXMLItem item;
    item.Text = R"(UserName="u" name="n&#34;q" Left="10")";
    EXPECT_EQ(item.Prop("NAME"), "n\"q");
    EXPECT_EQ(item.Prop("username"), "u");
    EXPECT_EQ(item.Prop("left"), "10");
    EXPECT_EQ(item.Prop("Top"), "");
    EXPECT_EQ(item.Prop("Name="), "");
}

// SetProp replaces an existing attribute in place, taking the new spelling of its name, or appends
// a new one after a space. A trailing space in Text is not doubled, and an empty value still
// writes the attribute.
TEST(XMLItem, SetPropReplacesInPlaceOrAppends) {
    TbwkXMLItem item;
    item.SetProp("A", "1");
    EXPECT_EQ(item.Text, R"(A="1")");
    item.SetProp("B", "x\"y");
    EXPECT_EQ(item.Text, R"(A="1" B="x&#34;y")");
    item.SetProp("a", "22");
    EXPECT_EQ(item.Text, R"(a="22" B="x&#34;y")");
    item.Text = R"(C="3" )";
    item.SetProp("D", "");
    EXPECT_EQ(item.Text, R"(C="3" D="")");
}

// Inserting an item that belongs to another parent removes it from there. Find and FindItem ignore
// case, and FindItem adds a child when no name matches. Deleting a child removes it from its
// parent.
TEST(XMLItem, ChildrenMoveBetweenParents) {
    TbwkXMLItem a, b;
    TbwkXMLItem* x = a.Add();
    x->Name = "x";
    TbwkXMLItem* y = a.Add();
    y->Name = "Y";
    b.Add()->Name = "first";
    b.InsertItem(0, y);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Items(0), y);
    EXPECT_EQ(y->Parent(), &b);
    EXPECT_EQ(b.Find("y"), 0);
    EXPECT_EQ(b.Find("z"), -1);
    EXPECT_EQ(b.FindItem("FIRST"), b.Items(1));
    TbwkXMLItem* made = b.FindItem("new");
    EXPECT_EQ(b.IndexOf(made), 2);
    delete x;
    EXPECT_EQ(a.Count(), 0);
}

// Comments are skipped wherever they stand. Self-closing, spaced and empty-pair elements read the
// same. The closing tag only has to match the opening one without regard to case.
TEST(XMLDocument, ReadsElementsAttributesAndComments) {
    TbwkXMLDocument doc;
    load(doc, kHeader + "\r\n<!-- a <comment> -- here -->\r\n"
                        R"(<Report Name="R" Kind="1"><a/><b /><c></c><!--x--><D x="1" /></REPORT>)"
                        "<!-- trailing -->");
    TbwkXMLItem* root = doc.Root();
    EXPECT_EQ(root->Name, "Report");
    EXPECT_EQ(root->Prop("kind"), "1");
    ASSERT_EQ(root->Count(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root->Items(i)->Name, QByteArray(1, char('a' + i)));
        EXPECT_EQ(root->Items(i)->Count(), 0);
        EXPECT_EQ(root->Items(i)->Text, "");
    }
    EXPECT_EQ(root->Items(3)->Prop("X"), "1");
    EXPECT_TRUE(doc.LegacyEncoding);
}

// Only the version 1.0 header with utf-8 encoding sets LegacyEncoding; version 1.1, a header
// without an encoding and a bare header do not.
TEST(XMLDocument, LegacyEncodingComesFromTheHeader) {
    struct Case {
        const char* header;
        bool legacy;
    } cases[] = {
        {R"(<?xml version="1.0" encoding="utf-8"?>)", true},
        {R"(<?xml version="1.1" encoding="utf-8"?>)", false},
        {R"(<?xml version="1.0" standalone="no"?>)", false},
        {R"(<?xml?>)", false},
    };
    for (const Case& c : cases) {
        TbwkXMLDocument doc;
        load(doc, QByteArray(c.header) + "<a/>");
        EXPECT_EQ(doc.LegacyEncoding, c.legacy) << c.header;
    }
}

// Each malformed document, nesting 5000 levels deep included, is refused with
// TbwkInvalidXMLException and no other exception type.
TEST(XMLDocument, BadInputIsAnInvalidFormat) {
    const QByteArray deep = kHeader + QByteArray("<a>").repeated(5000);
    const QByteArray cases[] = {
        "",
        "<a/>",                 // no header
        "<?xm?><a/>",           // wrong header
        kHeader,                // no element
        kHeader + "<a><b></a>", // wrong closing tag
        kHeader + "<a><b></c></a>",
        kHeader + "<a>",                  // truncated
        kHeader + "<a><b x=\"1\"",        // end inside a tag
        kHeader + "<a><!-- never closed", // end inside a comment
        kHeader + "<a <b/></a>",          // "<" inside a tag
        kHeader + "</a>",                 // a closing tag for the root
        deep,                             // nesting thousands deep
    };
    for (const QByteArray& bytes : cases) {
        TbwkXMLDocument doc;
        EXPECT_THROW(load(doc, bytes), TbwkInvalidXMLException) << bytes.left(60).constData();
    }
    // The exception carries the fixed text Invalid file format.
    try {
        TbwkXMLDocument doc;
        load(doc, "junk");
        ADD_FAILURE() << "a document that is no XML loaded";
    } catch (const TbwkInvalidXMLException& e) {
        EXPECT_EQ(e.message(), "Invalid file format");
    }
}

// maxTagSize bounds the bytes of a single tag: the header reads fine, but the 5000-byte attribute
// exceeds 4096, so ReadItem refuses the element.
TEST(XMLDocument, ATagAboveTheSizeLimitIsRefused) {
    QBuffer buffer;
    buffer.setData(kHeader + "<a x=\"" + QByteArray(5000, 'y') + "\"/>");
    buffer.open(QIODevice::ReadOnly);
    TbwkXMLReader reader(buffer);
    reader.maxTagSize = 4096;
    reader.ReadHeader();
    TbwkXMLItem item;
    EXPECT_THROW(reader.ReadItem(item), TbwkInvalidXMLException);
}

// Compact output has no line breaks after the header. An item with a Value gets that text between
// its tags, and an item with neither children nor value is written as a self-closing tag. Indented
// output adds CR LF after the header and after each element, and two spaces per level.
TEST(XMLDocument, WritesCompactAndIndented) {
    TbwkXMLDocument doc;
    TbwkXMLItem* root = doc.Root();
    root->Name = "r";
    root->SetProp("v", "a\"b");
    TbwkXMLItem* child = root->Add();
    child->Name = "c";
    child->Text = " x=\"1\"";
    TbwkXMLItem* text = child->Add();
    text->Name = "t";
    text->Value = "hello";
    root->Add()->Name = "e";
    EXPECT_EQ(save(doc), kHeader + R"(<r v="a&#34;b"><c x="1"><t>hello</t></c><e/></r>)");

    doc.IndentOutput = true;
    EXPECT_EQ(save(doc), kHeader + "\r\n"
                                   "<r v=\"a&#34;b\">\r\n"
                                   "  <c x=\"1\">\r\n"
                                   "    <t>hello</t>\r\n"
                                   "  </c>\r\n"
                                   "  <e/>\r\n"
                                   "</r>\r\n");
}

// 300 items whose values hold every escaped byte and a literal &quot; survive an indented save to
// a file and a load back. A missing file is a FileError.
TEST(XMLDocument, SaveAndLoadKeepTreeAndValues) {
    bw::test::TempDir dir;
    TbwkXMLDocument doc;
    doc.Root()->Name = "report";
    for (int i = 0; i < 300; ++i) {
        TbwkXMLItem* item = doc.Root()->Add();
        item->Name = "view";
        item->SetProp("Name", "Memo" + QByteArray::number(i));
        item->SetProp("Text", QByteArray("line1\r\nline2 \"q\" <&> &quot; \xB2\xE2"));
        item->Add()->Name = "font";
    }
    doc.IndentOutput = true;
    doc.SaveToFile(dir.file("t.xml"));

    TbwkXMLDocument back;
    back.LoadFromFile(dir.file("t.xml"));
    ASSERT_EQ(back.Root()->Count(), 300);
    EXPECT_EQ(back.Root()->Items(299)->Prop("name"), "Memo299");
    EXPECT_EQ(back.Root()->Items(5)->Prop("Text"), "line1\r\nline2 \"q\" <&> &quot; \xB2\xE2");
    EXPECT_EQ(back.Root()->Items(5)->Items(0)->Name, "font");

    EXPECT_THROW(back.LoadFromFile(dir.file("missing.xml")), bw::FileError);
}

// After the first document, the stream stands just past its root's closing tag, 11 bytes after the
// header for <a><b/></a>, so a second document in the same stream loads next.
TEST(XMLDocument, TheReaderLeavesTheStreamAfterTheDocument) {
    QBuffer buffer;
    buffer.setData(kHeader + "<a><b/></a>" + kHeader + "<second/>");
    buffer.open(QIODevice::ReadOnly);
    TbwkXMLDocument first, second;
    first.LoadFromStream(buffer);
    EXPECT_EQ(buffer.pos(), kHeader.size() + 11);
    second.LoadFromStream(buffer);
    EXPECT_EQ(second.Root()->Name, "second");
}

// With partial loading, an element that has children and carries ld="0" is read without them:
// Loaded is false, Unloadable is true, and the marker is taken out of Text.
TEST(XMLDocument, PartialLoadingReadsMarkedElementsBackOnDemand) {
    bw::test::TempDir dir;
    const QByteArray file = kHeader + R"(<pages><page ld="0" N="1"><o a="1"/><o a="2"/></page>)"
                                      R"(<page ld="0"><o a="3"/></page><other ld="0"/></pages>)";
    dir.write("p.xml", file);

    TbwkXMLDocument doc;
    doc.LoadFromFile(dir.file("p.xml"), true);
    TbwkXMLItem* page1 = doc.Root()->Items(0);
    TbwkXMLItem* page2 = doc.Root()->Items(1);
    EXPECT_EQ(page1->Count(), 0);
    EXPECT_FALSE(page1->Loaded);
    EXPECT_TRUE(page1->Unloadable);
    EXPECT_EQ(page1->Text, R"(N="1")");
    EXPECT_EQ(page2->Text, "");
    EXPECT_TRUE(doc.Root()->Items(2)->Loaded); // an empty element is never unloaded

    // Saving writes unloaded elements in full, and leaves them unloaded.
    EXPECT_EQ(save(doc), kHeader + R"(<pages><page N="1" ld="0"><o a="1"/><o a="2"/></page>)"
                                   R"(<page ld="0"><o a="3"/></page><other ld="0"/></pages>)");
    EXPECT_FALSE(page1->Loaded);

    // A change to the element's own attributes, made while it is unloaded, survives LoadItem,
    // which brings back only the children.
    page1->SetProp("N", "changed");
    doc.LoadItem(page1);
    EXPECT_TRUE(page1->Loaded);
    ASSERT_EQ(page1->Count(), 2);
    EXPECT_EQ(page1->Items(1)->Prop("a"), "2");
    EXPECT_EQ(page1->Prop("N"), "changed");
    doc.LoadItem(page2);
    EXPECT_EQ(page2->Items(0)->Prop("a"), "3");

    // Unloading into the spill file does not disturb elements still left in the source file.
    bw::test::TempDir spill;
    // With a TempDir set, unloading the first element writes it to the spill file while the second
    // is still read from the source file; both come back whole.
    TbwkXMLDocument mixed;
    mixed.TempDir = spill.path();
    mixed.LoadFromFile(dir.file("p.xml"), true);
    TbwkXMLItem* first = mixed.Root()->Items(0);
    TbwkXMLItem* second = mixed.Root()->Items(1);
    mixed.LoadItem(first);
    mixed.UnloadItem(first);
    EXPECT_TRUE(mixed.SpillFileMade());
    mixed.LoadItem(second);
    EXPECT_EQ(second->Items(0)->Prop("a"), "3");
    mixed.LoadItem(first);
    EXPECT_EQ(first->Items(1)->Prop("a"), "2");

    // A plain load keeps the children and drops the marker.
    TbwkXMLDocument plain;
    plain.LoadFromFile(dir.file("p.xml"));
    EXPECT_EQ(plain.Root()->Items(0)->Count(), 2);
    EXPECT_FALSE(plain.Root()->Items(0)->Unloadable);
    EXPECT_EQ(plain.Root()->Items(0)->Text, R"(N="1")");
}

// Each unloadable page is unloaded into a spill file that SpillFile places in TempDir. The
// children stay reachable through SpillStream.
TEST(XMLDocument, UnloadedItemsGoToTheSpillFileAndComeBack) {
    bw::test::TempDir dir;
    TbwkXMLDocument doc;
    doc.TempDir = dir.path();
    doc.Root()->Name = "pages";
    for (int p = 0; p < 3; ++p) {
        TbwkXMLItem* page = doc.Root()->Add();
        page->Name = "page";
        page->Unloadable = true;
        for (int i = 0; i < 50; ++i) {
            TbwkXMLItem* o = page->Add();
            o->Name = "o";
            o->SetProp("v", QByteArray::number(p * 100 + i));
        }
        doc.UnloadItem(page);
        EXPECT_EQ(page->Count(), 0);
        EXPECT_FALSE(page->Loaded);
    }
    EXPECT_TRUE(doc.SpillFileMade());
    EXPECT_TRUE(doc.SpillFile().startsWith(dir.path()));
    // Deleted from the folder at once: nothing stays behind even if the program dies.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Saving reads the unloaded children back from the spill file, so a copy loaded from the saved
    // bytes has all of them.
    const QByteArray saved = save(doc);
    TbwkXMLDocument copy;
    load(copy, saved);
    EXPECT_EQ(copy.Root()->Items(2)->Items(49)->Prop("v"), "249");

    TbwkXMLItem* middle = doc.Root()->Items(1);
    doc.LoadItem(middle);
    ASSERT_EQ(middle->Count(), 50);
    EXPECT_EQ(middle->Items(7)->Prop("v"), "107");
    doc.UnloadItem(middle); // a second unload appends again
    doc.LoadItem(middle);
    EXPECT_EQ(middle->Items(49)->Prop("v"), "149");

    // Children read back and unchanged are forgotten, not written again; once changed (here
    // cleared and filled anew) they are written out.
    const qint64 spilled = doc.SpillStream()->size();
    doc.DropUnchangedItem(middle);
    EXPECT_FALSE(middle->Loaded);
    EXPECT_EQ(doc.SpillStream()->size(), spilled);
    doc.LoadItem(middle);
    EXPECT_EQ(middle->Items(49)->Prop("v"), "149");
    middle->Clear();
    middle->Loaded = true;
    middle->Add()->Name = "new";
    doc.DropUnchangedItem(middle);
    EXPECT_GT(doc.SpillStream()->size(), spilled);
    doc.LoadItem(middle);
    ASSERT_EQ(middle->Count(), 1);
    EXPECT_EQ(middle->Items(0)->Name, "new");

    // Elements come back whole, read in one piece of their size or, larger than a read block,
    // in several.
    for (const int count : {3, 1000}) {
        TbwkXMLItem* page = doc.Root()->Add();
        page->Name = "page";
        page->Unloadable = true;
        const QByteArray filler(100, 'x');
        for (int i = 0; i < count; ++i) {
            TbwkXMLItem* o = page->Add();
            o->Name = "o";
            o->SetProp("v", QByteArray::number(i) + filler);
        }
        doc.UnloadItem(page);
        doc.LoadItem(page);
        ASSERT_EQ(page->Count(), count);
        EXPECT_EQ(page->Items(count - 1)->Prop("v"), QByteArray::number(count - 1) + filler);
    }

    // Clearing the document also drops the spill file.
    doc.Clear();
    EXPECT_FALSE(doc.SpillFileMade());
}

TEST(XMLDocument, ASpillFileThatCannotBeMadeIsAClearError) {
    // The temporary folder is a plain file, so nothing can be created in it.
    bw::test::TempDir dir;
    dir.write("not-a-folder", "x");
    TbwkXMLDocument doc;
    TbwkXMLItem* page = doc.Root()->Add();
    page->Unloadable = true;
    page->Add();
    // TMPDIR is pointed at a plain file so that no spill file can be made. It is then restored, or
    // unset if it was empty, before the checks run.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.file("not-a-folder").toLocal8Bit());
    try {
        doc.UnloadItem(page);
        ADD_FAILURE() << "no error";
    } catch (const bw::FileError& e) {
        EXPECT_TRUE(e.message().contains("temporary file")) << e.what();
    }
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    // After the failed unload the page keeps its child and stays loaded.
    EXPECT_TRUE(page->Loaded);
    EXPECT_EQ(page->Count(), 1);
}

// 200000 nested items are more than saving allows, so save throws. Resetting the document must
// then free the whole chain without recursing through it.
TEST(XMLDocument, DeepProgrammaticTreesAreFreedWithoutRecursion) {
    auto doc = std::make_unique<TbwkXMLDocument>();
    TbwkXMLItem* item = doc->Root();
    for (int i = 0; i < 200000; ++i)
        item = item->Add();
    EXPECT_THROW(save(*doc), bw::Exception);
    doc.reset();
}
