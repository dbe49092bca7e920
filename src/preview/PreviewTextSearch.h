#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace bw::report {
class TbwkPreviewPages;
}

namespace bw::preview {

// One text fragment drawn on a page: its text and its bounds in page pixels at zoom 1.
struct TbwkTextRecord {
    QString text;
    QRectF bounds;
};

// The text fragments of one page in drawing order, from drawing the page once.
struct TbwkPageRecording {
    int page = -1; // none yet
    std::vector<TbwkTextRecord> records;

    void clear() {
        page = -1;
        records.clear();
    }
    // Draws page index of the store (scale 1, no offset) into a recording nothing rasterises.
    void record(report::TbwkPreviewPages& pages, int index);
};

// What the last search asked and found; one for the program, so that the search text and the
// match survive between searches and every preview shows the match.
struct TbwkSearchState {
    QString text;
    bool caseSensitive = false;
    bool found = false;
    QRectF foundRect; // page pixels at zoom 1
    // The record of the match on the current search page; -1 before the first match there.
    int lastMatched = -1;

    void reset() {
        found = false;
        lastMatched = -1;
    }
};
TbwkSearchState& SearchState();

// Where a workspace's search goes on: the page it continues on and that page's recording.
struct TbwkSearchCursor {
    int lastFoundPage = 0;
    TbwkPageRecording recording;
};

// Looks for the search text from the cursor's page on: the first record after the last match on
// that page, then the following pages (no wrapping). On a match the state holds its rectangle
// and the cursor stays on its page; the page index, or -1 when the pages are exhausted. A match
// lies inside one record.
int FindNextMatch(report::TbwkPreviewPages& pages, TbwkSearchCursor& cursor,
                  TbwkSearchState& state);

} // namespace bw::preview
