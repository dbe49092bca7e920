// Opening report hyperlinks: web and mail addresses and documents open; programs, desktop
// entries and other schemes are refused with a message, and nothing reaches the platform.
#include "platform/SafeLinks.h"
#include "platform/UiServices.h"
#include "support/RecordingUiServices.h"

#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace bw::platform;

// Each file is made so that one trait decides its verdict: the PDF and text files open, the shell
// script and desktop entry are refused by their kind, and renamed.txt is refused although its name
// looks like a document.
TEST(SafeLinks, OnlyWebMailAndDocumentsOpen) {
    bw::test::TempDir dir;
    dir.write("report.pdf", "%PDF-1.4\n");
    dir.write("notes.txt", "plain text\n");
    dir.write("tool.sh", "#!/bin/sh\necho hi\n");
    dir.write("launcher.desktop", "[Desktop Entry]\nExec=xterm\n");
    // Sixty-four zero bytes follow the seven leading bytes, so the verdict for this file rests on
    // its content rather than its .txt name.
    dir.write("renamed.txt", QByteArray("\x7f"
                                        "ELF\x02\x01\x01",
                                        7) +
                                 QByteArray(64, '\0'));
    dir.write("runs", "#!/bin/sh\n");
    // This file has no extension and is readable and executable by its owner only, so nothing but
    // its permissions marks it as something that runs.
    QFile(dir.file("runs")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    struct Case {
        QString address;
        LinkVerdict verdict;
    } cases[] = {
        {"http://example.com/a?b=1", LinkVerdict::Open},
        {"https://example.com", LinkVerdict::Open},
        {"  mailto:someone@example.com ", LinkVerdict::Open},
        {"www.example.com", LinkVerdict::Open},
        {dir.file("report.pdf"), LinkVerdict::Open},
        {"file://" + dir.file("notes.txt"), LinkVerdict::Open},
        {dir.file("tool.sh"), LinkVerdict::Refused},
        {dir.file("launcher.desktop"), LinkVerdict::Refused},
        {dir.file("renamed.txt"), LinkVerdict::Refused}, // a program by its content
        {dir.file("runs"), LinkVerdict::Refused},
        {dir.file("missing.pdf"), LinkVerdict::Missing},
        {"javascript:alert(1)", LinkVerdict::Refused},
        {"smb://server/share/x.exe", LinkVerdict::Refused},
        {"http://", LinkVerdict::Invalid},
        {"", LinkVerdict::Invalid},
    };
    // Casting to int lets a failing verdict print as a number, and the address is streamed beside
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(int(JudgeLink(c.address).verdict), int(c.verdict)) << c.address.toStdString();
    // A bare www address gets an http scheme put in front of the text as given.
    EXPECT_EQ(JudgeLink("www.example.com").url.toString(), "http://www.example.com");
}

TEST(SafeLinks, RefusedLinksShowAMessageAndReachNothing) {
    bw::test::TempDir dir;
    dir.write("launcher.desktop", "[Desktop Entry]\nExec=xterm\n");
    RecordingUiServices ui;
    // Both refused links return false and leave one message text each, the desktop entry's first.
    EXPECT_FALSE(ui.openLink(dir.file("launcher.desktop")));
    EXPECT_FALSE(ui.openLink("javascript:alert(1)"));
    EXPECT_TRUE(ui.opened().isEmpty());
    ASSERT_EQ(ui.texts().size(), 2);
    EXPECT_TRUE(ui.texts().first().contains("would start a program"));
    // An allowed link returns true and reaches the platform as the very URL passed in.
    EXPECT_TRUE(ui.openLink("https://example.com/"));
    ASSERT_EQ(ui.opened().size(), 1);
    EXPECT_EQ(ui.opened().first(), QUrl("https://example.com/"));
}
