#include "platform/AppFolder.h"
#include "platform/UiServices.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace bw::platform;

TEST(AppFolder, ResolutionOrder) {
    bw::test::TempDir dir;
    const QStringList markers{"A416.bwt", "setup.ini"};
    qputenv("XDG_DATA_HOME", dir.file("xdg").toUtf8());

    // An explicit folder wins and is created.
    AppFolderChoice c = resolveAppFolder(dir.file("given"), dir.path(), markers, "voucher");
    EXPECT_EQ(c.path, dir.file("given"));
    EXPECT_TRUE(c.created);

    // The executable's folder without marker files is not used.
    c = resolveAppFolder({}, dir.path(), markers, "voucher");
    EXPECT_EQ(c.path, dir.file("xdg/voucher"));
    EXPECT_TRUE(c.created);

    // With a marker file, it is.
    dir.write("setup.ini", "");
    c = resolveAppFolder({}, dir.path(), markers, "voucher");
    EXPECT_EQ(c.path, dir.path());

    // A file standing where the folder should be is an error, not a crash.
    dir.write("afile", "x");
    c = resolveAppFolder(dir.file("afile"), {}, markers, "voucher");
    EXPECT_TRUE(c.path.isEmpty());
    EXPECT_FALSE(c.error.isEmpty());
    qunsetenv("XDG_DATA_HOME");
}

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
