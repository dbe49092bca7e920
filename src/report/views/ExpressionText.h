#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace bw::report {

// The position of the closing delimiter that matches the opening one at open: depth counts up
// at each opening and down at each closing delimiter, outside string literals only (a double
// quote toggles a double-quoted literal when not inside single quotes, and the other way
// round). -1 when the text ends first.
qsizetype MatchingDelimiter(const QString& text, qsizetype open, const QString& opening,
                            const QString& closing);

// A memo's ExpressionDelimiters split at the first ",": "[,]" gives "[" and "]"; a text
// without a comma is the opening delimiter alone (and nothing ever closes it).
struct TbwkDelimiterPair {
    QString opening, closing;
};
TbwkDelimiterPair SplitExpressionDelimiters(const QString& delimiters);

// Calls visit with the position of each delimited expression's opening and closing delimiter,
// in text order; the search goes on after the closing delimiter. An opening delimiter without
// its closing one ends the search.
void ForEachDelimited(const QString& text, const QString& opening, const QString& closing,
                      const std::function<void(qsizetype open, qsizetype close)>& visit);

// The text with every delimited expression (delimiters included) replaced by what evaluate
// gives for its inner text. Inserted text is never scanned again; an opening delimiter
// without its closing one ends the expansion and stays as typed.
QString ExpandDelimited(const QString& text, const QString& opening, const QString& closing,
                        const std::function<QString(const QString& inner)>& evaluate);

// The argument texts of a call whose opening parenthesis is at open, untrimmed, and the
// position just past its closing parenthesis. Parentheses nest; commas at the call's own level
// separate arguments; neither counts inside string literals (quotes as in MatchingDelimiter).
// Without a closing parenthesis the last argument runs to the end of the text (end is then the
// text's length). "f()" has one empty argument.
struct TbwkCallArguments {
    QStringList arguments;
    qsizetype end = 0;
};
TbwkCallArguments SplitCallArguments(const QString& text, qsizetype open);

} // namespace bw::report
