/*
 * Text search over prepared pages. A page is drawn once into a QPicture whose text recorder
 * collects each fragment and its bounds, and FindNextMatch scans those fragments page after page.
 * The shared SearchState keeps the query and the last match. Each TbwkSearchCursor keeps its page
 * and cached recording, so a page is redrawn only when the search moves to another page.
 */
#include "preview/PreviewTextSearch.h"

#include "platform/Canvas.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QPainter>
#include <QPicture>

namespace bw::preview {

// A function-local static, created on first use and shared by every caller.
TbwkSearchState& SearchState() {
    static TbwkSearchState state;
    return state;
}

void TbwkPageRecording::record(report::TbwkPreviewPages& pages, int index) {
    records.clear();
    page = index;
    // A picture only stores the drawing commands: the glyphs are never rasterised.
    QPicture picture;
    QPainter painter(&picture);
    platform::Canvas canvas(painter, platform::CanvasTarget::Image);
    canvas.setTextRecorder([this](const QString& text, const QRectF& bounds) {
        records.push_back({text, bounds});
    });
    pages.DrawPage(index, canvas, 1, 1, 0, 0);
}

int FindNextMatch(report::TbwkPreviewPages& pages, TbwkSearchCursor& cursor,
                  TbwkSearchState& state) {
    state.found = false;
    if (state.text.isEmpty())
        return -1;
    // A case-insensitive search upper-cases both sides, so "abc" finds "xABCy".
    const QString wanted = state.caseSensitive ? state.text : state.text.toUpper();
    while (cursor.lastFoundPage < pages.Count()) {
        const int page = cursor.lastFoundPage;
        if (cursor.recording.page != page)
            cursor.recording.record(pages, page);
        const std::vector<TbwkTextRecord>& records = cursor.recording.records;
        for (int counter = 0; counter < int(records.size()); ++counter) {
            // Records up to the last match are skipped, so searching again finds the next fragment
            // rather than the same one.
            if (counter <= state.lastMatched)
                continue;
            const QString& text = records[size_t(counter)].text;
            if ((state.caseSensitive ? text : text.toUpper()).contains(wanted)) {
                state.found = true;
                state.foundRect = records[size_t(counter)].bounds;
                state.lastMatched = counter;
                return page;
            }
        }
        // Leaving a page resets the match index, so the next page starts at its first record.
        state.lastMatched = -1;
        ++cursor.lastFoundPage;
    }
    return -1;
}

} // namespace bw::preview
