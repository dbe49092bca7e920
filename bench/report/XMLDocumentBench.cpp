// Loading and saving a generated 100 MB document of typical report elements (prepared pages of
// text objects with their attributes), with the library's XML document and, side by side, with
// pugixml as a reference for a fast general XML parser. Bytes per second are reported.
//
// Run: bench_report [--benchmark_filter=...]; BW_BENCH_XML_MB sets the document size.
#include "report/persist/XMLDocument.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <string>

using namespace bw::report;

namespace {

// An unset, empty, non-numeric, zero or negative value falls back to 100. For example, "8" gives 8
// × 1024 × 1024 = 8,388,608 bytes.
qsizetype targetBytes() {
    const QByteArray mb = qgetenv("BW_BENCH_XML_MB");
    const int n = mb.isEmpty() ? 100 : mb.toInt();
    return qsizetype(n > 0 ? n : 100) * 1024 * 1024;
}

// One prepared page: a page element marked unloadable, holding bands of text objects with
// positions, fonts, frames and escaped texts, as the prepared-report store writes them.
void addPage(TbwkXMLItem& root, int pageNo) {
    TbwkXMLItem* page = root.Add();
    page->Name = "page" + QByteArray::number(pageNo);
    page->SetProp("Width", "1054.49");
    page->SetProp("Height", "816");
    page->SetProp("Orientation", "1");
    page->Unloadable = true;
    // Each page holds 40 bands of 3 memos, named Memo1 to Memo120.
    for (int row = 0; row < 40; ++row) {
        TbwkXMLItem* band = page->Add();
        band->Name = "TbwkMasterData";
        band->SetProp("Name", "MasterData1");
        // Band tops step by 18.897637795 per row and are written to 12 significant digits, so
        // every band carries a distinct decimal string.
        band->SetProp("Top", QByteArray::number(row * 18.897637795, 'g', 12));
        band->SetProp("Height", "18.89763780");
        for (int col = 0; col < 3; ++col) {
            TbwkXMLItem* memo = band->Add();
            memo->Name = "TbwkMemoView";
            memo->SetProp("Name", "Memo" + QByteArray::number(row * 3 + col + 1));
            memo->SetProp("Left", QByteArray::number(2.56691693 + col * 340.15748031, 'g', 12));
            memo->SetProp("Top", "0");
            memo->SetProp("Width", "302.36220472");
            memo->SetProp("Height", "15.11812");
            memo->SetProp("Font.Charset", "1");
            memo->SetProp("Font.Color", "0");
            memo->SetProp("Font.Height", "-13");
            memo->SetProp("Font.Name", "宋体");
            memo->SetProp("Frame.Typ", "15");
            memo->SetProp("HAlign", "haCenter");
            // The text holds CRLF, double quotes, angle brackets and an ampersand, so every save
            // has to escape them and every load has to unescape them.
            memo->SetProp("Text", "提货券 No." + QByteArray::number(pageNo * 1000 + row) +
                                      "\r\n\"单位名称\" <凭券提货> & 有效期至 2026/12/31");
        }
    }
}

QByteArray makeDocument() {
    // The document is generated once per process and cached. All five benchmarks read the same
    // bytes, and the generation cost falls outside their timing.
    static QByteArray bytes;
    if (!bytes.isEmpty())
        return bytes;
    const qsizetype target = targetBytes();
    TbwkXMLDocument doc;
    doc.Root()->Name = "preparedreport";
    doc.Root()->SetProp("Version", "1");
    // Measure one page, then add as many as the target size needs.
    addPage(*doc.Root(), 1);
    QBuffer probe;
    probe.open(QIODevice::WriteOnly);
    doc.SaveToStream(probe);
    // The probe size includes the root element, so it slightly overstates the cost of one page.
    // The page count is target divided by that size, with a floor of 1. For example, 80,000 bytes
    // against 104,857,600 gives 1,310 pages.
    const qsizetype perPage = probe.data().size();
    const int pages = int(std::max<qsizetype>(1, target / perPage));
    for (int p = 2; p <= pages; ++p)
        addPage(*doc.Root(), p);
    // The final save writes straight into the cached static array.
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    doc.SaveToStream(out);
    return bytes;
}

void BM_Load_TbwkXMLDocument(benchmark::State& state) {
    // This copy is non-const because the QBuffer constructor takes a non-const pointer. The buffer
    // is only opened for reading.
    QByteArray data = makeDocument();
    for (auto _ : state) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        TbwkXMLDocument doc;
        doc.LoadFromStream(buffer);
        // Reading the root's child count keeps the loaded tree from being treated as unused.
        benchmark::DoNotOptimize(doc.Root()->Count());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_Load_TbwkXMLDocument_Partial(benchmark::State& state) {
    QByteArray data = makeDocument();
    for (auto _ : state) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        TbwkXMLDocument doc;
        // Same input as the full load, with the second argument set to true. The two timings can
        // be compared directly.
        doc.LoadFromStream(buffer, true);
        benchmark::DoNotOptimize(doc.Root()->Count());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_Load_Pugixml(benchmark::State& state) {
    const QByteArray data = makeDocument();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result =
            doc.load_buffer(data.constData(), size_t(data.size()));
        // A parse failure skips the benchmark with pugixml's own description text.
        if (!result)
            state.SkipWithError(result.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_Save_TbwkXMLDocument(benchmark::State& state) {
    QByteArray data = makeDocument();
    // The document is loaded once before the timing loop, so each timed pass measures only
    // SaveToStream.
    TbwkXMLDocument doc;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        doc.LoadFromStream(buffer);
    }
    qsizetype written = 0;
    for (auto _ : state) {
        QByteArray out;
        // Reserving the input's size up front keeps growth of the output array out of the save
        // timing.
        out.reserve(data.size());
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        doc.SaveToStream(buffer);
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Bytes are credited from the last pass's output size, not from the input size.
    state.SetBytesProcessed(state.iterations() * written);
}

// Collects pugixml's output in memory, matching the QBuffer used on the library side.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

void BM_Save_Pugixml(benchmark::State& state) {
    const QByteArray data = makeDocument();
    pugi::xml_document doc;
    doc.load_buffer(data.constData(), size_t(data.size()));
    size_t written = 0;
    for (auto _ : state) {
        StringWriter writer;
        writer.out.reserve(size_t(data.size()));
        // Raw format with an empty indent writes no added whitespace.
        doc.save(writer, "", pugi::format_raw);
        written = writer.out.size();
        benchmark::DoNotOptimize(writer.out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * written));
}

} // namespace

// All five use wall-clock time rather than CPU time.
BENCHMARK(BM_Load_TbwkXMLDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_TbwkXMLDocument_Partial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Pugixml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save_TbwkXMLDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save_Pugixml)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
