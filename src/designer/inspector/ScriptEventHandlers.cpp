/*
 * Reads a language's syntax descriptor and an event type's parameter table from the string
 * resources and works on the script as a list of lines. Every search goes through scan, which
 * skips commented lines by tracking depth between the quote markers. WriteHandler writes the
 * header in exactly the form FindProcedure looks for, at the spot HandlerInsertionPoint finds, so
 * these three must agree.
 */
#include "designer/inspector/ScriptEventHandlers.h"

#include "report/persist/Resources.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace bw::designer {

namespace {

// The value of key="value" in a descriptor; the key starts the text or follows a blank.
QString descriptorValue(const QString& descriptor, const QString& key) {
    const QString upper = descriptor.toUpper();
    const QString marker = key.toUpper() + QStringLiteral("=\"");
    for (qsizetype at = upper.indexOf(marker); at >= 0; at = upper.indexOf(marker, at + 1)) {
        // The match must start the text or follow a blank. For example, in proc="procedure"
        // lastend="end." end="end;" the key end first hits inside LASTEND, is skipped because a T
        // precedes it, and the next hit returns end;.
        if (at > 0 && upper.at(at - 1) != u' ')
            continue;
        const qsizetype start = at + marker.size();
        const qsizetype end = descriptor.indexOf(u'"', start);
        // With no closing quote the value runs to the end of the text. A missing key gives an
        // empty string.
        return descriptor.mid(start, end < 0 ? -1 : end - start);
    }
    return {};
}

// An empty part never matches, so a syntax with no comment quotes or no lastend never takes the
// step that tests it.
bool contains(const QString& line, const QString& part) {
    return !part.isEmpty() && line.contains(part, Qt::CaseInsensitive);
}

// Walks lines from first towards last (either direction) with the comment depth, calling visit
// for each line outside comments; stops when visit returns true. The line's index, or -1.
int scan(const QStringList& lines, const TbwkScriptSyntax& syntax, int first, int step,
         const std::function<bool(int)>& visit) {
    // Walking forward, a close quote leaves a comment and an open quote enters one; walking
    // backward the roles swap. Depth never drops below zero, and a line that raises depth is not
    // visited.
    const QString& lower = step > 0 ? syntax.closequote : syntax.openquote;
    const QString& raise = step > 0 ? syntax.openquote : syntax.closequote;
    int depth = 0;
    for (int i = first; i >= 0 && i < lines.size(); i += step) {
        if (contains(lines.at(i), lower))
            depth = std::max(0, depth - 1);
        if (contains(lines.at(i), raise))
            ++depth;
        if (depth == 0 && visit(i))
            return i;
    }
    return -1;
}

// The text after the language's proc keyword when the line begins with it.
bool procedureHeader(const QString& line, const TbwkScriptSyntax& syntax, QString& rest) {
    if (syntax.proc.isEmpty() || !line.startsWith(syntax.proc, Qt::CaseInsensitive))
        return false;
    rest = line.mid(syntax.proc.size());
    return true;
}

} // namespace

TbwkScriptSyntax TbwkScriptSyntax::ForLanguage(const QString& language) {
    const QString descriptor = report::Resources().Get(language);
    TbwkScriptSyntax s;
    s.proc = descriptorValue(descriptor, QStringLiteral("proc"));
    s.begin = descriptorValue(descriptor, QStringLiteral("begin"));
    s.end = descriptorValue(descriptor, QStringLiteral("end"));
    s.lastend = descriptorValue(descriptor, QStringLiteral("lastend"));
    s.openquote = descriptorValue(descriptor, QStringLiteral("openquote"));
    s.closequote = descriptorValue(descriptor, QStringLiteral("closequote"));
    return s;
}

QString EventParameters(const QString& eventType, const QString& language) {
    const QString table = report::Resources().Get(eventType);
    const QString prefix = language + u'=';
    for (const QString& line : table.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

QStringList CompatibleProcedures(const QStringList& lines, const TbwkScriptSyntax& syntax,
                                 const QString& parameters) {
    QStringList names;
    // visit always returns false, so every uncommented line is checked. For example, "procedure
    // Memo1OnClick(Sender: TbwkComponent);" gives Memo1OnClick and compares its text from the
    // parenthesis on; only the ends are trimmed, so the inner spacing must match.
    scan(lines, syntax, 0, 1, [&](int i) {
        QString rest;
        if (!procedureHeader(lines.at(i), syntax, rest))
            return false;
        const qsizetype paren = rest.indexOf(u'(');
        if (paren < 0)
            return false;
        const QString name = rest.left(paren).trimmed();
        if (!name.isEmpty() &&
            rest.mid(paren).trimmed().compare(parameters.trimmed(), Qt::CaseInsensitive) == 0)
            names.append(name);
        return false;
    });
    return names;
}

int FindProcedure(const QStringList& lines, const TbwkScriptSyntax& syntax, const QString& name) {
    if (syntax.proc.isEmpty() || name.isEmpty())
        return -1;
    // The header must be the keyword, one blank, the name and then the parenthesis; the first
    // match outside comments wins.
    const QString header = syntax.proc + u' ' + name + u'(';
    return scan(lines, syntax, 0, 1,
                [&](int i) { return lines.at(i).startsWith(header, Qt::CaseInsensitive); });
}

int HandlerInsertionPoint(const QStringList& lines, const TbwkScriptSyntax& syntax) {
    // An empty or all-blank script has no main block, so nothing is inserted.
    const bool empty = std::all_of(lines.begin(), lines.end(),
                                   [](const QString& line) { return line.trimmed().isEmpty(); });
    if (empty)
        return -1;
    if (syntax.lastend.isEmpty())
        return int(lines.size()) - 1;
    const int last = scan(lines, syntax, int(lines.size()) - 1, -1,
                          [&](int i) { return contains(lines.at(i), syntax.lastend); });
    if (last < 0)
        return -1;
    int counter = 1;
    return scan(lines, syntax, last - 1, -1, [&](int i) {
        if (contains(lines.at(i), syntax.end))
            ++counter;
        if (contains(lines.at(i), syntax.begin))
            --counter;
        return counter == 0;
    });
}

int WriteHandler(QStringList& lines, const TbwkScriptSyntax& syntax, const QString& name,
                 const QString& parameters) {
    const int at = HandlerInsertionPoint(lines, syntax);
    if (at < 0)
        return -1;
    const QStringList handler = {syntax.proc + u' ' + name + parameters, syntax.begin, QString(),
                                 syntax.end, QString()};
    // Inserting at at + i keeps the five lines in order and pushes the old line at at below the
    // handler.
    for (qsizetype i = 0; i < handler.size(); ++i)
        lines.insert(at + i, handler.at(i));
    return at;
}

} // namespace bw::designer
