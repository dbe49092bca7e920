/*
 * Adds link annotations, bookmarks and an author to an existing PDF by appending an incremental
 * update, leaving the earlier bytes unchanged. PdfReader follows the classic cross-reference
 * tables from startxref through /Prev to learn object offsets and the newest trailer's Size, Root
 * and Info; a file without such a table is refused. collectPages then lists the page objects in
 * order. AppendPdfNavigation writes new objects, numbered from the old Size, and new versions of
 * changed pages, annotation lists, catalog and info. UpdateWriter writes them all at once with a
 * table whose /Prev points back to the old one. Dictionaries are edited as text rather than
 * parsed.
 */
#include "platform/PdfNavigation.h"

#include "core/Error.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>
#include <map>

namespace bw::platform {

namespace {

// Every reading failure ends here as a FileError, so callers need no value after the call.
[[noreturn]] void notReadable(const QString& why) {
    throw bw::FileError(
        QStringLiteral("Cannot add bookmarks and links to the PDF file: %1").arg(why));
}

// Reads the objects of a PDF with a classic cross-reference table, following earlier tables.
class PdfReader {
public:
    // startxref must lie in the last 1024 bytes. The number on its next line is the newest table's
    // position: a tail ending in "startxref\n12345\n%%EOF" gives 12345.
    explicit PdfReader(QIODevice& pdf) : pdf_(pdf) {
        const qint64 size = pdf_.size();
        const QByteArray tail = readAt(std::max<qint64>(0, size - 1024), 1024);
        const qsizetype at = tail.lastIndexOf("startxref");
        if (at < 0)
            notReadable(QStringLiteral("no cross-reference table"));
        bool ok = false;
        lastXref_ = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || lastXref_ <= 0 || lastXref_ >= size)
            notReadable(QStringLiteral("a broken cross-reference position"));
        qint64 xref = lastXref_;
        // The chain ends at a /Prev of 0 or a missing /Prev. The cap of 1000 sections stops a
        // chain that loops back on itself.
        for (int sections = 0; xref > 0; ++sections) {
            if (sections > 1000)
                notReadable(QStringLiteral("a cross-reference chain without end"));
            xref = readTable(xref, sections == 0);
        }
    }

    qint64 LastXref() const { return lastXref_; }
    int Size() const { return size_; }
    int Root() const { return root_; }
    int Info() const { return info_; }

    // The body of an object, between "obj" and "endobj".
    QByteArray Object(int number) {
        // Reads from the object's offset in chunks of 4096, then 16384, 65536 and so on, until
        // "endobj" appears. The body is what lies between the first "obj" and that point. A read
        // shorter than its chunk means the file ended first.
        const auto found = offsets_.find(number);
        if (found == offsets_.end())
            notReadable(QStringLiteral("the object %1 is missing").arg(number));
        QByteArray text;
        for (qint64 chunk = 4096;; chunk *= 4) {
            text = readAt(found->second, chunk);
            const qsizetype end = text.indexOf("endobj");
            if (end >= 0) {
                const qsizetype begin = text.indexOf("obj");
                if (begin < 0 || begin > end)
                    break;
                return text.mid(begin + 3, end - begin - 3).trimmed();
            }
            if (text.size() < chunk)
                break;
        }
        notReadable(QStringLiteral("the object %1 does not end").arg(number));
    }

private:
    QByteArray readAt(qint64 offset, qint64 length) {
        if (!pdf_.seek(offset))
            notReadable(pdf_.errorString());
        return pdf_.read(length);
    }

    // Reads one table and its trailer; returns the position of the table before it, or 0.
    qint64 readTable(qint64 offset, bool newest) {
        // The "xref" keyword must sit exactly at the offset, and the readLine below drops the rest
        // of its line.
        if (!pdf_.seek(offset) || pdf_.read(4) != "xref")
            notReadable(QStringLiteral("no table at the cross-reference position"));
        // An empty line at the end of the file means the table was cut short before its trailer.
        const auto line = [this] {
            const QByteArray text = pdf_.readLine(256).trimmed();
            if (text.isEmpty() && pdf_.atEnd())
                notReadable(QStringLiteral("a cut cross-reference table"));
            return text;
        };
        pdf_.readLine(256);
        for (;;) {
            const QByteArray header = line();
            if (header.isEmpty())
                continue;
            if (header.startsWith("trailer"))
                break;
            // A subsection header is "first count": "0 6" covers objects 0 to 5.
            const QList<QByteArray> parts = header.split(' ');
            bool firstOk = false, countOk = false;
            const int first = parts.value(0).toInt(&firstOk);
            const int count = parts.value(1).toInt(&countOk);
            if (parts.size() != 2 || !firstOk || !countOk || first < 0 || count < 0)
                notReadable(QStringLiteral("a broken cross-reference table"));
            for (int i = 0; i < count; ++i) {
                const QByteArray entry = line();
                // A trimmed entry such as "0000000015 00000 n" has 18 characters. Only in-use
                // ('n') entries are kept. Tables are read newest first, so try_emplace keeps the
                // newest offset.
                if (entry.size() < 18)
                    notReadable(QStringLiteral("a broken cross-reference entry"));
                // Newer tables win over older ones.
                if (entry.endsWith('n'))
                    offsets_.try_emplace(first + i, entry.left(10).toLongLong());
            }
        }
        // The keys are taken from up to 2048 bytes after "trailer", by first match. A missing key
        // reads as 0.
        const QByteArray trailer = pdf_.read(2048);
        const auto value = [&trailer](const char* key) {
            const QRegularExpression pattern(
                QStringLiteral("/%1\\s+(\\d+)").arg(QLatin1String(key)));
            const auto match = pattern.match(QString::fromLatin1(trailer));
            return match.hasMatch() ? match.captured(1).toLongLong() : 0;
        };
        // Only the newest trailer gives Size, Root and Info; older trailers only supply /Prev.
        if (newest) {
            size_ = int(value("Size"));
            root_ = int(value("Root"));
            info_ = int(value("Info"));
            if (size_ <= 0 || root_ <= 0)
                notReadable(QStringLiteral("a trailer without the document's root"));
        }
        return value("Prev");
    }

    QIODevice& pdf_;
    std::map<int, qint64> offsets_;
    qint64 lastXref_ = 0;
    int size_ = 0, root_ = 0, info_ = 0;
};

// "/Pages 3 0 R" gives 3. The first match anywhere in body counts, and 0 means none was found.
int referenceAfter(const QByteArray& body, const char* key) {
    const QRegularExpression pattern(
        QStringLiteral("/%1\\s+(\\d+)\\s+\\d+\\s+R").arg(QLatin1String(key)));
    const auto match = pattern.match(QString::fromLatin1(body));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The page objects in order, through nested page trees.
void collectPages(PdfReader& reader, int node, std::vector<int>& pages, int depth) {
    // The depth limit stops page trees that refer back to themselves.
    if (depth > 64)
        notReadable(QStringLiteral("a page tree too deep"));
    const QByteArray body = reader.Object(node);
    const qsizetype kids = body.indexOf("/Kids");
    // A node without /Kids counts as a page.
    if (kids < 0) {
        pages.push_back(node);
        return;
    }
    // The list runs from the first '[' after /Kids to the first ']' after it. Each "n g R" inside
    // is followed in turn, which keeps the pages in order.
    const qsizetype open = body.indexOf('[', kids), close = body.indexOf(']', kids);
    if (open < 0 || close < open)
        notReadable(QStringLiteral("a broken page list"));
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+\\d+\\s+R"));
    const QString list = QString::fromLatin1(body.mid(open + 1, close - open - 1));
    for (auto it = reference.globalMatch(list); it.hasNext();)
        collectPages(reader, it.next().captured(1).toInt(), pages, depth + 1);
}

double pageHeight(const QByteArray& page) {
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
    const auto match = box.match(QString::fromLatin1(page));
    // [0 0 595 842] gives 842. A page object that has no MediaBox of its own is taken as 792 high.
    return match.hasMatch() ? match.captured(4).toDouble() - match.captured(2).toDouble() : 792;
}

// A text as a PDF text string: UTF-16 with its byte order mark, in hexadecimal.
QByteArray textString(const QString& text) {
    QByteArray bytes("<FEFF");
    for (const QChar c : text)
        bytes += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return bytes + '>';
}

// An address as a PDF string: seven-bit, brackets and backslashes escaped.
QByteArray uriString(const QString& url) {
    // When QUrl gives nothing, the text is percent-encoded directly, keeping the reserved URL
    // characters.
    QByteArray encoded = QUrl(url).toEncoded();
    if (encoded.isEmpty())
        encoded = QUrl::toPercentEncoding(url, ":/?#[]@!$&'()*+,;=%");
    QByteArray out("(");
    for (const char c : encoded) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ')';
}

QByteArray number(double value) {
    return QByteArray::number(value, 'f', 2);
}

// body with text added before its closing ">>".
QByteArray withEntries(const QByteArray& dictionary, const QByteArray& entries) {
    // The last ">>" closes the outer dictionary: "<< /Type /Page >>" with "/Annots [...]" becomes
    // "<< /Type /Page /Annots [...]\n>>".
    const qsizetype end = dictionary.lastIndexOf(">>");
    if (end < 0)
        notReadable(QStringLiteral("an object is not a dictionary"));
    return dictionary.left(end) + entries + '\n' + dictionary.mid(end);
}

// Writes the update's objects and remembers where each starts.
class UpdateWriter {
public:
    // Objects are gathered in a buffer that starts at the current end of file. The leading newline
    // puts the first object on a line of its own, and offsets are absolute file positions.
    UpdateWriter(QIODevice& pdf, int nextNumber) : pdf_(pdf), next_(nextNumber) {
        start_ = pdf_.size();
        buffer_ = "\n";
    }

    // New object numbers continue from the old trailer's Size.
    int Reserve() { return next_++; }
    int Size() const { return next_; }

    // Putting a number that already exists in the file writes a new version of that object, which
    // the new table points to.
    void Put(int number, const QByteArray& body) {
        offsets_[number] = start_ + buffer_.size();
        buffer_ += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }

    // Each object gets its own one-entry subsection: offset 1234 becomes "0000001234 00000 n \n".
    // The whole update is written here in one call, and /Prev keeps the older objects reachable.
    void Finish(int root, int info, qint64 previousXref) {
        const qint64 xref = start_ + buffer_.size();
        buffer_ += "xref\n";
        for (const auto& [number, offset] : offsets_) {
            buffer_ += QByteArray::number(number) + " 1\n";
            buffer_ += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        }
        buffer_ += "trailer\n<<\n/Size " + QByteArray::number(next_) + "\n/Root " +
                   QByteArray::number(root) + " 0 R\n";
        if (info > 0)
            buffer_ += "/Info " + QByteArray::number(info) + " 0 R\n";
        buffer_ += "/Prev " + QByteArray::number(previousXref) + "\n>>\nstartxref\n" +
                   QByteArray::number(xref) + "\n%%EOF\n";
        if (!pdf_.seek(start_) || pdf_.write(buffer_) != buffer_.size())
            throw bw::FileError(
                QStringLiteral("Cannot write the PDF file. %1").arg(pdf_.errorString()));
    }

private:
    QIODevice& pdf_;
    int next_;
    qint64 start_;
    QByteArray buffer_;
    std::map<int, qint64> offsets_;
};

// number, parent, prev and next are object numbers, with 0 for none. children are indexes into the
// node list, and descendants counts the whole subtree for /Count.
struct OutlineNode {
    int number = 0, parent = 0, prev = 0, next = 0;
    std::vector<size_t> children;
    int descendants = 0;
};

} // namespace

void AppendPdfNavigation(QIODevice& pdf, const PdfNavigation& navigation, int resolution) {
    // With nothing to add, the file is not even read.
    if (navigation.IsEmpty())
        return;
    PdfReader reader(pdf);
    const QByteArray catalog = reader.Object(reader.Root());
    std::vector<int> pages;
    collectPages(reader, referenceAfter(catalog, "Pages"), pages, 0);
    const int pageCount = int(pages.size());
    std::map<int, QByteArray> pageBodies;
    // Page bodies are read once and cached by page index.
    const auto pageBody = [&](int index) -> const QByteArray& {
        auto found = pageBodies.find(index);
        if (found == pageBodies.end())
            found = pageBodies.emplace(index, reader.Object(pages[size_t(index)])).first;
        return found->second;
    };
    // Example: at 144 dpi, toPoints is 0.5, so on a page 842 points high a top of 200 pixels gives
    // a y of 742.
    const double toPoints = 72.0 / resolution;
    const auto pdfY = [&](int page, double top) {
        return pageHeight(pageBody(page)) - top * toPoints;
    };
    // In /XYZ, null left and null zoom leave the viewer's horizontal position and zoom as they
    // are.
    const auto destination = [&](int page, double top) {
        return "[" + QByteArray::number(pages[size_t(page)]) + " 0 R /XYZ null " +
               number(pdfY(page, top)) + " null]";
    };

    UpdateWriter update(pdf, reader.Size());

    // Links, gathered per page.
    std::map<int, QByteArray> pageLinks;
    for (const PdfLink& link : navigation.Links) {
        // Links on pages the file lacks are skipped, and so are internal links to such pages.
        if (link.Page < 0 || link.Page >= pageCount)
            continue;
        if (link.Url.isEmpty() && (link.TargetPage < 0 || link.TargetPage >= pageCount))
            continue;
        // PDF rectangles count from the bottom, so the pixel bottom gives the lower y.
        const QRectF r = link.Rect.normalized();
        QByteArray body = "<<\n/Type /Annot\n/Subtype /Link\n/Border [0 0 0]\n/Rect [" +
                          number(r.left() * toPoints) + ' ' + number(pdfY(link.Page, r.bottom())) +
                          ' ' + number(r.right() * toPoints) + ' ' +
                          number(pdfY(link.Page, r.top())) + "]\n";
        if (!link.Url.isEmpty())
            body += "/A << /S /URI /URI " + uriString(link.Url) + " >>\n";
        else
            body += "/Dest " + destination(link.TargetPage, link.TargetTop) + '\n';
        body += ">>";
        const int number = update.Reserve();
        update.Put(number, body);
        pageLinks[link.Page] += ' ' + QByteArray::number(number) + " 0 R";
    }
    // Three cases: an /Annots reference gets a new version of its array object; an inline array
    // has the references inserted before its first ']'; a page without /Annots gets the key added.
    for (const auto& [index, references] : pageLinks) {
        const QByteArray& page = pageBody(index);
        const int annots = referenceAfter(page, "Annots");
        if (annots > 0) {
            // The page's own list object gets a new version with the links added.
            QByteArray list = reader.Object(annots);
            const qsizetype close = list.lastIndexOf(']');
            if (close < 0)
                notReadable(QStringLiteral("a broken link list"));
            update.Put(annots, list.left(close) + references + ' ' + list.mid(close));
        } else if (page.contains("/Annots")) {
            const qsizetype key = page.indexOf("/Annots");
            const qsizetype close = page.indexOf(']', key);
            if (close < 0)
                notReadable(QStringLiteral("a broken link list"));
            update.Put(pages[size_t(index)], page.left(close) + references + ' ' + page.mid(close));
        } else {
            update.Put(pages[size_t(index)], withEntries(page, "/Annots [" + references + " ]"));
        }
    }

    // Bookmarks: a tree built from the levels, children linked as siblings.
    QByteArray catalogEntries;
    std::vector<OutlineNode> nodes;
    std::vector<const PdfOutlineEntry*> entries;
    for (const PdfOutlineEntry& entry : navigation.Outline)
        if (entry.Page >= 0 && entry.Page < pageCount)
            entries.push_back(&entry);
    if (!entries.empty()) {
        const int root = update.Reserve();
        // nodes[i + 1] belongs to entries[i], and open holds the path of node indexes from the
        // root to the last entry.
        nodes.resize(entries.size() + 1); // node 0 is the root
        nodes[0].number = root;
        std::vector<size_t> open{0};
        for (size_t i = 0; i < entries.size(); ++i) {
            // Levels 0, 1, 0 pop back to the root for the third entry. Levels 0, 1, 3 pop nothing,
            // so the third entry hangs under the second.
            const size_t level = size_t(std::max(0, entries[i]->Level));
            // A level deeper than one below the last entry hangs under that entry.
            while (open.size() > level + 1)
                open.pop_back();
            OutlineNode& node = nodes[i + 1];
            node.number = update.Reserve();
            const size_t parent = open.back();
            node.parent = nodes[parent].number;
            // The new node follows its parent's previous last child, linked both ways.
            if (!nodes[parent].children.empty()) {
                OutlineNode& before = nodes[nodes[parent].children.back()];
                before.next = node.number;
                node.prev = before.number;
            }
            nodes[parent].children.push_back(i + 1);
            open.push_back(i + 1);
        }
        // Children always have higher indexes than their parents, so a reverse pass sees every
        // child's count before its parent's: a root with one child that has two children gets 3.
        for (size_t i = nodes.size(); i-- > 0;)
            for (const size_t child : nodes[i].children)
                nodes[i].descendants += 1 + nodes[child].descendants;
        const auto links = [&](const OutlineNode& node) {
            QByteArray text;
            if (!node.children.empty())
                text += "/First " + QByteArray::number(nodes[node.children.front()].number) +
                        " 0 R\n/Last " + QByteArray::number(nodes[node.children.back()].number) +
                        " 0 R\n/Count " + QByteArray::number(node.descendants) + '\n';
            return text;
        };
        update.Put(root, "<<\n/Type /Outlines\n" + links(nodes[0]) + ">>");
        for (size_t i = 1; i < nodes.size(); ++i) {
            const OutlineNode& node = nodes[i];
            const PdfOutlineEntry& entry = *entries[i - 1];
            QByteArray body = "<<\n/Title " + textString(entry.Title) + "\n/Parent " +
                              QByteArray::number(node.parent) + " 0 R\n";
            if (node.prev)
                body += "/Prev " + QByteArray::number(node.prev) + " 0 R\n";
            if (node.next)
                body += "/Next " + QByteArray::number(node.next) + " 0 R\n";
            body += links(node) + "/Dest " + destination(entry.Page, entry.Top) + "\n>>";
            update.Put(node.number, body);
        }
        // /PageMode /UseOutlines asks viewers to open with the bookmark panel shown.
        catalogEntries = "/Outlines " + QByteArray::number(root) + " 0 R\n/PageMode /UseOutlines";
    }
    if (!catalogEntries.isEmpty())
        update.Put(reader.Root(), withEntries(catalog, catalogEntries));

    // The author goes into a new version of the existing info dictionary, or into a new one that
    // the new trailer names.
    int info = reader.Info();
    if (!navigation.Author.isEmpty()) {
        const QByteArray author = "/Author " + textString(navigation.Author);
        if (info > 0) {
            update.Put(info, withEntries(reader.Object(info), author));
        } else {
            info = update.Reserve();
            update.Put(info, "<<\n" + author + "\n>>");
        }
    }
    // The old newest table becomes /Prev, so readers still find every object that was not
    // replaced.
    update.Finish(reader.Root(), info, reader.LastXref());
}

} // namespace bw::platform
