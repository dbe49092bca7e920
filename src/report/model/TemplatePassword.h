#pragma once

#include <QByteArray>
#include <QString>

// The stored form of a report's password (ReportOptions.Password in the root element of a
// template): every code page 936 byte of the password moved down by 10. Moved bytes of
// characters beyond ASCII are often no valid text; such a password travels as the raw escaped
// bytes of its attribute, which the document is patched with after the serializer wrote it.
namespace bw::report::template_password {

// The stored form as text, for the serializer's attribute.
QString Encode(const QString& password);
// Whether Encode's result survives the serializer's text attributes (decoded and encoded as
// code page 936); when not, the document is written with a placeholder and patched by Patch.
bool EncodesAsText(const QString& password);
// Replaces the value of the root element's password attribute in a written document by the raw
// stored bytes of password; a document without that attribute stays as it is.
void Patch(QByteArray& document, const QString& password);
// The password a load read as storedText from document (the whole template, when the stream
// could give it): documents in the legacy code page 936 form keep the raw stored bytes, which
// are read from the document itself.
QString Decode(const QString& storedText, const QByteArray& document);

} // namespace bw::report::template_password
