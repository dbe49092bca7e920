#pragma once

#include <QByteArray>
#include <QString>

namespace bw::test {

// Template text for tests: an A4 page with 10 mm margins holding bands, bands holding objects.

inline QByteArray pageTemplate(const QString& bands, const QString& reportAttributes = {},
                               const QString& pageAttributes = {}) {
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                   "<TbwkReport%1><TbwkReportPage Name=\"Page1\" PaperWidth=\"210\" "
                   "PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" "
                   "TopMargin=\"10\" BottomMargin=\"10\"%2>%3</TbwkReportPage></TbwkReport>")
        .arg(reportAttributes, pageAttributes, bands)
        .toUtf8();
}

inline QString band(const QString& cls, const QString& name, double top, double height,
                    const QString& attributes = {}, const QString& content = {}) {
    return QString("<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"718\" Height=\"%4\"%5>%6</%1>")
        .arg(cls, name)
        .arg(top)
        .arg(height)
        .arg(attributes, content);
}

inline QString memo(const QString& name, const QString& text, double height = 20,
                    const QString& attributes = {}) {
    return QString("<TbwkMemoView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"%2\"%3 "
                   "Text=\"%4\"/>")
        .arg(name)
        .arg(height)
        .arg(attributes, text.toHtmlEscaped());
}

} // namespace bw::test

namespace bw::test {

// A template whose report title runs a script that never ends on its own: the title's
// OnBeforePrint calls a procedure that loops, then loops itself (so a stop that only ends the
// innermost procedure is not enough).
inline QByteArray stuckScriptTemplate() {
    const QString script = QStringLiteral("procedure Inner;&#13;&#10;begin&#13;&#10;"
                                          "  while True do ;&#13;&#10;end;&#13;&#10;"
                                          "procedure TitleBefore(Sender: TbwkComponent);&#13;&#10;"
                                          "begin&#13;&#10;  Inner;&#13;&#10;"
                                          "  while True do ;&#13;&#10;end;&#13;&#10;"
                                          "begin&#13;&#10;end.");
    return pageTemplate(band("TbwkReportTitle", "ReportTitle1", 0, 40,
                             " OnBeforePrint=\"TitleBefore\"", memo("Memo1", "title")),
                        " ScriptText.Text=\"" + script + "\"");
}

} // namespace bw::test
