#pragma once

#include "designer/DesignerSettings.h"

#include <QList>
#include <QString>
#include <QToolButton>
#include <functional>

class QBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace bw::designer {

// Whether a length runs across the page (widths, left and right margins, columns) or down it
// (heights, top and bottom margins); character cells differ in the two directions.
enum class TbwkAxis { Horizontal, Vertical };

// Millimetres as the designer's unit shows them, and back. Characters are whole cells of 9.6 by
// 17 pixels (3.77953 pixels per millimetre), rounded halves to even.
double MillimetresToUnits(double mm, TbwkDesignerUnits units, TbwkAxis axis);
double UnitsToMillimetres(double value, TbwkDesignerUnits units, TbwkAxis axis);
// The short label of a unit ("cm", "in", "px", "chr") from the string resources.
QString UnitLabel(TbwkDesignerUnits units);

// A number as the dialogs show it: two decimals when it has a fractional part, else the plain
// whole number (21, 29.70).
QString DialogNumberText(double value);
// A number typed into a dialog: "," and "." both separate the decimals, blanks are dropped.
// Throws ConvertError with the platform's message when the rest is no finite number.
double ReadDialogNumber(const QString& text);

// Checks the number fields in order: the first that holds no number gets the platform's message
// and the focus, and false is returned, so the dialog stays open.
bool DialogNumbersValid(const QList<QLineEdit*>& fields);
// Runs the checks of a dialog's OK: an exception's message is shown as an error and false
// returned, so the dialog stays open with the field focused.
bool DialogChecksPass(QWidget* field, const std::function<void()>& checks);

// A tool button captioned (and hinted) with a resource text, added to a dialog's tool row.
QToolButton* AddToolButton(QWidget& dialog, QBoxLayout& row, const char* resource);
// The same, running one of the dialog's functions when clicked.
template <class Dialog>
QToolButton* AddToolButton(Dialog& dialog, QBoxLayout& row, const char* resource,
                           void (Dialog::*run)()) {
    QToolButton* button = AddToolButton(static_cast<QWidget&>(dialog), row, resource);
    QObject::connect(button, &QToolButton::clicked, &dialog, run);
    return button;
}

} // namespace bw::designer
