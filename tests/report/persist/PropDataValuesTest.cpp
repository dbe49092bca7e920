// Encoded item lists and pictures of PropData.
#include "report/persist/PropDataValues.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::report;

// Writes a two-item list whose second item is empty, checks the exact 28-byte encoding, then reads
// it back. atEnd shows the reader consumed every byte, the closing one included, and left nothing
// over.
TEST(PropDataItemList, WrittenAsTheTemplateFormatHasItAndReadBack) {
    PropDataWriter w;
    WriteItemList(w, {" DataSet=\"a\"", ""});
    EXPECT_EQ(w.data(), QByteArray("\x01"
                                   "\x01\x0C\x0C\x00\x00\x00 DataSet=\"a\"\x00"
                                   "\x01\x0C\x00\x00\x00\x00\x00"
                                   "\x00",
                                   28));
    PropDataReader r(w.data());
    EXPECT_EQ(ReadItemList(r), QList<QByteArray>({" DataSet=\"a\"", ""}));
    EXPECT_TRUE(r.atEnd());
}

// Builds the collection form of an item list by hand and expects ReadItemList to turn each item
// into attribute text. A quote in a string becomes &#34;, the integer and the boolean become their
// text, and the Single-typed Color property, which has no text form, is dropped. The integer
// written before the second item does not show in the result.
TEST(PropDataItemList, CollectionFormBecomesAttributeTextsWithHighBytesRestored) {
    PropDataWriter w;
    w.writeType(PropDataType::Collection);
    w.writeListBegin(); // item 1
    w.writePropName("DataSetName");
    w.writeType(PropDataType::String);
    w.writeRaw(QByteArray("\x06\x01\x35\x01\x25\"x", 7)); // 0xB5 0xA5 in the escaped form
    w.writePropName("Index");
    w.writeInteger(-3);
    w.writePropName("Color"); // no text form: skipped
    w.writeType(PropDataType::Single);
    w.writeRaw(QByteArray(4, '\0'));
    w.writeListEnd();
    w.writeInteger(1); // item 2 with an order value
    w.writeListBegin();
    w.writePropName("Enabled");
    w.writeBoolean(true);
    w.writeListEnd();
    w.writeListEnd();
    PropDataReader r(w.data());
    EXPECT_EQ(ReadItemList(r), QList<QByteArray>({" DataSetName=\"\xB5\xA5&#34;x\" Index=\"-3\"",
                                                  " Enabled=\"True\""}));
}

// A leading type other than the list's is PropDataInvalid, while data that stops inside an item
// and a list that never reaches its closing byte are both PropDataTruncated. Callers can therefore
// tell wrong data from short data.
TEST(PropDataItemList, DamagedListsThrow) {
    PropDataReader wrongType(QByteArray("\x02\x05", 2));
    EXPECT_THROW(ReadItemList(wrongType), PropDataInvalid);
    PropDataReader cut(QByteArray("\x01\x01\x0C\x40\x00\x00\x00"
                                  "abc",
                                  10));
    EXPECT_THROW(ReadItemList(cut), PropDataTruncated);
    PropDataReader unterminated(QByteArray("\x01\x01\x0C\x00\x00\x00\x00", 7));
    EXPECT_THROW(ReadItemList(unterminated), PropDataTruncated);
}

// The encoded picture begins with the class name after a one-byte length (7 for TBitmap, so the
// first 8 bytes), and the file bytes stored in counted form come back unchanged.
TEST(PropDataPicture, ClassNameAndStoredFormRoundTripAndLengthsAreChecked) {
    const QByteArray bmp = "BM\x00\x01"; // any bytes: the file is kept as it is
    const QByteArray data = EncodePictureData({"TBitmap", CountedFileForm(bmp)});
    EXPECT_EQ(data.left(8), QByteArray("\x07TBitmap"));
    const TbwkPictureData back = DecodePictureData(data);
    EXPECT_EQ(back.GraphicClass, "TBitmap");
    EXPECT_EQ(FileFromCountedForm(back.Stored), bmp);

    // An empty picture is a single zero byte, and decoding that byte gives an empty class name.
    EXPECT_EQ(EncodePictureData({}), QByteArray(1, '\0')); // an empty picture
    EXPECT_TRUE(DecodePictureData(QByteArray(1, '\0')).GraphicClass.isEmpty());
    // A class name longer than 63 bytes is cut to 63: an 80-byte name with the one-byte stored
    // form "s" encodes to 1 + 63 + 1 = 65 bytes.
    EXPECT_EQ(EncodePictureData({QByteArray(80, 'X'), "s"}).size(), 1 + 63 + 1);
    // A length byte that promises more name than follows, and a counted form whose count exceeds
    // the bytes after it, both throw PropDataTruncated rather than reading past the end.
    EXPECT_THROW(DecodePictureData("\x09TBit"), PropDataTruncated);
    EXPECT_THROW(FileFromCountedForm(QByteArray("\x10\x00\x00\x00"
                                                "ab",
                                                6)),
                 PropDataTruncated);
    // A count with every bit set is refused as truncated too, whatever size it would stand for.
    EXPECT_THROW(FileFromCountedForm(QByteArray("\xFF\xFF\xFF\xFF", 4)), PropDataTruncated);
}
