#pragma once

#include <QByteArray>
#include <QList>

namespace bw::report {
class TbwkComponent;
class TbwkPage;
class TbwkPictureCache;
} // namespace bw::report

namespace bw::designer {

// Where the name of a pasted object must be free: among the objects the report owns, or (while
// a preview page is edited) in the report's whole tree.
enum class TbwkNameScope { Owned, WholeTree };

// Report objects on the system clipboard as plain text, so they move between pages, designer
// windows and program instances. The text is the marker "#BWT clipboard#", a line feed and a
// carriage return, then one element per object: "<Class Name="..." attributes/>", parents
// before children, coordinates relative to the top-left of the copied selection. Pictures go
// by their index into the designer's picture cache.
class TbwkClipboard {
public:
    static constexpr const char* kMarker = "#BWT clipboard#";

    explicit TbwkClipboard(bw::report::TbwkPictureCache* pictures = nullptr);

    // The clipboard text of a selection of page's objects: a selected band carries its objects
    // along unless some of them are selected themselves.
    QByteArray CopyText(const bw::report::TbwkPage& page,
                        const QList<bw::report::TbwkComponent*>& selection) const;
    // Puts CopyText on the system clipboard.
    void Copy(const bw::report::TbwkPage& page,
              const QList<bw::report::TbwkComponent*>& selection) const;

    // What a paste made: every object pasted, and those placed directly on the page (the new
    // selection).
    struct Pasted {
        QList<bw::report::TbwkComponent*> objects;
        QList<bw::report::TbwkComponent*> onPage;
    };
    // Reads the objects of a clipboard text into page (owned by page's report). Objects the page
    // cannot hold, and a second page header or other single band, are dropped silently; the
    // first element that makes no object ends the paste. Pasted objects lose their group.
    Pasted PasteText(const QByteArray& text, bw::report::TbwkPage& page,
                     TbwkNameScope scope = TbwkNameScope::Owned) const;
    Pasted Paste(bw::report::TbwkPage& page, TbwkNameScope scope = TbwkNameScope::Owned) const;

    // The system clipboard holds text that begins with the marker; any failure reads as false.
    bool PasteAvailable() const;

private:
    bw::report::TbwkPictureCache* pictures_;
};

} // namespace bw::designer
