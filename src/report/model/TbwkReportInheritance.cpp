// Inherited reports: loading the ancestor template a report names in ParentReport (whose
// objects the report then holds as ancestor objects, with a copy of the ancestor's tree to
// compare against when saving), and turning a report into a child of a template
// (InheritFromTemplate), where the report's own objects, script and data sources are merged
// over the template.
#include "report/model/TbwkReport.h"

#include "report/model/TemplatePaths.h"
#include "report/model/XMLSerializer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace bw::report {

namespace {

// The dialect's line comment: every appended line of the old script gets one, so a closing
// comment mark inside the old script cannot end the comment early.
QString lineComment(const QString& language) {
    // The language name is compared without case; any other language, an empty one included, gets
    // //.
    return language.compare(QLatin1String("ZavedUvozid"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("'")
               : QStringLiteral("//");
}

// Copies one object tree into the report under the chosen conflict action; children must run
// before finish, which resolves the references the copies leave pending and completes the new
// objects.
struct Merge {
    TbwkReport& report;
    TbwkInheritConflicts action;
    TbwkXMLSerializer serializer;
    // Keys are folded with FoldName, and pending reference names are folded the same way before
    // the lookup in finish.
    QHash<QString, QString> renamed; // folded old name -> new name
    // Objects made by children, in creation order; finish calls Loaded on each only after
    // references are resolved.
    QList<TbwkComponent*> created;

    Merge(TbwkReport& r, TbwkInheritConflicts a) : report(r), action(a) { serializer.Owner = &r; }

    // Walks source depth first, copying each child under target. A page whose name already names a
    // page in the report is not copied: its children go into that existing page instead.
    void children(const TbwkComponent& source, TbwkComponent& target) {
        for (const TbwkComponent* child : source.Objects()) {
            const bool page = child->classInfo()->HasFlag(kClassPage);
            TbwkComponent* existing = report.FindObject(child->Name());
            if (page && existing && existing->classInfo()->HasFlag(kClassPage)) {
                children(*child, *existing); // the template's page receives the objects
                continue;
            }
            // With Drop, a clashing object and its whole subtree are skipped, since the recursion
            // at the end is never reached.
            if (existing && action == TbwkInheritConflicts::Drop)
                continue; // dropped with its children
            const ClassInfo* cls = child->classInfo();
            // A class without a factory cannot be copied and is skipped with its children.
            if (!cls->Create)
                continue;
            std::unique_ptr<Persistent> made(cls->Create(&target));
            auto* object = dynamic_cast<TbwkComponent*>(made.get());
            if (!object)
                continue;
            // The component tree takes the object only once the cast succeeded; a result that is
            // not a component is deleted by the unique_ptr.
            made.release();
            if (object->Parent() != &target)
                object->SetParent(&target);
            // Under other actions a clash keeps both objects: the copy gets a generated name, and
            // the old name is recorded so references to it move to the copy in finish.
            if (existing) {
                object->CreateUniqueName();
                renamed.insert(bw::Component::FoldName(child->Name()), object->Name());
            } else {
                // If SetName throws, the copy falls back to a generated name without recording a
                // rename.
                try {
                    object->SetName(child->Name());
                } catch (const bw::Exception&) {
                    object->CreateUniqueName();
                }
            }
            // Properties are copied by a round trip through XML in the one serializer, whose
            // pending references are resolved only in finish.
            serializer.XMLToObj(
                serializer.ObjToXML(const_cast<TbwkComponent*>(child), QByteArray(), nullptr),
                object);
            if (existing)
                renamedSource(*object);
            created.append(object);
            // Recursion runs after the object's own properties are read, so children go under a
            // fully set-up copy.
            children(*child, *object);
        }
    }

    // A data source made under a new name takes it as its user name and joins DataSets.
    void renamedSource(TbwkComponent& object) {
        // Only a writable string UserName property qualifies; any other object is left as it is.
        const PropertyInfo* p = object.classInfo()->FindProperty(u"UserName");
        if (!p || p->Kind != PropertyKind::String || p->IsReadOnly())
            return;
        p->Write(&object, PropertyValue(object.Name()));
        // An entry is added only when none already points at the object, so no duplicate appears.
        if (!report.DataSets().Find(&object))
            report.DataSets().Add()->SetDataSet(&object);
    }

    void finish() {
        // References to renamed objects are redirected before resolving; a name that was not
        // renamed passes through unchanged.
        for (TbwkXMLSerializer::PendingRef& ref : serializer.PendingRefs) {
            const auto to = renamed.constFind(bw::Component::FoldName(ref.Name));
            if (to != renamed.constEnd())
                ref.Name = *to;
        }
        serializer.ResolveReferences();
        for (TbwkComponent* object : created)
            object->Loaded();
        // Serializer errors join the report's error list instead of being thrown.
        report.AppendErrors(serializer.Errors());
    }
};

} // namespace

// ---- ancestor templates ---------------------------------------------------------------------

void TbwkReport::clearAncestorMarks() {
    // Clears both the csAncestor state and the Ancestor flag on every object, so nothing stays
    // marked once ParentReport is emptied.
    for (TbwkComponent* object : AllObjects()) {
        object->SetState(csAncestor, false);
        object->Ancestor = false;
    }
}

// Returns an empty function when no ancestor is loaded. The lambda holds raw pointers, so it may
// be called only while this report and its current ancestor exist; an empty name or the report's
// own name maps to the ancestor report itself.
TbwkComponent::AncestorLookupFn TbwkReport::AncestorLookup() const {
    if (!ancestor_)
        return {};
    const TbwkReport* self = this;
    TbwkReport* ancestor = ancestor_.get();
    return [self, ancestor](const QString& name) -> TbwkComponent* {
        if (name.isEmpty() || SameName(name, self->Name()))
            return ancestor;
        return ancestor->FindObject(name);
    };
}

// Search order: the folder of the report's file, when it has a file name, then the application
// folder.
QString TbwkReport::findAncestorFile(const QString& name) const {
    QStringList folders;
    if (!FileName.isEmpty())
        folders << QFileInfo(FileName).absolutePath();
    folders << GetApplicationFolder();
    return template_paths::FindFile(name, folders);
}

void TbwkReport::SetParentReport(const QString& value) {
    // Any previous ancestor is dropped before the new value is looked at.
    ancestor_.reset();
    if (value.isEmpty()) {
        clearAncestorMarks();
        parentReport_.clear();
        return;
    }
    // A report being loaded as a Copy stores only the name, so the copy never loads the ancestor
    // again.
    if (loadKind_ == LoadKind::Copy) {
        parentReport_ = template_paths::WithSlashes(value);
        return;
    }
    loadAncestor(template_paths::WithSlashes(value));
}

void TbwkReport::loadAncestor(const QString& name) {
    parentReport_ = name; // also when the ancestor cannot be loaded: saving keeps the name
    constexpr int kMaxDepth = 32;
    // Deeper nesting is reported and nothing is loaded. Through OnLoadTemplate, names rather than
    // canonical paths go on the chain and no cycle check runs, so this limit is the only stop
    // there.
    if (ancestorChain_.size() >= kMaxDepth) {
        AddError(QStringLiteral("The chain of parent reports is too deep at \"%1\"").arg(name));
        return;
    }
    // Loading a template can change FileName; the rollback restores it on every exit.
    const QScopedValueRollback keepFileName(FileName);
    if (OnLoadTemplate) {
        ancestorChain_.append(name);
        const auto leave = qScopeGuard([this] { ancestorChain_.removeLast(); });
        // The callback loads while loadKind_ is Ancestor and the name is on the chain; both are
        // undone when the scope ends, also on an exception.
        const QScopedValueRollback kindScope(loadKind_, LoadKind::Ancestor);
        OnLoadTemplate(*this, name);
    } else {
        const QString path = findAncestorFile(name);
        if (path.isEmpty()) {
            AddError(QStringLiteral("Cannot find the parent report \"%1\"").arg(name));
            return;
        }
        // Canonical paths make different spellings of one file compare equal. The message lists
        // the own file, the chain, then the repeated file: with no own file, chain a.xml, b.xml
        // and a.xml found again it reads a.xml -> b.xml -> a.xml.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const QString own =
            FileName.isEmpty() ? QString() : QFileInfo(FileName).canonicalFilePath();
        if (ancestorChain_.contains(canonical) || canonical == own) {
            QStringList cycle;
            if (!own.isEmpty())
                cycle << QFileInfo(own).fileName();
            for (const QString& link : ancestorChain_)
                cycle << QFileInfo(link).fileName();
            cycle << QFileInfo(canonical).fileName();
            AddError(QStringLiteral("The parent reports form a cycle (%1): \"%2\" is not loaded")
                         .arg(cycle.join(QStringLiteral(" -> ")), name));
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            AddError(QStringLiteral("Cannot open file \"%1\". %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString()));
            return;
        }
        // Pushed only after the file opened, and popped by the guard when loadTemplate returns or
        // throws.
        ancestorChain_.append(canonical);
        const auto leave = qScopeGuard([this] { ancestorChain_.removeLast(); });
        loadTemplate(file, LoadKind::Ancestor);
    }
    // Objects from deeper ancestors carry their marks already; the copy keeps them as they are.
    auto copy = std::make_unique<TbwkReport>();
    // The copy is taken right after the ancestor loads, before any own object is added, and is
    // loaded as Copy so a ParentReport inside it stores only the name.
    copyTreeInto(*copy, LoadKind::Copy);
    ancestor_ = std::move(copy);
    // Every object now present, deeper ancestors' objects included, is marked csAncestor.
    for (TbwkComponent* object : AllObjects())
        object->SetState(csAncestor, true);
    // Set again because the nested load may have overwritten parentReport_ through a deeper
    // ParentReport.
    parentReport_ = name;
}

// Saves the tree to memory and loads it into target. ancestor_ is null during the save and
// restored after, so the save runs as if there were no ancestor; target's NewSilentMode is
// simSilent only for the load.
void TbwkReport::copyTreeInto(TbwkReport& target, LoadKind kind) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        const QScopedValueRollback<std::unique_ptr<TbwkReport>> noAncestor(ancestor_, nullptr);
        SaveToStream(buffer, TbwkSaveOption::Children | TbwkSaveOption::ClassNames);
    }
    buffer.seek(0);
    const QScopedValueRollback silent(target.EngineOptions.NewSilentMode, simSilent);
    target.loadTemplate(buffer, kind);
}

// ---- turning a report into a child of a template --------------------------------------------

bool TbwkReport::InheritFromTemplate(const QString& templateName, TbwkInheritConflicts conflicts) {
    // Inheriting from the report's own file is refused.
    const QFileInfo templateInfo(templateName);
    if (!FileName.isEmpty() &&
        templateInfo.absoluteFilePath() == QFileInfo(FileName).absoluteFilePath())
        return false;

    // Snapshot of the current objects, script and data-source bindings, used both for the merge
    // and to roll back on failure.
    TbwkReport copy;
    copyTreeInto(copy, LoadKind::Reload);
    const QStringList oldScript = ScriptText;
    QList<QPair<QString, Ref<TbwkComponent>>> oldEntries;
    for (int i = 0; i < dataSets_.Count(); ++i)
        oldEntries.append(
            {dataSets_.Items(i)->DataSetName(), Ref<TbwkComponent>(dataSets_.Items(i)->DataSet())});
    // restore reloads the snapshot into the report and rebinds each entry, found by name, to its
    // old source if that source still exists.
    auto restore = [&] {
        copy.copyTreeInto(*this, LoadKind::Reload);
        for (const auto& entry : oldEntries)
            if (TbwkDataSetItem* item = dataSets_.FindByName(entry.first); item && entry.second)
                item->SetDataSet(entry.second);
    };

    // A saved report stores the template relative to its folder: report in /r, template
    // /t/base.xml gives ../t/base.xml; an unsaved report stores the absolute path.
    const QString name =
        FileName.isEmpty()
            ? templateInfo.absoluteFilePath()
            : QFileInfo(FileName).absoluteDir().relativeFilePath(templateInfo.absoluteFilePath());
    // On failure the load errors are kept but put back after the restore, dropping any errors the
    // restore itself adds.
    const bw::ErrorList errorsBefore = errors_;
    SetParentReport(name);
    if (!ancestor_) {
        const QStringList failure = errors_.lines();
        restore();
        errors_ = errorsBefore;
        AppendErrors(failure);
        return false;
    }

    // A conflict is a non-page object of the old tree whose name the template now also uses.
    bool conflict = false;
    for (const TbwkComponent* object : copy.AllObjects())
        if (!object->classInfo()->HasFlag(kClassPage) && FindObject(object->Name()))
            conflict = true;
    // With Ask the window is consulted only on a conflict; without one Drop applies, which then
    // drops nothing. No answer, or Ask as the answer, restores the report and fails.
    std::optional<TbwkInheritConflicts> action = conflicts;
    if (conflicts == TbwkInheritConflicts::Ask)
        action =
            conflict ? ReportWindows().AskInheritanceConflict(*this) : TbwkInheritConflicts::Drop;
    if (!action || *action == TbwkInheritConflicts::Ask) {
        restore();
        return false;
    }

    Merge merge(*this, *action);
    merge.children(copy, *this);

    // The template's script, then the old one, commented line by line.
    const QString comment = lineComment(ScriptLanguage);
    // The template's script comes first; each old line follows behind a line comment under a
    // marker line, kept as text but not run.
    QStringList script = ScriptText;
    script << comment + QStringLiteral("**********Script from parent report**********");
    for (const QString& line : oldScript)
        script << comment + line;
    ScriptText = script;

    // Old entries whose name the template lacks are added again, bound to the old source if it
    // still exists, otherwise by name only.
    for (const auto& entry : oldEntries) {
        if (dataSets_.FindByName(entry.first))
            continue;
        TbwkDataSetItem* item = dataSets_.Add();
        if (entry.second)
            item->SetDataSet(entry.second);
        else
            item->SetDataSetName(entry.first);
    }
    // finish runs last, after the entries are back, so references resolve against the merged
    // report.
    merge.finish();
    return true;
}

} // namespace bw::report
