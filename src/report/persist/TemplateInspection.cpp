/*
 * Loads a template from bytes without a host program. The bytes are parsed once just to learn the
 * root element's name, which picks the registered class to create, with TbwkReport as the
 * fallback. The bytes are then read a second time by that object's own loading, and its load
 * errors become the result's Errors. TemplateTreeLines walks the loaded objects recursively.
 */
#include "report/persist/TemplateInspection.h"

#include "core/Error.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/persist/XMLDocument.h"

#include <QBuffer>

namespace bw::report {

namespace {

// The root element's name, or nothing for a document that does not parse (the load reports
// that itself).
QByteArray rootElementName(const QByteArray& bytes, QString* error) {
    // Parses the whole document only to read the root's name; on failure the message is kept for
    // LoadTemplate, which uses it only when no class can be made.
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
    lines << (level == 0
                  ? object.classInfo()->Name
                  : QString(level * 2, u' ') + object.classInfo()->Name + u' ' + object.Name());
    for (const TbwkComponent* child : object.Objects())
        addLines(*child, level + 1, lines);
}

} // namespace

TbwkLoadedTemplate LoadTemplate(const QByteArray& bytes) {
    TbwkLoadedTemplate result;
    QString formatError;
    const QByteArray rootClass = rootElementName(bytes, &formatError);
    // The root's own class is tried first, then the report class. An unparsable document gives an
    // empty name, so it goes straight to TbwkReport, whose load then reports the error.
    for (const QString& name : {QString::fromLatin1(rootClass), QStringLiteral("TbwkReport")}) {
        const ClassInfo* cls = name.isEmpty() ? nullptr : FindReportClass(name);
        if (!cls || !cls->Create)
            continue;
        // The unique_ptr destroys a made object that is not a TbwkComponent, and the next name is
        // tried.
        std::unique_ptr<Persistent> made(cls->Create(nullptr));
        if (auto* root = dynamic_cast<TbwkComponent*>(made.get())) {
            made.release();
            result.Root.reset(root);
            break;
        }
    }
    if (!result.Root) {
        // A parse error wins over the class message, which is the resource text plus the root
        // class name.
        result.Errors << (formatError.isEmpty()
                              ? Resources().Get(QStringLiteral("xrCantFindClass")) + u' ' +
                                    QString::fromLatin1(rootClass)
                              : formatError);
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The component parses the bytes again from the start, with its own loading.
    result.Root->LoadFromStream(buffer);
    result.Errors = result.Root->LastLoadErrors();
    return result;
}

QStringList TemplateTreeLines(const TbwkComponent& root) {
    QStringList lines;
    addLines(root, 0, lines);
    return lines;
}

} // namespace bw::report
