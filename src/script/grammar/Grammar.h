#pragma once

#include "script/TktXMLDocument.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <bitset>
#include <memory>
#include <vector>

namespace bw::script {

// A dialect grammar compiled once into a graph of rule elements, so that parsing never reads
// the grammar XML again. Element indexes refer into `elements`.
struct GrammarElement {
    enum Kind : uint8_t {
        Char,
        Keyword,
        Ident,
        Number,
        String,
        FrString,
        Eol,
        Sequence,
        Switch,
        OptionalSwitch,
        Loop,
        OptionalLoop,
        Optional,
        Reference,
        Rule, // a rule definition: its children in order
    };
    Kind kind = Sequence;
    QByteArray text;         // expected token (lower-cased), or a loop's separator
    QByteArray node;         // wrapper element written on success
    bool nodeIsExpr = false; // the wrapper is "expr" (it also records where it ends)
    bool nodeIsUses = false; // the element includes units instead of wrapping
    QByteArray add;          // leaf element written on success
    QByteArray addText;      // the leaf's text instead of the token
    bool hasAddText = false;
    QByteArray error; // error text recorded on failure (empty: none)
    bool hasError = false;
    bool noSkip = false;      // char with skip="0": no blanks before it
    bool clearsError = false; // loop with skip="1"
    bool term = false;
    int rule = -1;      // Reference: index of the rule definition element, -1 when undefined
    QByteArray refName; // Reference: the name referred to
    std::vector<int> children;
};

struct CompiledGrammar {
    QString name;
    std::vector<GrammarElement> elements;
    QHash<QByteArray, int> rules; // lower-cased rule name -> element index
    int program = -1;             // the start rule
    // Scanner settings of the parser section, in document order (key lower-cased).
    QList<QPair<QByteArray, QByteArray>> settings;
    QList<QByteArray> keywords;
    QHash<QByteArray, QByteArray> errors; // err1 -> text (keys lower-cased)
    bool declareVars = true;
    // Error recorded when text is left after the program (empty: trailing text is ignored).
    QByteArray trailingError;
    std::shared_ptr<TktXMLItem> types; // the types element, copied into every syntax tree
    // Look-ahead: for each element, the bytes its first token can begin with (after blanks),
    // and whether the parser may fail it at once when the next byte is not among them. That
    // holds for elements that cannot match empty text and cannot record an error when failing
    // at their start, so skipping them changes nothing but the time taken.
    std::vector<std::bitset<256>> firstBytes;
    std::vector<bool> skippable;

    // Names referred to that no rule defines, and err names with no text in the errors table.
    QList<QByteArray> undefinedReferences;
    QList<QByteArray> undefinedErrors;

    // Compiles a grammar document; throws Exception("Invalid file format") for broken XML.
    static std::shared_ptr<const CompiledGrammar> compile(const QString& name,
                                                          const QByteArray& grammarText);
};

// The process-wide registry of dialect grammars: an ordered list of name = grammar text. The
// four built-in dialects are registered when it is first used.
QString langNotFoundMessage(const QString& name);

// Appends a dialect, or replaces the grammar of an existing name (ignoring case); the
// compiled rule graph is rebuilt on the next use.
void addDialect(const QString& name, const QByteArray& grammarText);
// The grammar text; throws Exception "Language '%s' not found".
QByteArray dialectGrammar(const QString& name);
// Registered names in registration order, without names beginning with "@".
QStringList listDialects();
// The compiled grammar of a dialect; throws as dialectGrammar does.
std::shared_ptr<const CompiledGrammar> compiledDialect(const QString& name);

} // namespace bw::script
