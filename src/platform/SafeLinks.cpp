/*
 * Decides whether a hyperlink may be opened, and as what URL. JudgeLink normalizes the text and
 * sorts it by scheme. Web and mail addresses open as they are, any unknown scheme is refused, and
 * file paths and file: URLs go to judgeFile. judgeFile checks that the file exists and then asks
 * launchesSomething whether opening it would start a program.
 */
#include "platform/SafeLinks.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace bw::platform {
namespace {

// Types that start programs when a desktop "opens" them.
bool launchesSomething(const QFileInfo& file) {
    // A regular file with an execute permission counts as a launcher whatever its type or name.
    if (file.isFile() && file.isExecutable())
        return true;
    static const char* const launchers[] = {
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-desktop",
        "application/x-shellscript",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-perl",
        "application/x-python",
        "application/x-java-archive",
        "application/vnd.microsoft.portable-executable",
    };
    // A file counts when either guess inherits a listed type, so subtypes of a listed type are
    // caught as well.
    const QMimeDatabase db;
    // By name and by content: a renamed program is still a program.
    for (const QMimeType& type : {db.mimeTypeForFile(file, QMimeDatabase::MatchExtension),
                                  db.mimeTypeForFile(file, QMimeDatabase::MatchContent)})
        for (const char* launcher : launchers)
            if (type.inherits(QString::fromLatin1(launcher)))
                return true;
    // Neither MIME guess named a launcher type, so a ".desktop" suffix in any letter case is still
    // checked by name.
    return file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

LinkDecision judgeFile(const QString& path) {
    const QFileInfo file(path);
    // Existence is tested before the launcher check, so a missing file reports Missing rather than
    // Refused.
    if (!file.exists())
        return {LinkVerdict::Missing, {}};
    if (launchesSomething(file))
        return {LinkVerdict::Refused, {}};
    // The URL is built from the absolute path, so "./a.pdf" opens relative to the process's
    // current directory.
    return {LinkVerdict::Open, QUrl::fromLocalFile(file.absoluteFilePath())};
}

} // namespace

LinkDecision JudgeLink(const QString& address) {
    const QString text = address.trimmed();
    // Blank or all-whitespace text gives the default decision, Invalid.
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return JudgeLink(QStringLiteral("http://") + text);
    // Paths are caught before URL parsing, so "/tmp/a b.txt" is judged as a file even though it
    // would not parse as a strict URL.
    if (text.startsWith(u'/') || text.startsWith(QLatin1String("./")) ||
        text.startsWith(QLatin1String("../")))
        return judgeFile(text);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? LinkDecision{} : LinkDecision{LinkVerdict::Open, url};
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? LinkDecision{} : LinkDecision{LinkVerdict::Open, url};
    if (scheme == QLatin1String("file"))
        return url.isLocalFile() ? judgeFile(url.toLocalFile()) : LinkDecision{};
    if (scheme.isEmpty())
        return judgeFile(text); // a relative file name
    return {LinkVerdict::Refused, {}};
}

} // namespace bw::platform
