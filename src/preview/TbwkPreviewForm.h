#pragma once

#include "report/model/ReportServices.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;

namespace bw::report {
class TbwkExportFilter;
class TbwkReport;
} // namespace bw::report

namespace bw::preview {

class TbwkPreview;

// The window a report shows its prepared pages in when it has no control of its host: a
// toolbar (buttons by the report's preview options), the preview control and a status bar
// with the page position, the link or progress text and the hint of the object under the
// mouse. Captions come from the string resources. The report creates it through the window
// services, attaches its control and shows it modally or not.
class TbwkPreviewForm : public QDialog, public report::TbwkPreviewWindow {
    Q_OBJECT

public:
    explicit TbwkPreviewForm(report::TbwkReport& report, QWidget* parent = nullptr);
    ~TbwkPreviewForm() override;

    // ---- the report's interface
    report::TbwkCustomPreview* Control() override;
    void Initialise() override;
    void KeepStoredPosition() override;
    void ShowModal() override;
    void ShowNonModal(bool ownTaskbarButton, std::function<void()> closed) override;
    void Close() override;

    TbwkPreview& Preview() const { return *preview_; }
    // The toolbar's buttons by their names (PrintB, ZoomPlusB, CancelB, ...); none when unknown.
    QAction* Button(const QString& name) const;
    QComboBox& ZoomBox() const { return *zoomBox_; }
    QLineEdit& PageField() const { return *pageField_; }
    // The three status panels: page position, link or progress text, hint.
    QLabel& StatusPanel(int index) const;
    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on);

    // The window's right-click menu: collapse and expand all drill-down groups, then the
    // toolbar's commands up to the navigation buttons.
    std::unique_ptr<QMenu> CreatePopupMenu();
    // Sets every drill-down group header of the report expanded or collapsed and prepares the
    // report again; collapsing goes back to the top of page 1.
    void ExpandAllGroups(bool expand);

    // Asks for the options of a spreadsheet, CSV or web page export before its file; false
    // cancels the export. The options dialog unless a test puts its answer here.
    std::function<bool(report::TbwkExportFilter&)> ExportOptionsDialog;

    // Takes the zoom box's text as the Enter key does: "页宽" and "整页" pick their modes, other
    // text is a percentage ("50", "50%", "1,5 %").
    void ApplyZoomText(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void createToolBar();
    QAction* addButton(const QString& name, const QString& caption, const QString& hint,
                       const std::function<void()>& action);
    void updateControls();
    bool hasDrillDownGroups() const;
    void updateButtonsVisibility();
    void showPagePosition();
    void showZoom();
    void cancelOrClose();
    void exportPdf();
    void exportImages();
    // The options, then the file (given the extension when it has none), then the export.
    void exportWithOptions(report::TbwkExportFilter& filter, const QString& fileTypes,
                           const QString& extension, QString& fileName);
    // Runs a command of the window; its errors go through the report's error path.
    void command(const std::function<void()>& action);

    report::TbwkReport& report_;
    TbwkPreview* preview_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* panels_[3] = {};
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* pageField_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    bool fullScreen_ = false;
    Qt::WindowStates savedState_;
    std::function<void()> closed_;
};

} // namespace bw::preview
