// bwreport script tree|check|run: compile a script file to its syntax tree, report its first
// syntax error as "line:column: message", or compile and run it.

#include "CommandLine.h"

#include "core/Error.h"
#include "core/TextCodec.h"
#include "report/persist/Resources.h"
#include "script/TktILParser.h"
#include "script/TktMessages.h"
#include "script/TktScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace bw::cli;

namespace {

const QString dialectOption = QStringLiteral("dialect");

QString groupHelp() {
    return QStringLiteral("Usage: bwreport script COMMAND FILE [--dialect NAME]\n\n"
                          "Commands:\n"
                          "  tree   Print the syntax tree of the script as XML.\n"
                          "  check  Check the script's syntax; print \"line:column: message\" for "
                          "the first error.\n"
                          "  run    Compile and run the script; ShowMessage prints to standard "
                          "output.\n\n"
                          "\"bwreport script COMMAND --help\" shows the options of a command.");
}

QString commandHelp(const QString& command, const QString& what) {
    return QStringLiteral(
               "Usage: bwreport script %1 FILE [--dialect NAME]\n\n%2\n\n"
               "Options:\n"
               "  --dialect NAME  The script's dialect: ZuruzaRozuzo, V++Evevir, ZavedUvozid or\n"
               "                  JScript. Without it the file extension chooses (.pas, .cpp, "
               ".vb,\n"
               "                  .js; anything else ZuruzaRozuzo). A first line \"#language "
               "NAME\"\n"
               "                  overrides both.\n"
               "  -h, --help      Show this help.")
        .arg(command, what);
}

QString dialectForFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cpp"))
        return QStringLiteral("V++Evevir");
    if (suffix == QLatin1String("vb"))
        return QStringLiteral("ZavedUvozid");
    if (suffix == QLatin1String("js"))
        return QStringLiteral("JScript");
    return QStringLiteral("ZuruzaRozuzo");
}

// Script files are UTF-8 or GBK; the engine reads code page 936.
QByteArray readScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw bw::FileError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bw::codec::isValidUtf8(bytes))
        return bw::codec::encode936(bw::codec::decodeFile(bytes));
    return bytes;
}

QString errorLine(const bw::script::TktCompileContext& context) {
    QString place = QString::fromLatin1(context.errorPlace);
    if (!context.errorUnitName.isEmpty())
        place = context.errorUnitName + QLatin1Char(':') + place;
    return place + QStringLiteral(": ") + context.errorText;
}

int runCommand(const QString& command, const QStringList& arguments) {
    const bool tree = command == QLatin1String("tree");
    CommandParser parser(commandHelp(command, tree
                                                  ? QStringLiteral("Prints the syntax tree of "
                                                                   "the script as XML.")
                                                  : QStringLiteral("Checks the script's syntax "
                                                                   "and prints the first error.")));
    parser.addOption(
        QCommandLineOption(dialectOption, QStringLiteral("The script's dialect."), "NAME"));
    const int status = parser.parse(arguments, 1, 1);
    if (status != CommandParser::Proceed)
        return status;

    const QString path = parser.positional().first();
    const QString dialect =
        parser.isSet(dialectOption) ? parser.value(dialectOption) : dialectForFile(path);
    try {
        const QByteArray source = readScript(path);
        bw::script::TktCompileContext context;
        context.unitSearchPath = {QFileInfo(path).absolutePath(), QString()};
        bw::script::TktILParser scriptParser(context);
        scriptParser.loadDialect(dialect);
        if (!scriptParser.makeSyntaxTree(source)) {
            printError(errorLine(context));
            return Failed;
        }
        if (tree) {
            bw::script::TktXMLDocument out;
            out.autoIndent = true;
            out.root().assign(scriptParser.syntaxTree().root());
            QByteArray xml = out.saveToBytes();
            xml.replace("\r\n", "\n");
            printOut(bw::codec::decode936(xml));
        }
        return Done;
    } catch (const bw::Exception& e) {
        printError(e.message());
        return Failed;
    }
}

// The functions a script run can call until the built-in library is registered by the engine:
// each from its declaration string, as the library registers its own.
void registerRunFunctions(bw::script::TktScript& script) {
    using bw::ScriptValue;
    using bw::script::TktCallArguments;
    script.registrar = "bwreport";
    script.registerFunction("procedure ShowMessage(Msg: Variant)", [](TktCallArguments& call) {
        QByteArray text = call.values[0].kind() == bw::ValueKind::OleStr
                              ? call.values[0].toWideString().toUtf8()
                              : bw::codec::decode936(call.values[0].toByteString()).toUtf8();
        text.append('\n');
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return ScriptValue::null();
    });
    script.registerFunction(
        "function IntToStr(Value: Variant): String", [](TktCallArguments& call) {
            return ScriptValue(QByteArray::number(qlonglong(call.values[0].toInt64())));
        });
    script.registerFunction(
        "function Copy(S: String; Index, Count: Integer): String", [](TktCallArguments& call) {
            const QByteArray s = call.values[0].toByteString();
            const int64_t index = std::max<int64_t>(call.values[1].toInt(), 1);
            const int64_t count = call.values[2].toInt();
            if (index > s.size() || count <= 0)
                return ScriptValue(QByteArray());
            return ScriptValue(s.mid(qsizetype(index - 1),
                                     qsizetype(std::min<int64_t>(count, s.size() - index + 1))));
        });
    script.registerFunction("function Length(S: Variant): Integer", [](TktCallArguments& call) {
        const ScriptValue& v = call.values[0];
        if (v.isArray())
            return ScriptValue(int32_t(v.bound(1).count()));
        return ScriptValue(int32_t(v.toByteString().size()));
    });
    script.registerFunction("function Pos(Substr, S: String): Integer", [](TktCallArguments& call) {
        const QByteArray sub = call.values[0].toByteString();
        if (sub.isEmpty())
            return ScriptValue(int32_t(0));
        return ScriptValue(int32_t(call.values[1].toByteString().indexOf(sub) + 1));
    });
    script.registrar = nullptr;
}

QString compileErrorLine(const bw::script::TktScript& script) {
    if (script.errorPlace.isEmpty() && script.errorUnitName.isEmpty())
        return script.errorText; // not tied to a place, such as an unknown dialect
    QString place = QString::fromLatin1(script.errorPlace);
    if (!script.errorUnitName.isEmpty())
        place = script.errorUnitName + QLatin1Char(':') + place;
    return place + QStringLiteral(": ") + script.errorText;
}

int runProgramCommand(const QStringList& arguments) {
    CommandParser parser(commandHelp(QStringLiteral("run"),
                                     QStringLiteral("Compiles and runs the script. ShowMessage "
                                                    "prints its argument and a line feed.")));
    parser.addOption(
        QCommandLineOption(dialectOption, QStringLiteral("The script's dialect."), "NAME"));
    const int status = parser.parse(arguments, 1, 1);
    if (status != CommandParser::Proceed)
        return status;

    const QString path = parser.positional().first();
    const QString dialect =
        parser.isSet(dialectOption) ? parser.value(dialectOption) : dialectForFile(path);
    try {
        bw::script::TktScript script;
        script.text = readScript(path);
        script.syntaxType = dialect;
        script.unitSearchPath = {QFileInfo(path).absolutePath(), QString()};
        registerRunFunctions(script);
        if (!script.compileProgram()) {
            printError(compileErrorLine(script));
            return Failed;
        }
        try {
            script.runProgram();
        } catch (...) {
            std::fflush(stdout);
            throw;
        }
        std::fflush(stdout);
        return Done;
    } catch (const bw::Exception& e) {
        printError(e.message());
        return Failed;
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        printError(QStringLiteral("Out of memory"));
        return Failed;
    }
}

int runScriptGroup(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        printError(groupHelp());
        return WrongUsage;
    }
    const QString& command = arguments.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        printOut(groupHelp());
        return Done;
    }
    if (command == QLatin1String("tree") || command == QLatin1String("check"))
        return runCommand(command, arguments.mid(1));
    if (command == QLatin1String("run"))
        return runProgramCommand(arguments.mid(1));
    printError(QStringLiteral("Unknown command 'script %1'.\n\n").arg(command) + groupHelp());
    return WrongUsage;
}

const bool registered = registerGroup(
    {QStringLiteral("script"), QStringLiteral("Check, show and run scripts."), runScriptGroup});

} // namespace
