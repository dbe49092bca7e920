#pragma once

#include "report/model/TbwkPicture.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

namespace bw::designer {

class DesignerContext;

// The picture editor: loads a picture file, copies to and pastes from the clipboard, clears;
// shows the picture (shrunk to its box when larger) and its size. It edits a picture of its own.
class TbwkPictureEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkPictureEditorForm(const report::TbwkPicture& picture, QWidget* parent = nullptr);

    report::TbwkPicture& Picture() { return picture_; }
    // Asks for a file and loads it; a file that holds no known picture format is refused with
    // a message and leaves the picture as it was.
    void Load();
    // Loads a picture file; false, with the message shown, when it cannot.
    bool LoadFile(const QString& fileName);
    void Copy();
    // Takes the clipboard's image; without one the message "Invalid image format".
    void Paste();
    void Clear();

    QLabel *ImageL, *StatusL;
    QToolButton *LoadB, *CopyB, *PasteB, *ClearB;
    QPushButton *OkB, *CancelB;

private:
    void refresh();
    report::TbwkPicture picture_;
};

// Edits a picture in the picture editor; true when it closed with OK (the picture then holds
// the dialog's).
bool EditPicture(DesignerContext& designer, report::TbwkPicture& picture);

} // namespace bw::designer
