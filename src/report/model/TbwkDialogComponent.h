#pragma once

#include "report/model/TbwkReportComponent.h"

#include <memory>

namespace bw::report {

// A non-visual component on a dialog page (a database connection, for example). It wraps a
// platform component, which it owns, shows as a fixed 28 × 28 box in the designer and is never
// copied into prepared pages. Its position travels in PropData as the integers pLeft and pTop.
class TbwkDialogComponent : public TbwkReportComponent {
    BW_DECLARE_CLASS

public:
    static constexpr double kSize = 28;

    explicit TbwkDialogComponent(bw::Component* AOwner = nullptr);
    ~TbwkDialogComponent() override;

    // The wrapped platform component; the dialog component frees it with itself.
    void SetWrappedComponent(std::unique_ptr<bw::Component> component);

    // The size stays 28 × 28.
    void SetWidth(double) override;
    void SetHeight(double) override;

    void DefineProperties(PropDataFiler& filer) override;
    // A raised box with the name centred below it in Tahoma 8.
    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;

private:
    std::unique_ptr<bw::Component> component_;
};

} // namespace bw::report
