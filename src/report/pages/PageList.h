#pragma once

#include <QString>
#include <vector>

namespace bw::report {

// A selection of 1-based page numbers as printing and export dialogs take it: "1,3,5-12";
// blanks are ignored, a text ending in "-" runs to the last page, and an empty text selects
// every page. Numbers stay in the order given; pages beyond the count are never selected.
class TbwkPageList {
public:
    // Throws bw::ConvertError ("'x' is not a valid integer value") for text that is not a
    // number.
    TbwkPageList(const QString& text, int pageCount);

    bool Selected(int pageNumber) const;
    // The 0-based indexes selected, in the order given, within 0 .. pageCount - 1.
    std::vector<int> Indexes() const;

private:
    struct Span {
        int first, last; // 1-based, inclusive, clamped to the page count
    };
    std::vector<Span> spans_; // kept as spans so "1-2000000000" costs nothing
    bool all_ = true;
    int pageCount_;
};

} // namespace bw::report
