// Includes run one way: between the libraries in their dependency order, and inside the report
// library between its folders (persist, model, views, output, engine). A file may include its
// own folder and those before it, never one after it.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Rank of a source path relative to src/: the library order, with the report library's folders
// as steps inside it. Files directly in src/report sit above its folders. -1: not ranked.
int rankOf(const QString& path) {
    static const QStringList order = {"core/",         "platform/",       "controls/",
                                      "script/",       "report/persist/", "report/model/",
                                      "report/views/", "report/output/",  "report/engine/",
                                      "report/",       "preview/",        "designer/",
                                      "app/"};
    for (int i = 0; i < order.size(); ++i)
        if (path.startsWith(order[i]))
            return i;
    return -1;
}

// The script engine needs the core only: neither the platform nor the controls. Its modules
// library (script/modules/) sits above the platform and the controls, and nothing else of the
// script engine includes it.
bool scriptReachesPast(const QString& from, const QString& target) {
    if (from.startsWith("script/modules/"))
        return false;
    return from.startsWith("script/") &&
           (target.startsWith("platform/") || target.startsWith("controls/") ||
            target.startsWith("script/modules/"));
}

} // namespace

TEST(Layering, NoSourceFileIncludesAFolderAboveItsOwn) {
    const QString src = QString::fromLocal8Bit(qgetenv("BW_SOURCE_DIR")) + "/src/";
    ASSERT_TRUE(QFile::exists(src + "report")) << "BW_SOURCE_DIR is not set to the source tree";
    static const QRegularExpression include(R"(^\s*#\s*include\s+"([^"]+)\")",
                                            QRegularExpression::MultilineOption);
    QStringList violations;
    int files = 0;
    QDirIterator it(src, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(src.size());
        const int own = rankOf(path);
        if (own < 0)
            continue;
        ++files;
        QFile file(src + path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            const int rank = rankOf(target);
            if (rank > own || scriptReachesPast(path, target))
                violations << path + " includes " + target;
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(violations.isEmpty()) << violations.join('\n').toStdString();
}
