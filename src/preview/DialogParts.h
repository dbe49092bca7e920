#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace bw::preview {

// A caption of the string resources, by name.
QString ResourceText(const char* name);

// The OK ("1", the default button) and Cancel ("2") buttons of a dialog in a button box, wired
// to accept and reject; the caller lays the box out.
QDialogButtonBox* AddOkCancelButtons(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel);

} // namespace bw::preview
