#pragma once

#include <QString>
#include <functional>

namespace bw::report {

// The position of the closing delimiter that matches the opening one at open: depth counts up
// at each opening and down at each closing delimiter, outside string literals only (a double
// quote toggles a double-quoted literal when not inside single quotes, and the other way
// round). -1 when the text ends first.
qsizetype MatchingDelimiter(const QString& text, qsizetype open, const QString& opening,
                            const QString& closing);

// The text with every delimited expression (delimiters included) replaced by what evaluate
// gives for its inner text. Inserted text is never scanned again; an opening delimiter
// without its closing one ends the expansion and stays as typed.
QString ExpandDelimited(const QString& text, const QString& opening, const QString& closing,
                        const std::function<QString(const QString& inner)>& evaluate);

} // namespace bw::report
