/*
 * Loads the voucher template into a report and fills two of its text objects with the validity
 * line and the goods list. Any load failure, whether thrown or reported through the report's
 * errors, clears the report and becomes one message that names the file.
 */
#include "app/voucher/VoucherReport.h"

#include "core/Error.h"
#include "report/model/TbwkReport.h"
#include "report/persist/WideStrings.h"
#include "report/views/TbwkMemoView.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace bw::voucher {

namespace {

void setMemoText(report::TbwkReport& report, const QString& name, const QString& text) {
    // Objects that are missing or are not memo views are left alone, so a template without them
    // still loads.
    if (auto* memo = dynamic_cast<report::TbwkCustomMemoView*>(report.FindObject(name)))
        memo->Memo = report::SplitTextLines(text);
}

} // namespace

QString voucherTemplateFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("A416.bwt"));
}

QString loadVoucherTemplate(report::TbwkReport& report, const QString& folder,
                            const QString& validity, const QStringList& goods) {
    const QString file = voucherTemplateFile(folder);
    const QString shown = QDir::toNativeSeparators(file);
    // The report is cleared before the file check, so even a missing template leaves no earlier
    // pages behind.
    report.Clear();
    if (!QFileInfo(file).isFile())
        return QStringLiteral("找不到提货单模板文件“%1”。").arg(shown);
    QString reason;
    try {
        // The load's errors come back here as one message, not as a message box of their own.
        const QScopedValueRollback silent(report.EngineOptions.NewSilentMode, report::simSilent);
        report.LoadFromFile(file);
        reason = report.Errors().join(u'\n');
    } catch (const Exception& e) {
        reason = e.message();
    }
    // A load that reports no error but yields no pages still counts as a failure.
    if (reason.isEmpty() && report.PagesCount() == 0)
        reason = QStringLiteral("模板中没有页面。");
    if (!reason.isEmpty()) {
        // Clearing again drops whatever part of the template did load, so a failed load leaves a
        // report without pages.
        report.Clear();
        return QStringLiteral("无法读取提货单模板文件“%1”：\n%2").arg(shown, reason);
    }
    setMemoText(report, QStringLiteral("memo9"), QStringLiteral("有效期：") + validity);
    setMemoText(report, QStringLiteral("memo12"), goods.join(QStringLiteral("\r\n")));
    return {};
}

} // namespace bw::voucher
