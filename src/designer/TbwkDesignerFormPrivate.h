#pragma once

// The designer window's own parts: its widgets, commands and the state of its searches and
// debugger runs. Only the files of the window include this header, which includes the window's.
#include "designer/TbwkDesignerForm.h"

#include "designer/code/TbwkScriptDebugger.h"
#include "report/persist/Resources.h"

#include <QList>
#include <QString>

class QTabBar;

namespace bw::designer {

class TbwkRuler;

struct TbwkDesignerFormPrivate {
    // The commands by name, and the menus and palette rebuilt as the report changes.
    QHash<QString, QAction*> commands;
    QMenu* recentMenu = nullptr;
    QMenu* bandMenu = nullptr;
    QToolBar* palette = nullptr;
    QList<QAction*> objectActions;

    // The centre: page tabs over the workspace with its rulers, or the code editor.
    QTabBar* tabs = nullptr;
    QStackedWidget* stack = nullptr;
    TbwkScrollBox* scrollBox = nullptr;
    QWidget* sheet = nullptr;
    TDesignerWorkspace* workspace = nullptr;
    TbwkRuler* hRuler = nullptr;
    TbwkRuler* vRuler = nullptr;
    QComboBox* zoomBox = nullptr;
    QLabel* panels[3] = {};

    // The text and frame toolbars.
    QComboBox* fontName = nullptr;
    QComboBox* fontSize = nullptr;
    QComboBox* frameWidth = nullptr;
    QLabel* fontPreview = nullptr;

    // The tool windows and their dock places.
    TbwkObjectInspector* inspector = nullptr;
    QHash<int, QDockWidget*> docks;
    QDockWidget* reportTreePlace = nullptr;
    TbwkDataTreeForm* dataTree = nullptr;
    TbwkReportTreeForm* reportTree = nullptr;

    // The code tab and the debugger.
    TbwkSyntaxMemo* code = nullptr;
    std::unique_ptr<TbwkScriptDebugger> debugger;
    TbwkWatchWindow* watches = nullptr;
    QPointer<TbwkEvaluateForm> evaluate;
    // Whether a stop of the debugger lifted the window above the modal preview, the modality
    // it had before, and the timer that puts it below the preview when the run goes on.
    bool overPreview = false;
    Qt::WindowModality ownModality = Qt::NonModal;
    QTimer* lowerTimer = nullptr;
    // The commands a debugger run disabled, enabled again when it ends.
    QList<QAction*> disabledForRun;

    // Find and replace: the texts asked for, and where the next search goes on.
    QString searchText, replaceText;
    bool searchCase = false, replacing = false;
    int searchPosition = 0;
    report::TbwkComponent* matchedObject = nullptr;
};

// A resource text of the designer by name.
inline QString res(const char* name) {
    return report::Resources().Get(QString::fromLatin1(name));
}

} // namespace bw::designer
