#pragma once

#include "designer/wizards/StdReportLayout.h"

#include <QDialog>
#include <QList>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace bw::report {
class TbwkDataSet;
class TbwkStyleSheet;
} // namespace bw::report

namespace bw::designer {

class DesignerContext;

// The standard wizard's dialog. Opening it clears the designer's report to an empty one; OK
// (Finish) generates the report from the steps' choices. The designer is reloaded either way.
class TbwkStdWizardForm : public QDialog {
    Q_OBJECT

public:
    enum Step { DataStep, FieldsStep, GroupsStep, LayoutStep, StyleStep };

    TbwkStdWizardForm(DesignerContext& designer, TbwkReportKind kind);
    ~TbwkStdWizardForm() override;

    Step CurrentStep() const;
    void Next();
    void Back();
    // The steps' choices as they stand.
    TbwkStdReportPlan Plan() const;

    void accept() override;

private:
    void buildDataStep();
    void buildFieldsStep();
    void buildGroupsStep();
    void buildLayoutStep();
    void buildStyleStep();
    void updateButtons();
    report::TbwkDataSet* chosenSource() const;
    // The chosen source's fields: all available (none selected) or all selected.
    enum class FieldChoice { NoneSelected, AllSelected };
    void reloadFields(FieldChoice choice);
    // The groups step restarts from the selected fields.
    void resetGroups();

    DesignerContext& designer_;
    TbwkReportKind kind_;
    QList<report::TbwkDataSet*> sources_;
    std::unique_ptr<report::TbwkStyleSheet> styleSheet_;
    QStackedWidget* steps_ = nullptr;
    QListWidget* sourceList_ = nullptr;
    QListWidget* availableFields_ = nullptr;
    QListWidget* selectedFields_ = nullptr;
    QListWidget* groupFields_ = nullptr;
    QListWidget* groups_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QRadioButton* columnar_ = nullptr;
    QCheckBox* fitToWidth_ = nullptr;
    QLabel* layoutPreview_ = nullptr;
    QListWidget* styleSets_ = nullptr;
    QLabel* stylePreview_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
};

} // namespace bw::designer
