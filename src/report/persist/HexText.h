#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Binary data inside XML attributes (PropData, the pictures of a prepared report's cache):
// uppercase hexadecimal, two digits per byte.
namespace bw::report {

QByteArray HexText(QByteArrayView bytes);

// What decoding a hexadecimal text gave: the bytes of the whole pairs of digits (either letter
// case) from its start up to the first pair that is not one, and how many characters they took.
// The text was sound when Used equals its length; otherwise the damage starts at Used (a bad
// digit, or a single digit left at the end).
struct TbwkHexDecoded {
    QByteArray Bytes;
    qsizetype Used = 0;
};
TbwkHexDecoded DecodeHexText(QByteArrayView text);

} // namespace bw::report
