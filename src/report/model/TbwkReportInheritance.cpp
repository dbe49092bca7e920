// Turning a report into a child of a template (TbwkReport::InheritFromTemplate): the template
// becomes the ancestor, and the report's own objects, script and data sources are merged over
// it.
#include "report/model/TbwkReport.h"

#include "report/persist/XMLSerializer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace bw::report {

namespace {

enum ConflictAction { kCancel = 0, kDrop = 1, kRename = 2 };

// The dialect's line comment: every appended line of the old script gets one, so a closing
// comment mark inside the old script cannot end the comment early.
QString lineComment(const QString& language) {
    return language.compare(QLatin1String("ZavedUvozid"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("'")
               : QStringLiteral("//");
}

struct Merge {
    TbwkReport& report;
    ConflictAction action;
    TbwkXMLSerializer serializer;
    QHash<QString, QString> renamed; // folded old name -> new name
    QList<TbwkComponent*> created;

    Merge(TbwkReport& r, ConflictAction a) : report(r), action(a) { serializer.Owner = &r; }

    void children(const TbwkComponent& source, TbwkComponent& target) {
        for (const TbwkComponent* child : source.Objects()) {
            const bool page = child->classInfo()->HasFlag(kClassPage);
            TbwkComponent* existing = report.FindObject(child->Name());
            if (page && existing && existing->classInfo()->HasFlag(kClassPage)) {
                children(*child, *existing); // the template's page receives the objects
                continue;
            }
            if (existing && action == kDrop)
                continue; // dropped with its children
            const ClassInfo* cls = child->classInfo();
            if (!cls->Create)
                continue;
            std::unique_ptr<Persistent> made(cls->Create(&target));
            auto* object = dynamic_cast<TbwkComponent*>(made.get());
            if (!object)
                continue;
            made.release();
            if (object->Parent() != &target)
                object->SetParent(&target);
            if (existing) {
                object->CreateUniqueName();
                renamed.insert(bw::Component::FoldName(child->Name()), object->Name());
            } else {
                try {
                    object->SetName(child->Name());
                } catch (const bw::Exception&) {
                    object->CreateUniqueName();
                }
            }
            serializer.XMLToObj(
                serializer.ObjToXML(const_cast<TbwkComponent*>(child), QByteArray(), nullptr),
                object);
            if (existing)
                renamedSource(*object);
            created.append(object);
            children(*child, *object);
        }
    }

    // A data source made under a new name takes it as its user name and joins DataSets.
    void renamedSource(TbwkComponent& object) {
        const PropertyInfo* p = object.classInfo()->FindProperty(u"UserName");
        if (!p || p->Kind != PropertyKind::String || !p->SetString)
            return;
        p->SetString(&object, object.Name());
        if (!report.DataSets().Find(&object))
            report.DataSets().Add()->SetDataSet(&object);
    }

    void finish() {
        for (TbwkXMLSerializer::PendingRef& ref : serializer.PendingRefs) {
            const auto to = renamed.constFind(bw::Component::FoldName(ref.Name));
            if (to != renamed.constEnd())
                ref.Name = *to;
        }
        serializer.ResolveReferences();
        for (TbwkComponent* object : created)
            object->Loaded();
        report.AppendErrors(serializer.Errors());
    }
};

} // namespace

bool TbwkReport::InheritFromTemplate(const QString& templateName, int mode) {
    const QFileInfo templateInfo(templateName);
    if (!FileName.isEmpty() &&
        templateInfo.absoluteFilePath() == QFileInfo(FileName).absoluteFilePath())
        return false;

    TbwkReport copy;
    copyTreeInto(copy);
    const QStringList oldScript = ScriptText;
    QList<QPair<QString, Ref<TbwkComponent>>> oldEntries;
    for (int i = 0; i < dataSets_.Count(); ++i)
        oldEntries.append(
            {dataSets_.Items(i)->DataSetName(), Ref<TbwkComponent>(dataSets_.Items(i)->DataSet())});
    auto restore = [&] {
        copy.copyTreeInto(*this);
        for (const auto& entry : oldEntries)
            if (TbwkDataSetItem* item = dataSets_.FindByName(entry.first); item && entry.second)
                item->SetDataSet(entry.second);
    };

    const QString name =
        FileName.isEmpty()
            ? templateInfo.absoluteFilePath()
            : QFileInfo(FileName).absoluteDir().relativeFilePath(templateInfo.absoluteFilePath());
    const QStringList errorsBefore = errors_;
    SetParentReport(name);
    if (!ancestor_) {
        const QStringList failure = errors_;
        restore();
        errors_ = errorsBefore;
        AppendErrors(failure);
        return false;
    }

    bool conflict = false;
    for (const TbwkComponent* object : copy.AllObjects())
        if (!object->classInfo()->HasFlag(kClassPage) && FindObject(object->Name()))
            conflict = true;
    ConflictAction action = mode == 1 ? kDrop : kRename;
    if (mode == 0)
        action = conflict ? ConflictAction(ReportWindows().AskInheritanceConflict(*this)) : kDrop;
    if (action != kDrop && action != kRename) {
        restore();
        return false;
    }

    Merge merge(*this, action);
    merge.children(copy, *this);

    // The template's script, then the old one, commented line by line.
    const QString comment = lineComment(ScriptLanguage);
    QStringList script = ScriptText;
    script << comment + QStringLiteral("**********Script from parent report**********");
    for (const QString& line : oldScript)
        script << comment + line;
    ScriptText = script;

    for (const auto& entry : oldEntries) {
        if (dataSets_.FindByName(entry.first))
            continue;
        TbwkDataSetItem* item = dataSets_.Add();
        if (entry.second)
            item->SetDataSet(entry.second);
        else
            item->SetDataSetName(entry.first);
    }
    merge.finish();
    return true;
}

} // namespace bw::report
