// The core's file writers meet a disk that fills up part-way: the failure is reported and the
// old file stays as it was.
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/TextFile.h"
#include "support/FailedSaves.h"
#include "support/FailingDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// The helper is given the file to guard, the save action and a label; ++round makes every call of
// the save lambda write a different value into the INI file.
TEST(FailedSave, IniFilesAndTextFilesKeepTheOldFile) {
    bw::test::TempDir dir;
    dir.write("setup.ini", "[MySetting]\r\n数量=22\r\n");
    dir.write("goods.txt", "old line\r\n");

    int round = 0;
    bw::test::expectFailedSavesKeepTheOldFile(
        dir.file("setup.ini"),
        [&] {
            bw::IniFile ini(dir.file("setup.ini"));
            ini.writeString("MySetting", "前缀", QStringLiteral("NO.%1").arg(++round));
            ini.save();
        },
        "INI file");
    bw::test::expectFailedSavesKeepTheOldFile(
        dir.file("goods.txt"),
        [&] { bw::textfile::writeAll(dir.file("goods.txt"), "五斤装大米\r\n十斤装面粉\r\n"); },
        "text file");
}

// A clean device is read first to count how many reads the 200000 bytes take; then a fresh device
// fails at each of those reads in turn, and every run must end in FileError rather than a short
// result.
TEST(FailedSave, ReadRestReportsAFailedReadInsteadOfReturningPartOfTheData) {
    bw::test::FailingDevice clean(QByteArray(200000, 'x'));
    EXPECT_EQ(bw::ReadRest(clean).size(), 200000);
    // With a single read there would be no failure in the middle of the data to test.
    ASSERT_GT(clean.reads(), 1);
    for (int n = 1; n <= clean.reads(); ++n) {
        bw::test::FailingDevice device(QByteArray(200000, 'x'), n);
        EXPECT_THROW(bw::ReadRest(device), bw::FileError) << "read " << n;
    }
}
