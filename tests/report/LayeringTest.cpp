// Includes run one way: between the libraries in their dependency order, and inside the report
// library between its folders (persist, model, views, printing, pages, dotmatrix, output,
// engine). A file may include its
// own folder and those before it, never one after it. Inside the designer, whose folders are
// not ranked, the files include each other without a cycle.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Rank of a source path relative to src/: the library order, with the report library's folders
// as steps inside it. Files directly in src/report sit above its folders. -1: not ranked.
int rankOf(const QString& path) {
    static const QStringList order = {"core/",
                                      "platform/",
                                      "controls/",
                                      "script/",
                                      "report/persist/",
                                      "report/model/",
                                      "report/views/",
                                      "report/printing/",
                                      "report/pages/",
                                      "report/dotmatrix/",
                                      "report/output/",
                                      "report/engine/",
                                      "report/",
                                      "dialogpage/",
                                      "preview/",
                                      "designer/",
                                      "app/"};
    for (int i = 0; i < order.size(); ++i)
        if (path.startsWith(order[i]))
            return i;
    return -1;
}

// The script engine needs the core only: neither the platform nor the controls. Its modules
// library (script/guimodules/) sits above the platform and the controls, and nothing else of the
// script engine includes it.
bool scriptReachesPast(const QString& from, const QString& target) {
    if (from.startsWith("script/guimodules/"))
        return false;
    return from.startsWith("script/") &&
           (target.startsWith("platform/") || target.startsWith("controls/") ||
            target.startsWith("script/guimodules/"));
}

const QRegularExpression& includeLine() {
    static const QRegularExpression include(R"(^\s*#\s*include\s+"([^"]+)\")",
                                            QRegularExpression::MultilineOption);
    return include;
}

QString sourceRoot() {
    return QString::fromLocal8Bit(qgetenv("BW_SOURCE_DIR")) + "/src/";
}

// A header and its source file are one unit: "designer/TbwkRuler" for both. A class's private
// header ("TbwkDesignerFormPrivate.h") belongs to the class's unit too: it builds on the class,
// and only the class's own files include it.
QString unitOf(const QString& path) {
    QString unit = path.left(path.lastIndexOf('.'));
    if (unit.endsWith(QLatin1StringView("Private")))
        unit.chop(7);
    return unit;
}

using IncludeGraph = QHash<QString, QSet<QString>>;

// The units below a folder of src/ and the units of that folder each includes.
IncludeGraph includeGraph(const QString& src, const QString& folder) {
    IncludeGraph graph;
    QDirIterator it(src + folder, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(src.size());
        QFile file(src + path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString unit = unitOf(path);
        auto& targets = graph[unit];
        for (auto m = includeLine().globalMatch(QString::fromUtf8(file.readAll())); m.hasNext();) {
            const QString target = unitOf(m.next().captured(1));
            if (target.startsWith(folder) && target != unit)
                targets.insert(target);
        }
    }
    return graph;
}

// One cycle of the graph as "a -> b -> ... -> a", or empty when there is none.
QString findCycle(const IncludeGraph& graph) {
    enum class Mark { Open, Done };
    QHash<QString, Mark> marks;
    QStringList path;
    std::function<QString(const QString&)> visit = [&](const QString& unit) -> QString {
        marks[unit] = Mark::Open;
        path << unit;
        for (const QString& next : graph.value(unit)) {
            const auto mark = marks.constFind(next);
            if (mark == marks.cend()) {
                if (QString cycle = visit(next); !cycle.isEmpty())
                    return cycle;
            } else if (*mark == Mark::Open) {
                return (path.mid(path.indexOf(next)) << next).join(" -> ");
            }
        }
        path.removeLast();
        marks[unit] = Mark::Done;
        return {};
    };
    QStringList units = graph.keys();
    units.sort();
    for (const QString& unit : units)
        if (!marks.contains(unit))
            if (QString cycle = visit(unit); !cycle.isEmpty())
                return cycle;
    return {};
}

} // namespace

TEST(Layering, CycleSearchFindsALoopOfIncludes) {
    EXPECT_EQ(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}), QString());
    EXPECT_EQ(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
    EXPECT_EQ(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}), "b -> c -> b");
}

TEST(Layering, DesignerFilesIncludeEachOtherWithoutACycle) {
    const QString src = sourceRoot();
    ASSERT_TRUE(QFile::exists(src + "designer")) << "BW_SOURCE_DIR is not set to the source tree";
    const IncludeGraph graph = includeGraph(src, QStringLiteral("designer/"));
    EXPECT_GT(graph.size(), 50);
    EXPECT_EQ(findCycle(graph).toStdString(), "");
}

TEST(Layering, NoSourceFileIncludesAFolderAboveItsOwn) {
    const QString src = sourceRoot();
    ASSERT_TRUE(QFile::exists(src + "report")) << "BW_SOURCE_DIR is not set to the source tree";
    const QRegularExpression& include = includeLine();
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
