#pragma once

#include "core/Component.h"
#include "core/PropertyRegistry.h"
#include "script/guimodules/TktGraphics.h"

#include <QString>

namespace bw::script {

// TCommonDialog: a dialog a script sets up and runs with Execute, which asks through the
// program's UI services (so a program without a window answers "cancelled", and tests answer).
class TktCommonDialog : public Component {
    BW_DECLARE_CLASS

public:
    using Component::Component;
    // Whether the user confirmed.
    virtual bool execute() { return false; }
};

// TOpenDialog and TSaveDialog: a file name asked with a filter ("Text|*.txt|All|*").
class TktOpenDialog : public TktCommonDialog {
    BW_DECLARE_CLASS

public:
    using TktCommonDialog::TktCommonDialog;
    bool execute() override;

    QString defaultExt, fileName, filter, initialDir, title;
    int filterIndex = 1;
    int options = 4; // ofHideReadOnly

protected:
    virtual bool saving() const { return false; }
};

class TktSaveDialog : public TktOpenDialog {
    BW_DECLARE_CLASS

public:
    using TktOpenDialog::TktOpenDialog;

protected:
    bool saving() const override { return true; }
};

// TColorDialog: a colour (0x00BBGGRR).
class TktColorDialog : public TktCommonDialog {
    BW_DECLARE_CLASS

public:
    using TktCommonDialog::TktCommonDialog;
    bool execute() override;
    int color = 0;
    int options = 0;
};

// TFontDialog: a font, into its Font.
class TktFontDialog : public TktCommonDialog {
    BW_DECLARE_CLASS

public:
    explicit TktFontDialog(Component* owner = nullptr);
    ~TktFontDialog() override;
    bool execute() override;
    TktFont font;
    int device = 0;
    int options = 4; // fdEffects
};

// TPrintDialog and TPrinterSetupDialog: the printer to use, named by PrinterName.
class TktPrintDialog : public TktCommonDialog {
    BW_DECLARE_CLASS

public:
    using TktCommonDialog::TktCommonDialog;
    bool execute() override;
    QString printerName;
    int copies = 1, fromPage = 0, toPage = 0, minPage = 0, maxPage = 0;
    int options = 0, printRange = 0;
};

class TktPrinterSetupDialog : public TktCommonDialog {
    BW_DECLARE_CLASS

public:
    using TktCommonDialog::TktCommonDialog;
    bool execute() override;
    QString printerName;
};

} // namespace bw::script
