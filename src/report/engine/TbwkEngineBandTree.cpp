// The run-time structure of a page's bands: which data band is a detail of which, which header,
// footer and groups belong to it, and which objects move down when another one grows.
#include "report/engine/TbwkEngine.h"

#include "core/ClassCast.h"
#include "core/Numbers.h"
#include "report/engine/EngineGeometry.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkView.h"

#include <algorithm>

namespace bw::report {

namespace {

constexpr int kHeaderNumber = 4, kFooterNumber = 5, kMasterNumber = 6, kLastDataNumber = 11;
constexpr int kGroupFooterNumber = 13;

bool isDataBand(const TbwkBand* band) {
    const int n = band->BandNumber();
    return n >= kMasterNumber && n <= kLastDataNumber;
}

// Sorted by position: of two objects at the same position the later child comes first, as
// every ordering of equal positions in the system does. Positions compare as numbers, so two
// that would print alike with two decimals keep their order and neither is dropped.
template <class T, class Position> void sortByPosition(QList<T*>& objects, Position position) {
    std::reverse(objects.begin(), objects.end());
    std::stable_sort(objects.begin(), objects.end(),
                     [&position](const T* a, const T* b) { return position(a) < position(b); });
}

void sortBandsByPosition(QList<TbwkBand*>& bands, bool vertical) {
    sortByPosition(
        bands, [vertical](const TbwkBand* band) { return vertical ? band->Left() : band->Top(); });
}

QString errorLine(const char* resource, const TbwkBand* band) {
    return Resources().Get(QString::fromLatin1(resource)) + u' ' + band->Name();
}

void connectGroups(QList<TbwkBand*>& list, TbwkReport& report) {
    // a. Each group header chain belongs to the data band below it.
    for (int i = 0; i < list.size(); ++i) {
        auto* group = ClassCast<TbwkGroupHeader>(list[i]);
        if (!group)
            continue;
        group->GroupChain = {group};
        int j = i + 1;
        for (; j < list.size(); ++j) {
            auto* nested = ClassCast<TbwkGroupHeader>(list[j]);
            if (!nested)
                break;
            group->GroupChain.append(nested);
        }
        while (j < list.size() && !isDataBand(list[j]))
            ++j;
        if (j < list.size())
            list[j]->GroupBand = group;
        else
            report.AddError(errorLine("enUnconnGroup", group));
        i = j;
    }
    // b. Each group footer closes the nearest group header above it.
    for (int i = 0; i < list.size(); ++i) {
        if (!ClassCast<TbwkGroupFooter>(list[i]))
            continue;
        for (int j = i - 1; j >= 0; --j) {
            if (ClassCast<TbwkGroupHeader>(list[j])) {
                list[j]->FooterBand = list[i];
                list.removeAt(i);
                list.removeAt(j);
                i = j - 1;
                break;
            }
        }
    }
    // c. What is left of groups is either connected already or unconnected.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (ClassCast<TbwkGroupHeader>(list[i])) {
            list.removeAt(i);
        }
    }
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (ClassCast<TbwkGroupFooter>(list[i])) {
            report.AddError(errorLine("enUnconnGFooter", list[i]));
            list.removeAt(i);
        }
    }
}

void connectHeaders(QList<TbwkBand*>& list, TbwkReport& report) {
    for (int i = 0; i < list.size(); ++i) {
        if (!isDataBand(list[i]))
            continue;
        TbwkBand* data = list[i];
        if (i > 0 && list[i - 1]->BandNumber() == kHeaderNumber) {
            data->HeaderBand = list[i - 1];
            list.removeAt(--i);
        }
        if (i + 1 < list.size() && list[i + 1]->BandNumber() == kFooterNumber) {
            data->FooterBand = list[i + 1];
            list.removeAt(i + 1);
        }
    }
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const int n = list[i]->BandNumber();
        if (n == kHeaderNumber || n == kFooterNumber) {
            report.AddError(errorLine("enUnconnHeader", list[i]));
            list.removeAt(i);
        }
    }
}

bool hasDataSource(const TbwkBand* band) {
    const auto* data = ClassCast<const TbwkDataBand>(band);
    return data && data->DataSet();
}

// The details of a band of level: the entries of the next level below it up to the next entry
// of its own level or above.
void connectDetails(QList<TbwkBand*>& list, QList<TbwkBand*>& details, int level, int from) {
    int i = from;
    while (i < list.size()) {
        TbwkBand* entry = list[i];
        const int entryLevel = entry->BandNumber() - kMasterNumber;
        if (entryLevel <= level - 1)
            return;
        if (entryLevel != level) {
            ++i;
            continue;
        }
        list.removeAt(i);
        if (hasDataSource(entry))
            details.append(entry);
        if (entry->BandNumber() != kLastDataNumber)
            connectDetails(list, entry->DetailBands, level + 1, i);
    }
}

} // namespace

void TbwkEngine::buildBandTree(TbwkReportPage& page, bool vertical) {
    page.AlignChildren();
    (vertical ? page.VDetailBands : page.DetailBands).clear();
    QList<TbwkBand*> bands, verticalBands;
    for (TbwkComponent* child : page.Objects()) {
        auto* band = ClassCast<TbwkBand>(child);
        if (!band)
            continue;
        if (band->Vertical)
            verticalBands.append(band);
        if (band->Vertical == vertical)
            bands.append(band);
    }
    QList<TbwkBand*> list;
    for (TbwkBand* band : bands) {
        band->ObjectsBelow.clear(); // positions may have changed since the last run
        computeShiftChildren(*band);
        band->DetailBands.clear();
        band->HeaderBand = band->FooterBand = nullptr;
        band->GroupBand = nullptr;
        band->CrossedByVBands = false;
        if (auto* data = ClassCast<TbwkDataBand>(band);
            data && !data->DataSet() && data->RowCount() > 0)
            data->SetDataSet(data->VirtualDataSet());
        if (!vertical && !ClassCast<TbwkOverlay>(band)) {
            // Objects inside a vertical band's column are printed with that column.
            for (TbwkBand* column : verticalBands) {
                const QList<TbwkComponent*> objects = band->Objects();
                for (TbwkComponent* object : objects) {
                    auto* view = ClassCast<TbwkReportComponent>(object);
                    if (!view || !engine::liesHorizontallyWithin(engine::localSpanOf(*object),
                                                                 engine::localSpanOf(*column)))
                        continue;
                    object->SetParent(column);
                    object->SetLeft(object->Left() - column->Left());
                    view->SourceBand = band;
                    band->CrossedByVBands = true;
                }
            }
        }
        const int n = band->BandNumber();
        if (n >= kHeaderNumber && n <= kGroupFooterNumber)
            list.append(band);
    }
    sortBandsByPosition(list, vertical);
    connectGroups(list, report_);
    connectHeaders(list, report_);
    // Top-level data bands are masters of the page.
    QList<TbwkBand*>& pageDetails = vertical ? page.VDetailBands : page.DetailBands;
    for (int i = 0; i < list.size();) {
        if (list[i]->BandNumber() != kMasterNumber) {
            ++i;
            continue;
        }
        TbwkBand* master = list.takeAt(i);
        if (hasDataSource(master))
            pageDetails.append(master);
        connectDetails(list, master->DetailBands, 1, i);
    }
    for (TbwkBand* band : list)
        report_.AddError(errorLine("enBandPos", band));
}

// ---- shift children --------------------------------------------------------------------------

using engine::overlapsHorizontally;
using engine::overlapsVertically;
using engine::Span;
using engine::spanOf;

void TbwkEngine::computeShiftChildren(TbwkBand& band) {
    if (!band.ObjectsBelow.isEmpty())
        return;
    QList<TbwkReportComponent*> objects;
    for (TbwkComponent* child : band.Objects())
        if (auto* object = ClassCast<TbwkReportComponent>(child)) {
            object->ObjectsBelow.clear();
            objects.append(object);
        }
    sortByPosition(objects, [](const TbwkReportComponent* object) { return object->Top(); });
    // The band itself stands first, as a strip just above its top.
    const Span bandSpan{band.AbsLeft(), band.AbsTop() - 2, band.AbsLeft() + band.Width(),
                        band.AbsTop() - 1};
    QList<Span> spans;
    for (const TbwkReportComponent* object : objects)
        spans.append(spanOf(*object));
    for (int p = -1; p < int(objects.size()); ++p) {
        const Span& parent = p < 0 ? bandSpan : spans[p];
        TbwkReportComponent& owner = p < 0 ? static_cast<TbwkReportComponent&>(band) : *objects[p];
        for (int c = p + 1; c < objects.size(); ++c) {
            const Span& child = spans[c];
            if (overlapsVertically(parent, child) || child.top <= parent.top ||
                !overlapsHorizontally(parent, child))
                continue;
            // The common column of the two, blocked by an object between them.
            const Span common{std::max(parent.left, child.left), 0,
                              std::min(parent.right, child.right), 0};
            bool blocked = false;
            for (int m = p + 1; m < c && !blocked; ++m) {
                const Span& middle = spans[m];
                blocked = !overlapsVertically(parent, middle) &&
                          !overlapsVertically(child, middle) &&
                          overlapsHorizontally(common, middle);
            }
            if (!blocked)
                owner.ObjectsBelow.append(objects[c]);
        }
    }
}

} // namespace bw::report
