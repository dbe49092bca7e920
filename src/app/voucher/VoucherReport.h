#pragma once

#include <QString>
#include <QStringList>

namespace bw::report {
class TbwkReport;
}

namespace bw::voucher {

// The voucher template of the app folder.
QString voucherTemplateFile(const QString& folder);

// Loads the voucher pages' template the way the preview button does: the report is cleared
// and loaded from A416.bwt of the app folder, its text object "memo9" (letter case ignored)
// gets "有效期：" and the validity text, "memo12" the goods list, one line each. The report's
// data-source entry bwkDBDataset1 finds a data source of that name that exists at the time.
// Returns the message to show when the template is missing or cannot be read (the report is
// then left without pages), else an empty text.
QString loadVoucherTemplate(report::TbwkReport& report, const QString& folder,
                            const QString& validity, const QStringList& goods);

} // namespace bw::voucher
