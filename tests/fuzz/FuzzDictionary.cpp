// Prints a libFuzzer dictionary for the template target: the element names of every report
// class templates may create, and their published property names as attributes (sub-object
// properties with their dotted prefix), so the fuzzer starts from the words templates use.
#include "report/persist/ReportClasses.h"

#include <QGuiApplication>
#include <QSet>
#include <cstdio>

namespace {

void printEntry(QSet<QByteArray>& seen, const QByteArray& entry) {
    if (seen.contains(entry))
        return;
    seen.insert(entry);
    QByteArray escaped;
    for (char c : entry) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    std::printf("\"%s\"\n", escaped.constData());
}

void printProperties(QSet<QByteArray>& seen, const bw::ClassInfo* cls, const QByteArray& prefix,
                     int depth) {
    for (; cls && depth < 4; cls = cls->Parent)
        for (const bw::PropertyInfo& p : cls->Properties) {
            const QByteArray name = prefix + p.Name.toLatin1();
            printEntry(seen, " " + name + "=\"");
            if (p.ObjectClass)
                printProperties(seen, p.ObjectClass, name + ".", depth + 1);
            for (const QString& element : p.ElementNames)
                printEntry(seen, element.toLatin1());
        }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSet<QByteArray> seen;
    for (const bw::ClassInfo* cls : bw::report::ReportClasses()) {
        printEntry(seen, "<" + cls->Name.toLatin1());
        printProperties(seen, cls, QByteArray(), 0);
    }
    for (const char* word : {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<inherited", "/>",
                             "Name=\"", "&#13;&#10;", "&#38;", "ParentReport=\""})
        printEntry(seen, word);
    return 0;
}
