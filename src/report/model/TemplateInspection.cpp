/*
 * Loads a template from bytes in two passes: the document is parsed once only for its root
 * element's name, which picks the class to create, and the bytes are then read again into that
 * object. Failures end up in the returned error list instead of being thrown; a report root loads
 * with silent mode forced on so its messages land there. The two text dumps walk the loaded tree
 * and a report's option groups, data sets, variables and styles, one line per item.
 */
#include "report/model/TemplateInspection.h"

#include "core/Error.h"
#include "core/TextCodec.h"
#include "report/model/TbwkReport.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/persist/XMLDocument.h"

#include <QBuffer>

namespace bw::report {

namespace {

// The root element's name, or nothing for a document that does not parse (the load reports
// that itself).
QByteArray rootElementName(const QByteArray& bytes, QString* error) {
    // Only bw::Exception is caught; its message becomes the error and the returned name is empty.
    TbwkXMLDocument document;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        document.LoadFromStream(buffer);
        return document.Root()->Name;
    } catch (const bw::Exception& e) {
        *error = e.message();
        return QByteArray();
    }
}

void addLines(const TbwkComponent& object, int level, QStringList& lines) {
    // A child at level 2 gets four blanks before "class name"; the recursion is depth-first, so
    // the lines follow document order.
    lines << (level == 0
                  ? object.classInfo()->Name
                  : QString(level * 2, u' ') + object.classInfo()->Name + u' ' + object.Name());
    for (const TbwkComponent* child : object.Objects())
        addLines(*child, level + 1, lines);
}

} // namespace

TbwkLoadedTemplate LoadTemplate(const QByteArray& bytes, const QString& fileName) {
    TbwkLoadedTemplate result;
    QString formatError;
    const QByteArray rootClass = rootElementName(bytes, &formatError);
    if (!formatError.isEmpty()) {
        // A document that does not parse gives no tree at all: saving what little was read
        // would overwrite a file that might still be repaired.
        result.Errors << formatError;
        return result;
    }
    // The root element's class is tried first and TbwkReport second; an empty root name skips the
    // first candidate, and a class that is unregistered, has no Create, or makes no component is
    // passed over.
    for (const QString& name : {QString::fromLatin1(rootClass), QStringLiteral("TbwkReport")}) {
        const ClassInfo* cls = name.isEmpty() ? nullptr : FindReportClass(name);
        if (!cls || !cls->Create)
            continue;
        std::unique_ptr<Persistent> made(cls->Create(nullptr));
        if (auto* root = dynamic_cast<TbwkComponent*>(made.get())) {
            // Ownership moves from made to result.Root; an object that is no component is
            // destroyed by made as the loop moves on.
            made.release();
            result.Root.reset(root);
            break;
        }
    }
    if (!result.Root) {
        result.Errors << (formatError.isEmpty()
                              ? Resources().Get(QStringLiteral("xrCantFindClass")) + u' ' +
                                    QString::fromLatin1(rootClass)
                              : formatError);
        return result;
    }
    // The bytes are read a second time, now into the created root.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto* report = dynamic_cast<TbwkReport*>(result.Root.get());
    // The report's silent mode is saved, forced to simSilent for the load and restored after it;
    // FileName is set before the load so ancestor templates are looked up beside it.
    const TbwkSilentMode silentMode = report ? report->EngineOptions.NewSilentMode : simSilent;
    if (report) {
        report->EngineOptions.NewSilentMode = simSilent;
        report->FileName = fileName;
    }
    result.Root->LoadFromStream(buffer);
    if (report)
        report->EngineOptions.NewSilentMode = silentMode;
    // The report's own list also holds what its load adds (a wrong password, a missing
    // ancestor template).
    result.Errors = report ? report->Errors() : result.Root->LastLoadErrors();
    return result;
}

QStringList TemplateTreeLines(const TbwkComponent& root) {
    QStringList lines;
    addLines(root, 0, lines);
    return lines;
}

namespace {

void addPropertyLines(const Persistent* object, const QString& prefix, QStringList& lines) {
    for (const PropertyInfo& p : object->classInfo()->Properties) {
        // Methods, references and other kinds have no template text and give no line.
        if (p.Kind == PropertyKind::Method || p.Kind == PropertyKind::Other ||
            p.Kind == PropertyKind::Reference)
            continue;
        const QString name = prefix + p.Name;
        // Sub-objects are expanded with a dotted prefix, giving names like "group.sub.property"; a
        // sub-object that reads as null adds nothing.
        if (p.Kind == PropertyKind::SubObject) {
            if (const Persistent* sub = p.Read(object).object())
                addPropertyLines(sub, name + u'.', lines);
            continue;
        }
        // As a template would write it, line breaks shown as "\n".
        QString value = TemplatePropertyText(p, p.Read(object));
        // CR LF is replaced first so it becomes a single "\n"; the lone LF replacement then
        // catches the rest.
        value.replace(QLatin1String("\r\n"), QLatin1String("\\n"))
            .replace(u'\n', QLatin1String("\\n"));
        lines << name + QStringLiteral(" = ") + value;
    }
}

} // namespace

QStringList ReportSettingLines(const TbwkReport& report) {
    QStringList lines;
    addPropertyLines(&report.EngineOptions, QStringLiteral("EngineOptions."), lines);
    addPropertyLines(&report.PreviewOptions, QStringLiteral("PreviewOptions."), lines);
    addPropertyLines(&report.PrintOptions, QStringLiteral("PrintOptions."), lines);
    addPropertyLines(&report.ReportOptions, QStringLiteral("ReportOptions."), lines);
    const TbwkDataSetItems& entries = report.DataSets();
    for (int i = 0; i < entries.Count(); ++i)
        lines << QStringLiteral("DataSet = ") + entries.Items(i)->DataSetName();
    auto& self = const_cast<TbwkReport&>(report);
    for (int i = 0; i < self.Variables().Count(); ++i) {
        const TbwkVariable* v = self.Variables().Items(i);
        if (v->IsCategory())
            lines << QStringLiteral("Category = ") + v->Name.mid(1);
        else
            lines << QStringLiteral("Variable ") + v->Name + QStringLiteral(" = ") +
                         v->Value.toString().replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    }
    TbwkXMLSerializer serializer;
    for (int i = 0; i < self.Styles().Count(); ++i) {
        TbwkStyleItem* style = self.Styles().Items(i);
        QByteArray text = serializer.ObjToXML(style).trimmed();
        // A text starting Name="Head" loses everything up to the closing quote found from position
        // 6, leaving the other attributes, since the name already leads the line.
        const qsizetype nameEnd = text.startsWith("Name=\"") ? text.indexOf('"', 6) : -1;
        if (nameEnd >= 0)
            text = text.mid(nameEnd + 1).trimmed();
        // The attribute text is decoded as code page 936, the form the serializer writes.
        lines << QStringLiteral("Style ") + style->Name() + QStringLiteral(" = ") +
                     bw::codec::decode936(text);
    }
    return lines;
}

} // namespace bw::report
