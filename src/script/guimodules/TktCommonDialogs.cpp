/*
 * Script-visible common dialogs: each class registers its properties in a ClassInfo built once on
 * first use. Its execute() passes its fields to the platform UI services and copies the answer
 * back only when the user confirms. The name lists give the bit order of the Options sets. The
 * open and save dialogs share one execute and differ only by the virtual saving().
 */
#include "script/guimodules/TktCommonDialogs.h"

#include "platform/SystemColors.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>

namespace bw::script {

namespace {
// The index of a name is its bit in Options: the default of 4 is bit 2, ofHideReadOnly.
const QStringList openOptions{
    "ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
    "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
    "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
    "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
    "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"};
// Bit order for TColorDialogOptions: cdFullOpen is bit 0 (value 1).
const QStringList colorOptions{"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor",
                               "cdAnyColor"};
// Bit order for TFontDialogOptions: the default of 4 is bit 2, fdEffects.
const QStringList fontOptions{
    "fdAnsiOnly",       "fdTrueTypeOnly", "fdEffects",       "fdFixedPitchOnly",
    "fdForceFontExist", "fdNoFaceSel",    "fdNoOEMFonts",    "fdNoSimulations",
    "fdNoSizeSel",      "fdNoStyleSel",   "fdNoVectorFonts", "fdShowHelp",
    "fdWysiwyg",        "fdLimitSize",    "fdScalableOnly",  "fdApplyButton"};
// Bit order for TPrintDialogOptions: poPrintToFile is bit 0.
const QStringList printOptions{"poPrintToFile", "poPageNums", "poSelection",
                               "poWarning",     "poHelp",     "poDisablePrintToFile"};
} // namespace

const ClassInfo& TktCommonDialog::staticClassInfo() {
    // Unlike the concrete dialogs, no creatable call is made for this class.
    static const ClassInfo info =
        ClassBuilder<TktCommonDialog>("TCommonDialog", &Component::staticClassInfo()).build();
    return info;
}

// Returns a builder already marked creatable, so properties can be chained onto it. The template
// keyword is needed because ClassBuilder<T> is a dependent type.
template <class T>
static ClassBuilder<T> openDialogClass(const char* name, const ClassInfo* parent) {
    ClassBuilder<T> b(QString::fromLatin1(name), parent);
    b.template creatable<Component>();
    return b;
}

const ClassInfo& TktOpenDialog::staticClassInfo() {
    using D = TktOpenDialog;
    static const ClassInfo info =
        openDialogClass<D>("TOpenDialog", &TktCommonDialog::staticClassInfo())
            .string("DefaultExt", &D::defaultExt, &D::defaultExt)
            .string("FileName", &D::fileName, &D::fileName, "TFileName")
            .string("Filter", &D::filter, &D::filter)
            .integer("FilterIndex", &D::filterIndex, &D::filterIndex)
            .string("InitialDir", &D::initialDir, &D::initialDir)
            .set("Options", "TOpenOptions", openOptions, &D::options, &D::options)
            .string("Title", &D::title, &D::title)
            .build();
    return info;
}

// name is the starting choice given to the UI service, and the answer is read from it afterwards;
// on cancel, fileName is left untouched.
bool TktOpenDialog::execute() {
    QString name = fileName;
    // A relative name is placed under InitialDir: "a.txt" with InitialDir "/tmp" becomes
    // "/tmp/a.txt". An absolute name, or an empty InitialDir, leaves it as it is.
    if (QFileInfo(name).isRelative() && !initialDir.isEmpty())
        name = QDir(initialDir).filePath(name);
    if (!platform::ui().askFileName(saving() ? platform::FileDialogKind::Save
                                             : platform::FileDialogKind::Open,
                                    title, filter, name))
        return false;
    // The default extension is added only when the chosen name has none: "report" with DefaultExt
    // "txt" gives "report.txt", while "report.csv" stays as it is.
    if (!defaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u'.' + defaultExt;
    fileName = name;
    return true;
}

const ClassInfo& TktSaveDialog::staticClassInfo() {
    // Every TOpenDialog property comes from the parent info; only creatability is added.
    static const ClassInfo info =
        ClassBuilder<TktSaveDialog>("TSaveDialog", &TktOpenDialog::staticClassInfo())
            .creatable<Component>()
            .build();
    return info;
}

const ClassInfo& TktColorDialog::staticClassInfo() {
    using D = TktColorDialog;
    static const ClassInfo info =
        ClassBuilder<D>("TColorDialog", &TktCommonDialog::staticClassInfo())
            .creatable<Component>()
            .integer("Color", &D::color, &D::color, "TColor")
            .set("Options", "TColorDialogOptions", colorOptions, &D::options, &D::options)
            .build();
    return info;
}

bool TktColorDialog::execute() {
    // Color is stored as 0x00BBGGRR; it is converted to a QColor for the question and back on
    // confirm, and stays unchanged on cancel.
    QColor c = colorOf(color);
    if (!platform::ui().askColor(QString(), c))
        return false;
    color = int(platform::fromQColor(c));
    return true;
}

const ClassInfo& TktFontDialog::staticClassInfo() {
    using D = TktFontDialog;
    static const ClassInfo info =
        ClassBuilder<D>("TFontDialog", &TktCommonDialog::staticClassInfo())
            .creatable<Component>()
            .enumeration("Device", "TFontDialogDevice", {"fdScreen", "fdPrinter", "fdBoth"},
                         &D::device, &D::device)
            .subObject("Font", &D::font, &TktFont::staticClassInfo())
            .set("Options", "TFontDialogOptions", fontOptions, &D::options, &D::options)
            .build();
    return info;
}

TktFontDialog::TktFontDialog(Component* owner) : TktCommonDialog(owner) {}
TktFontDialog::~TktFontDialog() {
    // The destructor body runs before members are destroyed, so the references are released while
    // the font member still exists.
    releaseReferences(); // the font is a part
}

bool TktFontDialog::execute() {
    QFont f = font.qfont();
    // Only a positive size overrides the point size, so 0 or a negative size keeps the size the
    // font's qfont carries.
    if (font.size() > 0)
        f.setPointSize(font.size());
    if (!platform::ui().askFont(QString(), f))
        return false;
    // The chosen font is copied into Font only after the user confirms.
    font.assign(f);
    return true;
}

const ClassInfo& TktPrintDialog::staticClassInfo() {
    using D = TktPrintDialog;
    static const ClassInfo info =
        ClassBuilder<D>("TPrintDialog", &TktCommonDialog::staticClassInfo())
            .creatable<Component>()
            .integer("Copies", &D::copies, &D::copies)
            .integer("FromPage", &D::fromPage, &D::fromPage)
            .integer("MaxPage", &D::maxPage, &D::maxPage)
            .integer("MinPage", &D::minPage, &D::minPage)
            .set("Options", "TPrintDialogOptions", printOptions, &D::options, &D::options)
            .string("PrinterName", &D::printerName, &D::printerName)
            .enumeration("PrintRange", "TPrintRange", {"prAllPages", "prSelection", "prPageNums"},
                         &D::printRange, &D::printRange)
            .integer("ToPage", &D::toPage, &D::toPage)
            .build();
    return info;
}

bool TktPrintDialog::execute() {
    // Only PrinterName goes to and from the UI service; Copies, the page fields and PrintRange
    // keep whatever the script set.
    return platform::ui().askPrinter(QString(), printerName);
}

const ClassInfo& TktPrinterSetupDialog::staticClassInfo() {
    using D = TktPrinterSetupDialog;
    static const ClassInfo info =
        ClassBuilder<D>("TPrinterSetupDialog", &TktCommonDialog::staticClassInfo())
            .creatable<Component>()
            .string("PrinterName", &D::printerName, &D::printerName)
            .build();
    return info;
}

bool TktPrinterSetupDialog::execute() {
    // Asks the same question as TPrintDialog::execute, through the same UI service.
    return platform::ui().askPrinter(QString(), printerName);
}

} // namespace bw::script
