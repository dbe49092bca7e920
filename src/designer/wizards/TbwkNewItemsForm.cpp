/*
 * Builds the New Items dialog: one tab lists the registered wizards as icons, the other lists the
 * template files with an inherit check box. accept() asks the designer to save changes first and
 * then closes the dialog. It then runs the chosen wizard, or starts the report from the chosen
 * template under a DesignerLock and reloads the designer afterwards.
 */
#include "designer/wizards/TbwkNewItemsForm.h"

#include "core/Error.h"
#include "designer/DesignerContext.h"
#include "designer/DesignerRegistry.h"
#include "designer/TbwkDesigner.h"
#include "platform/UiServices.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace bw::designer {

using namespace bw::report;

namespace {

// Fetches the resource text keyed by the number written in decimal.
QString caption(int number) {
    return Resources().Get(QString::number(number));
}

} // namespace

// templates_ is filled in the initializer, before the list is built, so each template row number
// is also its index into templates_.
TbwkNewItemsForm::TbwkNewItemsForm(DesignerContext& designer)
    : QDialog(designer.Window()), designer_(designer), templates_(TemplateFiles(designer)) {
    setWindowTitle(caption(5300));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    wizards_ = new QListWidget(tabs_);
    wizards_->setObjectName(QStringLiteral("wizards"));
    wizards_->setViewMode(QListView::IconMode);
    const QList<QImage>& images = Resources().WizardImageList();
    for (const auto& item : DesignerRegistry().Wizards()) {
        auto* entry = new QListWidgetItem(Resources().Get(item.name), wizards_);
        // An image index outside the wizard image list leaves the entry without an icon but still
        // listed, so rows stay in registry order.
        if (item.imageIndex >= 0 && item.imageIndex < images.size())
            entry->setIcon(QPixmap::fromImage(images[item.imageIndex]));
    }
    // Preselecting the first row lets OK act without a click; an empty list keeps row -1, which
    // accept() skips.
    if (wizards_->count())
        wizards_->setCurrentRow(0);
    tabs_->addTab(wizards_, caption(5301));

    auto* templatePage = new QWidget(tabs_);
    auto* templateLayout = new QVBoxLayout(templatePage);
    templateList_ = new QListWidget(templatePage);
    templateList_->setObjectName(QStringLiteral("templates"));
    for (const QString& file : templates_)
        templateList_->addItem(QFileInfo(file).fileName());
    if (templateList_->count())
        templateList_->setCurrentRow(0);
    inherit_ = new QCheckBox(caption(5303), templatePage);
    inherit_->setObjectName(QStringLiteral("inherit"));
    templateLayout->addWidget(templateList_);
    templateLayout->addWidget(inherit_);
    tabs_->addTab(templatePage, caption(5302));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(caption(1));
    buttons->button(QDialogButtonBox::Cancel)->setText(caption(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(wizards_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(templateList_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// When the host's OnGetTemplateList is set it always wins, even if it returns nothing. Otherwise
// the folder is listed by name as full paths; for example, TemplatesExt "abc" filters "*.abc".
QStringList TbwkNewItemsForm::TemplateFiles(const DesignerContext& designer) {
    const TbwkDesigner& options = designer.Designer();
    QStringList files;
    if (options.OnGetTemplateList) {
        options.OnGetTemplateList(files);
        return files;
    }
    QString folder = options.TemplateDir;
    if (folder.isEmpty() || folder == QLatin1String("."))
        folder = QCoreApplication::applicationDirPath();
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.") + options.TemplatesExt}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

void TbwkNewItemsForm::accept() {
    // Every item replaces the report (the report wizard clears it as its dialog opens).
    if (!designer_.SaveChangesFirst())
        return;
    // The dialog closes first, so a wizard's own dialog does not sit on top of it.
    QDialog::accept();
    // Tab 0 is the wizard tab, added first in the constructor; any other tab means templates.
    if (tabs_->currentIndex() == 0) {
        if (wizards_->currentRow() >= 0)
            runWizard(wizards_->currentRow());
    } else if (templateList_->currentRow() >= 0) {
        useTemplate(templates_[templateList_->currentRow()], inherit_->isChecked());
    }
}

// index is a wizard list row, valid for Wizards() because rows were added in registry order. The
// report is marked modified only when run exists and returns true.
void TbwkNewItemsForm::runWizard(int index) {
    const auto& item = DesignerRegistry().Wizards().at(index);
    if (item.run && item.run(designer_))
        designer_.SetModified(true);
}

void TbwkNewItemsForm::useTemplate(const QString& file, bool inherit) {
    TbwkReport& report = designer_.Report();
    const DesignerLock lock(designer_);
    // The guard runs on every exit, including an exception that escapes the catch, so the designer
    // always reloads a report with no file name.
    const auto reload = qScopeGuard([&] {
        report.FileName.clear();
        designer_.ReloadReport();
    });
    // The folder is read before Clear(). If the report's FileName is still set at the inherit
    // step, the parent path is made relative to it; for example, folder /a/r and template
    // /a/t/t.ext give ../t/t.ext.
    const QString reportDir = QFileInfo(report.FileName).absolutePath();
    report.Clear();
    try {
        if (inherit) {
            report.SetParentReport(
                report.FileName.isEmpty() ? file : QDir(reportDir).relativeFilePath(file));
        } else if (report.OnLoadTemplate) {
            report.OnLoadTemplate(report, file);
        } else {
            report.LoadFromFile(file, true);
        }
    } catch (const bw::Exception& error) {
        report.Clear(); // a half-loaded tree is no report to edit
        bw::platform::ui().showError(Resources().Get(QStringLiteral("dsCantLoad")) + u'\n' +
                                     error.message());
    }
}

} // namespace bw::designer
