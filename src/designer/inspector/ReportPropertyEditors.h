#pragma once

#include "designer/inspector/PropertyEditors.h"

// The editors the designer registers for the window system's value types (colours, fonts,
// cursors, shortcuts, ...) and for particular properties of report objects (positions in the
// designer's units, paper, printers, data sources and fields, styles, event handlers).
namespace bw::designer {

// Colour names or numbers; a swatch before the name; Edit opens the colour dialog.
class TbwkColorEditor : public TbwkIntegerEditor {
public:
    using TbwkIntegerEditor::TbwkIntegerEditor;
    bool Edit() override;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;
    void DrawListItem(QPainter& painter, const QRect& rect, const QString& entry) override;
    void DrawValue(QPainter& painter, const QRect& rect) override;
};

// Edit opens the font dialog and applies its font to every object.
class TbwkFontEditor : public TbwkClassEditor {
public:
    using TbwkClassEditor::TbwkClassEditor;
    bool Edit() override;
    TbwkPropertyAttributes Attributes() const override;
};

// A font's Name, from the installed fonts.
class TbwkFontNameEditor : public TbwkStringEditor {
public:
    using TbwkStringEditor::TbwkStringEditor;
    TbwkPropertyAttributes Attributes() const override;
    void ValueList() override;
};

// Integers with names: character sets, cursors, modal results.
class TbwkNamedIntegerEditor : public TbwkIntegerEditor {
public:
    struct Names {
        QString (*toText)(int);
        std::optional<int> (*toValue)(const QString&);
        QStringList (*all)();
        TbwkPropertyAttributes attributes;
    };
    TbwkNamedIntegerEditor(DesignerContext& designer, Names names);
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;

private:
    Names names_;
};
TbwkPropertyEditorFactory CharsetEditor();
TbwkPropertyEditorFactory CursorEditor();
TbwkPropertyEditorFactory ModalResultEditor();

// Shortcut texts; the list is "(None)" and the usual 108 shortcuts.
class TbwkShortcutEditor : public TbwkIntegerEditor {
public:
    using TbwkIntegerEditor::TbwkIntegerEditor;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;
};

// Positions and sizes of report objects (report pixels), shown in the designer's units.
class TbwkLocationEditor : public TbwkFloatEditor {
public:
    using TbwkFloatEditor::TbwkFloatEditor;
    QString ValueText() const override;
    void SetValueText(const QString& text) override;

protected:
    virtual double UnitsPerStoredUnit() const;
};

// Paper sizes and margins of report pages (millimetres), shown in the designer's units.
class TbwkPaperDimensionEditor : public TbwkLocationEditor {
public:
    using TbwkLocationEditor::TbwkLocationEditor;

protected:
    double UnitsPerStoredUnit() const override;
};

// A paper code shown by its name in the current printer's paper list.
class TbwkPaperEditor : public TbwkIntegerEditor {
public:
    using TbwkIntegerEditor::TbwkIntegerEditor;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;
};

// The printer of the print options: the default entry or a printer of the system.
class TbwkPrinterEditor : public TbwkStringEditor {
public:
    using TbwkStringEditor::TbwkStringEditor;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;
};

// A data source of the report by its user name.
class TbwkDataSourceEditor : public TbwkComponentReferenceEditor {
public:
    using TbwkComponentReferenceEditor::TbwkComponentReferenceEditor;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;
};

// A field of the view's data source.
class TbwkDataFieldEditor : public TbwkStringEditor {
public:
    using TbwkStringEditor::TbwkStringEditor;
    TbwkPropertyAttributes Attributes() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;
};

// A text object bound to a field of a data source shows the field: "[Alias."Field"]".
void BindTextToField(Persistent& object);

// Brush styles with a filled sample.
class TbwkBrushStyleEditor : public TbwkEnumEditor {
public:
    using TbwkEnumEditor::TbwkEnumEditor;
    TbwkPropertyAttributes Attributes() const override;
    void DrawListItem(QPainter& painter, const QRect& rect, const QString& entry) override;
    void DrawValue(QPainter& painter, const QRect& rect) override;
};

// Frame line styles with a line sample.
class TbwkFrameStyleEditor : public TbwkEnumEditor {
public:
    using TbwkEnumEditor::TbwkEnumEditor;
    TbwkPropertyAttributes Attributes() const override;
    int ExtraListWidth() const override;
    void DrawListItem(QPainter& painter, const QRect& rect, const QString& entry) override;
    void DrawValue(QPainter& painter, const QRect& rect) override;
};

// A style of the report by name.
class TbwkStyleNameEditor : public TbwkStringEditor {
public:
    using TbwkStringEditor::TbwkStringEditor;
    TbwkPropertyAttributes Attributes() const override;
    void ValueList() override;
};

} // namespace bw::designer
