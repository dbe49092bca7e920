#pragma once

#include <QString>
#include <QStringList>

namespace bw {

// The messages that loading and preparing collect instead of stopping at the first: kept sorted
// ignoring letter case, each text once, so the same fault met on many objects is told once.
class ErrorList {
public:
    // Empty texts are ignored; a text equal to one already held (ignoring case) is dropped.
    void add(const QString& message);
    void append(const QStringList& messages);
    void clear() { lines_.clear(); }
    bool isEmpty() const { return lines_.isEmpty(); }
    qsizetype size() const { return lines_.size(); }
    bool contains(const QString& message) const;
    const QStringList& lines() const { return lines_; }
    // The text shown to the user: the heading, then one message a line (CR LF between lines).
    QString report(const QString& heading) const;

private:
    QStringList lines_;
};

} // namespace bw
