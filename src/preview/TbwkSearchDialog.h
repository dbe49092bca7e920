#pragma once

#include "preview/TbwkPreview.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bw::preview {

// The search dialog: the text to find, from the top, case-sensitive. The text field starts
// with the text of the last search confirmed in this program run; the boxes start unticked.
class TbwkSearchDialog : public QDialog {
    Q_OBJECT

public:
    explicit TbwkSearchDialog(QWidget* parent = nullptr);
    ~TbwkSearchDialog() override;

    // What the fields ask for.
    TbwkSearchRequest Request() const;
    // Remembers the text for the next opening.
    void accept() override;

    // The replacement row, hidden unless ShowReplace (the designer's Replace).
    void ShowReplace();
    QString ReplaceText() const;

    QLineEdit* TextE;
    QLabel* ReplaceL;
    QLineEdit* ReplaceE;
    QCheckBox* TopCB;
    QCheckBox* CaseCB;
    QPushButton *OkB, *CancelB;
};

// The search dialog as the preview control's SearchDialog hook runs it: false when cancelled
// (request is then unchanged).
bool RunSearchDialog(TbwkSearchRequest& request);

} // namespace bw::preview
