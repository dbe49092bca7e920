// The PDF writer: page sizes, bookmarks as a tree, links, the author, and files that are
// complete or not there at all; checked with poppler's tools.
#include "platform/PdfDocument.h"
#include "core/Error.h"
#include "platform/PdfNavigation.h"

#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using bw::platform::PdfDocument;
using bw::platform::PdfLink;
using bw::platform::PdfOutlineEntry;

namespace {

constexpr int kDpi = 600;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three A4 pages saying "Page N" at the top.
void writePages(PdfDocument& pdf) {
    for (int i = 1; i <= 3; ++i) {
        QPainter& painter = pdf.NewPage(QSizeF(210, 297));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        painter.drawText(QPointF(600, 600), QStringLiteral("Page %1").arg(i));
    }
}

} // namespace

TEST(PdfDocument, BookmarksFormATreeByLevelAndPointAtTheirPages) {
    bw::test::TempDir dir;
    const QString file = dir.file("outline.pdf");
    PdfDocument pdf(file, kDpi);
    pdf.SetTitle(QStringLiteral("标题"));
    pdf.SetAuthor(QStringLiteral("作者 Zhang"));
    writePages(pdf);
    pdf.AddOutlineEntry({QStringLiteral("第一章"), 0, 0, 0});
    pdf.AddOutlineEntry({QStringLiteral("1.1"), 1, 1, 300});
    pdf.AddOutlineEntry({QStringLiteral("1.2"), 1, 2, 0});
    pdf.AddOutlineEntry({QStringLiteral("Two"), 0, 2, 1200});
    pdf.AddOutlineEntry({QStringLiteral("Nowhere"), 0, 7, 0}); // no such page: left out
    pdf.Finish();

    const auto info = bw::test::runTool("pdfinfo", {file});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Author:          作者 Zhang")))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Title:           标题")));
    EXPECT_TRUE(info.out.contains(QStringLiteral("Pages:           3")));
    const auto xml = bw::test::runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", file});
    ASSERT_EQ(xml.exitCode, 0) << xml.err.toStdString();
    QString outline = xml.out.mid(xml.out.indexOf("<outline>"));
    outline.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(outline.startsWith(
        QStringLiteral("<outline><itempage=\"1\">第一章</item><outline><itempage=\"2\">1.1</item>"
                       "<itempage=\"3\">1.2</item></outline><itempage=\"3\">Two</item></outline>")))
        << outline.toStdString();
}

TEST(PdfDocument, LinksOpenAddressesOrShowPagesAndTheFirstWriteStaysIntact) {
    bw::test::TempDir dir;
    const QString plain = dir.file("plain.pdf"), linked = dir.file("linked.pdf");
    {
        PdfDocument pdf(plain, kDpi);
        writePages(pdf);
        pdf.Finish();
    }
    PdfDocument pdf(linked, kDpi);
    writePages(pdf);
    pdf.AddLink(
        {0, QRectF(600, 500, 1200, 150), QStringLiteral("http://example.com/a b?x=(1)"), -1, 0});
    pdf.AddLink({1, QRectF(600, 500, 1200, 150), QString(), 2, 0});
    pdf.AddLink({1, QRectF(0, 0, 10, 10), QString(), 9, 0}); // no such page: left out
    pdf.Finish();

    // The update is appended: what the page writer wrote comes first, unchanged in length.
    const QByteArray before = readAll(plain), after = readAll(linked);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.count("%%EOF"), 2);
    EXPECT_EQ(after.indexOf("%%EOF"), before.indexOf("%%EOF"));
    const auto xml = bw::test::runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", linked});
    ASSERT_EQ(xml.exitCode, 0) << xml.err.toStdString();
    EXPECT_TRUE(xml.out.contains(QStringLiteral("href=\"http://example.com/a%20b?x=(1)\"")))
        << xml.out.toStdString();
    EXPECT_EQ(xml.out.count(QStringLiteral("<a href")), 2) << xml.out.toStdString();
    const auto text = bw::test::runTool("pdftotext", {linked, "-"});
    EXPECT_EQ(text.out.count(QStringLiteral("Page ")), 3);
}

TEST(PdfDocument, UnfinishedOrUnwritableDocumentsLeaveNothingBehind) {
    bw::test::TempDir dir;
    const QString file = dir.file("keep.pdf");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older content");
    old.close();
    {
        PdfDocument pdf(file, kDpi);
        writePages(pdf);
    } // dropped unfinished
    EXPECT_EQ(readAll(file), "older content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_THROW(PdfDocument(dir.file("no/such/folder/x.pdf"), kDpi), bw::FileError);
    PdfDocument sizeless(dir.file("sizeless.pdf"), kDpi);
    EXPECT_THROW(sizeless.NewPage(QSizeF(0, 100)), bw::Exception);
}

TEST(PdfNavigation, AFileThatIsNoPdfIsRefusedUntouched) {
    QBuffer buffer;
    buffer.setData("not a pdf at all");
    buffer.open(QIODevice::ReadWrite);
    bw::platform::PdfNavigation navigation;
    navigation.Author = QStringLiteral("x");
    EXPECT_THROW(bw::platform::AppendPdfNavigation(buffer, navigation, kDpi), bw::FileError);
    EXPECT_EQ(buffer.data(), "not a pdf at all");
}
