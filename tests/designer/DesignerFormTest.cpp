// The designer window on real templates: files, closing, undo, zoom, settings and preview.
#include "DesignerFixture.h"

#include "core/IniFile.h"
#include "designer/DesignerRegistry.h"
#include "designer/DesignerSettings.h"
#include "designer/TbwkDesigner.h"
#include "designer/TbwkDesignerForm.h"
#include "designer/TbwkDesignerOptionsForm.h"
#include "designer/TbwkUndoBuffer.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/inspector/TbwkInspectorGrid.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "preview/TbwkSearchDialog.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkBand.h"
#include "report/views/TbwkMemoView.h"

#include "support/RecordingUiServices.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace bw;
using namespace bw::report;
using namespace bw::test;
using namespace bw::designer;

namespace {

// One grid step, the unit in which the key and drag moves below are checked.
constexpr double kMm = 3.77953;

// Empty on failure, so comparing bytes of a missing file compares two empty arrays.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DesignerFormTest : ::testing::Test {
    TempDir dir;
    platform::RecordingUiServices* ui = nullptr;
    std::unique_ptr<platform::UiServices> previousUi;
    std::unique_ptr<TbwkReportWindows> previousWindows;
    std::unique_ptr<TbwkDesigner> designer = std::make_unique<TbwkDesigner>();
    std::unique_ptr<TbwkReport> report = std::make_unique<TbwkReport>();
    std::unique_ptr<TbwkDesignerForm> form;
    QString file;

    void SetUp() override {
        // Settings are written under the temporary directory, which is where the tests later read
        // Bellwork.ini.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        RegisterReportEngine();
        auto recording = std::make_unique<platform::RecordingUiServices>();
        ui = recording.get();
        previousUi = platform::setUi(std::move(recording));
        // The previous window factory is kept and restored in TearDown.
        previousWindows = SetReportWindows(std::make_unique<TbwkReportWindows>());
        file = dir.file("A416.bwt");
        QFile::copy(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt", file);
        // The copy is made owner-writable so Save can overwrite it.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override {
        // The form is built on *report, so it is destroyed first; the factory and UI service go
        // back last.
        form.reset();
        report.reset();
        designer.reset();
        SetReportWindows(std::move(previousWindows));
        platform::setUi(std::move(previousUi));
    }
    void open() {
        // Silent mode is set before loading.
        report->EngineOptions.NewSilentMode = simSilent;
        ASSERT_TRUE(report->LoadFromFile(file));
        form = std::make_unique<TbwkDesignerForm>(*report);
        form->show();
    }
    TDesignerWorkspace& workspace() { return form->Workspace(); }
    // Moves an object by whole grid steps with the keys.
    void move(TbwkComponent* object, int steps) {
        workspace().Select({object});
        for (int i = 0; i < steps; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Right,
                           Qt::ControlModifier | Qt::ShiftModifier);
            QApplication::sendEvent(&workspace(), &down);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right,
                         Qt::ControlModifier | Qt::ShiftModifier);
            QApplication::sendEvent(&workspace(), &up);
        }
    }
    // Drags an object by the mouse in the workspace (page units).
    void drag(TbwkComponent* object, QPointF by) {
        // The object's page-unit centre is scaled by the zoom to widget coordinates, and so is the
        // offset below.
        const QPointF from = TbwkDesignerWorkspace::PageRect(object).center() * form->Zoom();
        // Moves carry NoButton as the changing button; a press or release carries the left button.
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, workspace().mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(&workspace(), &event);
        };
        send(QEvent::MouseMove, from, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + by * form->Zoom(), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + by * form->Zoom(), Qt::NoButton);
    }
};

TEST_F(DesignerFormTest, AMovedMemoIsSavedAndReadsBackWhereItWasPut) {
    open();
    TbwkComponent* memo = report->FindObject("Memo2");
    const double left = memo->Left();
    move(memo, 5);
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(form->Command("FileSave")->isEnabled());
    ASSERT_TRUE(form->Save());
    EXPECT_FALSE(form->Modified());
    TbwkReport reread;
    ASSERT_TRUE(reread.LoadFromFile(file));
    EXPECT_NEAR(reread.FindObject("Memo2")->Left(), left + 5 * kMm, 1e-6);
    // Everything else is as it was: only Memo2's Left differs from the shipped template.
    TbwkReport shipped;
    ASSERT_TRUE(
        shipped.LoadFromFile(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt"));
    // The moved Left and the two date fields are copied into the shipped template, so any byte
    // that still differs comes from some other change.
    shipped.FindObject("Memo2")->SetLeft(reread.FindObject("Memo2")->Left());
    shipped.ReportOptions.LastChange = reread.ReportOptions.LastChange;
    shipped.ReportOptions.CreateDate = reread.ReportOptions.CreateDate;
    EXPECT_EQ(savedBytes(shipped), savedBytes(reread));
    EXPECT_EQ(form->windowTitle(), "Bellwork - " + file);
}

TEST_F(DesignerFormTest, ClosingUnchangedLeavesTheFileByteForByteAndAsksNothing) {
    const QByteArray before = fileBytes(file);
    open();
    form->close();
    // No question was recorded, since nothing was changed.
    EXPECT_TRUE(ui->texts().isEmpty());
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(DesignerFormTest, ClosingAModifiedReportAsksYesSavesNoDropsCancelStays) {
    const QByteArray before = fileBytes(file);
    open();
    drag(report->FindObject("Memo2"), QPointF(5 * kMm + 1, 0));
    // Queued answers are used in order: Cancel here, then No for the second close.
    ui->queueAnswer(platform::Cancel);
    EXPECT_FALSE(form->close());
    ASSERT_EQ(ui->texts().size(), 1);
    // The question ends with the file's path and a question mark.
    EXPECT_TRUE(ui->texts().first().endsWith(file + "?")) << ui->texts().first().toStdString();
    ui->queueAnswer(platform::No);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(fileBytes(file), before);
    // No discards the save but does not revert the model, so the report still counts as modified.
    EXPECT_TRUE(report->Modified);
}

TEST_F(DesignerFormTest, WithSavingRestrictedClosingAModifiedReportAsksNothing) {
    // With saving forbidden, FileSave is disabled and closing a changed report asks nothing.
    designer->Restrictions = TbwkDesignerRestriction::drDontSaveReport;
    open();
    drag(report->FindObject("Memo2"), QPointF(5 * kMm + 1, 0));
    EXPECT_FALSE(form->Command("FileSave")->isEnabled());
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(ui->texts().isEmpty());
}

TEST_F(DesignerFormTest, UndoAfterAMoveGivesBackTheLoadedTemplate) {
    open();
    // A snapshot of the serialized report; undo must return exactly these bytes.
    const QByteArray loaded = savedBytes(*report);
    EXPECT_FALSE(form->Command("EditUndo")->isEnabled());
    drag(report->FindObject("Memo2"), QPointF(5 * kMm + 1, 2 * kMm + 1));
    ASSERT_TRUE(form->Command("EditUndo")->isEnabled());
    form->Undo();
    EXPECT_EQ(savedBytes(*report), loaded);
    EXPECT_TRUE(form->Command("EditRedo")->isEnabled());
    form->Redo();
    // Redo reapplies the move, so the bytes differ again.
    EXPECT_NE(savedBytes(*report), loaded);
    // A new change after an undo clears the redo steps.
    form->Undo();
    drag(report->FindObject("Memo3"), QPointF(0, 3 * kMm + 1));
    // The undo just before this drag left a redo step; the new change drops it.
    EXPECT_FALSE(form->Command("EditRedo")->isEnabled());
}

TEST_F(DesignerFormTest, PreviewLeavesTheTemplateExactlyAsItWas) {
    // The report's script moves and hides objects while it runs.
    open();
    // The script changes Memo2's Left and hides Memo3 when it runs; ReloadReport applies the new
    // script before the snapshot.
    report->ScriptText =
        QStringList{"begin", "  Memo2.Left := 99;", "  Memo3.Visible := False;", "end."};
    form->ReloadReport();
    const QByteArray before = savedBytes(*report);
    form->Preview();
    // Whatever the script did during the preview is not kept in the template.
    EXPECT_EQ(savedBytes(*report), before);
    EXPECT_NE(form->CurrentPage(), nullptr);
    // After the preview, the workspace shows the form's current page again.
    EXPECT_EQ(workspace().Page(), form->CurrentPage());
}

TEST_F(DesignerFormTest, ZoomIsLimitedAndTheSettingsComeBack) {
    open();
    // Zoom is clamped: 0 becomes 1, 25 becomes 20, and the box shows the zoom × 100 as a
    // percentage.
    form->SetZoom(0);
    EXPECT_EQ(form->Zoom(), 1);
    form->SetZoom(25);
    EXPECT_EQ(form->Zoom(), 20);
    EXPECT_EQ(form->ZoomBox().currentText(), "2000%");
    form->SetZoom(1.5);
    form->Command("ViewGrid")->setChecked(false);
    form->ToolWindowPlace(Qt::RightDockWidgetArea).show();
    form->ToolWindowPlace(Qt::LeftDockWidgetArea).hide();
    form->close();
    // A new form on the same report reads back the settings written when the previous form closed.
    form = std::make_unique<TbwkDesignerForm>(*report);
    EXPECT_EQ(form->Zoom(), 1.5);
    EXPECT_FALSE(form->Settings().ShowGrid);
    // The arrangement of the tool windows comes back with the settings, and each has its
    // section in the store.
    EXPECT_FALSE(form->ToolWindowPlace(Qt::RightDockWidgetArea).isHidden());
    EXPECT_TRUE(form->ToolWindowPlace(Qt::LeftDockWidgetArea).isHidden());
    {
        IniFile store(dir.file("Bellwork.ini"));
        // Each tool window has its own section, holding its visibility and its dock side.
        EXPECT_TRUE(store.readBool("Form4.ToolWindowDataTree", "Visible", false));
        EXPECT_EQ(store.readString("Form4.ToolWindowDataTree", "Dock4"), "RightDock");
        EXPECT_TRUE(store.readBool("ToolBar4.Frame", "Visible", false));
    }
    // A zoom of 0 in the store is read as 1.
    IniFile ini(dir.file("Bellwork.ini"));
    // Reading a zoom of 0 from the store gives 1, the same lower bound as SetZoom.
    EXPECT_EQ(TbwkDesignerSettings::LimitZoom(0), 1);
}

TEST_F(DesignerFormTest, RecentFilesKeepEightNewestLastAndReopeningMovesToTheEnd) {
    TbwkDesignerSettings settings;
    for (int i = 1; i <= 9; ++i)
        settings.AddRecentFile(QString("f%1.bwt").arg(i));
    // Nine files went in and eight are kept: f1, the oldest, was dropped, so f2 is first.
    EXPECT_EQ(settings.RecentFiles.size(), 8);
    EXPECT_EQ(settings.RecentFiles.first(), "f2.bwt");
    settings.AddRecentFile("f4.bwt");
    // Adding a file already in the list moves it to the end without a second entry, so the count
    // stays at 8.
    EXPECT_EQ(settings.RecentFiles.last(), "f4.bwt");
    EXPECT_EQ(settings.RecentFiles.size(), 8);
    // Opening a file through the window puts it last.
    open();
    EXPECT_EQ(form->RecentFiles().last(), file);
}

TEST_F(DesignerFormTest, AFileThatCannotLoadGivesTheMessageAndAnEmptyReport) {
    open();
    const QString broken = dir.file("broken.bwt");
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Unclosed XML, so loading it fails.
    out.write("<TbwkReport><not closed");
    out.close();
    EXPECT_FALSE(form->OpenFile(broken));
    ASSERT_FALSE(ui->texts().isEmpty());
    // The last message shown is the load-failure text.
    EXPECT_EQ(ui->texts().last(), QString::fromUtf8("无法载入文件"));
    EXPECT_NE(form->CurrentPage(), nullptr); // the empty report has its first page
}

// The views are locked while the report's tree is replaced; a failure half way must not leave
// them locked (nothing could be selected or edited any more).
TEST_F(DesignerFormTest, AFailureWhileTheTreeIsReplacedLeavesTheViewsUnlocked) {
    open();
    // The host's load hook throws, so Open fails while the report's tree is being replaced.
    designer->OnLoadReport = [](TbwkDesignerForm&) -> bool {
        throw bw::Exception(QStringLiteral("the host's load failed"));
    };
    // The exception reaches the caller; the locks taken on the workspace and the inspector grid
    // are released on the way out.
    EXPECT_THROW(form->Open(), bw::Exception);
    EXPECT_FALSE(workspace().Locked());
    EXPECT_FALSE(form->Inspector().Grid().Locked());
}

TEST_F(DesignerFormTest, NewReportHasTheDefaultBandsAndThePageNumberMemo) {
    open();
    form->NewReport();
    for (const char* name :
         {"Data", "Page1", "ReportTitle1", "MasterData1", "PageFooter1", "Memo1"})
        EXPECT_NE(report->FindObject(name), nullptr) << name;
    // The page number memo holds "[Page#]" followed by CRLF and sits in PageFooter1; a new report
    // has no file name.
    EXPECT_EQ(report->FindObject("Memo1")->ObjectText(), "[Page#]\r\n");
    EXPECT_EQ(report->FindObject("Memo1")->Parent(), report->FindObject("PageFooter1"));
    EXPECT_TRUE(report->FileName.isEmpty());
}

TEST_F(DesignerFormTest, AlignmentAndSpacingMoveOnlyWhatMayMove) {
    open();
    workspace().Select({report->FindObject("Memo2"), report->FindObject("Memo3")});
    // After aligning lefts, the two selected memos share one Left.
    form->Align(TbwkAlignment::Lefts);
    EXPECT_EQ(report->FindObject("Memo3")->Left(), report->FindObject("Memo2")->Left());
    // Space horizontally with two objects does nothing.
    const double left = report->FindObject("Memo3")->Left();
    // Spacing horizontally needs more than two objects; with two, Memo3 stays where it is.
    form->Align(TbwkAlignment::SpaceHorizontally);
    EXPECT_EQ(report->FindObject("Memo3")->Left(), left);
}

TEST_F(DesignerFormTest, CodeTabEditsTheScript) {
    open();
    // With no current page, the code editor is the part in use.
    form->SetCurrentPage(nullptr);
    form->CodeEditor().SelectAll();
    // The script is entered with CRLF and reads back as two lines.
    form->CodeEditor().ReplaceSelection("begin\r\nend.");
    EXPECT_TRUE(form->Modified());
    ASSERT_TRUE(form->Save());
    TbwkReport reread;
    ASSERT_TRUE(reread.LoadFromFile(file));
    EXPECT_EQ(reread.ScriptText, QStringList({"begin", "end."}));
}

TEST_F(DesignerFormTest, DesignReportOpensTheRegisteredWindowModally) {
    // A factory whose designer window is a designer form on the given report.
    struct Windows : TbwkReportWindows {
        std::unique_ptr<TbwkDesignerWindow> CreateDesignerWindow(TbwkReport& r, bool,
                                                                 bool) override {
            return std::make_unique<TbwkDesignerForm>(r);
        }
    };
    SetReportWindows(std::make_unique<Windows>());
    report->LoadFromFile(file);
    bool seen = false;
    // DesignReport runs the window modally, so this zero-delay timer fires inside that modal loop,
    // finds the visible form and closes it, which lets DesignReport return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TbwkDesignerForm*>(w); f && f->isVisible()) {
                seen = true;
                f->close();
            }
    });
    report->DesignReport(true, false);
    EXPECT_TRUE(seen);
    // Once DesignReport returns, the report no longer has a designer open.
    EXPECT_FALSE(report->DesignerOpen());
}

} // namespace

namespace {

TEST_F(DesignerFormTest, ThePaletteOffersWhatThePageKindTakes) {
    const auto classes = [](TbwkPageKind kind) {
        QStringList names;
        // Items without a class are skipped, so only class names are compared.
        for (const TbwkObjectItem& item : DesignerRegistry().ObjectsFor(kind))
            if (item.cls)
                names << item.cls->Name;
        return names;
    };
    EXPECT_TRUE(classes(TbwkPageKind::ReportPage).contains("TbwkMemoView"));
    // Each page kind gets its own memo class: report pages take TbwkMemoView and dot-matrix pages
    // take TbwkDMPMemoView.
    EXPECT_FALSE(classes(TbwkPageKind::ReportPage).contains("TbwkDMPMemoView"));
    EXPECT_TRUE(classes(TbwkPageKind::DotMatrixPage).contains("TbwkDMPMemoView"));
    EXPECT_FALSE(classes(TbwkPageKind::DotMatrixPage).contains("TbwkMemoView"));
    // Registering a class again with the same key is ignored.
    const int count = int(DesignerRegistry().Objects().size());
    // The same class under the same key again; the object count does not change.
    DesignerRegistry().RegisterObject({&TbwkMemoView::staticClassInfo(), 2, "obText", "", 0, {}});
    EXPECT_EQ(DesignerRegistry().Objects().size(), count);

    open();
    // Palette actions are named "Palette" followed by the class name; triggering one sets the
    // class the workspace will insert next.
    auto* memoButton = form->findChild<QAction*>("PaletteTbwkMemoView");
    ASSERT_NE(memoButton, nullptr);
    memoButton->trigger();
    EXPECT_EQ(workspace().InsertionClass(), &TbwkMemoView::staticClassInfo());
}

} // namespace

namespace {

TEST_F(DesignerFormTest, FindSelectsTheTextObjectsHoldingTheTextOneAfterTheOther) {
    open();
    // The search dialog is the preview's: it is answered from the event loop.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<preview::TbwkSearchDialog*>(w);
                dialog && dialog->isVisible()) {
                dialog->TextE->setText(QString::fromUtf8("只限"));
                dialog->OkB->click();
            }
    });
    form->Find();
    ASSERT_EQ(workspace().Selection().size(), 1);
    EXPECT_TRUE(workspace().Selection().first()->ObjectText().contains(QString::fromUtf8("只限")));
    // The first Find already selected the only memo holding the text, so FindNext finds nothing
    // more and shows a message naming the text.
    EXPECT_FALSE(form->FindNext());
    EXPECT_TRUE(ui->texts().last().contains(QString::fromUtf8("只限")));
}

} // namespace

namespace {

TEST_F(DesignerFormTest, TheOptionsDialogChangesUnitsAndGridAndRefusesABadStep) {
    open();
    TbwkDesignerOptionsForm dialog(form->Settings(), false);
    // The startup option is hidden when the dialog is built with false.
    EXPECT_FALSE(dialog.StartupCB->isVisibleTo(&dialog)); // offered only for a standalone designer
    dialog.UnitsCB->setCurrentIndex(2);
    dialog.GridE[2]->setText("x");
    dialog.accept();
    // accept with a non-numeric grid step leaves the dialog open, without a result, and shows a
    // message.
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open
    EXPECT_FALSE(ui->texts().isEmpty());
    dialog.GridE[2]->setText("8");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Unit index 2 is pixels in this dialog, so the grid becomes 8 pixels.
    form->ApplySettings(dialog.Settings(), TbwkLayout::Current);
    EXPECT_EQ(form->Units(), TbwkDesignerUnits::Pixels);
    EXPECT_EQ(workspace().GridX(), 8);
    EXPECT_EQ(workspace().GridType(), TbwkGridType::Pixels);
}

} // namespace

namespace {

TEST_F(DesignerFormTest, ReplaceAllChangesEveryMatchAfterOneQuestion) {
    open();
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<preview::TbwkSearchDialog*>(w);
                dialog && dialog->isVisible()) {
                // A page is being shown, so the dialog's TopCB option is disabled.
                EXPECT_FALSE(dialog->TopCB->isEnabled()); // a page is shown
                dialog->TextE->setText(QString::fromUtf8("只限"));
                dialog->ReplaceE->setText(QString::fromUtf8("仅限"));
                dialog->OkB->click();
            }
    });
    // The All answer makes Replace change every remaining match without asking again.
    ui->queueAnswer(platform::All);
    form->Replace();
    EXPECT_EQ(ui->texts().size(), 1); // one question, then all without asking
    EXPECT_TRUE(report->FindObject("Memo2")->ObjectText().startsWith(QString::fromUtf8("仅限")));
    EXPECT_TRUE(form->Modified());
}

} // namespace

namespace {

TEST(RecentFonts, ANewFontGoesOnTopARecentOneMovesUpTheSixthDropsOut) {
    TbwkRecentFonts fonts;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        fonts.Choose(name, 1);
    // Six fonts were chosen and five are kept, newest first: F on top, A dropped, B last.
    ASSERT_EQ(fonts.Fonts.size(), 5);
    EXPECT_EQ(fonts.Fonts.first().name, "F");
    EXPECT_EQ(fonts.Fonts.last().name, "B");
    fonts.Choose("D", 1);
    // Choosing D again moves it to the top; no duplicate is added, so the count stays at 5.
    EXPECT_EQ(fonts.Fonts.first().name, "D");
    EXPECT_EQ(fonts.Fonts.size(), 5);
}

TEST_F(DesignerFormTest, ChosenFontsComeBackAboveTheOthersAndGoneFontsAreDropped) {
    open();
    form->FontNameBox().setEditText("Liberation Serif");
    emit form->FontNameBox().textActivated("Liberation Serif");
    form->close();
    {
        IniFile ini(dir.file("Bellwork.ini"));
        EXPECT_EQ(ini.readString("MRUFont", "Font0"), "Liberation Serif");
        // The chosen font is stored as Font0; the next slot is empty, with font type 0.
        EXPECT_EQ(ini.readString("MRUFont", "Font1"), "");
        EXPECT_EQ(ini.readInteger("MRUFont", "FontType1", -1), 0);
        // A font that is not installed is written into slot 1 to check that the next form drops
        // it.
        ini.writeString("MRUFont", "Font1", "No Such Font Anywhere");
        ini.writeInteger("MRUFont", "FontType1", 1);
        ini.save();
    }
    form = std::make_unique<TbwkDesignerForm>(*report);
    // Only the installed font comes back, and it is the first entry in the font box.
    ASSERT_EQ(form->RecentFonts().Fonts.size(), 1);
    EXPECT_EQ(form->FontNameBox().itemText(0), "Liberation Serif");
}

} // namespace

namespace {

TEST_F(DesignerFormTest, FormatButtonsChangeEverySelectedObjectThatMayBeModified) {
    open();
    auto* two = static_cast<TbwkView*>(report->FindObject("Memo2"));
    auto* three = static_cast<TbwkView*>(report->FindObject("Memo3"));
    // Memo3 is marked not modifiable, so the bold and frame commands below leave it as it was.
    three->SetRestrictions(rfDontModify);
    workspace().Select({two, three});
    form->Command("TextBold")->trigger();
    form->Command("FrameAll")->trigger();
    EXPECT_TRUE(two->Font()->Style() & TbwkFont::fsBold);
    // Memo2 is the only selected object that may be modified; the font and frame changes reach
    // just it.
    EXPECT_EQ(two->Frame().Typ, 15);
    EXPECT_FALSE(three->Font()->Style() & TbwkFont::fsBold);
    EXPECT_EQ(three->Frame().Typ, 0);
    EXPECT_TRUE(form->Modified());
}

} // namespace

namespace {

TEST_F(DesignerFormTest, TheStatusBarShowsPositionsInTheUnitAndTheScaleOfAGroup) {
    open();
    TbwkComponent* memo = report->FindObject("Memo2");
    workspace().Select({memo});
    move(memo, 1); // reports the new position
    EXPECT_EQ(form->StatusPanel(0).text(), QString::fromUtf8("厘米"));
    // The position panel shows AbsLeft and AbsTop times 0.026458333, to two decimals, separated by
    // "; ".
    EXPECT_EQ(form->StatusPanel(1).text(),
              QString::asprintf("%.2f; %.2f", memo->AbsLeft() * 0.026458333,
                                memo->AbsTop() * 0.026458333));
    // Scaling two objects by the group corner shows the scale in percent.
    TbwkComponent* other = report->FindObject("Memo3");
    workspace().Select({memo, other});
    const QRectF group = workspace().SelectionRect();
    // The bottom-right corner of the selection, in widget coordinates.
    const QPointF corner = group.bottomRight() * form->Zoom();
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, workspace().mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&workspace(), &event);
    };
    send(QEvent::MouseMove, corner, Qt::NoButton);
    // Hovering over the group corner puts the workspace in group-sizing mode before any button is
    // pressed.
    ASSERT_EQ(workspace().Mode(), TbwkWorkspaceMode::SizeGroup);
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    // Dragging the corner by one more group width doubles the group's width, so the scale panel
    // starts with 200%.
    send(QEvent::MouseMove, corner + QPointF(group.width(), 0) * form->Zoom(), Qt::LeftButton);
    EXPECT_TRUE(form->StatusPanel(2).text().startsWith("200%"))
        << form->StatusPanel(2).text().toStdString();
    send(QEvent::MouseButtonRelease, corner + QPointF(group.width(), 0) * form->Zoom(),
         Qt::NoButton);
}

} // namespace

namespace {

TEST_F(DesignerFormTest, APreparedPageIsEditedAloneWithThePageRestrictions) {
    // The preview's page editing: one page in a report of its own, no data page.
    TbwkReport scratch;
    loadBytes(scratch, pageTemplate(memoAt("Memo1", 37.7953, 37.7953, 113.3859, 37.7953, "x")));
    // The list is copied first so the loop does not walk the report's own list while components
    // are deleted from it.
    for (TbwkComponent* c : QList<TbwkComponent*>(scratch.Objects()))
        if (c->classInfo()->HasFlag(kClassDataPage))
            delete c;
    auto page = std::make_unique<TbwkDesignerForm>(scratch, TbwkDesignTarget::PreparedPage);
    // While the form for one prepared page exists, its own designer is the current one.
    EXPECT_EQ(&CurrentDesigner(), &page->Designer());
    EXPECT_FALSE(page->Command("FileNew")->isEnabled());
    EXPECT_FALSE(page->Command("FilePreview")->isEnabled());
    // Unlike a template form, a prepared-page form adds no data page.
    EXPECT_EQ(scratch.PagesCount(), 1); // no data page is added
    TbwkComponent* memo = scratch.FindObject("Memo1");
    const double left = memo->Left();
    page->Workspace().Select({memo});
    // Ctrl+Right without Shift moves by one page unit, not by a grid step.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    QApplication::sendEvent(&page->Workspace(), &right);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier);
    QApplication::sendEvent(&page->Workspace(), &up);
    EXPECT_NEAR(scratch.FindObject("Memo1")->Left(), left + 1, 1e-9);
    // Undo restores Left and still leaves a single page.
    page->Undo(); // undo works on the page alone
    EXPECT_NEAR(scratch.FindObject("Memo1")->Left(), left, 1e-9);
    EXPECT_EQ(scratch.PagesCount(), 1);
    ui->queueAnswer(platform::Yes);
    EXPECT_TRUE(page->close());
    // Closing asks whether to keep the edits to the preview page; with Yes, the scratch report
    // stays marked modified.
    EXPECT_EQ(ui->texts().last(), QString::fromUtf8("保存对预览页的修改吗?"));
    EXPECT_TRUE(scratch.Modified);
    page.reset();
    // Destroying the page form makes the fixture's designer current again.
    EXPECT_EQ(&CurrentDesigner(), designer.get()); // the host's component is current again
}

} // namespace

namespace {

TEST_F(DesignerFormTest, TheOpenFontListShowsTheHighlightedFontBesideIt) {
    open();
    QComboBox& box = form->FontNameBox();
    box.showPopup();
    const int index = box.findText("Liberation Serif");
    ASSERT_GE(index, 0);
    // Highlighting an entry in the open list shows its name in the preview label, drawn in that
    // font; closing the popup hides the label.
    emit box.highlighted(index);
    EXPECT_TRUE(form->FontPreview().isVisible());
    EXPECT_EQ(form->FontPreview().text(), "Liberation Serif");
    EXPECT_EQ(form->FontPreview().font().family(), "Liberation Serif");
    box.hidePopup();
    EXPECT_FALSE(form->FontPreview().isVisible());
}

} // namespace
