/*
 * Replaces "%s" and "%d" marks in order, searching each time from just after the previous
 * replacement, so marks inside a value are left alone.
 */
#include "core/MessageText.h"

namespace bw {

QString FillMessage(QString text, std::initializer_list<QString> values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        qsizetype at = -1;
        for (qsizetype i = text.indexOf(u'%', from); i >= 0 && i + 1 < text.size();
             i = text.indexOf(u'%', i + 1)) {
            if (text.at(i + 1) == u's' || text.at(i + 1) == u'd') {
                at = i;
                break;
            }
        }
        if (at < 0)
            break;
        text.replace(at, 2, value);
        // For example, "Open %s: %d" with "a%s" and "5": the second search starts after "a%s" and
        // finds "%d", giving "Open a%s: 5".
        from = at + value.size();
    }
    return text;
}

} // namespace bw
