#pragma once

#include "report/views/TbwkView.h"

namespace bw::report {

class TbwkReportPage;

// A view that places another report page inside a band. It is never copied into prepared pages
// itself: the engine produces its page there.
class TbwkSubreport : public TbwkView {
    BW_DECLARE_CLASS

public:
    explicit TbwkSubreport(bw::Component* AOwner = nullptr);
    ~TbwkSubreport() override;

    TbwkReportPage* Page() const;
    // Links both ways: the page knows the subreport it is shown through. Freeing either side
    // clears the other's link.
    void SetPage(TbwkReportPage* page);
    bool PrintOnParent = false;

    QString GetDescription() const override;
    // A frame on all four sides, silver fill and the name in Tahoma 8.
    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;

private:
    Ref<TbwkComponent> page_;
};

} // namespace bw::report
