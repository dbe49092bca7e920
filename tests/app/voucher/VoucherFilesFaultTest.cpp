// The voucher tool's own files (config.txt, setup.ini) saved onto a disk that fills up part-way:
// the failure is reported and what was saved before stays.
#include "app/voucher/VoucherFiles.h"
#include "support/FailedSaves.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using bw::voucher::VoucherFields;
using bw::voucher::VoucherFiles;

TEST(VoucherFilesFault, AFailedSaveKeepsTheGoodsListAndTheSettings) {
    bw::test::TempDir dir;
    {
        VoucherFiles files(dir.path());
        files.saveGoods({"可乐 2瓶"});
        files.saveSettings({"P-", "7", "3", "长期有效"});
    }
    int round = 0;
    bw::test::expectFailedSavesKeepTheOldFile(
        dir.file("config.txt"),
        [&] {
            VoucherFiles files(dir.path());
            files.loadGoods();
            files.saveGoods({"薯片", QStringLiteral("第%1次").arg(++round)});
        },
        "config.txt");
    bw::test::expectFailedSavesKeepTheOldFile(
        dir.file("setup.ini"),
        [&] {
            VoucherFiles files(dir.path());
            files.saveSettings({"Q-", QString::number(++round), "5", "一年"});
        },
        "setup.ini");
}
