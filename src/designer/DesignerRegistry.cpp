/*
 * Keeps the designer's palette objects, component editors and property editors in plain lists that
 * are only appended to, and answers lookups by scanning those lists, so registration order settles
 * ties. RegisterObject drops duplicates, fills in missing page kinds from the class's ancestry and
 * also registers the class with the report classes. Component editors prefer an exact class over
 * an inherited one. Property editors are scanned from the newest entry back, and script events
 * always go to the single event editor.
 */
#include "designer/DesignerRegistry.h"

#include "core/PropertyRegistry.h"
#include "report/persist/ReportClasses.h"

namespace bw::designer {

using namespace bw::report;

namespace {

// Data bases are checked first, so a class that inherits both a data base and a dialog base is
// offered on data pages.
TbwkPageKinds defaultKinds(const ClassInfo* cls) {
    if (!cls)
        return TbwkPageKind::ReportPage;
    if (cls->InheritsFrom(QStringLiteral("TbwkDataSet")) ||
        cls->InheritsFrom(QStringLiteral("TbwkCustomDatabase")))
        return TbwkPageKind::DataPage;
    if (cls->InheritsFrom(QStringLiteral("TbwkDialogControl")) ||
        cls->InheritsFrom(QStringLiteral("TbwkDialogComponent")))
        return TbwkPageKind::DialogPage;
    return TbwkPageKind::ReportPage;
}

} // namespace

// The test ignores case, so "TbwkScriptEvent", "tbwkscriptevent" and even "TbwkEvent" all count as
// events.
bool IsEventType(const QString& typeName) {
    const QString type = typeName.toLower();
    return type.startsWith(QLatin1String("tbwk")) && type.endsWith(QLatin1String("event"));
}

// A class item is a duplicate only when both its class and its key match, so the same class with
// keys 1 and 2 is kept twice. A category item (no class) is a duplicate when its category name
// matches.
void TbwkDesignerRegistry::RegisterObject(TbwkObjectItem item) {
    for (const TbwkObjectItem& known : objects_) {
        if (item.cls && known.cls == item.cls && known.key == item.key)
            return;
        if (!item.cls && !known.cls && known.category == item.category)
            return;
    }
    if (!item.pageKinds)
        item.pageKinds = defaultKinds(item.cls);
    if (item.cls)
        RegisterReportClass(*item.cls);
    objects_.append(item);
}

QList<TbwkObjectItem> TbwkDesignerRegistry::ObjectsFor(TbwkPageKind kind) const {
    QList<TbwkObjectItem> offered;
    for (const TbwkObjectItem& item : objects_) {
        // pageKinds is a flag set; the item is offered when any of its bits matches kind.
        if (!(item.pageKinds & kind))
            continue;
        // A category is offered only if some class item in that category is also offered on this
        // kind.
        if (!item.cls) {
            // A category shows when one of its objects is offered here.
            bool any = false;
            for (const TbwkObjectItem& member : objects_)
                any = any ||
                      (member.cls && member.category == item.category && (member.pageKinds & kind));
            if (!any)
                continue;
        }
        offered.append(item);
    }
    return offered;
}

void TbwkDesignerRegistry::RegisterComponentEditor(const ClassInfo& cls,
                                                   TbwkComponentEditorFactory editor) {
    componentEditors_.append({&cls, std::move(editor)});
}

// Entries are scanned in registration order. An exact class match returns at once. Each later
// inherited match overwrites the earlier one, so the last registered ancestor wins. When nothing
// matches, the result is an empty factory.
TbwkComponentEditorFactory TbwkDesignerRegistry::ComponentEditorFor(const ClassInfo& cls) const {
    TbwkComponentEditorFactory found;
    for (const auto& [editorClass, editor] : componentEditors_) {
        if (editorClass == &cls)
            return editor;
        if (cls.InheritsFrom(editorClass))
            found = editor;
    }
    return found;
}

void TbwkDesignerRegistry::RegisterPropertyEditor(const QString& propertyType,
                                                  const ClassInfo* ownerClass,
                                                  TbwkPropertyEditorFactory editor,
                                                  const QString& propertyName) {
    propertyEditors_.append({propertyType, ownerClass, propertyName, std::move(editor)});
}

// For example, "Left; Top;;" registers hidden entries for "Left" and "Top" with an empty type and
// an empty editor; the empty parts are skipped.
void TbwkDesignerRegistry::HideProperties(const ClassInfo& ownerClass, const QString& names) {
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        RegisterPropertyEditor(QString(), &ownerClass, {}, name.trimmed());
}

std::optional<TbwkPropertyEditorFactory>
TbwkDesignerRegistry::FindPropertyEditor(const PropertyInfo& property,
                                         const ClassInfo& objectClass) const {
    // The result is an engaged optional even when no event editor was registered, which the lookup
    // treats as a hidden property.
    if (IsEventType(property.TypeName))
        return eventEditor_;
    // From the last entry to the first: an entry for the type alone matches but the scan goes
    // on (one registered earlier replaces it); one for the type and the name, or for a class
    // of the object and the name, ends the scan.
    std::optional<TbwkPropertyEditorFactory> found;
    for (qsizetype i = propertyEditors_.size() - 1; i >= 0; --i) {
        const PropertyEditorItem& item = propertyEditors_.at(i);
        const bool sameType = item.propertyType == property.TypeName;
        const bool sameName = item.propertyName.compare(property.Name, Qt::CaseInsensitive) == 0;
        if (!item.ownerClass) {
            if (sameType && item.propertyName.isEmpty())
                found = item.editor;
            else if (sameType && sameName)
                return item.editor;
        } else if (sameName && objectClass.InheritsFrom(item.ownerClass)) {
            return item.editor;
        }
    }
    // The result is nullopt when no entry matched.
    return found;
}

} // namespace bw::designer
