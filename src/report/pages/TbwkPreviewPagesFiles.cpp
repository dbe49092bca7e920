// Prepared-report files: saving the store with its source pages, dictionary and pictures, and
// loading it back, compressed or not.
#include "report/pages/TbwkPreviewPages.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "core/TextCodec.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/persist/StreamCompression.h"
#include "report/persist/XMLItem.h"
#include "report/persist/XMLStream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>

namespace bw::report {

namespace {

// The parts a saved file has besides the pages, rebuilt at every save and dropped after a load.
constexpr const char* kSavedParts[] = {"report", "sourcepages", "dictionary", "picturecache"};

void dropSavedParts(TbwkXMLItem& root) {
    for (const char* part : kSavedParts)
        while (root.Find(part) >= 0)
            delete root.Items(root.Find(part));
}

QByteArray flag(bool on) {
    return on ? "1" : "0";
}

[[noreturn]] void damaged(const QString& why) {
    throw bw::Exception(QStringLiteral("The prepared report is damaged: %1").arg(why));
}

} // namespace

// ---- saving ----------------------------------------------------------------------------------

void TbwkPreviewPages::fillSaveElements() {
    TbwkXMLItem& root = *document_.Root();
    dropSavedParts(root);

    TbwkXMLItem* report = root.FindItem("report")->Add();
    report->Name = report_.classInfo()->Name.toLatin1();
    report->SetProp("DotMatrixReport", flag(report_.DotMatrixReport));
    report->SetProp("PreviewOptions.OutlineVisible", flag(report_.PreviewOptions.OutlineVisible));
    report->SetProp("PreviewOptions.OutlineWidth",
                    QByteArray::number(report_.PreviewOptions.OutlineWidth));
    report->SetProp("ReportOptions.Name", codec::encode936(report_.ReportOptions.Name));

    TbwkXMLItem* sources = root.FindItem("sourcepages");
    for (const auto& page : sourcePages_) {
        TbwkXMLSerializer serializer;
        serializer.Owner = page.get();
        serializer.WriteRootComponent(
            page.get(), TbwkSaveOption::Children | TbwkSaveOption::ClassNames, sources->Add());
    }

    TbwkXMLItem* dictionary = root.FindItem("dictionary");
    for (const auto& [alias, sourceName] : dictionary_.SortedEntries()) {
        TbwkXMLItem* entry = dictionary->Add();
        entry->Name = alias.toLatin1();
        entry->SetProp("name", codec::encode936(sourceName));
    }

    pictures_.WriteXML(*root.FindItem("picturecache"));
}

void TbwkPreviewPages::SaveToStream(QIODevice& stream) {
    SaveToStream(stream, TbwkFileCompression::Plain);
}

void TbwkPreviewPages::SaveToStream(QIODevice& stream, TbwkFileCompression compression) {
    const auto drop = qScopeGuard([this] { dropSavedParts(*document_.Root()); });
    fillSaveElements();
    if (compression == TbwkFileCompression::Plain) {
        document_.SaveToStream(stream);
        return;
    }
    TbwkStreamCompressor* compressor = StreamCompressor();
    if (!compressor)
        throw bw::Exception(QStringLiteral("No compressor is available"));
    // The plain form goes to a temporary file first: a prepared report may be large.
    const auto plain =
        OpenUnlinkedTemporaryFile(report_.EngineOptions.TempDir, QStringLiteral("bwXXXXXX.tmp"));
    document_.SaveToStream(*plain);
    if (!plain->flush() || !plain->seek(0))
        throw bw::FileError(
            QStringLiteral("Cannot write a temporary file: %1").arg(plain->errorString()));
    compressor->Compress(*plain, stream);
}

void TbwkPreviewPages::SaveToFile(const QString& fileName) {
    SaveToFile(fileName, TbwkFileCompression::Plain);
}

void TbwkPreviewPages::SaveToFile(const QString& fileName, TbwkFileCompression compression) {
    SaveFileAtomically(fileName, [&](QIODevice& file) { SaveToStream(file, compression); });
}

// ---- loading ---------------------------------------------------------------------------------

void TbwkPreviewPages::readLoadedDocument() {
    pagesChanging();
    TbwkXMLItem& root = *document_.Root();
    if (root.Name != "preparedreport")
        throw bw::Exception(QStringLiteral("The file is not a prepared report"));
    if (root.Find("previewpages") < 0)
        damaged(QStringLiteral("it has no pages"));

    // The report's name and outline options.
    if (const int at = root.Find("report"); at >= 0 && root.Items(at)->Count() > 0) {
        const TbwkXMLItem& report = *root.Items(at)->Items(0);
        report_.DotMatrixReport = report.Prop("DotMatrixReport") == "1";
        report_.PreviewOptions.OutlineVisible = report.Prop("PreviewOptions.OutlineVisible") == "1";
        bool ok = false;
        const int width = report.Prop("PreviewOptions.OutlineWidth").toInt(&ok);
        if (ok && width >= 0)
            report_.PreviewOptions.OutlineWidth = width;
        report_.ReportOptions.Name = codec::decode936(report.Prop("ReportOptions.Name"));
    }

    // Source pages, each object keeping its whole tag text for rebuilding page elements.
    if (const int at = root.Find("sourcepages"); at >= 0) {
        TbwkXMLItem& sources = *root.Items(at);
        for (int i = 0; i < sources.Count(); ++i) {
            TbwkXMLItem& element = *sources.Items(i);
            const ClassInfo* cls =
                FindReportClass(element.Name == "TbwkDMPPage" ? QStringLiteral("TbwkDMPPage")
                                                              : QStringLiteral("TbwkReportPage"));
            std::unique_ptr<TbwkReportPage> page(
                cls ? dynamic_cast<TbwkReportPage*>(cls->Create(nullptr)) : nullptr);
            if (!page)
                damaged(QStringLiteral("the source page %1 cannot be made").arg(i));
            TbwkXMLSerializer serializer;
            serializer.Owner = page.get();
            serializer.ReadRootComponent(page.get(), &element);
            for (TbwkComponent* object : page->AllObjects()) {
                TbwkXMLSerializer writer;
                writer.Owner = page.get();
                object->SetNameStem(QString::fromLatin1(writer.WriteComponentStr(object)));
            }
            sourcePages_.push_back(std::move(page));
        }
    }

    // The dictionary: each alias names "Page" + i + "." + an object of source page i.
    if (const int at = root.Find("dictionary"); at >= 0) {
        const TbwkXMLItem& dictionary = *root.Items(at);
        for (int i = 0; i < dictionary.Count(); ++i) {
            const TbwkXMLItem& entry = *dictionary.Items(i);
            const QString alias = QString::fromLatin1(entry.Name);
            const QString sourceName = codec::decode936(entry.Prop("name"));
            TbwkComponent* object = nullptr;
            const qsizetype dot = sourceName.indexOf(u'.');
            if (entry.Text.startsWith("name=\"") && entry.Text.endsWith('"') &&
                sourceName.startsWith(QLatin1String("Page")) && dot > 4) {
                bool ok = false;
                const int page = sourceName.mid(4, dot - 4).toInt(&ok);
                if (ok)
                    if (TbwkReportPage* source = SourcePage(page))
                        object = source->FindObject(sourceName.mid(dot + 1));
            }
            dictionary_.Add(alias, sourceName, object);
        }
    }

    if (const int at = root.Find("picturecache"); at >= 0)
        pictures_.ReadXML(*root.Items(at));
    dropSavedParts(root);
    makeRootParts();
    outline_.Reset(rootChild("outline"));
    validatePages();
    // As when the pages were written: all but the first two may move to the spill file.
    for (int i = 2; i < Count(); ++i)
        pagesElement()->Items(i)->Unloadable = true;
    PageCursor = Count() - 1;
}

// A page element must name a source page, or be a whole page, and every object element a
// known alias or a report class. Pages still on disk are checked when they are drawn.
void TbwkPreviewPages::validatePages() const {
    const TbwkXMLItem& pages = *pagesElement();
    const std::function<void(const TbwkXMLItem&, int)> checkObjects = [&](const TbwkXMLItem& parent,
                                                                          int page) {
        for (int i = 0; i < parent.Count(); ++i) {
            const TbwkXMLItem& element = *parent.Items(i);
            const QString name = QString::fromLatin1(element.Name);
            if (!dictionary_.GetObject(name) && !FindReportClass(name))
                damaged(QStringLiteral("page %1 names the unknown object \"%2\"")
                            .arg(page + 1)
                            .arg(name));
            checkObjects(element, page);
        }
    };
    for (int i = 0; i < pages.Count(); ++i) {
        const TbwkXMLItem& page = *pages.Items(i);
        if (isFullPageRecord(page.Name))
            continue;
        if (!SourcePage(sourcePageNumber(page.Name)))
            damaged(QStringLiteral("page %1 refers to the unknown source page \"%2\"")
                        .arg(i + 1)
                        .arg(QString::fromLatin1(page.Name)));
        if (page.Loaded)
            checkObjects(page, i);
    }
    // Outline items and anchors point at pages of this report.
    const std::function<void(const TbwkXMLItem&)> checkEntries = [&](const TbwkXMLItem& parent) {
        for (int i = 0; i < parent.Count(); ++i) {
            const TbwkXMLItem& item = *parent.Items(i);
            bool ok = false;
            const int page = item.Prop("page").toInt(&ok);
            if (!item.Prop("page").isEmpty() && (!ok || page < 0 || page >= pages.Count()))
                damaged(
                    QStringLiteral("the %1 entry \"%2\" points to page %3 of %4")
                        .arg(QString::fromLatin1(parent.Name == "anchors" ? "anchor" : "outline"))
                        .arg(codec::decode936(item.Prop("text")))
                        .arg(QString::fromLatin1(item.Prop("page")))
                        .arg(pages.Count()));
            if (parent.Name != "anchors")
                checkEntries(item);
        }
    };
    checkEntries(*rootChild("outline"));
    checkEntries(*rootChild("anchors"));
}

void TbwkPreviewPages::LoadFromStream(QIODevice& stream, TbwkPartialLoading partial) {
    Clear();
    auto clearOnError = qScopeGuard([this] { Clear(); });
    QIODevice* source = &stream;
    TbwkStreamCompressor* compressor = StreamCompressor();
    if (compressor && compressor->IsCompressed(stream)) {
        // Inflated into a temporary file (deleted at once, so it never outlives the store):
        // large reports need not fit in memory, and page elements can be read from there.
        std::unique_ptr<QIODevice> inflated = OpenUnlinkedTemporaryFile(
            report_.EngineOptions.TempDir, QStringLiteral("bwXXXXXX.tmp"));
        try {
            compressor->Decompress(stream, *inflated, MaxInflatedSize);
        } catch (const bw::Exception&) {
            const QString message = Resources().Get(QStringLiteral("clDecompressError"));
            report_.AddError(message);
            throw bw::Exception(Resources().Get(QStringLiteral("clErrors")) + u'\n' +
                                report_.Errors().join(u'\n'));
        }
        if (!inflated->seek(0))
            throw bw::FileError(inflated->errorString());
        source = inflated.get();
        loadedFrom_ = std::move(inflated);
    }
    document_.LoadFromStream(*source, partial == TbwkPartialLoading::On);
    readLoadedDocument();
    clearOnError.dismiss();
}

namespace {

std::unique_ptr<QFile> openForReading(const QString& fileName) {
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw bw::FileError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName), file->errorString()));
    return file;
}

} // namespace

bool TbwkPreviewPages::LoadFromFile(const QString& fileName, bool mustExist) {
    if (!mustExist && !QFile::exists(fileName))
        return false;
    {
        // A file that is not a prepared report, or a damaged one, must not cost the pages held
        // now: it is read into a store of its own first, and only a file that reads whole
        // replaces them.
        TbwkPreviewPages trial(report_);
        const std::unique_ptr<QFile> file = openForReading(fileName);
        trial.LoadFromStream(*file, TbwkPartialLoading::On);
    }
    std::unique_ptr<QFile> file = openForReading(fileName);
    // Page elements of a partial load are read from the file later: it stays open.
    LoadFromStream(*file, TbwkPartialLoading::On);
    if (!loadedFrom_)
        loadedFrom_ = std::move(file);
    return true;
}

} // namespace bw::report
