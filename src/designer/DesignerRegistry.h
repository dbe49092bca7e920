#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace bw {
struct ClassInfo;
}

namespace bw::report {
class TbwkComponent;
}

namespace bw::designer {

class TbwkDesignerForm;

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

    // Component editors by object class: the nearest registered ancestor class wins.
    using ComponentEditorFactory = std::function<void(TbwkDesignerForm&, report::TbwkComponent&)>;
    void RegisterComponentEditor(const bw::ClassInfo& cls, ComponentEditorFactory edit);
    ComponentEditorFactory ComponentEditorFor(const bw::ClassInfo& cls) const;

    // Property editors by type name, owner class and property name (the object inspector's).
    struct PropertyEditorItem {
        QString typeName;
        const bw::ClassInfo* ownerClass = nullptr;
        QString propertyName;
        QString editorName;
    };
    void RegisterPropertyEditor(PropertyEditorItem item) { propertyEditors_.append(item); }
    const QList<PropertyEditorItem>& PropertyEditors() const { return propertyEditors_; }

    // Wizards of the new-items dialog: a name (resource) and whether it shows as a button.
    struct WizardItem {
        QString name;
        bool button = false;
        std::function<void(TbwkDesignerForm&)> run;
    };
    void RegisterWizard(WizardItem item) { wizards_.append(item); }
    const QList<WizardItem>& Wizards() const { return wizards_; }

private:
    QList<TbwkObjectItem> objects_;
    QList<std::pair<const bw::ClassInfo*, ComponentEditorFactory>> componentEditors_;
    QList<PropertyEditorItem> propertyEditors_;
    QList<WizardItem> wizards_;
};

// The process-wide registries, with this program's objects registered on first use.
TbwkDesignerRegistry& DesignerRegistry();

} // namespace bw::designer

Q_DECLARE_OPERATORS_FOR_FLAGS(bw::designer::TbwkPageKinds)
