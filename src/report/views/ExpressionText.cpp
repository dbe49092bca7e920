#include "report/views/ExpressionText.h"

namespace bw::report {

qsizetype MatchingDelimiter(const QString& text, qsizetype open, const QString& opening,
                            const QString& closing) {
    if (opening.isEmpty() || closing.isEmpty())
        return -1;
    int depth = 0;
    bool inDouble = false, inSingle = false;
    for (qsizetype i = open; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u'"' && !inSingle)
            inDouble = !inDouble;
        else if (c == u'\'' && !inDouble)
            inSingle = !inSingle;
        if (!inDouble && !inSingle) {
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

QString ExpandDelimited(const QString& text, const QString& opening, const QString& closing,
                        const std::function<QString(const QString& inner)>& evaluate) {
    if (opening.isEmpty() || !text.contains(opening))
        return text;
    QString out = text;
    qsizetype i = out.indexOf(opening);
    while (i >= 0) {
        const qsizetype end = MatchingDelimiter(out, i, opening, closing);
        if (end < 0)
            break;
        const QString inner = out.mid(i + opening.size(), end - i - opening.size());
        const QString value = evaluate(inner);
        out.replace(i, end + closing.size() - i, value);
        i = out.indexOf(opening, i + value.size());
    }
    return out;
}

} // namespace bw::report
