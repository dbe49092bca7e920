// The script library's XML store meets failing streams and a disk that fills up part-way: the
// failure is reported and the old file stays as it was.
#include "script/TktXMLDocument.h"

#include "core/Error.h"
#include "support/FailedSaves.h"
#include "support/FailingDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using bw::script::TktXMLDocument;
using bw::test::FailingDevice;

namespace {
// A small document with a root, nested children and an attribute; each failing-read run is fed
// these bytes, and once it is loaded, each failing write saves this document.
const QByteArray kDocument = "<?xml version=\"1.0\"?><language text=\"Pascal\"><parser>"
                             "<keywords><begin/><end/></keywords></parser></language>";
} // namespace

TEST(TktXMLDocumentFault, EveryFailedReadOrWriteIsReportedAndAFullDiskKeepsTheOldFile) {
    TktXMLDocument document;
    document.loadFromBytes(kDocument);
    // The callback answers true only when the load threw bw::Exception; a fresh document per call
    // keeps one run's partial state out of the next.
    bw::test::expectEveryFaultReported(
        kDocument,
        [](FailingDevice& device) {
            TktXMLDocument doc;
            try {
                doc.loadFromStream(device);
                return false;
            } catch (const bw::Exception&) {
                return true;
            }
        },
        "load");
    // Saves start from empty device contents and reuse the one document loaded above, captured by
    // reference.
    bw::test::expectEveryFaultReported(
        {},
        [&](FailingDevice& device) {
            try {
                document.saveToStream(device);
                return false;
            } catch (const bw::Exception&) {
                return true;
            }
        },
        "save");

    bw::test::TempDir dir;
    // The target already holds "old", so there is prior content that the failing file saves must
    // leave in place.
    dir.write("grammar.xml", "old");
    bw::test::expectFailedSavesKeepTheOldFile(
        dir.file("grammar.xml"), [&] { document.saveToFile(dir.file("grammar.xml")); },
        "file save");
}
