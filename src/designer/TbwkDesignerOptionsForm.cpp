/*
 * Builds the designer options dialog over a copy of the settings. The constructor lays out a units
 * box, four grid-step fields, check boxes, a band-gap spin box and two font name and size pairs,
 * then fills them all through show. accept keeps the dialog open while any grid field lacks a
 * positive number. Settings reads the fields back onto the copy and keeps the old value wherever a
 * field is invalid. The defaults button fills in built-in values, sets restored_ and closes
 * through accept, as OK does.
 */
#include "designer/TbwkDesignerOptionsForm.h"

#include "core/Numbers.h"
#include "designer/DesignerCaptions.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"
#include "report/persist/Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace bw::designer {

namespace {

// The sizes listed in both editor font size boxes; the boxes are editable, and Settings takes any
// whole size from 1 to 199.
const QStringList kEditorSizes = {"8", "9", "10", "11", "12", "14"};

} // namespace

TbwkDesignerOptionsForm::TbwkDesignerOptionsForm(const TbwkDesignerSettings& settings,
                                                 bool standalone, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(DesignerCaption(QStringLiteral("DesignerOptions")));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    UnitsCB = new QComboBox(this);
    UnitsCB->addItems({report::Resources().Get(QStringLiteral("dsCm")),
                       report::Resources().Get(QStringLiteral("dsInch")),
                       report::Resources().Get(QStringLiteral("dsPix"))});
    form->addRow(DesignerCaption(QStringLiteral("OptionsUnits")), UnitsCB);
    // The first three grid fields are labelled with the grid caption plus a unit's resource name,
    // the fourth with its own caption, so GridE[i] always pairs with s.Grid[i] in show and
    // Settings.
    const char* gridNames[4] = {"dsCm", "dsInch", "dsPix", "OptionsDialogGrid"};
    for (int i = 0; i < 4; ++i) {
        GridE[i] = new QLineEdit(this);
        const QString label = i < 3 ? DesignerCaption(QStringLiteral("OptionsGrid")) + u' ' +
                                          report::Resources().Get(QString::fromLatin1(gridNames[i]))
                                    : DesignerCaption(QString::fromLatin1(gridNames[i]));
        form->addRow(label, GridE[i]);
    }
    // Makes a captioned check box on a form row of its own; the caller keeps the returned pointer.
    const auto check = [this, form](const char* caption) {
        auto* box = new QCheckBox(DesignerCaption(QString::fromLatin1(caption)), this);
        form->addRow(box);
        return box;
    };
    ShowGridCB = check("ViewGrid");
    AlignCB = check("ViewAlignToGrid");
    EditAfterInsertCB = check("OptionsEditAfterInsert");
    BandCaptionsCB = check("OptionsBandCaptions");
    DropFieldsCB = check("OptionsDropFields");
    StartupCB = check("OptionsStartup");
    // Only hidden, not removed, so show and Settings still carry its value through unchanged when
    // the designer is not standalone.
    StartupCB->setVisible(standalone);
    FreeBandsCB = check("OptionsFreeBands");
    LCDCB = check("OptionsLCDGrid");
    BandGapE = new QSpinBox(this);
    BandGapE->setRange(0, 1000);
    form->addRow(DesignerCaption(QStringLiteral("OptionsBandGap")), BandGapE);
    const auto fontBoxes = [this, form](const char* caption, QComboBox*& name, QComboBox*& size) {
        name = new QComboBox(this);
        name->setEditable(true);
        name->addItems(QFontDatabase::families());
        size = new QComboBox(this);
        size->setEditable(true);
        size->addItems(kEditorSizes);
        form->addRow(DesignerCaption(QString::fromLatin1(caption)), name);
        form->addRow(QString(), size);
    };
    fontBoxes("OptionsScriptFont", ScriptFontCB, ScriptSizeCB);
    fontBoxes("OptionsMemoFont", MemoFontCB, MemoSizeCB);
    UseObjectFontCB = check("OptionsUseObjectFont");

    QDialogButtonBox* buttons = preview::AddOkCancelButtons(*this, OkB, CancelB);
    DefaultsB = buttons->addButton(DesignerCaption(QStringLiteral("OptionsDefaults")),
                                   QDialogButtonBox::ResetRole);
    // The recent files and watch list are carried over from the edited settings, so a reset keeps
    // them; accept still checks the built-in grid steps before closing.
    connect(DefaultsB, &QPushButton::clicked, this, [this] {
        TbwkDesignerSettings defaults;
        defaults.RecentFiles = settings_.RecentFiles;
        defaults.WatchList = settings_.WatchList;
        show(defaults);
        restored_ = true;
        accept();
    });
    layout->addWidget(buttons);
    // Runs last because show writes to every widget created above.
    show(settings_);
}

void TbwkDesignerOptionsForm::show(const TbwkDesignerSettings& s) {
    // Clamped to 2, the last of the three listed units, so a stored unit beyond the list still
    // selects an entry.
    UnitsCB->setCurrentIndex(std::min(int(s.Units), 2));
    for (int i = 0; i < 4; ++i)
        GridE[i]->setText(bw::numbers::formatFloat(s.Grid[i]));
    ShowGridCB->setChecked(s.ShowGrid);
    AlignCB->setChecked(s.GridAlign);
    EditAfterInsertCB->setChecked(s.EditAfterInsert);
    BandCaptionsCB->setChecked(s.ShowBandCaptions);
    DropFieldsCB->setChecked(s.DropFields);
    StartupCB->setChecked(s.ShowStartup);
    FreeBandsCB->setChecked(s.FreeBands);
    LCDCB->setChecked(s.GridLCD);
    BandGapE->setValue(s.BandsGap);
    ScriptFontCB->setEditText(s.ScriptFontName);
    ScriptSizeCB->setEditText(QString::number(s.ScriptFontSize));
    MemoFontCB->setEditText(s.MemoFontName);
    MemoSizeCB->setEditText(QString::number(s.MemoFontSize));
    UseObjectFontCB->setChecked(s.UseObjectFont);
}

void TbwkDesignerOptionsForm::accept() {
    // A grid step must be a positive number: the dialog stays open on anything else.
    for (QLineEdit* edit : GridE) {
        // The negated comparison also rejects NaN, since any comparison with NaN is false; "0" or
        // "-1" shows the error and puts the focus on that field.
        const std::optional<double> step = bw::numbers::tryParseFloat(edit->text());
        if (!step || !(*step > 0)) {
            bw::platform::ui().showError(bw::numbers::invalidFloatMessage(edit->text()));
            edit->setFocus();
            return;
        }
    }
    QDialog::accept();
}

TbwkDesignerSettings TbwkDesignerOptionsForm::Settings() const {
    // Starts from the copy, so values with no field on the dialog, such as the recent files, pass
    // through as they were.
    TbwkDesignerSettings s = settings_;
    s.Units = TbwkDesignerUnits(UnitsCB->currentIndex());
    for (int i = 0; i < 4; ++i)
        if (const std::optional<double> step = bw::numbers::tryParseFloat(GridE[i]->text());
            step && *step > 0)
            s.Grid[i] = *step;
    s.ShowGrid = ShowGridCB->isChecked();
    s.GridAlign = AlignCB->isChecked();
    s.EditAfterInsert = EditAfterInsertCB->isChecked();
    s.ShowBandCaptions = BandCaptionsCB->isChecked();
    s.DropFields = DropFieldsCB->isChecked();
    s.ShowStartup = StartupCB->isChecked();
    s.FreeBands = FreeBandsCB->isChecked();
    s.GridLCD = LCDCB->isChecked();
    s.BandsGap = BandGapE->value();
    s.ScriptFontName = ScriptFontCB->currentText();
    s.MemoFontName = MemoFontCB->currentText();
    bool ok = false;
    // toInt fails on "10.5" or an empty text, and "250" is out of range; in each case the previous
    // size stays.
    if (const int size = ScriptSizeCB->currentText().toInt(&ok); ok && size > 0 && size < 200)
        s.ScriptFontSize = size;
    if (const int size = MemoSizeCB->currentText().toInt(&ok); ok && size > 0 && size < 200)
        s.MemoFontSize = size;
    s.UseObjectFont = UseObjectFontCB->isChecked();
    return s;
}

} // namespace bw::designer
