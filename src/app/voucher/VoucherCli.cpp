/*
 * Decides whether the arguments ask for a command-line run and, if so, checks them and runs one of
 * five commands against the app folder. isCommandLineRun only scans the arguments and skips the
 * values of value options, so a folder given after --dir is not taken for a command.
 * runCommandLine parses with QCommandLineParser, rejects options that do not belong to the chosen
 * command and opens the app folder. It hands render and print to the output functions, while
 * count, clear and create work on data.db directly. Usage problems exit with 2, failures with 1
 * and a message on standard error, and success with 0.
 */
#include "app/voucher/VoucherCli.h"

#include "app/voucher/VoucherAppFolder.h"
#include "app/voucher/VoucherFiles.h"
#include "app/voucher/VoucherOutput.h"
#include "app/voucher/VoucherTable.h"
#include "core/Error.h"
#include "core/RunStopRequest.h"

#include <QCommandLineParser>
#include <cstdio>
#include <new>

namespace bw::voucher {
namespace {

// The single positional argument must be one of these names.
const QStringList commands{QStringLiteral("count"), QStringLiteral("clear"),
                           QStringLiteral("create"), QStringLiteral("render"),
                           QStringLiteral("print")};
// Options that take a value, so their values are not taken for commands.
const QStringList valueOptions{
    QStringLiteral("dir"),    QStringLiteral("prefix"),  QStringLiteral("start"),
    QStringLiteral("qty"),    QStringLiteral("pdf"),     QStringLiteral("png"),
    QStringLiteral("bwp"),    QStringLiteral("printer"), QStringLiteral("pages"),
    QStringLiteral("copies"), QStringLiteral("timeout")};

// Writes one line as UTF-8 and flushes at once, so messages on standard output and standard error
// keep their order even when both go to the same place.
void print(FILE* out, const QString& text) {
    std::fputs(text.toUtf8().constData(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

const char* helpText =
    "用法: voucher [--dir 文件夹] [命令]\n"
    "\n"
    "不带命令时打开主窗口。\n"
    "\n"
    "命令:\n"
    "  count                 统计提货单记录数（\"共有N条数据！\"）\n"
    "  clear                 清空提货单记录\n"
    "  create [--prefix P] [--start S] [--qty Q]\n"
    "                        创建 Q 张从 S 起编号的提货单，外加一张样票\n"
    "  render (--pdf 文件 | --png 文件夹 | --bwp 文件)\n"
    "                        按模板生成提货单页面（同“打印预览”），写成 PDF、PNG 图片或预览文件\n"
    "  print [--printer 打印机] [--pages 页码] [--copies N]\n"
    "                        按模板生成提货单页面并打印；页码如 \"1,3,5-12\"，份数 1 到 999\n"
    "\n"
    "render 和 print 使用程序文件夹中的 A416.bwt、setup.ini 的过期时间和 config.txt 的商品明细，\n"
    "完成后输出 \"pages: 页数\"。给出 --timeout 秒数 时，超过这么多秒仍未完成就停止；Ctrl-C\n"
    "或终止信号也会停止。停止的运行不写出文件（已有的文件保持原样）、不打印，退出状态为 1。\n"
    "\n"
    "选项:\n"
    "  --dir 文件夹          程序文件夹：setup.ini、config.txt、data.db 和 A416.bwt 所在处。\n"
    "                        不指定时，若程序所在文件夹含有 A416.bwt 或 setup.ini "
    "且可写，就用它；\n"
    "                        否则用 $XDG_DATA_HOME/voucher（默认 ~/.local/share/voucher）。\n"
    "                        文件夹中没有 A416.bwt 时，启动时复制一份随程序提供的模板。\n"
    "  --prefix P            提货单号前缀（默认取 setup.ini 中的值）\n"
    "  --start S             起始编号（提货单号后缀，默认取 setup.ini 中的值）\n"
    "  --qty Q               数量（默认取 setup.ini 中的值）\n"
    "  --help                显示本帮助\n"
    "\n"
    "命令行给出的值只用于本次运行，不写回 setup.ini。\n"
    "退出状态: 0 完成，1 失败（错误信息写到标准错误），2 用法错误。\n";

// The usage errors of the options that belong to one command; empty when all is well.
QString wrongOptions(const QCommandLineParser& parser, const QString& command) {
    // Counts how many of the named options were set, so a group can be checked for any of them (>
    // 0) or for exactly one (!= 1).
    const auto given = [&parser](std::initializer_list<const char*> names) {
        int count = 0;
        for (const char* name : names)
            count += parser.isSet(QString::fromLatin1(name)) ? 1 : 0;
        return count;
    };
    // The checks run in this order and the first failure is the one reported; `render --pdf a
    // --png b` passes the first three checks and fails the fourth, because two outputs were given.
    if (command != u"create" && given({"prefix", "start", "qty"}) > 0)
        return QStringLiteral("--prefix、--start 和 --qty 只用于 create 命令。");
    if (command != u"render" && given({"pdf", "png", "bwp"}) > 0)
        return QStringLiteral("--pdf、--png 和 --bwp 只用于 render 命令。");
    if (command != u"print" && given({"printer", "pages", "copies"}) > 0)
        return QStringLiteral("--printer、--pages 和 --copies 只用于 print 命令。");
    if (command == u"render" && given({"pdf", "png", "bwp"}) != 1)
        return QStringLiteral("render 命令需要 --pdf、--png 和 --bwp 之一。");
    if (command != u"render" && command != u"print" && given({"timeout"}) > 0)
        return QStringLiteral("--timeout 只用于 render 和 print 命令。");
    // Only a set --timeout is checked here; the value that parseSeconds accepts is the same value
    // that becomes the limit below.
    if (parser.isSet(QStringLiteral("timeout")) &&
        !RunStopRequest::parseSeconds(parser.value(QStringLiteral("timeout"))))
        return QStringLiteral("--timeout 的秒数应为大于 0 的数。");
    if (command == u"print" && parser.isSet(QStringLiteral("copies"))) {
        bool ok = false;
        // toInt fails on text such as "2x" or an empty value, which ok catches; together with the
        // range check, this keeps the copies within the 1 to 999 that the help text states.
        const int copies = parser.value(QStringLiteral("copies")).toInt(&ok);
        if (!ok || copies < 1 || copies > 999)
            return QStringLiteral("--copies 的份数应为 1 到 999。");
    }
    return {};
}

} // namespace

bool isCommandLineRun(const QStringList& arguments) {
    // Index 0 is the program path, so scanning starts at 1.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--help" || a == u"-h" || a == u"--version")
            return true;
        // Any other dash argument, known or not, counts as an option and does not itself ask for a
        // command-line run: `voucher --dir /tmp` opens the window, while `voucher --dir /tmp
        // count` reaches "count" once the value is skipped.
        if (a.startsWith(u'-')) {
            // Both "--name" and "-name" come down to the bare name, in line with the single-dash
            // word mode the parser uses below.
            const QString name = a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1);
            if (valueOptions.contains(name))
                ++i; // skip the value
            continue;
        }
        // The first bare word asks for a command-line run even when it is no known command;
        // runCommandLine then reports it as a usage error.
        return true; // a command
    }
    return false;
}

int runCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Single-dash words such as -dir are read as long options rather than as a bundle of
    // one-letter options, as isCommandLineRun assumes when it strips a single dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption dirOption(QStringLiteral("dir"), {}, QStringLiteral("folder"));
    const QCommandLineOption prefixOption(QStringLiteral("prefix"), {}, QStringLiteral("P"));
    const QCommandLineOption startOption(QStringLiteral("start"), {}, QStringLiteral("S"));
    const QCommandLineOption qtyOption(QStringLiteral("qty"), {}, QStringLiteral("Q"));
    // The only option with a short form is -h.
    const QCommandLineOption helpOption(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOptions({dirOption, prefixOption, startOption, qtyOption, helpOption});
    // Each of these takes a value; which command each belongs to is checked in wrongOptions, not
    // by the parser.
    for (const char* name : {"pdf", "png", "bwp", "printer", "pages", "copies", "timeout"})
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("value")));
    // parse reports errors instead of ending the program, so an unknown option or a missing value
    // leads to exit status 2 with the parser's own text.
    if (!parser.parse(arguments)) {
        print(stderr, parser.errorText());
        print(stderr, QStringLiteral("用 voucher --help 查看用法。"));
        return 2;
    }
    // --help comes before every other check, so it works even with no command or a wrong one.
    if (parser.isSet(helpOption)) {
        std::fputs(helpText, stdout);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    // No positional argument, more than one, or one that is not a known command are all usage
    // errors.
    if (positional.size() != 1 || !commands.contains(positional.front())) {
        print(stderr,
              positional.isEmpty()
                  ? QStringLiteral("缺少命令。")
                  : QStringLiteral("未知的命令或多余的参数：%1").arg(positional.join(u' ')));
        print(stderr, QStringLiteral("用 voucher --help 查看用法。"));
        return 2;
    }
    const QString command = positional.front();
    if (const QString wrong = wrongOptions(parser, command); !wrong.isEmpty()) {
        print(stderr, wrong);
        print(stderr, QStringLiteral("用 voucher --help 查看用法。"));
        return 2;
    }

    // An empty value leaves the choice of folder to openVoucherAppFolder.
    const VoucherAppFolder appFolder = openVoucherAppFolder(parser.value(dirOption));
    if (appFolder.path.isEmpty()) {
        print(stderr, appFolder.error);
        return 1;
    }
    // The commands that need no template run on; render and print then name the missing file.
    if (!appFolder.seedError.isEmpty())
        print(stderr, appFolder.seedError);
    const QString& folder = appFolder.path;
    // When there is no parsed value the limit is 0, which the render and print requests read as no
    // limit.
    const double timeout =
        RunStopRequest::parseSeconds(parser.value(QStringLiteral("timeout"))).value_or(0);
    try {
        if (command == u"render") {
            const VoucherRenderTarget target{parser.value(QStringLiteral("pdf")),
                                             parser.value(QStringLiteral("png")),
                                             parser.value(QStringLiteral("bwp")), timeout};
            // The page count that the render returns is printed as "pages: N", as the help text
            // says.
            print(stdout, QStringLiteral("pages: %1").arg(renderVouchers(folder, target)));
            return 0;
        }
        if (command == u"print") {
            VoucherPrintRequest request;
            request.printer = parser.value(QStringLiteral("printer"));
            request.pages = parser.value(QStringLiteral("pages"));
            // Without --copies the request keeps its default of 1; wrongOptions has already
            // checked any given value.
            if (parser.isSet(QStringLiteral("copies")))
                request.copies = parser.value(QStringLiteral("copies")).toInt();
            request.timeoutSeconds = timeout;
            print(stdout, QStringLiteral("pages: %1").arg(printVouchers(folder, request)));
            return 0;
        }
        // Render and print have returned by this point, so the table for the other three commands
        // exists only for this block.
        VoucherTable table(folder + QStringLiteral("/data.db"));
        if (command == u"count") {
            print(stdout, QStringLiteral("共有%1条数据！").arg(table.count()));
        } else if (command == u"clear") {
            // A false result prints a message on standard output, and the run still exits with 0.
            if (!table.clear())
                print(stdout, QStringLiteral("没有需要清除的数据！"));
        } else {
            VoucherFiles files(folder);
            // The fields start from setup.ini, or from the design-time texts on a first start;
            // command-line values replace them for this run only and are not saved.
            VoucherFields fields = files.loadStartState().fields;
            if (parser.isSet(prefixOption))
                fields.prefix = parser.value(prefixOption);
            if (parser.isSet(startOption))
                fields.start = parser.value(startOption);
            if (parser.isSet(qtyOption))
                fields.quantity = parser.value(qtyOption);
            table.create(fields.prefix, fields.start, fields.quantity);
            print(stdout, QStringLiteral("数据库创建成功！"));
        }
    } catch (const Exception& e) {
        print(stderr, e.message());
        return 1;
    } catch (const std::bad_alloc&) {
        print(stderr, bw::OutOfMemoryText());
        return 1;
    }
    return 0;
}

} // namespace bw::voucher
