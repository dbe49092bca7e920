#pragma once

#include "report/model/TbwkFrame.h"

#include <QDialog>
#include <cstdint>

class QComboBox;
class QPushButton;
class QToolButton;

namespace bw::designer {

class DesignerContext;

// The frame editor: sides, the colour, style and width of one line or of all, and the shadow.
// It edits a frame of its own; the caller copies the object's frame in before and back after OK.
class TbwkFrameEditorForm : public QDialog {
    Q_OBJECT

public:
    // The entries of the line chooser, in its order.
    enum class Line { All, Left, Right, Top, Bottom };
    // The dialog's commands (the number of the control that runs them).
    enum Command {
        cmTop = 1,
        cmBottom,
        cmLeft,
        cmRight,
        cmAllSides,
        cmNoSides,
        cmLineColor,
        cmLineStyle,
        cmLineWidth,
        cmShadow,
        cmShadowColor,
        cmShadowWidth
    };

    explicit TbwkFrameEditorForm(QWidget* parent = nullptr);

    report::TbwkFrame& Frame() { return frame_; }
    // The line the colour, style and width apply to: the left line for All and Left.
    report::TbwkFrameLine& CurrentLine();
    // Runs a command from the controls' state; the selector commands open their selector under
    // the button, whose choice goes to SetLineColor, SetLineStyle or SetShadowColor.
    void Run(Command command);
    void SetLineColor(uint32_t color);
    void SetLineStyle(int style);
    void SetShadowColor(uint32_t color);
    // The controls from the frame; on All the frame's own style, colour and width follow the
    // left line, which sets all four lines alike.
    void Refresh();

    QToolButton *TopB, *BottomB, *LeftB, *RightB, *AllB, *NoneB, *LineColorB, *LineStyleB, *ShadowB,
        *ShadowColorB;
    QComboBox *LineWidthCB, *ShadowWidthCB, *LineCB;
    QPushButton *OkB, *CancelB;

private:
    void setSide(int side, bool on);
    // A width text read as a number; false (with the message shown) when it is none.
    bool readWidth(const QString& text, double& width);

    report::TbwkFrame frame_;
};

// Edits a frame in the frame editor; true when it closed with OK (the frame then holds the
// dialog's frame).
bool EditFrame(DesignerContext& designer, report::TbwkFrame& frame);

} // namespace bw::designer
