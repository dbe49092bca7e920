#pragma once

#include "script/TktILParser.h"

#include <QByteArray>
#include <QString>

namespace bw::script::test {

// The outcome of one parse: success, the first error with its place, and the tree.
struct ParseResult {
    bool ok = false;
    QString error;   // "line:column: message" (with "unit: " in front inside a unit)
    QByteArray tree; // compact form, see compact()
    QByteArray xml;  // the whole syntax tree, indented
};

// The tree in a compact one-line form for assertions: wrappers as name(children), leaves as
// name:text; places and the types element are left out.
inline QByteArray compact(const TktXMLItem& item) {
    QByteArray out;
    for (const TktXMLItem* child : item.items()) {
        if (child->name == "types")
            continue;
        if (!out.isEmpty())
            out += ' ';
        if (child->hasProp("text"))
            out += child->name + ':' + child->prop("text");
        else if (child->name == "uses")
            out += "uses[" + child->prop("unit") + "](" + compact(*child) + ')';
        else
            out += child->name + '(' + compact(*child) + ')';
    }
    return out;
}

inline ParseResult parse(const QString& dialect, const QByteArray& source,
                         TktCompileContext* context = nullptr) {
    TktCompileContext local;
    TktCompileContext& c = context ? *context : local;
    TktILParser parser(c);
    parser.loadDialect(dialect);
    ParseResult r;
    r.ok = parser.makeSyntaxTree(source);
    if (!r.ok)
        r.error =
            (c.error.unitName().isEmpty() ? QString() : c.error.unitName() + QStringLiteral(": ")) +
            QString::fromLatin1(c.error.place()) + QStringLiteral(": ") + c.error.text();
    r.tree = compact(parser.syntaxTree().root());
    TktXMLDocument copy;
    copy.autoIndent = true;
    copy.root().assign(parser.syntaxTree().root());
    r.xml = copy.saveToBytes();
    return r;
}

} // namespace bw::script::test
