/*
 * Lists completions for a dotted script expression in the designer. With no expression it lists
 * the report's named objects. Otherwise it resolves the first part to a class name and walks each
 * later part through the member's type in a fresh script. The last class's members become entries,
 * with declaration words stripped, duplicates dropped and the list sorted by text.
 */
#include "designer/code/TbwkCodeCompletion.h"

#include "core/PropertyRegistry.h"
#include "core/TextCodec.h"
#include "report/model/ReportScriptClasses.h"
#include "report/model/TbwkReport.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"

#include <QSet>
#include <algorithm>

namespace bw::designer {

using script::TktClassVariable;
using script::TktScript;

namespace {

// The registration of a class by name in the scratch script, registering it from the
// published-property registry when needed; none when the name is no known class.
TktClassVariable* classNamed(TktScript& script, const QByteArray& name) {
    // A class already in the script is reused, so each name is registered at most once per script.
    if (TktClassVariable* known = script::findClassItem(script, name))
        return known;
    const ClassInfo* info = ClassRegistry::instance().find(QString::fromLatin1(name));
    return info ? report::RegisterReportScriptClass(script, *info) : nullptr;
}

TbwkCompletionEntry entryOf(const QByteArray& member) {
    struct Prefix {
        const char* text;
        TbwkMemberKind kind;
    };
    // A member text starting with a declaration word loses that word and takes its kind; anything
    // else is a Var. Example: "function Add(N: Integer): Integer" becomes "Add(N: Integer):
    // Integer" with kind Function.
    static const Prefix prefixes[] = {{"index property ", TbwkMemberKind::Property},
                                      {"property ", TbwkMemberKind::Property},
                                      {"procedure ", TbwkMemberKind::Procedure},
                                      {"function ", TbwkMemberKind::Function}};
    for (const Prefix& p : prefixes)
        if (member.startsWith(p.text))
            return {codec::decode936(member.mid(qstrlen(p.text))), p.kind};
    return {codec::decode936(member), TbwkMemberKind::Var};
}

} // namespace

QList<TbwkCompletionEntry> ScriptCompletions(report::TbwkReport& report,
                                             const QString& expression) {
    QList<TbwkCompletionEntry> result;
    QStringList parts;
    // A blank expression gives no parts; "Memo1.Font" gives "Memo1" and "Font", each trimmed.
    if (!expression.trimmed().isEmpty())
        for (const QString& part : expression.split(u'.'))
            parts.append(part.trimmed());
    if (parts.isEmpty()) {
        // Unnamed objects are left out, and this list is not sorted.
        for (report::TbwkComponent* object : report.AllObjects())
            if (!object->Name().isEmpty())
                result.append({object->Name() + QStringLiteral(" : ") + object->classInfo()->Name,
                               TbwkMemberKind::Var});
        return result;
    }

    // A scratch script knows the classes: the report's own is not touched while designing.
    TktScript script;
    report::RegisterReportScriptMembers(script);
    QByteArray type;
    const QString& start = parts.first();
    // The three fixed names match in any case and are checked before the report's objects, so they
    // win over an object of the same name.
    if (start.compare(QLatin1String("Report"), Qt::CaseInsensitive) == 0)
        type = "TbwkReport";
    else if (start.compare(QLatin1String("Engine"), Qt::CaseInsensitive) == 0)
        type = "TbwkEngine";
    else if (start.compare(QLatin1String("Outline"), Qt::CaseInsensitive) == 0)
        type = "TbwkOutline";
    else if (report::TbwkComponent* object = report.FindObject(start))
        type = object->classInfo()->Name.toLatin1();
    TktClassVariable* cls = type.isEmpty() ? nullptr : classNamed(script, type);
    // The walk stops at the first part that is no member or whose type is no known class.
    for (qsizetype i = 1; cls && i < parts.size(); ++i) {
        script::TktCustomVariable* member = cls->findMember(codec::encode936(parts[i]));
        cls = member ? classNamed(script, member->typeText) : nullptr;
    }
    if (!cls)
        return result;
    QSet<QString> seen;
    for (const QByteArray& member : script::listClassMembers(script, cls->itemName)) {
        const TbwkCompletionEntry entry = entryOf(member);
        // Entries with the same text are kept once, and the first one wins.
        if (!seen.contains(entry.text)) {
            seen.insert(entry.text);
            result.append(entry);
        }
    }
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    return result;
}

} // namespace bw::designer
