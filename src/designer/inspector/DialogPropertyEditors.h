#pragma once

#include "designer/inspector/PropertyEditors.h"

// The editors whose values are edited in the designer's dialogs: frames, pictures, lines of
// text, a text object's text and its display format.
namespace bw::designer {

class TbwkDesignerRegistry;

// Edit opens the frame editor on a copy of the first object's frame; OK gives every object
// that frame.
class TbwkFrameEditor : public TbwkClassEditor {
public:
    using TbwkClassEditor::TbwkClassEditor;
    bool Edit() override;
    TbwkPropertyAttributes Attributes() const override;
};

// "prPict", or "prNotAssigned" without a graphic; Edit opens the picture editor.
class TbwkPictureEditor : public TbwkClassEditor {
public:
    using TbwkClassEditor::TbwkClassEditor;
    bool Edit() override;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
};

// Lines of text, edited in the lines editor.
class TbwkStringsEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    bool Edit() override;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
};

// A text object's text, edited in the memo editor.
class TbwkMemoTextEditor : public TbwkStringsEditor {
public:
    using TbwkStringsEditor::TbwkStringsEditor;
    bool Edit() override;
};

// A text object's display format: OK sets it on every inspected text object that may be
// modified.
class TbwkDisplayFormatEditor : public TbwkClassEditor {
public:
    using TbwkClassEditor::TbwkClassEditor;
    bool Edit() override;
    TbwkPropertyAttributes Attributes() const override;
};

// Registers these editors.
void RegisterDialogPropertyEditors(TbwkDesignerRegistry& registry);

} // namespace bw::designer
