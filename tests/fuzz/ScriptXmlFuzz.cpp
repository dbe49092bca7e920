// The script library's XML store and dialect grammars: any bytes read as an XML document,
// written and read again, and compiled as a grammar, must neither crash nor hang; a grammar
// that compiles then parses a small program of its own kind.
#include "FuzzSupport.h"

#include "core/Error.h"
#include "script/TktScript.h"
#include "script/TktXMLDocument.h"
#include "script/grammar/Grammar.h"

using namespace bw::script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bw::fuzz::bytesOf(data, size);
    TktXMLDocument document;
    try {
        document.loadFromBytes(bytes);
        TktXMLDocument again;
        again.loadFromBytes(document.saveToBytes());
    } catch (const bw::Exception&) {
    }
    try {
        if (!CompiledGrammar::compile(QStringLiteral("@fuzz"), bytes))
            return 0;
        addDialect(QStringLiteral("@fuzz"), bytes);
        TktScript script;
        script.syntaxType = QStringLiteral("@fuzz");
        script.text = "begin x := 1; if x = 1 then y := 'a' + \"b\"; end.";
        script.compileProgram();
    } catch (const bw::Exception&) {
    }
    return 0;
}
