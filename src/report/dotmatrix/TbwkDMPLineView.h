#pragma once

#include "report/views/TbwkLineView.h"

namespace bw::report {

// The dot-matrix line: runs through the middle of character cells (its position snaps to cell
// middles, its width to whole cells) and carries the printer text attributes it is printed
// with.
class TbwkDMPLineView : public TbwkCustomLineView {
    BW_DECLARE_CLASS

public:
    explicit TbwkDMPLineView(bw::Component* AOwner = nullptr);

    int FontStyle() const { return fontStyle_; }
    // Sets the style and stops following the parent's font.
    void SetFontStyle(int styles);

    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    // Following the parent's font on a dot-matrix page takes over the page's style too.
    void SetParentFont(bool value) override;

    // The line's list, then FontStyle when it is not empty.
    QByteArray GetDiff(const TbwkComponent* reference) override;
    QString GetDescription() const override;

private:
    int fontStyle_ = 0;
};

} // namespace bw::report
