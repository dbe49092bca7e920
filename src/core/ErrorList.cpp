/*
 * Keeps the collected messages in a list sorted by case-insensitive comparison. add and contains
 * find a text's place by binary search, and a match at that place marks a duplicate. append feeds
 * each message through add, and report joins the list under a heading.
 */
#include "core/ErrorList.h"

#include <algorithm>

namespace bw {

namespace {
bool lessIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}
} // namespace

void ErrorList::add(const QString& message) {
    if (message.isEmpty())
        return;
    // lower_bound gives the first held text not less than message, ignoring case. Only that text
    // can equal it, so one comparison detects a duplicate, and inserting there keeps the order.
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), message, lessIgnoringCase);
    if (at != lines_.end() && at->compare(message, Qt::CaseInsensitive) == 0)
        return;
    lines_.insert(at, message);
}

void ErrorList::append(const QStringList& messages) {
    for (const QString& message : messages)
        add(message);
}

bool ErrorList::contains(const QString& message) const {
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), message, lessIgnoringCase);
    return at != lines_.end() && at->compare(message, Qt::CaseInsensitive) == 0;
}

QString ErrorList::report(const QString& heading) const {
    return heading + QStringLiteral("\r\n") + lines_.join(QStringLiteral("\r\n"));
}

} // namespace bw
