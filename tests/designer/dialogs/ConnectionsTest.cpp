// The standalone designer's database connections: the connections editor and the report data
// dialog choosing one of them.
#include "DialogFixture.h"

#include "core/IniFile.h"
#include "designer/TbwkDesigner.h"
#include "designer/dialogs/DatabaseConnections.h"
#include "designer/dialogs/TbwkConnectionsForm.h"
#include "designer/dialogs/TbwkReportDataForm.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

// Points XDG_CONFIG_DIRS at an etc folder of the temporary directory before the base SetUp builds
// the designer window. It then writes a system-wide Bellwork.ini there holding one connection,
// Sales. The base fixture already sends per-user settings to the temporary directory through
// XDG_CONFIG_HOME.
struct ConnectionsTest : DialogFixture {
    QString systemDir;
    void SetUp() override {
        systemDir = dir.file("etc");
        QDir().mkpath(systemDir);
        qputenv("XDG_CONFIG_DIRS", systemDir.toUtf8());
        DialogFixture::SetUp();
        IniFile system(systemDir + "/Bellwork.ini");
        system.writeString("Connections", "Sales", "QSQLITE;sales.db");
        system.save();
    }
    // The base teardown runs first, so the window and report are gone before the system folder
    // stops being visible to later tests.
    void TearDown() override {
        DialogFixture::TearDown();
        qunsetenv("XDG_CONFIG_DIRS");
    }
};

TEST_F(ConnectionsTest, TheEditorAddsEditsAndDeletesAndClosingWritesBothStores) {
    auto seen = whenModal<TbwkConnectionsForm>([this](TbwkConnectionsForm& list) {
        EXPECT_EQ(list.ConnectionsLV->topLevelItemCount(), 1);
        // Queued before list.New() so the zero-delay timer fires inside the edit dialog's modal
        // loop; UserRB files Stock in the per-user store.
        whenModal<TbwkConnectionEditForm>([](TbwkConnectionEditForm& edit) {
            edit.NameE->setText("Stock");
            edit.UserRB->setChecked(true);
            edit.TextE->setText("QSQLITE;stock.db");
            edit.OkB->click();
        });
        list.New();
        EXPECT_EQ(list.ConnectionsLV->topLevelItemCount(), 2);
        // A connection without a name is refused and the dialog stays.
        whenModal<TbwkConnectionEditForm>([this](TbwkConnectionEditForm& edit) {
            edit.NameE->clear();
            // Clears the recorded messages so the single text counted after New is the refusal
            // from this OK.
            ui->clear();
            edit.OkB->click();
            // The refused OK leaves this dialog open, so a second queued answer cancels it and
            // lets New return without adding a row.
            whenModal<TbwkConnectionEditForm>(
                [](TbwkConnectionEditForm& again) { again.CancelB->click(); });
        });
        list.New();
        EXPECT_EQ(ui->texts().size(), 1);
        EXPECT_EQ(list.ConnectionsLV->topLevelItemCount(), 2);
        list.ConnectionsLV->setCurrentItem(list.ConnectionsLV->topLevelItem(0));
        // Row 0 is Sales from the system ini; the queued Yes answers the delete confirmation.
        ui->queueAnswer(platform::Yes);
        list.Delete();
        EXPECT_EQ(ui->texts().last(), "Delete connection Sales?");
        list.CloseB->click();
    });
    EXPECT_TRUE(EditConnections(form.get()));
    EXPECT_TRUE(*seen);
    const QList<TbwkConnection> stored = ReadConnections();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().Name, "Stock");
    EXPECT_EQ(stored.first().kind, TbwkConnection::Kind::User);
    EXPECT_EQ(stored.first().Text, "QSQLITE;stock.db");
    EXPECT_TRUE(IniFile(systemDir + "/Bellwork.ini").keys("Connections").isEmpty());
}

TEST_F(ConnectionsTest, AStandaloneDesignerChoosesOneConnectionForTheReport) {
    WriteConnections({{"Sales", TbwkConnection::Kind::System, "ADO Database", "a"},
                      {"Stock", TbwkConnection::Kind::User, "ADO Database", "b"}});
    // Lower case on purpose: Sales still comes up checked, so the stored name is matched without
    // regard to case, while WriteTo later writes the item's own spelling, Stock.
    report->ReportOptions.ConnectionName = "sales";
    TbwkReportDataForm dialog(*report, TbwkReportDataChoice::Connection);
    ASSERT_EQ(dialog.SourcesLB->count(), 2);
    EXPECT_EQ(dialog.SourcesLB->item(0)->checkState(), Qt::Checked);
    // Checking a second item unchecks the first; with none checked, WriteTo stores an empty name.
    dialog.SourcesLB->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.SourcesLB->item(0)->checkState(), Qt::Unchecked);
    dialog.WriteTo(*report);
    EXPECT_EQ(report->ReportOptions.ConnectionName, "Stock");
    dialog.SourcesLB->item(1)->setCheckState(Qt::Unchecked);
    dialog.WriteTo(*report);
    EXPECT_EQ(report->ReportOptions.ConnectionName, "");
    EXPECT_FALSE(form->Command("ReportConnections")->isVisible())
        << "only a standalone designer edits connections";
}

} // namespace
