/*
 * Converts bytes to uppercase hexadecimal text and back, with the decoder stopping at the first
 * pair of characters that are not both hexadecimal digits.
 */
#include "report/persist/HexText.h"

namespace bw::report {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QByteArray HexText(QByteArrayView bytes) {
    return bytes.toByteArray().toHex().toUpper();
}

TbwkHexDecoded DecodeHexText(QByteArrayView text) {
    TbwkHexDecoded decoded;
    decoded.Bytes.reserve(text.size() / 2);
    // Used is bound to the loop index, so it ends as the count of characters consumed. For
    // example, "4A1" gives the single byte 0x4A and Used 2.
    qsizetype& i = decoded.Used;
    for (; i + 1 < text.size(); i += 2) {
        const int high = hexDigit(text.at(i)), low = hexDigit(text.at(i + 1));
        if (high < 0 || low < 0)
            break;
        decoded.Bytes.append(char(high * 16 + low));
    }
    return decoded;
}

} // namespace bw::report
