#pragma once

#include <QString>

namespace bw::voucher {

// What `voucher render` writes: exactly one of the three is set. A run still going after
// timeoutSeconds (0: no limit) is stopped.
struct VoucherRenderTarget {
    QString pdf, pngFolder, bwp;
    double timeoutSeconds = 0;
};

// What `voucher print` is given; empty texts leave the default printer and all pages.
struct VoucherPrintRequest {
    QString printer, pages;
    int copies = 1;
    double timeoutSeconds = 0;
};

// The voucher pages made without a window, as the preview button makes them, from the app
// folder's template, settings, goods list and records, then written or printed. Both return
// the number of pages and throw bw::Exception with the message to show when anything fails;
// nothing is half-written. Ctrl-C, a termination signal or the time limit stops the run the same
// way, with a message that says it stopped.
int renderVouchers(const QString& folder, const VoucherRenderTarget& target);
int printVouchers(const QString& folder, const VoucherPrintRequest& request);

} // namespace bw::voucher
