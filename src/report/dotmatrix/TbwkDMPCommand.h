#pragma once

#include "report/views/TbwkView.h"

namespace bw::report {

// A printer command placed on a dot-matrix page, starting on a cell boundary. The command text
// is stored in templates and carried into prepared pages; previewing and printing show the
// object as a plain view, and nothing here sends the command to a printer.
class TbwkDMPCommand : public TbwkView {
    BW_DECLARE_CLASS

public:
    using TbwkView::TbwkView;

    QString Command;

    void SetLeft(double value) override;
    void SetTop(double value) override;
    // The view's list, then Command when it differs.
    QByteArray GetDiff(const TbwkComponent* reference) override;
    QString GetDescription() const override;
};

} // namespace bw::report
