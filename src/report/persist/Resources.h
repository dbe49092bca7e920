#pragma once

#include "report/persist/WideStrings.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace bw::report {

// The process-wide table of the library's user-visible texts, looked up by name, plus the
// button, object and wizard images of the preview and the designer.
//
// Names are compared without regard to letter case. A name that is not defined looks up as the
// name itself; a text defined with a leading "!" is returned without it. The library's built-in
// block is loaded when the table is created; the designer adds its blocks when it starts.
class TbwkResources {
public:
    TbwkResources();
    ~TbwkResources();
    TbwkResources(const TbwkResources&) = delete;
    TbwkResources& operator=(const TbwkResources&) = delete;

    // The built-in resource blocks, embedded in the program.
    enum class BuiltInBlock { Library, Designer, Inspector };
    void AddBuiltInBlock(BuiltInBlock block);

    // Code page for the 8-bit forms of the texts (GetAnsi, Add); 0 is the system's (936).
    int CodePage = 0;

    QString Get(const QString& name) const;
    QString GetStr(int number) const;
    // Get converted to 8-bit text with CodePage.
    QByteArray GetAnsi(const QString& name) const;
    // Whether name has a text (the inspector falls back from "propX.TClass" to "propX").
    bool Exists(const QString& name) const;

    // Defines or replaces a text; a new name is appended, an existing one keeps its index.
    void Set(const QString& name, const QString& text);
    // Set with an 8-bit text converted with CodePage.
    void Add(const QString& name, const QByteArray& text);

    // Reads a resource document: root "Resources" with the attribute CodePage and one "StrRes"
    // element per text (attributes Name and Text; Text escaped, then UTF-8). Another root
    // changes no text. Every load ends by refreshing the script engine's messages. A malformed
    // document throws TbwkInvalidXMLException.
    void AddXML(const QByteArray& text);
    void LoadFromStream(QIODevice& stream);
    // Does nothing when the file does not exist.
    void LoadFromFile(const QString& fileName);

    // Called when set and after every load, so the script engine can copy the texts of its
    // messages (the names in ScriptMessageNames).
    using ScriptMessagesHook = std::function<void(const TbwkResources&)>;
    void SetScriptMessagesHook(ScriptMessagesHook hook);
    static const QStringList& ScriptMessageNames();
    // Programs call this at start: the script engine's messages follow the library's texts
    // from now on (Chinese by default, and whatever a loaded resource file says).
    void FeedScriptMessages();

    int Count() const { return values_.Count(); }
    const TWideStrings& Values() const { return values_; }

    // Image lists, loaded from the built-in strips on first use. The main buttons' strip holds
    // each image followed by its disabled variant.
    const QList<QImage>& ButtonImageList();
    const QList<QImage>& DisabledButtonImageList();
    const QList<QImage>& ObjectImageList();
    const QList<QImage>& PreviewImageList();
    const QList<QImage>& WizardImageList();
    // Replace (clear first) or extend a list from a strip cut row by row into images of the
    // list's size. For the main buttons the strip alternates images and disabled variants.
    void SetButtonImages(const QImage& strip, bool clear = true);
    void SetObjectImages(const QImage& strip, bool clear = true);
    void SetPreviewButtonImages(const QImage& strip, bool clear = true);
    void SetWizardImages(const QImage& strip, bool clear = true);

    // The language files ("*.bwc") in folder (the executable's folder when empty): names
    // without the extension, lower case with the first letter upper case, sorted.
    QStringList LanguageFiles(const QString& folder = QString()) const;

    // The help file beside the executable and the help topic of a window class (empty when the
    // class has none). Help hands both to the opener the program registered, if any.
    QString HelpFile() const;
    static QString HelpTopic(const QString& windowClass);
    using HelpOpener = std::function<void(const QString& file, const QString& topic)>;
    void SetHelpOpener(HelpOpener opener);
    void Help(const QString& windowClass) const;

private:
    struct ImageLists;
    ImageLists& images();

    QHash<QString, int> names_; // case-folded name → index into values_
    TWideStrings values_;
    ScriptMessagesHook scriptMessagesHook_;
    HelpOpener helpOpener_;
    std::unique_ptr<ImageLists> images_;
};

// The single instance, created on first use.
TbwkResources& Resources();

// The bytes of one gzip member (a header with an optional stored file name, then deflate data),
// inflated with zlib. Throws bw::Exception with the resource text "clDecompressError" when the
// data is damaged or would inflate beyond maxSize.
QByteArray InflateGzipMember(const QByteArray& data, qsizetype maxSize = 64 * 1024 * 1024);

// Cuts a strip row by row into images of size × size; magenta (0xFF00FF) pixels become
// transparent.
QList<QImage> CutImageStrip(const QImage& strip, int size);

} // namespace bw::report
