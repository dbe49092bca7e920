/*
 * Copies and pastes designer objects as clipboard text: a marker line, then one XML element per
 * object holding its class name, its Name and its serialized properties. CopyText writes copies
 * that are shifted relative to the selection's top-left and that store pictures by image index.
 * PasteText drops the marker line and reads the elements back one at a time. It skips objects the
 * target page may not hold, and single bands the page already has. It puts objects into bands
 * pasted before them and gives each object a name. Copy and Paste wrap these around the platform
 * clipboard, converting with encode936 and decode936.
 */
#include "designer/TbwkClipboard.h"

#include "core/TextCodec.h"
#include "designer/SnapshotPictures.h"
#include "platform/UiServices.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/XMLItem.h"
#include "report/persist/XMLStream.h"
#include "report/views/TbwkPictureCache.h"
#include "report/views/TbwkPictureView.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>
#include <memory>

namespace bw::designer {

using namespace bw::report;

namespace {

bool inherits(const TbwkComponent* c, const char* className) {
    return c->classInfo()->InheritsFrom(QString::fromLatin1(className));
}

bool isDialogControl(const TbwkComponent* c) {
    return inherits(c, "TbwkDialogControl");
}

bool isDialogComponent(const TbwkComponent* c) {
    return inherits(c, "TbwkDialogComponent");
}

bool isDotMatrixObject(const TbwkComponent* c) {
    return inherits(c, "TbwkDMPMemoView") || inherits(c, "TbwkDMPLineView") ||
           inherits(c, "TbwkDMPCommand");
}

// Bands a page holds at most one of.
bool isSingleBand(const TbwkComponent* c) {
    return dynamic_cast<const TbwkReportTitle*>(c) || dynamic_cast<const TbwkReportSummary*>(c) ||
           dynamic_cast<const TbwkPageHeader*>(c) || dynamic_cast<const TbwkPageFooter*>(c) ||
           dynamic_cast<const TbwkColumnHeader*>(c) || dynamic_cast<const TbwkColumnFooter*>(c);
}

// Whether a page of this kind may hold the object.
bool pageAccepts(const TbwkPage& page, const TbwkComponent* c) {
    // The rules apply in order. Dialog pages take only dialog controls and components. Data pages
    // take line, memo and shape views and dialog components. Any other page refuses dialog
    // controls. Dot-matrix pages then take only bands and dot-matrix objects, and the rest take
    // anything that is not a dot-matrix object.
    const ClassFlags flags = page.classInfo()->Flags;
    const bool dotMatrixPage = page.classInfo()->InheritsFrom(QStringLiteral("TbwkDMPPage"));
    if (flags & kClassDialogPage)
        return isDialogControl(c) || isDialogComponent(c);
    if (flags & kClassDataPage)
        return inherits(c, "TbwkCustomLineView") || inherits(c, "TbwkCustomMemoView") ||
               inherits(c, "TbwkShapeView") || isDialogComponent(c);
    if (isDialogControl(c))
        return false;
    if (dotMatrixPage)
        return dynamic_cast<const TbwkBand*>(c) || isDotMatrixObject(c);
    return !isDotMatrixObject(c);
}

// WholeTree checks names with FindObject; any other scope uses FindComponent on the report.
bool nameTaken(const TbwkComponent& report, const QString& name, TbwkNameScope scope) {
    if (scope == TbwkNameScope::WholeTree)
        return report.FindObject(name) != nullptr;
    return report.FindComponent(name) != nullptr;
}

} // namespace

TbwkClipboard::TbwkClipboard(TbwkPictureCache* pictures) : pictures_(pictures) {}

QByteArray TbwkClipboard::CopyText(const TbwkPage& page,
                                   const QList<TbwkComponent*>& selection) const {
    QByteArray text = kMarker;
    text += "\n\r";
    // Both minimums start at 100000, so any selected object lowers them; the page itself is left
    // out. With objects at absolute tops 130 and 100, minTop is 100, so the first is written with
    // a top of 30.
    double minLeft = 100000, minTop = 100000;
    for (const TbwkComponent* c : selection) {
        if (c == &page)
            continue;
        minLeft = std::min(minLeft, c->AbsLeft());
        minTop = std::min(minTop, c->AbsTop());
    }
    // The set gives quick membership tests while the page's objects are walked below.
    const QSet<const TbwkComponent*> chosen(selection.begin(), selection.end());
    TbwkXMLSerializer serializer;
    const auto write = [&](TbwkComponent* source) {
        // Each object is written from a fresh copy created without an owner and parented to the
        // page. The position shifts therefore change the copy and never the source, and unique_ptr
        // deletes the copy once its element is written.
        std::unique_ptr<TbwkComponent> copy(
            static_cast<TbwkComponent*>(source->classInfo()->Create(nullptr)));
        copy->SetParent(const_cast<TbwkPage*>(&page));
        {
            // The source stores by image index only for the span of Assign; its flags are restored
            // when byIndex ends. The copy is then switched to store by index itself, so its XML
            // carries no picture data.
            const TbwkPicturesByIndex byIndex(*source);
            copy->Assign(source);
        }
        if (auto* view = dynamic_cast<TbwkPictureView*>(copy.get())) {
            view->PictureStored = false;
            view->ImageIndexStored = true;
        }
        copy->SetLeft(copy->Left() - minLeft);
        copy->SetTop(source->AbsTop() - minTop);
        // Each element is written as '<', the class name, Name="..." encoded with encode936, the
        // serializer's attribute text, and then "/>".
        text += '<';
        text += source->classInfo()->Name.toLatin1();
        text += " Name=\"";
        text += bw::codec::encode936(source->Name());
        text += '"';
        serializer.Owner = copy.get();
        text += serializer.ObjToXML(copy.get());
        text += "/>";
    };
    // Objects are written in the page's AllObjects order, not in the order they were selected.
    for (TbwkComponent* c : page.AllObjects()) {
        if (!chosen.contains(c))
            continue;
        write(c);
        // A band alone carries its objects; with some of them selected, only those go.
        if (dynamic_cast<TbwkBand*>(c)) {
            bool childChosen = false;
            for (const TbwkComponent* child : c->Objects())
                childChosen = childChosen || chosen.contains(child);
            // Take a band with three memos: if none is selected, the band is followed by all
            // three; if one is selected, only the band and that memo are written, the memo when
            // the outer loop reaches it.
            if (!childChosen) {
                for (TbwkComponent* child : c->Objects())
                    write(child);
            }
        }
    }
    return text;
}

void TbwkClipboard::Copy(const TbwkPage& page, const QList<TbwkComponent*>& selection) const {
    bw::platform::ui().setClipboardText(bw::codec::decode936(CopyText(page, selection)));
}

// Any exception while reading the clipboard counts as nothing to paste.
bool TbwkClipboard::PasteAvailable() const {
    try {
        return bw::platform::ui().clipboardText().startsWith(QLatin1String(kMarker));
    } catch (...) {
        return false;
    }
}

TbwkClipboard::Pasted TbwkClipboard::Paste(TbwkPage& page, TbwkNameScope scope) const {
    const QString text = bw::platform::ui().clipboardText();
    if (!text.startsWith(QLatin1String(kMarker)))
        return {};
    // The marker is checked on the clipboard's text before it is converted back with encode936 and
    // handed to PasteText.
    return PasteText(bw::codec::encode936(text), page, scope);
}

TbwkClipboard::Pasted TbwkClipboard::PasteText(const QByteArray& text, TbwkPage& page,
                                               TbwkNameScope scope) const {
    Pasted pasted;
    if (!text.startsWith(kMarker))
        return pasted;
    // Lines end with CR, LF or CR LF; the marker's line goes.
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            lines.append(line);
            line.clear();
            // A CR LF pair counts as one break, so "A\r\nB" gives the lines "A" and "B"; text that
            // ends in a break leaves a final empty line.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += ch;
        }
    }
    lines.append(line);
    // With the marker's line removed, the rest is joined again with CR LF and fed to the XML
    // reader from memory.
    lines.removeFirst();
    QByteArray body = lines.join("\r\n");

    TbwkComponent* report = page.Report();
    // Pasted objects are owned by, and serialized against, the page's report, or the page itself
    // when it has no report.
    bw::Component* owner = report ? static_cast<bw::Component*>(report) : &page;
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    TbwkXMLReader reader(buffer);
    TbwkXMLSerializer serializer;
    serializer.Owner = report ? report : &page;
    // The leading Name="..." is cut from each element's attributes so the serializer does not set
    // the name; the kept name is applied only after the clash check below.
    static const QRegularExpression nameAttribute(QStringLiteral("^\\s*Name=\"[^\"]*\""));
    QList<TbwkBand*> pastedBands;
    for (;;) {
        TbwkXMLItem item;
        try {
            // Reading stops when ReadItem returns true, when an item has an empty name, or, as
            // below, when an exception is thrown.
            if (reader.ReadItem(item) || item.Name.isEmpty())
                break;
        } catch (const std::exception&) {
            break; // the end of the text, or text that is no element
        }
        const QString keptName = bw::codec::decode936(item.Prop("Name"));
        QString attributes = QString::fromLatin1(item.Text);
        attributes.remove(nameAttribute);
        std::unique_ptr<TbwkComponent> object;
        try {
            object.reset(
                serializer.ReadComponentStr(owner, item.Name + ' ' + attributes.toLatin1()));
        } catch (const std::exception&) {
            object.reset();
        }
        // An element that cannot be built ends the whole paste, so elements after it are not
        // pasted.
        if (!object)
            break;
        // A single band whose class the page already has is skipped, and unique_ptr deletes it;
        // pasting a page header onto a page that has one adds nothing.
        if (isSingleBand(object.get())) {
            bool present = false;
            for (const TbwkComponent* c : page.Objects())
                present = present || c->classInfo() == object->classInfo();
            if (present)
                continue;
        }
        if (!pageAccepts(page, object.get()))
            continue;
        // A picture view gets its picture back from the cache by its image index.
        if (auto* view = dynamic_cast<TbwkPictureView*>(object.get()); view && pictures_)
            pictures_->FetchPicture(*view);
        TbwkComponent* parent = &page;
        // Bands are remembered in paste order. Each other object goes into the newest pasted band
        // whose span holds its top, and its top becomes relative to that band. With a band at top
        // 100 and height 50, a memo at 130 goes in at 30; a memo at 150 does not.
        if (auto* band = dynamic_cast<TbwkBand*>(object.get())) {
            pastedBands.append(band);
        } else {
            for (auto it = pastedBands.crbegin(); it != pastedBands.crend(); ++it) {
                TbwkBand* band = *it;
                if (band->Top() <= object->Top() && object->Top() < band->Top() + band->Height()) {
                    object->SetTop(object->Top() - band->Top());
                    parent = band;
                    break;
                }
            }
        }
        // Ownership passes from unique_ptr to the parent through SetParent.
        TbwkComponent* placed = object.release();
        placed->SetParent(parent);
        // The copied name is kept only when it is non-empty, a report exists and the name is not
        // yet taken in the given scope; otherwise CreateUniqueName picks a new one.
        const bool keep = !keptName.isEmpty() && report && !nameTaken(*report, keptName, scope);
        if (keep)
            placed->SetName(keptName);
        else
            placed->CreateUniqueName();
        placed->SetGroupIndex(0);
        pasted.objects.append(placed);
        // objects lists everything placed; onPage lists only objects parented directly to the
        // page, meaning bands and objects outside any pasted band.
        if (parent == &page)
            pasted.onPage.append(placed);
    }
    return pasted;
}

} // namespace bw::designer
