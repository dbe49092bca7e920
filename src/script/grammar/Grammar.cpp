/*
 * Compiles a grammar written as an XML document into a CompiledGrammar. The parser section
 * supplies settings, keywords and error texts. Every other top-level element becomes a rule,
 * flattened into one element vector in which children are indexes. After all rules are compiled,
 * references are resolved to rule indexes by lowercase name, and analyseLookAhead computes, for
 * each element, the bytes that can start it and whether it may be skipped. A process-wide registry
 * holds named dialects, loads the shipped ones from Qt resources on first access, and caches each
 * compiled grammar until its text is replaced.
 */
#include "script/grammar/Grammar.h"

#include "core/Error.h"
#include "core/MessageText.h"
#include "script/TktMessages.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace bw::script {

namespace {

// Maps a lowercased tag to an element kind; any tag not listed becomes a Reference to the rule of
// that name.
struct BuiltinKind {
    const char* tag;
    GrammarElement::Kind kind;
};
constexpr BuiltinKind builtins[] = {
    {"char", GrammarElement::Char},         {"keyword", GrammarElement::Keyword},
    {"ident", GrammarElement::Ident},       {"number", GrammarElement::Number},
    {"string", GrammarElement::String},     {"frstring", GrammarElement::FrString},
    {"eol", GrammarElement::Eol},           {"sequence", GrammarElement::Sequence},
    {"switch", GrammarElement::Switch},     {"optionalswitch", GrammarElement::OptionalSwitch},
    {"loop", GrammarElement::Loop},         {"optionalloop", GrammarElement::OptionalLoop},
    {"optional", GrammarElement::Optional},
};

class Compiler {
public:
    explicit Compiler(CompiledGrammar& g) : g_(g) {}

    // Grammars nest a few levels; a document nested deeper than this is no grammar.
    static constexpr int maxDepth = 500;

    // Compiles item and its subtree in pre-order and returns the index of item's element, so
    // parents always come before their children in elements. Top-level items are rules whatever
    // their tag.
    int compile(const TktXMLItem& item, bool isRule, int depth = 0) {
        if (depth > maxDepth)
            throw Exception(message(TktMessage::SInvalidLanguage));
        GrammarElement e;
        const QByteArray tag = item.name.toLower();
        if (isRule) {
            e.kind = GrammarElement::Rule;
        } else {
            e.kind = GrammarElement::Reference;
            for (const BuiltinKind& b : builtins)
                if (tag == b.tag)
                    e.kind = b.kind;
            if (e.kind == GrammarElement::Reference)
                e.refName = tag;
        }
        const QByteArray text = item.prop("text");
        // Kinds at or before String in the Kind enum have their text lowercased; the others keep
        // it as written.
        const bool tokenKind = e.kind <= GrammarElement::String;
        e.text = tokenKind ? text.toLower() : text;
        e.node = item.prop("node");
        e.nodeIsExpr = e.node == "expr";
        e.nodeIsUses = e.node == "uses";
        e.add = item.prop("add");
        e.hasAddText = item.hasProp("addtext");
        e.addText = item.prop("addtext");
        // Error names compare in lowercase. An unknown name falls back to "Syntax error" and is
        // listed once in undefinedErrors, and an empty err attribute sets no error. Error texts
        // come from the parser section, which compile() reads before any rule.
        if (item.hasProp("err")) {
            const QByteArray err = item.prop("err").toLower();
            e.hasError = !err.isEmpty();
            e.error = g_.errors.value(err, QByteArrayLiteral("Syntax error"));
            if (e.hasError && !g_.errors.contains(err) && !g_.undefinedErrors.contains(err))
                g_.undefinedErrors.append(err);
        }
        // noSkip applies only to Char elements with skip="0"; skip="1" instead marks the element
        // as clearing an error.
        const QByteArray skip = item.prop("skip").trimmed();
        e.noSkip = e.kind == GrammarElement::Char && skip == "0";
        e.clearsError = skip == "1";
        e.term = item.prop("term").trimmed() == "1";
        // The parent is pushed before its children are compiled, and its children are stored
        // afterwards by index. The recursive push_back calls may reallocate elements and would
        // invalidate a reference to the parent.
        const int index = int(g_.elements.size());
        g_.elements.push_back(std::move(e));
        std::vector<int> children;
        for (const TktXMLItem* child : item.items())
            children.push_back(compile(*child, false, depth + 1));
        g_.elements[index].children = std::move(children);
        return index;
    }

private:
    CompiledGrammar& g_;
};

// Computes first bytes, nullability and "may record an error when failing at its start" for
// every element by iterating to a fixed point.
void analyseLookAhead(CompiledGrammar& g) {
    using Bytes = std::bitset<256>;
    const size_t n = g.elements.size();
    Bytes all;
    all.set();
    QByteArray identChars, hexPrefix = "$", quote = "'";
    bool enabled = true;
    // Settings are scanned in order, so the last value of a repeated key wins. The defaults are
    // the "$" hex prefix and the "'" quote.
    for (const auto& [key, value] : g.settings) {
        if (key == "identchars")
            identChars = value;
        else if (key == "hexsequence")
            hexPrefix = value;
        else if (key == "stringquotes")
            quote = value;
        else if (key == "autoskip")
            enabled = false; // readers might not skip blanks: no look-ahead
    }
    // Bytes that can start a word: ASCII letters in both cases, underscore, every byte from 128
    // up, and any extra identchars.
    Bytes wordStart;
    for (int c = 'a'; c <= 'z'; ++c)
        wordStart.set(c).set(c - 32);
    wordStart.set('_');
    for (int c = 128; c < 256; ++c)
        wordStart.set(c);
    for (char c : identChars)
        wordStart.set(static_cast<unsigned char>(c));
    // Printable ASCII from 33 to 126 except digits and letters, e.g. '+', ';' and '{'.
    Bytes punctuation;
    for (int c = 33; c < 127; ++c)
        if ((c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || c >= 123)
            punctuation.set(c);

    std::vector<Bytes> first(n);
    std::vector<bool> nullable(n, false), errAtStart(n, false);
    // Tokens are fixed from the start.
    for (size_t i = 0; i < n; ++i) {
        const GrammarElement& e = g.elements[i];
        Bytes& f = first[i];
        switch (e.kind) {
        // A Char with skip="0" may start with any byte. A one-byte text starts with that byte, and
        // an empty text stands for any punctuation byte.
        case GrammarElement::Char:
            if (e.noSkip)
                f = all;
            else if (e.text.size() == 1)
                f.set(static_cast<unsigned char>(e.text[0]));
            else if (e.text.isEmpty())
                f = punctuation;
            break;
        // Keyword and ident text is lowercased, so the uppercase letter is added too: "begin"
        // starts with 'b' or 'B'. An empty text means any word start.
        case GrammarElement::Keyword:
        case GrammarElement::Ident:
            if (e.text.isEmpty()) {
                f = wordStart;
            } else {
                const unsigned char c = static_cast<unsigned char>(e.text[0]);
                f.set(c);
                if (c >= 'a' && c <= 'z')
                    f.set(c - 32);
            }
            break;
        // Digits, plus the first byte of the hex prefix, which is '$' by default.
        case GrammarElement::Number:
            for (int c = '0'; c <= '9'; ++c)
                f.set(c);
            if (!hexPrefix.isEmpty())
                f.set(static_cast<unsigned char>(hexPrefix[0]));
            break;
        // The first configured quote byte, or "'" when the setting is empty, and '#'.
        case GrammarElement::String:
            f.set(quote.isEmpty() ? '\'' : static_cast<unsigned char>(quote[0]));
            f.set('#');
            break;
        case GrammarElement::Eol:
            f.set('\n').set('\r');
            break;
        case GrammarElement::FrString:
            f = all;
            nullable[i] = true;
            break;
        default:
            break;
        }
        // A reference with no rule is treated as able to start anywhere, match empty text and
        // record an error, so it never lets a parent be skipped.
        if (e.kind == GrammarElement::Reference && e.rule < 0) {
            f = all;
            nullable[i] = errAtStart[i] = true;
        }
        if (e.hasError)
            errAtStart[i] = true;
    }

    // A run of elements evaluated in order from the same start (lead first, unless it is -1):
    // first bytes and errors up to and including the first one that cannot match empty text.
    auto prefix = [&](int lead, const std::vector<int>& items, Bytes* f, bool* isNullable,
                      bool* err) {
        *isNullable = true;
        const auto step = [&](int c) {
            *f |= first[size_t(c)];
            *err = *err || errAtStart[size_t(c)];
            return nullable[size_t(c)];
        };
        // Example: a sequence of an optional x and a Char ';' takes x's first bytes. Because the
        // optional is nullable it goes on to ';', adds ';', and stops there as not nullable.
        if (lead >= 0 && !step(lead)) {
            *isNullable = false;
            return;
        }
        for (int c : items)
            if (!step(c)) {
                *isNullable = false;
                return;
            }
    };
    // Children mostly come after their parents, so a pass from the end settles most elements
    // at once; the passes repeat until nothing changes.
    for (bool changed = true; changed;) {
        // Values only grow: bytes are only added, and nullable and errAtStart only turn from false
        // to true, so the passes end.
        changed = false;
        for (size_t i = n; i-- > 0;) {
            const GrammarElement& e = g.elements[i];
            Bytes f = first[i];
            bool isNullable = nullable[i], err = errAtStart[i];
            switch (e.kind) {
            case GrammarElement::Sequence:
            case GrammarElement::Rule:
            case GrammarElement::Loop:
                prefix(-1, e.children, &f, &isNullable, &err);
                break;
            case GrammarElement::Optional:
            // Optional parts always match empty text, but their children's first bytes and errors
            // still count.
            case GrammarElement::OptionalLoop: {
                bool ignored;
                prefix(-1, e.children, &f, &ignored, &err);
                isNullable = true;
                break;
            }
            // A switch may start with any alternative's bytes. It matches empty text when it is
            // optional, has no alternatives, or has a nullable alternative.
            case GrammarElement::Switch:
            case GrammarElement::OptionalSwitch:
                isNullable = e.kind == GrammarElement::OptionalSwitch || e.children.empty();
                for (int c : e.children) {
                    f |= first[size_t(c)];
                    err = err || errAtStart[size_t(c)];
                    isNullable = isNullable || nullable[size_t(c)];
                }
                break;
            // A resolved reference starts like its rule, followed by the reference's own children
            // when the rule can match empty text.
            case GrammarElement::Reference:
                if (e.rule >= 0)
                    prefix(e.rule, e.children, &f, &isNullable, &err);
                break;
            default:
                break;
            }
            if (f != first[i] || isNullable != nullable[i] || err != errAtStart[i]) {
                first[i] = f;
                nullable[i] = isNullable;
                errAtStart[i] = err;
                changed = true;
            }
        }
    }
    // An element is marked skippable only when it cannot match empty text and records no error
    // when failing at its start. With autoskip set, every element stays false.
    g.firstBytes = std::move(first);
    g.skippable.assign(n, false);
    if (enabled)
        for (size_t i = 0; i < n; ++i)
            g.skippable[i] = !nullable[i] && !errAtStart[i];
}

} // namespace

// The parser section is read first so that the error texts exist when rules refer to them.
std::shared_ptr<const CompiledGrammar> CompiledGrammar::compile(const QString& name,
                                                                const QByteArray& grammarText) {
    TktXMLDocument doc;
    doc.loadFromBytes(grammarText);
    auto g = std::make_shared<CompiledGrammar>();
    g->name = name;
    TktXMLItem& root = doc.root();

    // The parser section: settings, reserved words and error texts.
    TktXMLItem* parser = root.findItem("parser");
    for (const TktXMLItem* setting : parser->items()) {
        const QByteArray key = setting->name.toLower();
        if (key == "keywords") {
            for (const TktXMLItem* word : setting->items())
                g->keywords.append(word->name);
        } else if (key == "errors") {
            for (const TktXMLItem* err : setting->items())
                g->errors.insert(err->name.toLower(), err->prop("text"));
        } else if (key == "declarevars") {
            // DeclareVars is on unless its trimmed text is exactly "0".
            g->declareVars = setting->prop("text").trimmed() != "0";
        } else if (key == "trailingtext") {
            g->trailingError = setting->prop("text").toLower();
        } else {
            g->settings.append({key, setting->prop("text")});
        }
    }
    // trailingtext names an error that is resolved only after the loop, since the errors element
    // may come later in the section.
    if (!g->trailingError.isEmpty())
        g->trailingError = g->errors.value(g->trailingError, QByteArrayLiteral("Syntax error"));

    // types is copied into the grammar's own item, because doc is local and freed when compile
    // returns.
    g->types = std::make_shared<TktXMLItem>();
    g->types->assign(*root.findItem("types"));

    Compiler compiler(*g);
    // Each remaining top-level element is compiled. If two rules share a name, both are compiled,
    // but the name maps to the first.
    for (const TktXMLItem* child : root.items()) {
        const QByteArray tag = child->name.toLower();
        if (tag == "parser" || tag == "types")
            continue;
        const int index = compiler.compile(*child, true);
        if (!g->rules.contains(tag))
            g->rules.insert(tag, index);
    }
    // Resolution runs after every rule is compiled, so a reference may name a rule defined later.
    // Unknown names get rule -1 and are listed once.
    for (GrammarElement& e : g->elements) {
        if (e.kind != GrammarElement::Reference)
            continue;
        e.rule = g->rules.value(e.refName, -1);
        if (e.rule < 0 && !g->undefinedReferences.contains(e.refName))
            g->undefinedReferences.append(e.refName);
    }
    // program is the start rule, or -1 when the grammar has none.
    g->program = g->rules.value("program", -1);
    analyseLookAhead(*g);
    return g;
}

// --- Registry ---------------------------------------------------------------------------------

namespace {

struct DialectEntry {
    QString name;
    QByteArray grammar;
    std::shared_ptr<const CompiledGrammar> compiled; // built on first use
};

struct Registry {
    QMutex mutex;
    QList<DialectEntry> entries;
    bool builtinsLoaded = false;

    // Names compare case-insensitively, so "jscript" finds "JScript".
    DialectEntry* find(const QString& name) {
        for (DialectEntry& e : entries)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }

    // The four dialects shipped with the program, embedded at build time.
    void loadBuiltins() {
        // Runs once. A resource that cannot be opened is skipped, and a name already registered is
        // not replaced.
        if (builtinsLoaded)
            return;
        builtinsLoaded = true;
        const struct {
            const char* name;
            const char* file;
        } shipped[] = {
            {"ZuruzaRozuzo", ":/bw/grammars/zuruzarozuzo.xml"},
            {"V++Evevir", ":/bw/grammars/vppevevir.xml"},
            {"ZavedUvozid", ":/bw/grammars/zaveduvozid.xml"},
            {"JScript", ":/bw/grammars/jscript.xml"},
        };
        for (const auto& s : shipped) {
            QFile file(QString::fromLatin1(s.file));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString name = QString::fromLatin1(s.name);
            if (!find(name))
                entries.append({name, file.readAll(), nullptr});
        }
    }
};

// The static is constructed once. The lock covers only loading the builtins and is released on
// return, so callers can lock the non-recursive mutex again.
Registry& registry() {
    static Registry r;
    QMutexLocker lock(&r.mutex);
    r.loadBuiltins();
    return r;
}

} // namespace

QString langNotFoundMessage(const QString& name) {
    return FillMessage(message(TktMessage::SLangNotFound), name);
}

// Replacing a dialect's grammar drops its cached compilation, so the next compiledDialect call
// rebuilds it.
void addDialect(const QString& name, const QByteArray& grammarText) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (DialectEntry* e = r.find(name)) {
        e->grammar = grammarText;
        e->compiled.reset();
    } else {
        r.entries.append({name, grammarText, nullptr});
    }
}

QByteArray dialectGrammar(const QString& name) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (const DialectEntry* e = r.find(name))
        return e->grammar;
    throw Exception(langNotFoundMessage(name));
}

// Names beginning with '@' are registered but not listed.
QStringList listDialects() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    for (const DialectEntry& e : r.entries)
        if (!e.name.startsWith(QLatin1Char('@')))
            names.append(e.name);
    return names;
}

// Compilation runs without the lock, so other registry calls are not held up meanwhile. Afterwards
// the result is cached only if the entry still holds the same grammar text, so a grammar that
// addDialect replaced meanwhile is not paired with an old compilation. The caller gets the result
// either way. Two threads may compile the same dialect at once, and the later store wins.
std::shared_ptr<const CompiledGrammar> compiledDialect(const QString& name) {
    Registry& r = registry();
    QByteArray grammar;
    QString registeredName;
    {
        QMutexLocker lock(&r.mutex);
        DialectEntry* e = r.find(name);
        if (!e)
            throw Exception(langNotFoundMessage(name));
        if (e->compiled)
            return e->compiled;
        grammar = e->grammar;
        registeredName = e->name;
    }
    auto compiled = CompiledGrammar::compile(registeredName, grammar);
    QMutexLocker lock(&r.mutex);
    DialectEntry* e = r.find(name);
    if (e && e->grammar == grammar)
        e->compiled = compiled;
    return compiled;
}

} // namespace bw::script
