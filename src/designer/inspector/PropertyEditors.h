#pragma once

#include "designer/inspector/TbwkPropertyEditor.h"

// The editors of the property kinds, which the inspector falls back to when the registry has
// nothing more particular, and the general-purpose editors registered by type.
namespace bw {
class Component;
}

namespace bw::designer {

class TbwkIntegerEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    QString ValueText() const override;
    void SetValueText(const QString& text) override;
};

// Shortest float text; typing takes "," or "." and surrounding blanks.
class TbwkFloatEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    QString ValueText() const override;
    void SetValueText(const QString& text) override;
};

// The character, or "#" and the code below 33; empty text is 0.
class TbwkCharEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    QString ValueText() const override;
    void SetValueText(const QString& text) override;
};

class TbwkStringEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    QString ValueText() const override;
    void SetValueText(const QString& text) override;
};

class TbwkEnumEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;
};

// A check box in the value cell; a click beside the column line toggles it.
class TbwkBooleanEditor : public TbwkEnumEditor {
public:
    using TbwkEnumEditor::TbwkEnumEditor;
    TbwkPropertyAttributes Attributes() const override;
    void ValueList() override;
    void DrawValue(QPainter& painter, const QRect& rect) override;
    void DrawListItem(QPainter& painter, const QRect& rect, const QString& entry) override;
};

// "[" + the names of the contained elements + "]"; expands into one row per element.
class TbwkSetEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
};

// One element of a set: "True" or "False".
class TbwkSetElementEditor : public TbwkPropertyEditor {
public:
    TbwkSetElementEditor(DesignerContext& designer, int element);
    TbwkPropertyAttributes Attributes() const override;
    QString DisplayName() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;

private:
    int element_;
};

// "(" + type name + ")"; expands into the object's own properties.
class TbwkClassEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
};

// A reference to another component of the report, by name.
class TbwkComponentReferenceEditor : public TbwkPropertyEditor {
public:
    using TbwkPropertyEditor::TbwkPropertyEditor;
    TbwkPropertyAttributes Attributes() const override;
    QString ValueText() const override;
    void ValueList() override;
    void SetValueText(const QString& text) override;

protected:
    // The components a name may refer to: those of the object's report (of the object itself
    // when it is no report object) whose class fits the property, the object excepted.
    QList<bw::Component*> Candidates() const;
};

// A component's name: a string, never shown for several objects.
class TbwkNameEditor : public TbwkStringEditor {
public:
    using TbwkStringEditor::TbwkStringEditor;
    TbwkPropertyAttributes Attributes() const override;
};

// Date-time, date and time values in the fixed locale's texts; empty is 0.
class TbwkDateTimeEditor : public TbwkPropertyEditor {
public:
    enum class Part { DateTime, Date, Time };
    TbwkDateTimeEditor(DesignerContext& designer, Part part = Part::DateTime);
    QString ValueText() const override;
    void SetValueText(const QString& text) override;

private:
    Part part_;
};

} // namespace bw::designer
