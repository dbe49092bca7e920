#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QTabWidget;

namespace bw::designer {

class DesignerContext;

// The New... dialog: the registered wizards on the items tab, the template files on the other.
// OK (or a double click) runs the chosen wizard or starts a report from the chosen template.
class TbwkNewItemsForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkNewItemsForm(DesignerContext& designer);

    // The template files offered: the host's list, else every "*." + TemplatesExt file of the
    // template folder (the program's folder when it is empty or ".").
    static QStringList TemplateFiles(const DesignerContext& designer);

    void accept() override;

private:
    void runWizard(int index);
    void useTemplate(const QString& file, bool inherit);

    DesignerContext& designer_;
    QStringList templates_;
    QTabWidget* tabs_ = nullptr;
    QListWidget* wizards_ = nullptr;
    QListWidget* templateList_ = nullptr;
    QCheckBox* inherit_ = nullptr;
};

} // namespace bw::designer
