#pragma once

#include "report/model/TbwkPage.h"

namespace bw::report {

// A page of a dot-matrix report: paper sizes in whole character cells, the fixed cell font with
// the printer text attributes of FontStyle, which the objects on it that follow their parent's
// font take over.
class TbwkDMPPage : public TbwkReportPage {
    BW_DECLARE_CLASS

public:
    explicit TbwkDMPPage(bw::Component* AOwner = nullptr);

    int FontStyle() const { return fontStyle_; }
    // Applies the cell font and hands it, with the style, to every object of the page that
    // follows its parent's font.
    void SetFontStyle(int styles);

    // The report page's defaults, then one-cell margins and the paper cut to whole cells.
    void SetDefaults() override;
    // The report page's setters, then the paper rounded to whole cells. While the page loads,
    // a paper code keeps the sizes the template gave.
    void SetPaperSize(int code) override;
    void SetPaperWidth(double width) override;
    void SetPaperHeight(double height) override;
    // The font is always the cell font: the page never follows the report's font.
    void SetParentFont(bool value) override;
    void Loaded() override;

private:
    void applyCellFont();
    void roundPaperToCells();

    int fontStyle_ = 0;
};

} // namespace bw::report
