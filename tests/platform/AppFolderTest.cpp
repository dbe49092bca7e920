/*
 * Tests how the application folder is chosen, how a shipped file is copied into it, and how the
 * recording UI services answer. resolveAppFolder tries an explicit folder first, then the
 * executable's folder if it holds a marker file, then a folder named by its last argument under
 * XDG_DATA_HOME. seedAppFolderFile copies the first shipped candidate that exists and never
 * overwrites anything already standing under the name. A copy cut short under a file-size limit
 * must fail with the file named and leave the folder empty.
 */
#include "platform/AppFolder.h"
#include "core/Error.h"
#include "platform/UiServices.h"
#include "support/FailedSaves.h"
#include "support/RecordingUiServices.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace bw::platform;

TEST(AppFolder, ResolutionOrder) {
    bw::test::TempDir dir;
    const QStringList markers{"A416.bwt", "setup.ini"};
    // The fallback folder is built under XDG_DATA_HOME, so it is pointed into the temporary
    // folder; it is unset at the end, which EXPECT failures do not skip.
    qputenv("XDG_DATA_HOME", dir.file("xdg").toUtf8());

    // An explicit folder wins and is created.
    AppFolderChoice c = resolveAppFolder(dir.file("given"), dir.path(), markers, "voucher");
    EXPECT_EQ(c.path, dir.file("given"));
    EXPECT_TRUE(c.created);

    // The executable's folder without marker files is not used.
    c = resolveAppFolder({}, dir.path(), markers, "voucher");
    // The executable's folder has no marker yet, so the fallback is XDG_DATA_HOME joined with
    // "voucher", and it is created.
    EXPECT_EQ(c.path, dir.file("xdg/voucher"));
    EXPECT_TRUE(c.created);

    // With a marker file, it is.
    dir.write("setup.ini", "");
    // Only setup.ini exists, one of the two markers, and that is enough for the executable's
    // folder to be used.
    c = resolveAppFolder({}, dir.path(), markers, "voucher");
    EXPECT_EQ(c.path, dir.path());

    // A file standing where the folder should be is an error, not a crash.
    dir.write("afile", "x");
    // With no executable folder given, only the explicit path is tried; because that path is a
    // regular file, the result has an empty path and a filled error.
    c = resolveAppFolder(dir.file("afile"), {}, markers, "voucher");
    EXPECT_TRUE(c.path.isEmpty());
    EXPECT_FALSE(c.error.isEmpty());
    qunsetenv("XDG_DATA_HOME");
}

TEST(AppFolder, SeedingCopiesTheShippedFileOnceAndKeepsWhatIsThere) {
    bw::test::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("ship")) && QDir().mkpath(dir.file("app")));
    dir.write("ship/A416.bwt", "<TbwkReport/>");
    // The first candidate that exists is the one copied.
    const QStringList shipped{dir.file("build/A416.bwt"), dir.file("ship/A416.bwt")};

    EXPECT_EQ(seedAppFolderFile(dir.file("app"), "A416.bwt", shipped), SeedResult::Copied);
    EXPECT_EQ(dir.read("app/A416.bwt"), "<TbwkReport/>");
    // Exactly one entry, hidden ones included, so no temporary file is left beside the copy.
    EXPECT_EQ(
        QDir(dir.file("app")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"A416.bwt"});

    // The folder's own copy, edited by the user, is never replaced.
    dir.write("app/A416.bwt", "edited");
    EXPECT_EQ(seedAppFolderFile(dir.file("app"), "A416.bwt", shipped), SeedResult::AlreadyThere);
    EXPECT_EQ(dir.read("app/A416.bwt"), "edited");
    // Nor is whatever else stands under the name: a folder, a link to nowhere.
    ASSERT_TRUE(QDir().mkpath(dir.file("app2/A416.bwt")));
    EXPECT_EQ(seedAppFolderFile(dir.file("app2"), "A416.bwt", shipped), SeedResult::AlreadyThere);
    ASSERT_TRUE(QDir().mkpath(dir.file("app3")));
    // A dangling link must count as taken; the check below shows the copy was not written through
    // it to create its target.
    ASSERT_TRUE(QFile::link(dir.file("nowhere"), dir.file("app3/A416.bwt")));
    EXPECT_EQ(seedAppFolderFile(dir.file("app3"), "A416.bwt", shipped), SeedResult::AlreadyThere);
    EXPECT_FALSE(QFileInfo::exists(dir.file("nowhere")));

    // Nothing shipped: nothing to copy, and no error.
    ASSERT_TRUE(QDir().mkpath(dir.file("app4")));
    // The only candidate does not exist: the result is NoSource and the folder stays empty.
    EXPECT_EQ(seedAppFolderFile(dir.file("app4"), "A416.bwt", {dir.file("build/A416.bwt")}),
              SeedResult::NoSource);
    EXPECT_TRUE(
        QDir(dir.file("app4")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // A folder that cannot take the file is an error naming the file.
    dir.write("notafolder", "x");
    // The target folder is a regular file, so the copy cannot land; the FileError names the full
    // target path.
    try {
        seedAppFolderFile(dir.file("notafolder"), "A416.bwt", shipped);
        ADD_FAILURE() << "no error";
    } catch (const bw::FileError& e) {
        EXPECT_TRUE(e.message().contains("notafolder/A416.bwt")) << e.message().toStdString();
    }
}

TEST(AppFolderFault, ACopyCutShortByAFullDiskLeavesNothingBehind) {
    bw::test::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("app")));
    const QByteArray shipped =
        QByteArray("<TbwkReport>") + QByteArray(20000, 'x') + "</TbwkReport>";
    dir.write("A416.bwt", shipped);
    // The shipped file is 12 + 20000 + 13 = 20025 bytes, so the copy is cut at 0, 1, 10012 and
    // 20024 bytes, from before any write to one byte short of complete.
    for (const rlim_t limit :
         {rlim_t(0), rlim_t(1), rlim_t(shipped.size() / 2), rlim_t(shipped.size() - 1)}) {
        bool failed = false;
        {
            // The limit lasts only for this block, so it is lifted before the folder is checked
            // and before the next limit is tried.
            const bw::test::FileSizeLimit full(limit);
            try {
                seedAppFolderFile(dir.file("app"), "A416.bwt", {dir.file("A416.bwt")});
            } catch (const bw::FileError& e) {
                // Only a FileError that names the file counts; any other exception leaves the
                // test.
                failed = e.message().contains("A416.bwt");
            }
        }
        EXPECT_TRUE(failed) << "a copy cut at " << limit
                            << " bytes did not fail with the file named";
        EXPECT_TRUE(
            QDir(dir.file("app")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << "a copy cut at " << limit << " bytes left a file behind";
    }
    // Once the limit is lifted the copy succeeds, so none of the failed attempts left anything
    // behind that would block it.
    EXPECT_EQ(seedAppFolderFile(dir.file("app"), "A416.bwt", {dir.file("A416.bwt")}),
              SeedResult::Copied);
    EXPECT_EQ(dir.read("app/A416.bwt"), shipped);
}

// setUi hands back the previous services, which are put back at the end. Only one answer is
// queued, so the second question gets Yes, and showInfo is recorded with the Information icon.
TEST(UiServices, RecordingAnswersAndRestores) {
    auto previous = setUi(std::make_unique<RecordingUiServices>());
    auto& rec = static_cast<RecordingUiServices&>(ui());
    rec.queueAnswer(No);
    EXPECT_EQ(ui().messageBox("q?", {}, MessageIcon::Question, Yes | No), No);
    EXPECT_EQ(ui().messageBox("q2?", {}, MessageIcon::Question, Yes | No), Yes);
    ui().showInfo("done");
    EXPECT_EQ(rec.texts(), QStringList({"q?", "q2?", "done"}));
    EXPECT_EQ(rec.shown().back().icon, MessageIcon::Information);
    setUi(std::move(previous));
}
