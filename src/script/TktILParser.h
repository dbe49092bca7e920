#pragma once

#include "script/TktCompileError.h"
#include "script/TktParser.h"
#include "script/TktXMLDocument.h"
#include "script/grammar/Grammar.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bw::script {

// What the parser needs from the script it compiles for: identifier and unit settings, and the
// place to leave the first syntax error.
struct TktCompileContext {
    // Bytes 128..255 are identifier characters (Chinese names of fields and variables).
    bool highCharIdentifiers = false;
    // Folders searched for included units; an empty entry is the current folder.
    QStringList unitSearchPath{QString()};
    // Supplies the source of an included unit instead of reading a file (code page 936 text).
    std::function<std::optional<QByteArray>(const QString& unitName)> getUnit;
    // The source of every unit the parse included, by unit name: places in the tree refer to
    // it (expressions keep their source text, which macro calls pass).
    QHash<QString, QByteArray> unitSources;

    // The first syntax error of the last parse (empty when it succeeded).
    TktCompileError error;
};

// The grammar-driven parser: interprets the compiled grammar of the selected dialect over the
// source text, with backtracking, and writes the syntax tree (an XML document in the same node
// vocabulary for every dialect).
class TktILParser {
public:
    explicit TktILParser(TktCompileContext& context);
    ~TktILParser();

    // Selects a dialect; throws Exception "Language '%s' not found".
    void loadDialect(const QString& name);
    const QString& dialect() const { return dialectName_; }
    // Parses code page 936 source text. On return the context holds the first syntax error
    // (or nothing). Throws for an unknown dialect in a language directive, an undefined rule
    // in the grammar ("Invalid language definition") and an unreadable unit file.
    bool makeSyntaxTree(const QByteArray& text);
    const TktXMLDocument& syntaxTree() const { return tree_; }
    TktXMLDocument& syntaxTree() { return tree_; }
    // Whether the dialect needs declarations (the grammar's declarevars).
    bool declareVars() const;

    // Deepest nesting of grammar rules a program may cause before it is refused with
    // "Program nested too deeply"; refused sooner when the thread's native stack runs low.
    static constexpr int maxRuleDepth = 1500;

    struct OutLine;
    struct OutLineBuffer {
        std::vector<OutLine> lines;
    };

private:
    struct Unit;

    bool match(int element);
    bool matchChildren(const GrammarElement& e);
    bool matchLoop(const GrammarElement& e, int p0, size_t l0);
    void recordError(const QByteArray& text, int p0, bool term);
    int posAfterBlanks(int pos);
    QByteArray placeAfterBlanks(int pos) { return scanner_.positionText(posAfterBlanks(pos)); }
    void openWrapper(const QByteArray* node, bool isExpr);
    void closeWrapper(size_t at, int p0);
    void writeLeaf(const QByteArray* name, QByteArray text);
    void writeSourceLeaf(const QByteArray* name, int start, int length);
    QByteArrayView leafText(const OutLine& line) const;
    void includeUnits(size_t l0);
    std::unique_ptr<TktXMLItem> parseUnit(const QString& unitName, bool* failed);
    QByteArray readUnitSource(const QString& unitName);
    void buildTree();

    TktCompileContext& context_;
    TktParser scanner_;
    QString dialectName_;
    std::shared_ptr<const CompiledGrammar> grammar_;
    TktXMLDocument tree_;
    std::vector<OutLine> out_;
    std::shared_ptr<QStringList> usedUnits_;

    bool errorRecorded_ = false;
    QByteArray errorText_, errorPlace_;
    QString errorUnit_;
    bool termFlag_ = false;
    bool aborted_ = false; // nesting or work limit reached: every element fails
    int depth_ = 0;
    qint64 steps_ = 0, stepLimit_ = 0;
};

} // namespace bw::script
