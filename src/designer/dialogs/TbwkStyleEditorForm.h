#pragma once

#include "report/model/TbwkStyles.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace bw::designer {

class DesignerContext;

// The style editor: a copy of the report's styles listed by name, with their colour, font and
// frame, a sample of the selected one, adding, renaming, deleting, loading and saving. OK gives
// the copy to the report.
class TbwkStyleEditorForm : public QDialog {
    Q_OBJECT

public:
    TbwkStyleEditorForm(const report::TbwkStyles& styles, DesignerContext* designer,
                        QWidget* parent = nullptr);

    report::TbwkStyles& Styles() { return styles_; }
    report::TbwkStyleItem* Current() const;
    // Fills the list again with a wanted entry selected (beyond the end: the last).
    void Refill(int wanted);
    void Add();
    void Delete();
    // Renames the selected style; a name in use fails with "Duplicate name" and keeps the old.
    void Rename(const QString& name);
    void ChooseColor();
    void ChooseFont();
    void ChooseFrame();
    void Load();
    void Save();

    QListWidget* StylesLB;
    QToolButton *ColorB, *FontB, *FrameB, *AddB, *DeleteB, *EditB, *LoadB, *SaveB;
    QLabel* SampleL;
    QPushButton *OkB, *CancelB;

private:
    void selectionChanged();
    void drawSample();

    report::TbwkStyles styles_;
    DesignerContext* designer_;
    bool filling_ = false;
};

bool EditStyles(DesignerContext& designer);

} // namespace bw::designer
