// The designer window's settings between runs: the designer options, the window's bounds and
// the arrangement of its toolbars and tool windows.
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/IniFile.h"
#include "designer/TbwkDesigner.h"
#include "designer/TbwkDesignerOptionsForm.h"
#include "designer/TbwkRuler.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "platform/SystemColors.h"
#include "report/model/TbwkReport.h"

#include <QAction>
#include <QDockWidget>
#include <QFontDatabase>
#include <QToolBar>

namespace bw::designer {

using namespace bw::report;

namespace {

// The window section shares its name with the designer settings, so bounds and options sit side by
// side in one store.
const QString kWindowSection = QString::fromLatin1(TbwkDesignerSettings::kSection);
const QString kDockSection = QStringLiteral("Dock4.TbwkDesignerForm");

} // namespace

// Reads the options, window layout and recent fonts from the report's store, if it has one. Recent
// fonts no longer installed are dropped by the filter. A read failure resets the options to their
// defaults; the view commands then follow whichever settings remain, with or without a store.
void TbwkDesignerForm::loadSettings() {
    try {
        if (std::unique_ptr<bw::IniFile> ini = report_.GetIniFile()) {
            settings_.Load(*ini);
            restoreLayout(*ini);
            const QStringList families = QFontDatabase::families();
            recentFonts_.Load(*ini, [&](const QString& name) { return families.contains(name); });
            fillFontBox();
        }
    } catch (const std::exception&) {
        settings_ = TbwkDesignerSettings(); // a store that cannot be read leaves the defaults
    }
    Command("ViewRulers")->setChecked(settings_.ShowRulers);
    Command("ViewGuides")->setChecked(settings_.ShowGuides);
    Command("ViewGrid")->setChecked(settings_.ShowGrid);
    Command("ViewAlignToGrid")->setChecked(settings_.GridAlign);
}

void TbwkDesignerForm::saveSettings() {
    try {
        // Options and layout are written, then the store is saved once; a missing store writes
        // nothing.
        if (std::unique_ptr<bw::IniFile> ini = report_.GetIniFile()) {
            settings_.Save(*ini);
            saveLayout(*ini);
            ini->save();
        }
    } catch (const std::exception&) {
        // Settings that cannot be written are not worth a message on closing.
    }
}

void TbwkDesignerForm::restoreLayout(const bw::IniFile& ini) {
    // Without a stored zoom the built-in layout stays: maximised, the palette and toolbars
    // docked where they were made.
    if (!ini.valueExists(kWindowSection, QStringLiteral("Scale")))
        return;
    const int width = ini.readInteger(kWindowSection, QStringLiteral("Width"), 0);
    const int height = ini.readInteger(kWindowSection, QStringLiteral("Height"), 0);
    // Stored bounds are only used when both sides exceed 100 pixels, so a 80x600 entry leaves the
    // current size.
    if (width > 100 && height > 100)
        setGeometry(ini.readInteger(kWindowSection, QStringLiteral("Left"), 0),
                    ini.readInteger(kWindowSection, QStringLiteral("Top"), 0), width, height);
    if (ini.readBool(kWindowSection, QStringLiteral("Maximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~Qt::WindowMaximized);
    // The dock arrangement is stored as hex text and decoded back to bytes here.
    const QByteArray data =
        QByteArray::fromHex(ini.readString(kDockSection, QStringLiteral("Data")).toLatin1());
    if (!data.isEmpty())
        restoreState(data); // a damaged arrangement is refused and the current one kept
    // Each toolbar's and tool window's own section: whether it shows, and where it floats.
    const auto restorePart = [&](QWidget* part, const QString& section, const char* floatKey) {
        if (!ini.sectionExists(section))
            return;
        part->setVisible(ini.readBool(section, QStringLiteral("Visible"), part->isVisible()));
        if (!ini.readBool(section, QString::fromLatin1(floatKey), false))
            return;
        const QRect bounds(ini.readInteger(section, QStringLiteral("Left"), part->x()),
                           ini.readInteger(section, QStringLiteral("Top"), part->y()),
                           ini.readInteger(section, QStringLiteral("Width"), part->width()),
                           ini.readInteger(section, QStringLiteral("Height"), part->height()));
        // A dock widget is made floating before its bounds are set, so the bounds apply to the
        // floating window.
        if (auto* dock = qobject_cast<QDockWidget*>(part))
            dock->setFloating(true);
        if (bounds.width() > 0 && bounds.height() > 0)
            part->setGeometry(bounds);
    };
    for (QToolBar* bar : findChildren<QToolBar*>())
        restorePart(bar, QStringLiteral("ToolBar4.") + bar->objectName(), "Float");
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        restorePart(dock, QStringLiteral("Form4.") + dock->objectName(), "Floating");
}

void TbwkDesignerForm::saveLayout(bw::IniFile& ini) const {
    // While maximised, the normal geometry still holds the restored bounds, so those are saved
    // rather than the full-screen rectangle.
    const QRect bounds = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.writeInteger(kWindowSection, QStringLiteral("Left"), bounds.left());
    ini.writeInteger(kWindowSection, QStringLiteral("Top"), bounds.top());
    ini.writeInteger(kWindowSection, QStringLiteral("Width"), bounds.width());
    ini.writeInteger(kWindowSection, QStringLiteral("Height"), bounds.height());
    ini.writeBool(kWindowSection, QStringLiteral("Maximized"), isMaximized());
    // The arrangement is written as upper-case hex so it fits in a text value.
    ini.writeString(kDockSection, QStringLiteral("Data"),
                    QString::fromLatin1(saveState().toHex().toUpper()));
    // The dock site that holds a part, by name; empty when it floats.
    const auto dockName = [](Qt::ToolBarArea toolArea, Qt::DockWidgetArea dockArea) {
        if (toolArea == Qt::TopToolBarArea || dockArea == Qt::TopDockWidgetArea)
            return QStringLiteral("TopDock");
        if (toolArea == Qt::BottomToolBarArea || dockArea == Qt::BottomDockWidgetArea)
            return QStringLiteral("BottomDock");
        if (toolArea == Qt::LeftToolBarArea || dockArea == Qt::LeftDockWidgetArea)
            return QStringLiteral("LeftDock");
        if (toolArea == Qt::RightToolBarArea || dockArea == Qt::RightDockWidgetArea)
            return QStringLiteral("RightDock");
        return QString();
    };
    const auto savePart = [&](const QWidget* part, const QString& section, const char* floatKey,
                              bool floating, const QString& dock) {
        ini.writeBool(section, QString::fromLatin1(floatKey), floating);
        // isHidden is only true for a part hidden itself, so parts of a window already being
        // closed are still saved as shown.
        ini.writeBool(section, QStringLiteral("Visible"), !part->isHidden());
        ini.writeInteger(section, QStringLiteral("Left"), part->x());
        ini.writeInteger(section, QStringLiteral("Top"), part->y());
        ini.writeInteger(section, QStringLiteral("Width"), part->width());
        ini.writeInteger(section, QStringLiteral("Height"), part->height());
        // A floating part stores an empty dock name.
        ini.writeString(section, QStringLiteral("Dock4"), floating ? QString() : dock);
    };
    for (const QToolBar* bar : findChildren<QToolBar*>())
        savePart(bar, QStringLiteral("ToolBar4.") + bar->objectName(), "Float", bar->isFloating(),
                 dockName(toolBarArea(const_cast<QToolBar*>(bar)), Qt::NoDockWidgetArea));
    for (const QDockWidget* dock : findChildren<QDockWidget*>())
        savePart(dock, QStringLiteral("Form4.") + dock->objectName(), "Floating",
                 dock->isFloating(),
                 dockName(Qt::NoToolBarArea, dockWidgetArea(const_cast<QDockWidget*>(dock))));
}

// Takes new options; the built-in layout brings back the toolbar and dock state captured at
// creation. Grid commands follow the options, the workspace takes them, and the page is set again.
void TbwkDesignerForm::ApplySettings(const TbwkDesignerSettings& settings, TbwkLayout layout) {
    settings_ = settings;
    if (layout == TbwkLayout::BuiltIn)
        restoreState(defaultLayout_);
    Command("ViewGrid")->setChecked(settings_.ShowGrid);
    Command("ViewAlignToGrid")->setChecked(settings_.GridAlign);
    applyWorkspaceSettings();
    SetCurrentPage(currentPage_); // the grid and units of the page
}

void TbwkDesignerForm::EditOptions() {
    TbwkDesignerOptionsForm dialog(settings_, designer_.Standalone, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Restoring the defaults in the dialog also brings back the built-in window layout.
    ApplySettings(dialog.Settings(),
                  dialog.RestoredDefaults() ? TbwkLayout::BuiltIn : TbwkLayout::Current);
}

void TbwkDesignerForm::applyWorkspaceSettings() {
    applyCodeSettings();
    // The stored zoom is clamped by LimitZoom before the workspace gets it.
    d_->workspace->SetScale(TbwkDesignerSettings::LimitZoom(settings_.Scale));
    d_->workspace->SetShowGrid(settings_.ShowGrid);
    d_->workspace->SetAlignToGrid(settings_.GridAlign);
    d_->workspace->SetShowGuides(settings_.ShowGuides);
    d_->workspace->SetLCDGrid(settings_.GridLCD);
    d_->workspace->SetShowBandCaptions(settings_.ShowBandCaptions);
    d_->workspace->SetShowDropDown(settings_.DropFields);
    d_->workspace->SetFreeBandPlacement(settings_.FreeBands);
    d_->workspace->SetBandGap(settings_.BandsGap);
    d_->workspace->SetColor(bw::platform::toQColor(settings_.WorkspaceColor));
    // Both rulers follow the one option together.
    d_->hRuler->setVisible(settings_.ShowRulers);
    d_->vRuler->setVisible(settings_.ShowRulers);
}

} // namespace bw::designer
