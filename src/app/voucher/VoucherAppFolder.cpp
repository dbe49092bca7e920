/*
 * Finds the folder a run works in and makes sure it holds a voucher template, copying a shipped
 * one in when it is missing. shippedVoucherTemplates builds the ordered list of places to copy
 * from, and openVoucherAppFolder passes that list to the seeding step. A failed copy is kept as a
 * message beside the folder and does not end the start.
 */
#include "app/voucher/VoucherAppFolder.h"

#include "core/Error.h"
#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace bw::voucher {

namespace {

const QString templateName = QStringLiteral("A416.bwt");

} // namespace

QStringList shippedVoucherTemplates() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    QStringList candidates{
        programFolder.filePath(templateName),
        QDir::cleanPath(
            programFolder.filePath(QStringLiteral(BW_VOUCHER_DATA_FROM_BIN "/") + templateName)),
    };
    const QString installed = QDir(QStringLiteral(BW_VOUCHER_DATA_DIR)).filePath(templateName);
    // The installed data folder can be the same folder that was reached from the program's folder;
    // a path equal to one already listed is not added a second time.
    if (!candidates.contains(installed))
        candidates.append(installed);
    return candidates;
}

VoucherAppFolder openVoucherAppFolder(const QString& explicitFolder) {
    const platform::AppFolderChoice choice = platform::resolveAppFolder(
        explicitFolder, QCoreApplication::applicationDirPath(),
        {templateName, QStringLiteral("setup.ini")}, QStringLiteral("voucher"));
    VoucherAppFolder folder{choice.path, choice.error, {}};
    // Without a folder the reason is already in the result, and there is nowhere to copy the
    // template to.
    if (folder.path.isEmpty())
        return folder;
    try {
        platform::seedAppFolderFile(folder.path, templateName, shippedVoucherTemplates());
    } catch (const Exception& e) {
        folder.seedError = QStringLiteral("无法把提货单模板复制到程序文件夹“%1”：\n%2")
                               .arg(QDir::toNativeSeparators(folder.path), e.message());
    }
    return folder;
}

} // namespace bw::voucher
