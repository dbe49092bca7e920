/*
 * Parses a page selection text into inclusive 1-based spans clamped to the page count, then
 * answers whether a page is selected and lists the selected 0-based indexes. An empty text, after
 * blanks are removed, leaves all_ set, so every page from 1 to the count is selected. Spans keep
 * the order of the text and are not merged or deduplicated, so "1,1" lists index 0 twice.
 */
#include "report/pages/PageList.h"

#include "core/Numbers.h"

#include <algorithm>
#include <optional>

namespace bw::report {

TbwkPageList::TbwkPageList(const QString& text, int pageCount) : pageCount_(pageCount) {
    QString list = text;
    list.remove(u' ');
    if (list.isEmpty())
        return;
    all_ = false;
    // A trailing "-" gets the page count appended: with 8 pages "5-" becomes "5-8".
    if (list.endsWith(u'-'))
        list += QString::number(pageCount);
    // A final comma makes the loop below close the last number or range like any other.
    list += u',';
    std::optional<int> rangeStart;
    qsizetype from = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c != u'-' && c != u',')
            continue;
        // Each '-' or ',' ends the number written since the previous separator; a '-' only stores
        // it as the start of a range.
        const int n = bw::numbers::strToInt(list.mid(from, i - from));
        from = i + 1;
        if (c == u'-') {
            rangeStart = n;
            continue;
        }
        // A lone number is a range of itself. Example with 4 pages, "3-5,1": "3" starts a range,
        // "5" closes it as span 3..min(5,4) = 3..4, then "1" gives span 1..1.
        const int first = rangeStart.value_or(n);
        rangeStart.reset();
        const int low = std::max(first, 1), high = std::min(n, pageCount);
        // Reversed or wholly out-of-range spans such as "5-3", or "6" with 4 pages, are dropped;
        // with a page count of 0 no span is kept.
        if (low <= high)
            spans_.push_back({low, high});
    }
}

bool TbwkPageList::Selected(int pageNumber) const {
    // The range check comes before all_, so even an empty selection rejects numbers outside 1 ..
    // pageCount.
    if (pageNumber < 1 || pageNumber > pageCount_)
        return false;
    if (all_)
        return true;
    return std::any_of(spans_.begin(), spans_.end(), [pageNumber](const Span& s) {
        return pageNumber >= s.first && pageNumber <= s.last;
    });
}

std::vector<int> TbwkPageList::Indexes() const {
    std::vector<int> indexes;
    if (all_) {
        for (int i = 0; i < pageCount_; ++i)
            indexes.push_back(i);
        return indexes;
    }
    // Example: spans 3..4 and 1..1 give indexes 2, 3, 0.
    for (const Span& span : spans_)
        for (int p = span.first; p <= span.last; ++p)
            indexes.push_back(p - 1);
    return indexes;
}

} // namespace bw::report
