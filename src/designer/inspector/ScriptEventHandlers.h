#pragma once

#include <QString>
#include <QStringList>

// Writing and finding the script procedures that handle report events, by the syntax of the
// report's script language. The syntax and the parameter lists of each event type come from
// the string resources: a resource named after the language holds its syntax descriptor, a
// resource named after the event type one "Language=parameters" line per language.
namespace bw::designer {

struct TbwkScriptSyntax {
    QString proc, begin, end, lastend, openquote, closequote;

    // The descriptor of a language (all parts empty for an unknown language).
    static TbwkScriptSyntax ForLanguage(const QString& language);
};

// The parameter text of an event type in a language, e.g. "(Sender: TbwkComponent);".
QString EventParameters(const QString& eventType, const QString& language);

// The names of the procedures whose parameter text equals parameters (ignoring case), in the
// order they appear; lines inside comments do not count.
QStringList CompatibleProcedures(const QStringList& lines, const TbwkScriptSyntax& syntax,
                                 const QString& parameters);
// The line of a procedure's header, or -1.
int FindProcedure(const QStringList& lines, const TbwkScriptSyntax& syntax, const QString& name);
// Where a new procedure goes: above the main block's begin, or (languages without a closing
// word) above the last line; -1 when there is no such place.
int HandlerInsertionPoint(const QStringList& lines, const TbwkScriptSyntax& syntax);
// Inserts an empty handler (header, begin, an empty body line, end, an empty line) at the
// insertion point; the header's line, or -1 when there is no insertion point.
int WriteHandler(QStringList& lines, const TbwkScriptSyntax& syntax, const QString& name,
                 const QString& parameters);

} // namespace bw::designer
