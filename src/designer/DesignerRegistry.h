#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace bw {
class ClassInfo;
struct PropertyInfo;
} // namespace bw

namespace bw::report {
class TbwkComponent;
}

namespace bw::designer {

class DesignerContext;
class TbwkComponentEditor;
class TbwkPropertyEditor;

using TbwkPropertyEditorFactory =
    std::function<std::unique_ptr<TbwkPropertyEditor>(DesignerContext&)>;
using TbwkComponentEditorFactory =
    std::function<std::unique_ptr<TbwkComponentEditor>(DesignerContext&, report::TbwkComponent&)>;

// The kinds of page an object of the palette may be put on.
enum class TbwkPageKind : int { DataPage = 1, ReportPage = 2, DialogPage = 4, DotMatrixPage = 8 };
Q_DECLARE_FLAGS(TbwkPageKinds, TbwkPageKind)

// One entry of the object palette: a class (none for a category), its image in the object image
// list, its hint (a resource name), the category it is listed under, the palette variant (key)
// and the pages it is offered on.
struct TbwkObjectItem {
    const bw::ClassInfo* cls = nullptr;
    int imageIndex = 0;
    QString hint;
    QString category;
    int key = 0;
    TbwkPageKinds pageKinds;
};

// The designer's extension registries, filled at start-up by whatever contributes objects,
// editors and wizards; the designer window reads them.
class TbwkDesignerRegistry {
public:
    // Registering a class twice with the same key is ignored; a class is also registered for
    // template loading. Page kinds of 0 become the data page for data sources and databases, the
    // dialog page for dialog controls and components, the report page otherwise.
    void RegisterObject(TbwkObjectItem item);
    const QList<TbwkObjectItem>& Objects() const { return objects_; }
    // The items offered on a page kind, categories included when they hold one.
    QList<TbwkObjectItem> ObjectsFor(TbwkPageKind kind) const;

    // Component editors by object class: a class registered for exactly the object's class
    // wins, otherwise the last registered one the object's class inherits from.
    void RegisterComponentEditor(const bw::ClassInfo& cls, TbwkComponentEditorFactory editor);
    TbwkComponentEditorFactory ComponentEditorFor(const bw::ClassInfo& cls) const;

    // Property editors by the property's type name, the owner class (none: any) and the
    // property name (empty: any); an empty editor hides the property.
    struct PropertyEditorItem {
        QString propertyType;
        const bw::ClassInfo* ownerClass = nullptr;
        QString propertyName;
        TbwkPropertyEditorFactory editor;
    };
    void RegisterPropertyEditor(const QString& propertyType, const bw::ClassInfo* ownerClass,
                                TbwkPropertyEditorFactory editor,
                                const QString& propertyName = QString());
    // The editor of every script event (types "Tbwk…Event").
    void RegisterEventEditor(TbwkPropertyEditorFactory editor) { eventEditor_ = std::move(editor); }
    // Hides properties of a class: names separated by ";".
    void HideProperties(const bw::ClassInfo& ownerClass, const QString& names);
    // The registered editor of a property of an object's class: nothing when the registry has
    // no entry (the kind's default editor serves), an empty factory when the property is
    // hidden.
    std::optional<TbwkPropertyEditorFactory>
    FindPropertyEditor(const bw::PropertyInfo& property, const bw::ClassInfo& objectClass) const;
    const QList<PropertyEditorItem>& PropertyEditors() const { return propertyEditors_; }

    // Wizards of the new-items dialog: the caption's resource name, the image in the wizard
    // image list (-1: none), whether the wizard runs a dialog, and the run itself, which
    // returns true when it changed the report.
    struct WizardItem {
        QString name;
        int imageIndex = -1;
        bool button = false;
        std::function<bool(DesignerContext&)> run;
    };
    void RegisterWizard(WizardItem item) { wizards_.append(item); }
    const QList<WizardItem>& Wizards() const { return wizards_; }

private:
    QList<TbwkObjectItem> objects_;
    QList<std::pair<const bw::ClassInfo*, TbwkComponentEditorFactory>> componentEditors_;
    TbwkPropertyEditorFactory eventEditor_;
    QList<PropertyEditorItem> propertyEditors_;
    QList<WizardItem> wizards_;
};

// Whether a property type is a script event ("Tbwk…Event").
bool IsEventType(const QString& typeName);

// The process-wide registries, with this program's objects registered on first use.
TbwkDesignerRegistry& DesignerRegistry();

} // namespace bw::designer

Q_DECLARE_OPERATORS_FOR_FLAGS(bw::designer::TbwkPageKinds)
