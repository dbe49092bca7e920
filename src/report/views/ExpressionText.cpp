/*
 * Scans expression text for delimited parts and call arguments, ignoring delimiters inside quoted
 * literals. MatchingDelimiter counts nesting depth from an opening delimiter; ForEachDelimited
 * chains it through a text, and ExpandDelimited uses ForEachDelimited to replace each part with
 * its evaluated value. SplitCallArguments does its own character-by-character scan for parentheses
 * and commas.
 */
#include "report/views/ExpressionText.h"

namespace bw::report {

namespace {

// Tracks whether a walk through a text is inside a string literal: a double quote toggles a
// double-quoted literal when not inside single quotes, and the other way round.
struct QuoteState {
    bool inDouble = false, inSingle = false;
    void step(QChar c) {
        if (c == u'"' && !inSingle)
            inDouble = !inDouble;
        else if (c == u'\'' && !inDouble)
            inSingle = !inSingle;
    }
    bool outside() const { return !inDouble && !inSingle; }
};

} // namespace

qsizetype MatchingDelimiter(const QString& text, qsizetype open, const QString& opening,
                            const QString& closing) {
    if (opening.isEmpty() || closing.isEmpty())
        return -1;
    int depth = 0;
    QuoteState quotes;
    // The scan begins on the opening delimiter itself, so its match raises depth to 1. Characters
    // skipped inside a multi-character delimiter never reach the quote state. For "[a[b]]" from 0,
    // the result is 5.
    for (qsizetype i = open; i < text.size();) {
        quotes.step(text.at(i));
        if (quotes.outside()) {
            if (QStringView(text).mid(i).startsWith(opening)) {
                ++depth;
                i += opening.size();
                continue;
            }
            if (QStringView(text).mid(i).startsWith(closing)) {
                if (--depth == 0)
                    return i;
                i += closing.size();
                continue;
            }
        }
        ++i;
    }
    return -1;
}

TbwkDelimiterPair SplitExpressionDelimiters(const QString& delimiters) {
    const qsizetype comma = delimiters.indexOf(u',');
    // Without a comma the closing delimiter is empty, so MatchingDelimiter, and with it
    // ForEachDelimited and ExpandDelimited, find nothing.
    if (comma < 0)
        return {delimiters, QString()};
    return {delimiters.left(comma), delimiters.mid(comma + 1)};
}

void ForEachDelimited(const QString& text, const QString& opening, const QString& closing,
                      const std::function<void(qsizetype open, qsizetype close)>& visit) {
    if (opening.isEmpty())
        return;
    for (qsizetype i = text.indexOf(opening); i >= 0;) {
        const qsizetype close = MatchingDelimiter(text, i, opening, closing);
        if (close < 0)
            return;
        visit(i, close);
        // Resumes after the closing delimiter, so nested expressions are visited only as part of
        // their outer one.
        i = text.indexOf(opening, close + closing.size());
    }
}

QString ExpandDelimited(const QString& text, const QString& opening, const QString& closing,
                        const std::function<QString(const QString& inner)>& evaluate) {
    if (opening.isEmpty() || !text.contains(opening))
        return text;
    QString out;
    qsizetype copied = 0;
    ForEachDelimited(text, opening, closing, [&](qsizetype open, qsizetype close) {
        // copied marks the end of the text already taken over; the stretch before each expression
        // is copied as it is, then the evaluated inner text.
        out += QStringView(text).mid(copied, open - copied);
        out += evaluate(text.mid(open + opening.size(), close - open - opening.size()));
        copied = close + closing.size();
    });
    // The tail after the last closed expression, or from an unclosed opening delimiter onward, is
    // copied unchanged.
    out += QStringView(text).mid(copied);
    return out;
}

TbwkCallArguments SplitCallArguments(const QString& text, qsizetype open) {
    TbwkCallArguments call;
    // Depth starts at 1 for the call's own parenthesis, which is not scanned again. For example,
    // "f(a,(b,c))" with open 1 gives "a" and "(b,c)", with end 10.
    int depth = 1;
    QuoteState quotes;
    qsizetype start = open + 1;
    qsizetype i = start;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        quotes.step(c);
        if (!quotes.outside())
            continue;
        if (c == u'(') {
            ++depth;
        } else if (c == u',' && depth == 1) {
            call.arguments << text.mid(start, i - start);
            start = i + 1;
        } else if (c == u')' && --depth == 0) {
            break;
        }
    }
    call.arguments << text.mid(start, i - start);
    call.end = i < text.size() ? i + 1 : text.size();
    return call;
}

} // namespace bw::report
