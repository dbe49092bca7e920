#pragma once

#include "report/model/TbwkPicture.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace bw::report {
class TbwkReport;
}

namespace bw::designer {

class DesignerContext;

// The report settings dialog: printer, copies and printing flags, password; the description
// (name, text, picture, author, version, dates); and inheritance from a base report (keep,
// detach, or inherit from one of the designer's templates).
class TbwkReportEditorForm : public QDialog {
    Q_OBJECT

public:
    enum class Inheritance { DontChange, Detach, Inherit };

    TbwkReportEditorForm(report::TbwkReport& report, const QString& templateDir,
                         const QStringList& templates, QWidget* parent = nullptr);

    // Writes the dialog back (call after OK): printer, printing flags, password, then the
    // inheritance step through lock and reload, then the description.
    void WriteTo(DesignerContext& designer) const;
    Inheritance InheritanceChoice() const;
    // The template directory and the template list in it (file names without directory).
    void SetTemplateDir(const QString& dir);
    QString SelectedTemplate() const;
    // Asks for a folder ("Select folder"); a chosen one becomes the designer's template
    // directory and fills the list.
    void BrowseTemplateDir();
    // The directory the dialog's list shows (the designer's template directory after OK).
    const QString& TemplateDir() const { return templateDir_; }

    void accept() override;

    QTabWidget* Tabs;
    QComboBox* PrinterCB;
    QLineEdit *CopiesE, *PasswordE, *NameE, *AuthorE, *MajorE, *MinorE, *ReleaseE, *BuildE,
        *TemplateDirE;
    QCheckBox *CollateCB, *DoublePassCB, *PrintIfEmptyCB;
    QPlainTextEdit* DescriptionM;
    QLabel *PictureL, *CreatedL, *ModifiedL, *StateL;
    QToolButton *PictureB, *TemplateDirB;
    QRadioButton *DontChangeRB, *DetachRB, *InheritRB;
    QListWidget* TemplatesLB;
    QPushButton *OkB, *CancelB;

    // Opens the picture editor on the shown picture (none: the button does nothing).
    std::function<bool(report::TbwkPicture&)> EditPicture;

private:
    void showPicture();

    report::TbwkReport& report_;
    report::TbwkPicture picture_;
    QStringList templates_;
    QString templateDir_;
};

bool EditReportOptions(DesignerContext& designer);

} // namespace bw::designer
