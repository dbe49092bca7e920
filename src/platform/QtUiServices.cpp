/*
 * Carries out the program's user-interface requests with Qt's standard dialogs: message boxes with
 * localised button captions, text input, file, colour, font, printer and folder choosers, and
 * opening URLs. Each dialog is parented to the active window. The text input and choosers write
 * back into the caller's value only when the user accepts, returning false otherwise. QtFileFilter
 * converts the pipe-separated filter syntax into Qt's form for askFileName.
 */
#include "platform/QtUiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace bw::platform {
namespace {

// MessageIcon::None, and any value outside the listed ones, gives no icon.
QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ties each MessageButton flag to a Qt standard button and caption. The array order is the order
// in which buttons are added, and a clicked Qt button maps back to the first entry holding it.
struct ButtonMap {
    MessageButton ours;
    QMessageBox::StandardButton qt;
    const char16_t* text;
};

// Button captions in the system's language.
constexpr ButtonMap buttonMap[] = {
    {Ok, QMessageBox::Ok, u"确定"},
    {Cancel, QMessageBox::Cancel, u"取消"},
    {Yes, QMessageBox::Yes, u"是(&Y)"},
    {No, QMessageBox::No, u"否(&N)"},
    {Abort, QMessageBox::Abort, u"中止(&A)"},
    {Retry, QMessageBox::Retry, u"重试(&R)"},
    {Ignore, QMessageBox::Ignore, u"忽略(&I)"},
    {All, QMessageBox::YesToAll, u"全部(&A)"},
};

} // namespace

MessageButton QtUiServices::messageBox(const QString& text, const QString& caption,
                                       MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(qtIcon(icon),
                    caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    // An empty set shows a single OK button, so the box can always be answered.
    if (buttons == NoButton)
        buttons = Ok;
    for (const ButtonMap& b : buttonMap) {
        // Each requested flag adds Qt's standard button, so exec reports it as that button, with
        // the caption replaced.
        if (buttons & b.ours)
            box.addButton(b.qt)->setText(QString::fromUtf16(b.text));
    }
    // exec returns the clicked standard button, which the loop maps back; All is shown as Qt's
    // YesToAll button.
    const int result = box.exec();
    for (const ButtonMap& b : buttonMap) {
        if (result == b.qt)
            return b.ours;
    }
    // Closed with the window's close box: the cancelling answer offered.
    if (buttons & Cancel)
        return Cancel;
    if (buttons & No)
        return No;
    return Ok;
}

void QtUiServices::showError(const QString& text) {
    messageBox(text, QString(), MessageIcon::Error, Ok);
}

// value serves both as the preset text and, only when the dialog is accepted, as the answer.
bool QtUiServices::inputText(const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(),
                              caption.isEmpty() ? QApplication::applicationDisplayName() : caption,
                              prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = answer;
    return ok;
}

// Example: "Text|*.txt|All|*.*" gives "Text (*.txt);;All (*.*)". A text that already contains "("
// is kept as it is, and its pattern is dropped.
QString QtFileFilter(const QString& filter) {
    // "Text (*.ext)|*.ext|..." pairs become Qt's "Text (*.ext);;..." entries; a last text
    // without its pattern is taken as Qt's own entry ("PDF (*.pdf)").
    const QStringList parts = filter.split(u'|', Qt::SkipEmptyParts);
    QStringList entries;
    for (int i = 0; i < parts.size(); i += 2) {
        if (i + 1 == parts.size())
            entries << parts[i];
        else
            entries << (parts[i].contains(u'(') ? parts[i] : parts[i] + " (" + parts[i + 1] + ")");
    }
    return entries.join(QStringLiteral(";;"));
}

bool QtUiServices::askFileName(FileDialogKind kind, const QString& caption, const QString& filter,
                               QString& fileName) {
    const QString qtFilter = QtFileFilter(filter);
    QWidget* parent = QApplication::activeWindow();
    // Qt's dialogs leave the process's current folder alone.
    const QString answer = kind == FileDialogKind::Save
                               ? QFileDialog::getSaveFileName(parent, caption, fileName, qtFilter)
                               : QFileDialog::getOpenFileName(parent, caption, fileName, qtFilter,
                                                              nullptr, QFileDialog::ReadOnly);
    // An empty answer is Qt's cancel result; fileName, which was also the dialog's starting path,
    // stays unchanged.
    if (answer.isEmpty())
        return false;
    fileName = answer;
    return true;
}

bool QtUiServices::askColor(const QString& caption, QColor& color) {
    const QColor answer = QColorDialog::getColor(color, QApplication::activeWindow(), caption);
    // Qt returns an invalid colour when the dialog is cancelled.
    if (!answer.isValid())
        return false;
    color = answer;
    return true;
}

bool QtUiServices::askFont(const QString& caption, QFont& font) {
    bool ok = false;
    const QFont answer = QFontDialog::getFont(&ok, font, QApplication::activeWindow(), caption);
    if (ok)
        font = answer;
    return ok;
}

bool QtUiServices::askPrinter(const QString& caption, QString& printerName) {
    QPrinter printer;
    // With an empty name the dialog opens on the printer QPrinter picks by default.
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printerName = printer.printerName();
    return true;
}

bool QtUiServices::askFolder(const QString& caption, QString& folder) {
    const QString answer =
        QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
    if (answer.isEmpty())
        return false;
    folder = answer;
    return true;
}

// Returns whether the desktop could open the URL; no dialog is shown.
bool QtUiServices::launch(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace bw::platform
