// The designer window's Toolbars and Help menus, the command list and the about box.
#include "core/MessageText.h"
#include "designer/DesignerCaptions.h"
#include "designer/TbwkDesignerFormPrivate.h"

#include "platform/UiServices.h"
#include "report/model/TbwkReport.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace bw::designer {

// The View menu is found by comparing each menu bar entry's text with the MenuView caption, so
// that menu must already exist under exactly that caption. Q_ASSERT checks this only in debug
// builds. The Toolbars submenu then lists the window's direct-child toolbars, a separator, then
// its direct-child dock windows.
void TbwkDesignerForm::createWindowMenus() {
    // View > Toolbars: each toolbar and each tool window, shown or hidden.
    QMenu* view = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == DesignerCaption(QStringLiteral("MenuView")))
            view = a->menu();
    Q_ASSERT(view);
    QMenu* toolbars = view->addMenu(DesignerCaption(QStringLiteral("MenuToolbars")));
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        toolbars->addAction(bar->toggleViewAction());
    toolbars->addSeparator();
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        QAction* toggle = dock->toggleViewAction();
        // Only the dock at the left tool window place gets F11 and is entered in the command list
        // as ViewInspector, which also makes it appear in ShowHelp's table.
        if (dock == &ToolWindowPlace(Qt::LeftDockWidgetArea)) {
            toggle->setShortcut(QKeySequence(Qt::Key_F11));
            d_->commands.insert(QStringLiteral("ViewInspector"), toggle);
        }
        toolbars->addAction(toggle);
    }
    view->addSeparator();
    view->addAction(Command(QStringLiteral("ViewOptions")));

    // Help is appended after every menu already on the bar; addCommand registers both actions, so
    // they are listed in ShowHelp too.
    QMenu* help = menuBar()->addMenu(DesignerCaption(QStringLiteral("MenuHelp")));
    help->addAction(addCommand(QStringLiteral("HelpContents"),
                               DesignerCaption(QStringLiteral("HelpContents")),
                               QKeySequence(Qt::Key_F1), [this] { ShowHelp(); }));
    help->addAction(addCommand(QStringLiteral("HelpAbout"),
                               DesignerCaption(QStringLiteral("HelpAbout")), {},
                               [this] { ShowAbout(); }));
}

// Lists every registered command in a read-only two-column table: its text with '&' mnemonic
// markers removed, and its shortcut in the platform's native notation. Rows are sorted by text,
// ignoring case.
void TbwkDesignerForm::ShowHelp() {
    QDialog dialog(this);
    // The caption loses its "..." so that, for example, "Contents..." becomes the title
    // "Contents".
    dialog.setWindowTitle(
        DesignerCaption(QStringLiteral("HelpContents")).remove(QStringLiteral("...")));
    // The layout, table and button box are parented to the stack dialog and are deleted with it
    // when ShowHelp returns.
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(&dialog);
    table->setObjectName(QStringLiteral("Commands"));
    table->setColumnCount(2);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QList<QAction*> actions = d_->commands.values();
    std::sort(actions.begin(), actions.end(), [](QAction* a, QAction* b) {
        return a->text().compare(b->text(), Qt::CaseInsensitive) < 0;
    });
    for (QAction* action : actions) {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(action->text().remove(u'&')));
        table->setItem(row, 1,
                       new QTableWidgetItem(action->shortcut().toString(QKeySequence::NativeText)));
    }
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button emits rejected, which ends the modal exec below.
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(480, 520);
    dialog.exec();
}

void TbwkDesignerForm::ShowAbout() {
    // The AboutText caption is filled with the report's version; the box is titled with the
    // HelpAbout caption, minus its "...".
    platform::ui().messageBox(
        FillMessage(DesignerCaption(QStringLiteral("AboutText")), {report_.Version()}),
        DesignerCaption(QStringLiteral("HelpAbout")).remove(QStringLiteral("...")),
        platform::MessageIcon::Information, platform::MessageButton::Ok);
}

} // namespace bw::designer
