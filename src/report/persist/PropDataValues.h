#pragma once

#include "core/PropData.h"

#include <QByteArray>
#include <QList>

// The encoded values report objects keep in PropData: lists of collection items (the report's
// data sources, variables and styles) and pictures.
namespace bw::report {

// Writes a list of items, each given as its attribute text (" DataSet=\"x\" DataSetName=\"x\""):
// List, then per item List, LString with the text, end of list; then end of list.
void WriteItemList(PropDataWriter& writer, const QList<QByteArray>& items);

// Reads such a list back as attribute texts. Also accepts the platform's own collection form
// (type Collection, as stored window states hold it): each item's named values become an
// attribute text, and in its texts the byte 0x01 followed by c stands for the byte c + 128.
// Throws PropDataTruncated or PropDataInvalid on damaged data.
QList<QByteArray> ReadItemList(PropDataReader& reader);

// A picture's "Data": the graphic class name (one length byte, at most 63 characters; length 0
// for an empty picture) followed by the graphic's stored form.
struct TbwkPictureData {
    QByteArray GraphicClass; // "TBitmap", "TJPEGImage", "TPNGObject", ... or empty
    QByteArray Stored;
};
QByteArray EncodePictureData(const TbwkPictureData& picture);
// Throws PropDataTruncated when the class name runs past the data.
TbwkPictureData DecodePictureData(const QByteArray& data);

// The stored form of bitmaps and JPEG images: a 32-bit little-endian count, then the file.
QByteArray CountedFileForm(const QByteArray& file);
// Throws PropDataTruncated when the count runs past the data.
QByteArray FileFromCountedForm(const QByteArray& stored);

} // namespace bw::report
