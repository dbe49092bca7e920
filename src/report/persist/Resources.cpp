/*
 * Holds the library's text table: a case-folded name index into a wide-string list, filled from
 * built-in and loaded XML resource blocks. After each load, the texts are passed to a
 * script-message hook. Image lists for the designer and the preview are cut lazily from
 * gzip-packed BMP strips on first request, unless a Set call has already filled them. Language
 * file names and help topics come from the executable's folder and a fixed window-class table.
 * Resources gives the single instance.
 */
#include "report/persist/Resources.h"

#include "script/TktMessages.h"

#include "core/Error.h"
#include "core/TextCodec.h"
#include "report/persist/StreamCompression.h"
#include "report/persist/XMLDocument.h"
#include "report/persist/XMLEscape.h"
#include "script/TktMessages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bw::report {

namespace {

int effectiveCodePage(int codePage) {
    // A code page of 0 means the system's, so 0 becomes 936 and any other value passes through
    // unchanged.
    return codePage == 0 ? 936 : codePage;
}

QByteArray readBuiltIn(const QString& name) {
    // Built-in blocks live in the Qt resource folder. A missing or unreadable file yields empty
    // bytes rather than an error.
    QFile file(QStringLiteral(":/bw/resources/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Help topics by window class; the help file is "bellwork.html" beside the executable.
struct HelpTopicEntry {
    const char* windowClass;
    const char* topic;
};
constexpr HelpTopicEntry kHelpTopics[] = {
    {"TbwkDesignerForm", "designer"},          {"TbwkPreviewForm", "preview"},
    {"TbwkPrintDialog", "printing"},           {"TbwkSearchDialog", "searching"},
    {"TbwkPageSettingsForm", "page-settings"}, {"TbwkPageEditorForm", "page-options"},
    {"TbwkFrameEditorForm", "frame-editor"},   {"TbwkPictureEditorForm", "picture-editor"},
    {"TbwkMemoEditorForm", "text-editor"},     {"TbwkSysMemoEditorForm", "system-text"},
    {"TbwkExprEditorForm", "expressions"},     {"TbwkVarEditorForm", "variables"},
    {"TbwkStyleEditorForm", "styles"},         {"TbwkReportEditorForm", "report-settings"},
    {"TbwkReportDataForm", "report-data"},     {"TbwkTabOrderEditorForm", "tab-order"},
    {"TbwkStdWizardForm", "report-wizard"},
};

} // namespace

struct TbwkResources::ImageLists {
    // Each flag is set by the matching Set call even when the strip is empty. So after
    // SetObjectImages, for example, the built-in strip is never loaded for that list.
    bool buttonsLoaded = false, objectsLoaded = false, previewLoaded = false, wizardLoaded = false;
    QList<QImage> buttons, disabledButtons, objects, preview, wizard;
};

TbwkResources::TbwkResources() {
    AddBuiltInBlock(BuiltInBlock::Library);
}

TbwkResources::~TbwkResources() = default;

void TbwkResources::AddBuiltInBlock(BuiltInBlock block) {
    static const char* const files[] = {"library.xml", "designer.xml", "inspector.xml"};
    // The block's enum value indexes files, so the array's order must match the enum's. An empty
    // or missing file is skipped silently.
    const QByteArray xml = readBuiltIn(QString::fromLatin1(files[int(block)]));
    if (!xml.isEmpty())
        AddXML(xml);
}

QString TbwkResources::Get(const QString& name) const {
    const auto it = names_.constFind(name.toCaseFolded());
    if (it == names_.constEnd())
        return name;
    const QString text = values_.Strings(*it);
    // Only one leading "!" is removed, so "!!x" comes back as "!x".
    if (text.startsWith(u'!'))
        return text.mid(1);
    return text;
}

QString TbwkResources::GetStr(int number) const {
    return Get(QString::number(number));
}

QByteArray TbwkResources::GetAnsi(const QString& name) const {
    return codec::encodeCodePage(effectiveCodePage(CodePage), Get(name));
}

bool TbwkResources::Exists(const QString& name) const {
    return names_.contains(name.toCaseFolded());
}

void TbwkResources::Set(const QString& name, const QString& text) {
    const QString key = name.toCaseFolded();
    const auto it = names_.constFind(key);
    if (it != names_.constEnd()) {
        // A replaced text keeps its index, so Count does not grow.
        values_.SetStrings(*it, text);
        return;
    }
    // A new name is mapped to the index that values_.Add returns.
    names_.insert(key, values_.Add(text));
}

void TbwkResources::Add(const QString& name, const QByteArray& text) {
    Set(name, codec::decodeCodePage(effectiveCodePage(CodePage), text));
}

void TbwkResources::AddXML(const QByteArray& text) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

void TbwkResources::LoadFromStream(QIODevice& stream) {
    TbwkXMLDocument doc;
    doc.LoadFromStream(stream);
    const TbwkXMLItem* root = doc.Root();
    if (root->Name == "Resources") {
        // Parse everything first, so a bad entry leaves the table unchanged.
        QList<std::pair<QString, QString>> entries;
        entries.reserve(root->Count());
        bool ok = false;
        // A missing or non-numeric CodePage attribute leaves CodePage as it was.
        const int codePage = root->Prop("CodePage").toInt(&ok);
        for (int i = 0; i < root->Count(); ++i) {
            const TbwkXMLItem* item = root->Items(i);
            // Children other than StrRes are ignored.
            if (item->Name != "StrRes")
                continue;
            entries.append(
                {QString::fromUtf8(item->Prop("Name")), QString::fromUtf8(item->Prop("Text"))});
        }
        if (ok)
            CodePage = codePage;
        for (const auto& [name, value] : entries)
            Set(name, value);
    }
    // The hook runs after every load, including one whose root is not Resources and so changed no
    // text.
    if (scriptMessagesHook_)
        scriptMessagesHook_(*this);
}

void TbwkResources::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.exists())
        return;
    // An existing file that cannot be opened throws FileError with the path and the system's
    // reason.
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

void TbwkResources::SetScriptMessagesHook(ScriptMessagesHook hook) {
    scriptMessagesHook_ = std::move(hook);
    // The built-in texts are loaded already: hand them over at once.
    if (scriptMessagesHook_)
        scriptMessagesHook_(*this);
}

void TbwkResources::FeedScriptMessages() {
    SetScriptMessagesHook([](const TbwkResources& r) {
        // Each message is copied with Get, so a name the table lacks reaches the script engine as
        // the name itself.
        for (const QString& key : ScriptMessageNames())
            bw::script::setMessage(key, r.Get(key));
    });
}

const QStringList& TbwkResources::ScriptMessageNames() {
    static const QStringList names = {
        u"SLangNotFound"_qs,    u"SInvalidLanguage"_qs,   u"SIdRedeclared"_qs,
        u"SUnknownType"_qs,     u"SIncompatibleTypes"_qs, u"SIdUndeclared"_qs,
        u"SClassRequired"_qs,   u"SIndexRequired"_qs,     u"SStringError"_qs,
        u"SClassError"_qs,      u"SArrayRequired"_qs,     u"SVarRequired"_qs,
        u"SNotEnoughParams"_qs, u"STooManyParams"_qs,     u"SLeftCantAssigned"_qs,
        u"SForError"_qs,        u"SEventError"_qs,
    };
    return names;
}

// ---- Images -----------------------------------------------------------------------------------

QByteArray InflateGzipMember(const QByteArray& data, qsizetype maxSize) {
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    InflateGzip(in, out, maxSize);
    return out.data();
}

QList<QImage> CutImageStrip(const QImage& strip, int size) {
    QList<QImage> images;
    if (strip.isNull() || size <= 0)
        return images;
    // Converting to ARGB32 first lets each scan line be read as QRgb values, whatever the strip's
    // own format was.
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // Only whole tiles are cut: a 40-pixel-wide strip with size 16 gives two images per row and
    // drops the last 8 columns.
    for (int y = 0; y + size <= argb.height(); y += size) {
        for (int x = 0; x + size <= argb.width(); x += size) {
            QImage image = argb.copy(x, y, size, size);
            for (int row = 0; row < size; ++row) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
                for (int col = 0; col < size; ++col) {
                    // The mask ignores alpha, so any magenta pixel becomes 0, which is fully
                    // transparent black.
                    if ((line[col] & 0xFFFFFF) == 0xFF00FF)
                        line[col] = 0;
                }
            }
            images.append(image);
        }
    }
    return images;
}

namespace {

QImage builtInStrip(const char* name) {
    const QByteArray packed = readBuiltIn(QString::fromLatin1(name) + u".bmp.gz"_qs);
    if (packed.isEmpty())
        return {};
    QImage image;
    // The strip is stored as a gzip-packed BMP. A missing resource gives a null image, which
    // CutImageStrip turns into an empty list, while damaged data throws from InflateGzipMember.
    image.loadFromData(InflateGzipMember(packed), "BMP");
    return image;
}

} // namespace

TbwkResources::ImageLists& TbwkResources::images() {
    // ImageLists is created on first use, so a TbwkResources that never shows images holds none.
    if (!images_)
        images_ = std::make_unique<ImageLists>();
    return *images_;
}

const QList<QImage>& TbwkResources::ButtonImageList() {
    if (!images().buttonsLoaded)
        SetButtonImages(builtInStrip("DesgnButtons"));
    return images_->buttons;
}

const QList<QImage>& TbwkResources::DisabledButtonImageList() {
    // Called for its side effect, because the disabled variants are filled only when the button
    // strip is loaded.
    ButtonImageList();
    return images_->disabledButtons;
}

const QList<QImage>& TbwkResources::ObjectImageList() {
    if (!images().objectsLoaded)
        SetObjectImages(builtInStrip("ObjectButtons"));
    return images_->objects;
}

const QList<QImage>& TbwkResources::PreviewImageList() {
    if (!images().previewLoaded)
        SetPreviewButtonImages(builtInStrip("PreviewButtons"));
    return images_->preview;
}

const QList<QImage>& TbwkResources::WizardImageList() {
    if (!images().wizardLoaded)
        SetWizardImages(builtInStrip("WizardButtons"));
    return images_->wizard;
}

void TbwkResources::SetButtonImages(const QImage& strip, bool clear) {
    ImageLists& lists = images();
    lists.buttonsLoaded = true;
    if (clear) {
        lists.buttons.clear();
        lists.disabledButtons.clear();
    }
    const QList<QImage> cut = CutImageStrip(strip, 16);
    // Images are taken in pairs, each image followed by its disabled variant. With 7 tiles this
    // gives 3 of each, and the seventh tile is dropped.
    for (qsizetype i = 0; i + 1 < cut.size(); i += 2) {
        lists.buttons.append(cut[i]);
        lists.disabledButtons.append(cut[i + 1]);
    }
}

void TbwkResources::SetObjectImages(const QImage& strip, bool clear) {
    ImageLists& lists = images();
    lists.objectsLoaded = true;
    if (clear)
        lists.objects.clear();
    // Without clear, the new tiles are appended after the existing ones.
    lists.objects.append(CutImageStrip(strip, 16));
}

void TbwkResources::SetPreviewButtonImages(const QImage& strip, bool clear) {
    ImageLists& lists = images();
    lists.previewLoaded = true;
    if (clear)
        lists.preview.clear();
    lists.preview.append(CutImageStrip(strip, 16));
}

void TbwkResources::SetWizardImages(const QImage& strip, bool clear) {
    ImageLists& lists = images();
    lists.wizardLoaded = true;
    if (clear)
        lists.wizard.clear();
    // Wizard images are 32 pixels square, while the other lists use 16.
    lists.wizard.append(CutImageStrip(strip, 32));
}

// ---- Language files and help ------------------------------------------------------------------

QStringList TbwkResources::LanguageFiles(const QString& folder) const {
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    QStringList names;
    const QFileInfoList files =
        QDir(dir).entryInfoList({u"*.bwc"_qs}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        // The suffix is checked again without regard to case, so "ENGLISH.BWC" counts and becomes
        // "English".
        if (info.suffix().compare(u"bwc", Qt::CaseInsensitive) != 0)
            continue;
        // completeBaseName strips only the last suffix, so "zh.cn.bwc" becomes "Zh.cn".
        QString name = info.completeBaseName().toLower();
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        names.append(name);
    }
    // The names are sorted again because the case change can alter the order that QDir gave.
    names.sort();
    return names;
}

QString TbwkResources::HelpFile() const {
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"bellwork.html"_qs);
}

QString TbwkResources::HelpTopic(const QString& windowClass) {
    for (const HelpTopicEntry& entry : kHelpTopics) {
        // The first entry whose window class matches, ignoring case, wins. A class not in the
        // table gives an empty topic.
        if (windowClass.compare(QLatin1String(entry.windowClass), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.topic);
    }
    return {};
}

void TbwkResources::SetHelpOpener(HelpOpener opener) {
    helpOpener_ = std::move(opener);
}

void TbwkResources::Help(const QString& windowClass) const {
    const QString topic = HelpTopic(windowClass);
    // Without a topic or a registered opener, Help does nothing.
    if (topic.isEmpty() || !helpOpener_)
        return;
    helpOpener_(HelpFile(), topic);
}

TbwkResources& Resources() {
    // A function-local static, built on the first call, which also loads the library block through
    // the constructor.
    static TbwkResources instance;
    return instance;
}

} // namespace bw::report
