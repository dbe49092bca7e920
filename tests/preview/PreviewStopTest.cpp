// A report whose script never ends on its own is stopped from the preview: the preview's Cancel
// reaches the running script through the pending events that the script lets run.
#include "PreviewFixture.h"

#include <QTest>
#include <QTimer>

using bw::test::PreviewFixture;

TEST_F(PreviewFixture, CancelStopsAReportStuckInItsScript) {
    load(bw::test::stuckScriptTemplate());
    report->SetPreview(preview.get());
    bool cancelled = false;
    QTimer::singleShot(700, preview.get(), [&] {
        EXPECT_TRUE(preview->Running());
        preview->Cancel();
        cancelled = true;
    });
    report->ShowReport();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled && !preview->Running(); }, 20000));
    EXPECT_TRUE(report->Terminated());
}
