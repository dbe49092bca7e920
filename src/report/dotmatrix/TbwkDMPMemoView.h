#pragma once

#include "report/views/TbwkMemoView.h"

namespace bw::report {

// The dot-matrix text object: a text object on the character-cell grid. It starts on a cell
// boundary and covers whole cells, measures in whole cells, uses the cell font (no spacing, no
// gaps) with the printer text attributes of FontStyle, and draws its frame half a cell outside
// its cells, so the frame surrounds the text instead of cutting through it.
class TbwkDMPMemoView : public TbwkCustomMemoView {
    BW_DECLARE_CLASS

public:
    explicit TbwkDMPMemoView(bw::Component* AOwner = nullptr);

    int FontStyle() const { return fontStyle_; }
    // Sets the style, stops following the parent's font and applies the cell font.
    void SetFontStyle(int styles);
    // Text beyond the object's cells is cut (on: the default) or runs on.
    bool TruncOutboundText() const { return Clipped; }
    void SetTruncOutboundText(bool value) { Clipped = value; }

    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;
    // Following the parent's font on a dot-matrix page takes over the page's style too.
    void SetParentFont(bool value) override;

    double CalcHeight() override;
    double CalcWidth() override;
    void PaintFrame() override;
    // The text object's list, then FontStyle when it is not empty.
    QByteArray GetDiff(const TbwkComponent* reference) override;
    QString GetDescription() const override;

private:
    void applyCellFont();

    int fontStyle_ = 0;
};

} // namespace bw::report
