#pragma once

#include "designer/DesignerSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace bw::designer {

// The designer options dialog: units, grid steps, view and insert settings, band placement, the
// code and memo editor fonts. It edits a copy of the settings; the window takes them on OK.
// "Restore defaults" puts the built-in values into the fields and closes as OK does.
class TbwkDesignerOptionsForm : public QDialog {
    Q_OBJECT

public:
    // standalone: the startup-screen setting is offered only for a designer of its own.
    TbwkDesignerOptionsForm(const TbwkDesignerSettings& settings, bool standalone,
                            QWidget* parent = nullptr);

    // The settings with the fields applied; unchanged where a field holds no valid value.
    TbwkDesignerSettings Settings() const;
    // Whether it closed through "Restore defaults" (the window then also resets its layout).
    bool RestoredDefaults() const { return restored_; }

    QComboBox* UnitsCB;
    QLineEdit* GridE[4];
    QCheckBox *ShowGridCB, *AlignCB, *EditAfterInsertCB, *BandCaptionsCB, *DropFieldsCB, *StartupCB,
        *FreeBandsCB, *LCDCB, *UseObjectFontCB;
    QSpinBox* BandGapE;
    QComboBox *ScriptFontCB, *ScriptSizeCB, *MemoFontCB, *MemoSizeCB;
    QPushButton *OkB, *CancelB, *DefaultsB;

    void accept() override;

private:
    void show(const TbwkDesignerSettings& settings);
    TbwkDesignerSettings settings_;
    bool restored_ = false;
};

} // namespace bw::designer
