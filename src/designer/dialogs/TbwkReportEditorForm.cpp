/*
 * Builds the report settings dialog over three tabs and copies its edits back into the report. The
 * constructor reads every field from the report, except the picture, which it decodes into a
 * private copy that the picture button edits through the EditPicture callback. accept only
 * validates the copies count. WriteTo must be called afterwards: it stores the printing options,
 * then performs any inheritance change under a designer lock followed by a reload, and finally
 * stores the description. EditReportOptions wires the picture editor, runs the dialog, and keeps
 * the template folder chosen in it even on Cancel.
 */
#include "designer/dialogs/TbwkReportEditorForm.h"

#include "core/Numbers.h"
#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/TbwkDesigner.h"
#include "designer/dialogs/DialogValues.h"
#include "designer/dialogs/TbwkPictureEditorForm.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkReport.h"
#include "report/persist/PropDataValues.h"
#include "report/persist/Resources.h"
#include "report/printing/TbwkPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// A date as days since 1899-12-30 with the time as fraction, in the platform's text.
QString dateTimeText(double days) {
    // Example: 1.5 days gives 129,600,000 ms after midnight of 1899-12-30, which is 1899-12-31
    // 12:00; llround rounds to the nearest millisecond instead of truncating.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return QLocale::system().toString(base.addMSecs(qint64(std::llround(days * 86400000.0))),
                                      QLocale::ShortFormat);
}

// Size of the picture preview; an image larger in either dimension is scaled into it.
constexpr QSize kPictureBox(96, 96);

} // namespace

TbwkReportEditorForm::TbwkReportEditorForm(TbwkReport& report, const QString& templateDir,
                                           const QStringList& templates, QWidget* parent)
    : QDialog(parent), report_(report), templates_(templates) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("4700"));
    auto* layout = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    layout->addWidget(Tabs);

    // ---- general
    auto* general = new QWidget(Tabs);
    auto* generalLayout = new QVBoxLayout(general);
    auto* printerGroup = new QGroupBox(ResourceText("4702"), general);
    auto* printerForm = new QFormLayout(printerGroup);
    PrinterCB = new QComboBox(printerGroup);
    // The first entry stands for the default printer; its text and data are the same resource
    // string, which WriteTo stores as the printer name.
    PrinterCB->addItem(ResourceText("prDefault"), ResourceText("prDefault"));
    TbwkPrinters& printers = TbwkPrinters::Instance();
    for (int i = 0; i < printers.Count(); ++i) {
        const TbwkCustomPrinter* printer = printers.Items(i);
        // When HasRealPrinters is false, the loop stops before adding any printer, leaving only
        // the default entry.
        if (!printers.HasRealPrinters())
            break;
        QString text = printer->Name;
        if (!printer->Port.isEmpty())
            text += u' ' + ResourceText("rePrnOnPort") + u' ' + printer->Port;
        // The entry's data is the bare printer name, so the port suffix shown in the text never
        // reaches the report.
        PrinterCB->addItem(text, printer->Name);
    }
    const int printer = PrinterCB->findData(report.PrintOptions.Printer);
    // A stored printer that is not in the list (findData gives -1) falls back to the default entry
    // at index 0.
    PrinterCB->setCurrentIndex(std::max(printer, 0));
    printerForm->addRow(PrinterCB);
    CopiesE = new QLineEdit(QString::number(report.PrintOptions.Copies), printerGroup);
    printerForm->addRow(ResourceText("4703"), CopiesE);
    CollateCB = new QCheckBox(ResourceText("4706"), printerGroup);
    CollateCB->setChecked(report.PrintOptions.Collate);
    printerForm->addRow(CollateCB);
    generalLayout->addWidget(printerGroup);
    auto* otherGroup = new QGroupBox(ResourceText("4704"), general);
    auto* otherForm = new QFormLayout(otherGroup);
    PasswordE = new QLineEdit(otherGroup);
    if (!report.ReportOptions.HiddenPassword.isEmpty()) {
        // The host's preset password is neither shown nor changed here.
        PasswordE->setEnabled(false);
        PasswordE->setStyleSheet(QStringLiteral("background-color: #808080"));
    } else {
        PasswordE->setText(report.ReportOptions.Password);
    }
    otherForm->addRow(ResourceText("4705"), PasswordE);
    DoublePassCB = new QCheckBox(ResourceText("4707"), otherGroup);
    DoublePassCB->setChecked(report.EngineOptions.DoublePass);
    PrintIfEmptyCB = new QCheckBox(ResourceText("4708"), otherGroup);
    PrintIfEmptyCB->setChecked(report.EngineOptions.PrintIfEmpty);
    otherForm->addRow(DoublePassCB);
    otherForm->addRow(PrintIfEmptyCB);
    generalLayout->addWidget(otherGroup);
    Tabs->addTab(general, ResourceText("4701"));

    // ---- description
    const TbwkReportOptions& options = report.ReportOptions;
    auto* description = new QWidget(Tabs);
    auto* descriptionLayout = new QVBoxLayout(description);
    auto* descriptionGroup = new QGroupBox(ResourceText("4720"), description);
    auto* descriptionForm = new QFormLayout(descriptionGroup);
    NameE = new QLineEdit(options.Name, descriptionGroup);
    descriptionForm->addRow(ResourceText("4710"), NameE);
    DescriptionM = new QPlainTextEdit(options.Description.join(u'\n'), descriptionGroup);
    descriptionForm->addRow(ResourceText("4711"), DescriptionM);
    PictureL = new QLabel(descriptionGroup);
    PictureL->setFixedSize(kPictureBox);
    PictureL->setFrameShape(QFrame::Box);
    PictureB = new QToolButton(descriptionGroup);
    PictureB->setText(ResourceText("4722"));
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(PictureL);
    pictureRow->addWidget(PictureB);
    descriptionForm->addRow(ResourceText("4712"), pictureRow);
    AuthorE = new QLineEdit(options.Author, descriptionGroup);
    descriptionForm->addRow(ResourceText("4713"), AuthorE);
    descriptionLayout->addWidget(descriptionGroup);
    auto* versionGroup = new QGroupBox(ResourceText("4721"), description);
    auto* versionForm = new QFormLayout(versionGroup);
    MajorE = new QLineEdit(options.VersionMajor, versionGroup);
    MinorE = new QLineEdit(options.VersionMinor, versionGroup);
    ReleaseE = new QLineEdit(options.VersionRelease, versionGroup);
    BuildE = new QLineEdit(options.VersionBuild, versionGroup);
    versionForm->addRow(ResourceText("4714"), MajorE);
    versionForm->addRow(ResourceText("4715"), MinorE);
    versionForm->addRow(ResourceText("4716"), ReleaseE);
    versionForm->addRow(ResourceText("4717"), BuildE);
    CreatedL = new QLabel(dateTimeText(options.CreateDate), versionGroup);
    ModifiedL = new QLabel(dateTimeText(options.LastChange), versionGroup);
    versionForm->addRow(ResourceText("4718"), CreatedL);
    versionForm->addRow(ResourceText("4719"), ModifiedL);
    descriptionLayout->addWidget(versionGroup);
    Tabs->addTab(description, ResourceText("4709"));
    // An empty stored picture leaves picture_ empty, so showPicture clears the label.
    if (!options.Picture.Data.isEmpty()) {
        try {
            picture_.SetData(DecodePictureData(options.Picture.Data));
        } catch (const std::exception&) {
            picture_.Clear(); // a broken stored picture shows as none
        }
    }
    showPicture();
    connect(PictureB, &QToolButton::clicked, this, [this] {
        // The preview is redrawn only when the editor reports OK; without an EditPicture callback
        // the click does nothing.
        if (EditPicture && EditPicture(picture_))
            showPicture();
    });

    // ---- inheritance
    auto* inheritance = new QWidget(Tabs);
    auto* inheritanceLayout = new QVBoxLayout(inheritance);
    // A parent name made only of blanks counts as not inherited.
    const bool inherited = !report.ParentReport().trimmed().isEmpty();
    StateL = new QLabel(
        inherited ? ResourceText("riInherited").replace(QLatin1String("%s"), report.ParentReport())
                  : ResourceText("riNotInherited"),
        inheritance);
    inheritanceLayout->addWidget(StateL);
    auto* choiceGroup = new QGroupBox(ResourceText("4723"), inheritance);
    auto* choiceLayout = new QVBoxLayout(choiceGroup);
    choiceLayout->addWidget(new QLabel(ResourceText("4724"), choiceGroup));
    DontChangeRB = new QRadioButton(ResourceText("4725"), choiceGroup);
    DetachRB = new QRadioButton(ResourceText("4726"), choiceGroup);
    InheritRB = new QRadioButton(ResourceText("4727"), choiceGroup);
    DontChangeRB->setChecked(true);
    // Detach can only be chosen for a report that has a parent; Don't change is the initial
    // choice.
    DetachRB->setEnabled(inherited);
    for (QRadioButton* b : {DontChangeRB, DetachRB, InheritRB})
        choiceLayout->addWidget(b);
    TemplatesLB = new QListWidget(choiceGroup);
    choiceLayout->addWidget(TemplatesLB);
    TemplateDirE = new QLineEdit(choiceGroup);
    TemplateDirB = new QToolButton(choiceGroup);
    TemplateDirB->setText(QStringLiteral("..."));
    auto* dirField = new QHBoxLayout;
    dirField->addWidget(TemplateDirE);
    dirField->addWidget(TemplateDirB);
    auto* dirRow = new QFormLayout;
    dirRow->addRow(ResourceText("4729"), dirField);
    connect(TemplateDirB, &QToolButton::clicked, this, &TbwkReportEditorForm::BrowseTemplateDir);
    choiceLayout->addLayout(dirRow);
    inheritanceLayout->addWidget(choiceGroup);
    Tabs->addTab(inheritance, ResourceText("4728"));
    connect(TemplateDirE, &QLineEdit::returnPressed, this, [this] {
        if (QFileInfo(TemplateDirE->text()).isDir())
            SetTemplateDir(TemplateDirE->text());
    });
    // This call comes after both the list and the field exist, because SetTemplateDir fills both.
    SetTemplateDir(templateDir);

    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    // OK is the default button except on the inheritance tab, where Enter takes a directory.
    connect(Tabs, &QTabWidget::currentChanged, this,
            [this, inheritance](int) { OkB->setDefault(Tabs->currentWidget() != inheritance); });
}

void TbwkReportEditorForm::showPicture() {
    const QImage image = picture_.Image();
    if (image.isNull()) {
        PictureL->clear();
        return;
    }
    // Only larger images are resized, and scaled with its default mode stretches them to exactly
    // 96x96 without keeping the aspect ratio: a 200x100 image is shown at 96x96. Smaller images
    // keep their size.
    const bool larger =
        image.width() > kPictureBox.width() || image.height() > kPictureBox.height();
    PictureL->setPixmap(QPixmap::fromImage(larger ? image.scaled(kPictureBox) : image));
}

void TbwkReportEditorForm::SetTemplateDir(const QString& dir) {
    templateDir_ = dir;
    TemplateDirE->setText(dir);
    TemplatesLB->clear();
    // A template list supplied by the host takes precedence. The directory is scanned for *.bwt
    // files only when that list is empty and a directory is given.
    QStringList files = templates_;
    if (files.isEmpty() && !dir.isEmpty())
        for (const QFileInfo& info :
             QDir(dir).entryInfoList({QStringLiteral("*.bwt")}, QDir::Files))
            files << info.absoluteFilePath();
    for (const QString& file : files) {
        auto* item = new QListWidgetItem(QFileInfo(file).fileName(), TemplatesLB);
        // The item shows only the file name. Its data holds the full path, with relative host
        // entries resolved against dir, and SelectedTemplate returns that path.
        item->setData(Qt::UserRole,
                      QFileInfo(file).isAbsolute() ? file : QDir(dir).absoluteFilePath(file));
    }
}

void TbwkReportEditorForm::BrowseTemplateDir() {
    QString folder = templateDir_;
    // The folder starts as the current directory, and the list is refilled only when askFolder
    // returns true.
    if (platform::ui().askFolder(QStringLiteral("Select folder"), folder))
        SetTemplateDir(folder);
}

QString TbwkReportEditorForm::SelectedTemplate() const {
    QListWidgetItem* item = TemplatesLB->currentItem();
    // With no current row the result is an empty string, which WriteTo treats as no template
    // chosen.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

TbwkReportEditorForm::Inheritance TbwkReportEditorForm::InheritanceChoice() const {
    if (DetachRB->isChecked())
        return Inheritance::Detach;
    if (InheritRB->isChecked())
        return Inheritance::Inherit;
    return Inheritance::DontChange;
}

// The parse runs only as a check and its result is dropped; WriteTo parses the text again.
void TbwkReportEditorForm::accept() {
    // The copies must be a whole number; nothing is written while it is not.
    if (DialogChecksPass(CopiesE, [this] { bw::numbers::strToInt(CopiesE->text()); }))
        QDialog::accept();
}

void TbwkReportEditorForm::WriteTo(DesignerContext& designer) const {
    TbwkReport& report = report_;
    const QString printer = PrinterCB->currentData().toString();
    report.PrintOptions.Printer = printer;
    TbwkPrinters& printers = TbwkPrinters::Instance();
    // The default entry (index 0) and names unknown to the printer list leave the selected printer
    // untouched. The result of DialogChecksPass is ignored, so the remaining fields are written
    // either way.
    if (PrinterCB->currentIndex() > 0 && printers.IndexOf(printer) >= 0)
        DialogChecksPass(nullptr, [&] { printers.SelectPrinter(printer); });
    report.PrintOptions.Collate = CollateCB->isChecked();
    // accept has already checked this text, so the parse here works on a validated whole number.
    report.PrintOptions.Copies = bw::numbers::strToInt(CopiesE->text());
    report.EngineOptions.DoublePass = DoublePassCB->isChecked();
    report.EngineOptions.PrintIfEmpty = PrintIfEmptyCB->isChecked();
    // With a preset hidden password the field was disabled, and the stored password is left as it
    // was.
    if (report.ReportOptions.HiddenPassword.isEmpty())
        report.ReportOptions.Password = PasswordE->text();

    if (const Inheritance choice = InheritanceChoice(); choice != Inheritance::DontChange) {
        // The lock spans the parent change and the reload that follows; with Don't change, neither
        // happens.
        const DesignerLock lock(designer);
        if (choice == Inheritance::Detach) {
            report.SetParentReport(QString());
        } else if (const QString file = SelectedTemplate(); !file.isEmpty()) {
            // The old parent link is dropped before inheriting from the chosen template. With no
            // template selected nothing is changed, but the report is still reloaded.
            report.SetParentReport(QString());
            // A failed or cancelled inheritance leaves the report as it was; it is shown again
            // all the same.
            DialogChecksPass(nullptr,
                             [&] { report.InheritFromTemplate(file, TbwkInheritConflicts::Ask); });
        }
        // The reload runs for both Detach and Inherit, so the designer shows the report's new
        // content.
        designer.ReloadReport();
    }

    // The description is written after the inheritance step, so the dialog's values replace any
    // that the template brought in.
    TbwkReportOptions& options = report.ReportOptions;
    options.Name = NameE->text();
    options.Author = AuthorE->text();
    options.Description = DescriptionM->toPlainText().split(u'\n');
    // An empty box splits into one empty line, and that case is stored as an empty list.
    if (options.Description == QStringList{QString()})
        options.Description.clear();
    // The picture is stored encoded, or as empty data when none is left after editing.
    options.Picture.Data = picture_.IsEmpty() ? QByteArray() : EncodePictureData(picture_.Data());
    options.VersionMajor = MajorE->text();
    options.VersionMinor = MinorE->text();
    options.VersionRelease = ReleaseE->text();
    options.VersionBuild = BuildE->text();
}

bool EditReportOptions(DesignerContext& designer) {
    TbwkDesigner& component = designer.Designer();
    QStringList templates;
    // The host may fill the template list; if it stays empty, the dialog scans the template
    // directory instead.
    if (component.OnGetTemplateList)
        component.OnGetTemplateList(templates);
    TbwkReportEditorForm dialog(designer.Report(), component.TemplateDir, templates,
                                designer.Window());
    // The callback captures designer by reference; it is only called while the dialog runs inside
    // this function.
    dialog.EditPicture = [&](TbwkPicture& picture) {
        return bw::designer::EditPicture(designer, picture);
    };
    const int result = dialog.exec();
    // A folder chosen in the dialog stays the designer's template directory.
    component.TemplateDir = dialog.TemplateDir();
    if (result != QDialog::Accepted)
        return false;
    dialog.WriteTo(designer);
    return true;
}

} // namespace bw::designer
