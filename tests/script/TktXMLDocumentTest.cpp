/*
 * Checks the XML store end to end. It loads bytes, files and streams into a tree of TktXMLItem
 * nodes and reads names and attributes back. It rejects malformed input, round-trips attribute
 * values through save and load, and edits the tree by hand. The load helper builds a fresh
 * document from bytes, so each case starts from an empty tree. Lookups by name are tested without
 * regard to case, and items know their parent and root.
 */
#include "script/TktXMLDocument.h"

#include "core/Error.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

using bw::script::TktXMLDocument;
using bw::script::TktXMLItem;

namespace {

// Returns the document by unique_ptr so callers can reach root() on the result; malformed input
// throws out of here before anything is returned.
std::unique_ptr<TktXMLDocument> load(const QByteArray& bytes) {
    auto doc = std::make_unique<TktXMLDocument>();
    doc->loadFromBytes(bytes);
    return doc;
}

} // namespace

TEST(TktXMLDocument, ReadsElementsAndAttributes) {
    // The comment has extra dashes and text before its real end, the closing tag differs in case
    // from its opening one, and b holds a character reference; all three must still load.
    auto doc = load("<?xml version=\"1.0\"?><!-- note --->still--><language "
                    "text=\"Pascal\"><parser><keywords><begin/><end></end></keywords>"
                    "</parser><Program a=\"1\" b=\"x&#62;y\"/></LANGUAGE>");
    TktXMLItem& root = doc->root();
    EXPECT_EQ(root.name, "language");
    EXPECT_EQ(root.prop("TEXT"), "Pascal");
    // root has parser and Program as children; keywords, under parser, has begin and end, and end,
    // written with a separate closing tag, stays childless.
    ASSERT_EQ(root.count(), 2);
    EXPECT_EQ(root.item(0)->item(0)->count(), 2);
    EXPECT_EQ(root.item(0)->item(0)->item(1)->count(), 0);
    EXPECT_EQ(root.find("program"), 1);
    EXPECT_EQ(root.item(1)->prop("b"), "x>y");
    EXPECT_EQ(root.item(1)->prop("a"), "1");
    // An absent attribute reads as empty, not as an error.
    EXPECT_EQ(root.item(1)->prop("xa"), "");
    EXPECT_EQ(root.item(1)->parent(), &root);
}

TEST(TktXMLDocument, StructuralErrors) {
    // No XML declaration, empty input, a mismatched closing tag and an unterminated tag must all
    // give the same message.
    for (const char* bad : {"<a/>", "", "<?xml?><a><b></a>", "<?xml?><a <b>"}) {
        TktXMLDocument doc;
        try {
            doc.loadFromBytes(bad);
            FAIL() << bad;
        } catch (const bw::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format")) << bad;
        }
    }
    // Missing closing tags at the end of the stream are accepted.
    auto open = load("<?xml?><a><b><c/>");
    EXPECT_EQ(open->root().item(0)->item(0)->name, "c");
    // Nesting deeper than the reader allows is refused, not a crash.
    QByteArray deep = "<?xml?>";
    // The <= bound opens maxDepth + 1 elements, one more than allowed.
    for (int i = 0; i <= TktXMLDocument::maxDepth; ++i)
        deep += "<a>";
    EXPECT_THROW(load(deep), bw::Exception);
}

TEST(TktXMLDocument, AttributeValuesSurviveWriteAndRead) {
    // Quotes, angle brackets, CR LF, text that already looks like references, and high bytes each
    // go through save then load unchanged.
    const QByteArray values[] = {"a\"b<c>d\r\ne", "&amp;", "&#65;", "&quot;", "\xB5\xA5"};
    TktXMLDocument doc;
    doc.root().name = "program";
    for (const QByteArray& v : values) {
        TktXMLItem* item = doc.root().add();
        item->name = "string";
        item->setProp("text", v);
    }
    auto copy = load(doc.saveToBytes());
    ASSERT_EQ(copy->root().count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(copy->root().item(i)->prop("text"), values[i]);
    // Every "&" is written as a character reference.
    EXPECT_TRUE(doc.saveToBytes().contains("text=\"&#38;#65;\""));
    // Older writers left "&" alone; such text still reads as before.
    EXPECT_EQ(load("<?xml?><a t=\"&#65;&quot;&amp;\"/>")->root().prop("t"), "A\"&amp;");
}

TEST(TktXMLDocument, SetPropReplacesInPlace) {
    TktXMLItem item;
    item.setProp("a", "1");
    item.setProp("b", "2");
    item.setProp("A", "3");
    // Setting "A" replaced the value of "a" in its place, ahead of b, and took the new spelling of
    // the name.
    EXPECT_EQ(item.text(), "A=\"3\" b=\"2\"");
    // setText replaces the raw attribute text; its trailing space is not doubled when y is
    // appended.
    item.setText("x=\"1\" ");
    item.setProp("y", "2");
    EXPECT_EQ(item.text(), "x=\"1\" y=\"2\"");
}

TEST(TktXMLDocument, ItemTreeOperations) {
    TktXMLItem root;
    TktXMLItem* a = root.add();
    a->name = "a";
    TktXMLItem* b = root.add();
    b->name = "b";
    // Inserting b, already a child, moves it to the front rather than adding it twice: with
    // findItem's new item the count is 3, not 4.
    root.insertItem(0, b);
    EXPECT_EQ(root.item(0), b);
    // When no child has the name, findItem appends a new item with it.
    TktXMLItem* found = root.findItem("missing");
    EXPECT_EQ(root.count(), 3);
    EXPECT_EQ(found->name, "missing");
    a->addItem(b); // moves b under a
    EXPECT_EQ(root.count(), 2);
    EXPECT_EQ(b->root(), &root);
    TktXMLItem copy;
    // assign copies the whole subtree, so the moved b is found under the copy of a.
    copy.assign(root);
    EXPECT_EQ(copy.item(0)->item(0)->name, "b");
    delete a; // removes itself from its parent
    EXPECT_EQ(root.count(), 1);
}

TEST(TktXMLDocument, FilesAndStreams) {
    bw::test::TempDir dir;
    TktXMLDocument doc;
    doc.autoIndent = true;
    doc.root().name = "program";
    doc.root().add()->name = "empty";
    doc.saveToFile(dir.file("t.xml"));
    // With autoIndent, lines end with CR LF and children are indented two spaces; an item without
    // children is written self-closed.
    EXPECT_EQ(dir.read("t.xml"),
              "<?xml version=\"1.0\"?>\r\n<program>\r\n  <empty/>\r\n</program>\r\n");
    TktXMLDocument back;
    back.loadFromFile(dir.file("t.xml"));
    EXPECT_EQ(back.root().item(0)->name, "empty");
    // A missing file raises bw::FileError rather than a format error.
    EXPECT_THROW(back.loadFromFile(dir.file("none.xml")), bw::FileError);

    QByteArray bytes = "<?xml?><a/>tail";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    back.loadFromStream(buffer);
    // Reading stops right after the root's end: "<?xml?>" is 7 bytes and "<a/>" 4, so position 11
    // leaves "tail" unread.
    EXPECT_EQ(buffer.pos(), 11);
}
