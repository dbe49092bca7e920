// The search dialog, the password prompt and the progress box on real widgets.
#include "DialogFixture.h"

#include "preview/TbwkPasswordForm.h"
#include "preview/TbwkProgress.h"
#include "preview/TbwkSearchDialog.h"
#include "report/model/TbwkReport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace bw::report;
using namespace bw::preview;
using namespace bw::test;

// OK copies the text and both boxes into the request and remembers the text. The next dialog shows
// that text selected, while both boxes start unticked whatever was chosen before. Cancel leaves
// the request and the remembered text unchanged, so "other" is dropped, as the dialog built
// afterwards shows.
TEST_F(DialogFixture, SearchTextIsRememberedOnlyWhenConfirmedAndBoxesStartUnticked) {
    TbwkSearchRequest request;
    whenShown<TbwkSearchDialog>([](TbwkSearchDialog& d) {
        d.TextE->setText("Row 7");
        d.TopCB->setChecked(true);
        d.CaseCB->setChecked(true);
        d.OkB->click();
    });
    ASSERT_TRUE(RunSearchDialog(request));
    EXPECT_EQ(request.text, "Row 7");
    EXPECT_TRUE(request.fromTop);
    EXPECT_TRUE(request.caseSensitive);

    // Cancelled: the request and the remembered text stay.
    whenShown<TbwkSearchDialog>([](TbwkSearchDialog& d) {
        EXPECT_EQ(d.TextE->text(), "Row 7");
        EXPECT_EQ(d.TextE->selectedText(), "Row 7");
        EXPECT_FALSE(d.TopCB->isChecked());
        EXPECT_FALSE(d.CaseCB->isChecked());
        d.TextE->setText("other");
        d.CancelB->click();
    });
    EXPECT_FALSE(RunSearchDialog(request));
    EXPECT_EQ(request.text, "Row 7");

    TbwkSearchDialog again;
    EXPECT_EQ(again.TextE->text(), "Row 7");
    // The from-top tick of the first dialog is not carried over to a new one.
    EXPECT_EQ(again.Request().fromTop, false);
}

// The six typed characters show as six asterisks. AskPassword returns the typed text on OK, and
// nothing on Cancel even when something was typed.
TEST_F(DialogFixture, PasswordIsMaskedAndReturnedOrNothingWhenCancelled) {
    TbwkReport report;
    whenShown<TbwkPasswordForm>([](TbwkPasswordForm& f) {
        QTest::keyClicks(f.PasswordE, "s3cret");
        EXPECT_EQ(f.PasswordE->displayText(), "******");
        f.OkB->click();
    });
    EXPECT_EQ(AskPassword(report), std::optional<QString>("s3cret"));

    whenShown<TbwkPasswordForm>([](TbwkPasswordForm& f) {
        QTest::keyClicks(f.PasswordE, "x");
        f.CancelB->click();
    });
    EXPECT_EQ(AskPassword(report), std::nullopt);
}

// Constructing the progress box already disables the active window. Cancel sets the flag, hides
// the box and enables the window again. A new Start clears the flag and disables the window once
// more.
TEST_F(DialogFixture, ProgressDisablesTheActiveWindowAndCancelSetsTheFlag) {
    QWidget main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    {
        // The braces end the progress box's life before the last check, so its destruction can be
        // seen giving the window back.
        TbwkProgress progress;
        EXPECT_FALSE(main.isEnabled());
        progress.Start(5, "Page 1", TbwkProgress::Bar::Shown, TbwkProgress::CancelButton::Shown);
        EXPECT_TRUE(progress.isVisible());
        EXPECT_EQ(progress.size(), QSize(271, 101));
        EXPECT_EQ(progress.MessageL->y(), 15);
        EXPECT_EQ(progress.ProgressBar->maximum(), 5);
        progress.SetPosition(3);
        EXPECT_EQ(progress.ProgressBar->value(), 3);
        EXPECT_FALSE(progress.Cancelled());

        QTest::mouseClick(progress.CancelB, Qt::LeftButton);
        EXPECT_TRUE(progress.Cancelled());
        EXPECT_FALSE(progress.isVisible());
        EXPECT_TRUE(main.isEnabled()) << "hiding gives the window back";

        progress.Start(0, "again", TbwkProgress::Bar::Hidden, TbwkProgress::CancelButton::Hidden);
        EXPECT_FALSE(progress.Cancelled()) << "starting clears the flag";
        // With the bar and the Cancel button hidden, the message sits lower, at 35 instead of 15.
        EXPECT_EQ(progress.MessageL->y(), 35);
        EXPECT_FALSE(progress.ProgressBar->isVisible());
        EXPECT_FALSE(progress.CancelB->isVisible());
        EXPECT_FALSE(main.isEnabled());
    }
    EXPECT_TRUE(main.isEnabled()) << "destroying gives the window back";
}

// CreateProgressWindow returns the progress box behind the window interface, already shown. Its
// text lands in the message label, and a click on its Cancel button is seen through the interface.
TEST_F(DialogFixture, ReportProgressWindowShowsTheTextsAndReportsCancel) {
    TbwkReport report;
    std::unique_ptr<TbwkProgressWindow> window = CreateProgressWindow(report);
    auto* progress = dynamic_cast<TbwkProgress*>(window.get());
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    window->SetText("准备页 2");
    EXPECT_EQ(progress->MessageL->text(), "准备页 2");
    progress->CancelB->click();
    EXPECT_TRUE(window->Cancelled());
}
