/*
 * Holds the serializer's small helpers: error collection, attribute-string decoding chosen by
 * LegacyEncoding, and the prefix of error lines.
 */
#include "report/model/XMLSerializer.h"

#include "core/TextCodec.h"

namespace bw::report {

TbwkXMLSerializer::TbwkXMLSerializer(QIODevice* stream) : stream_(stream) {}
TbwkXMLSerializer::~TbwkXMLSerializer() = default;

void TbwkXMLSerializer::AddError(const QString& message) {
    errors_.add(message);
}

QString TbwkXMLSerializer::decodeString(const QByteArray& bytes) const {
    return LegacyEncoding ? bw::codec::decode936(bytes) : QString::fromUtf8(bytes);
}

QString TbwkXMLSerializer::describe(const QByteArray& attribute) const {
    // Context "Memo1" and attribute "Font.Name" give "Memo1.Font.Name: ".
    return context_ + QLatin1Char('.') + QString::fromLatin1(attribute) + QStringLiteral(": ");
}

} // namespace bw::report
