#include "script/grammar/Grammar.h"

#include "core/Error.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace bw::script {

namespace {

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

    int compile(const TktXMLItem& item, bool isRule) {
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
        const bool tokenKind = e.kind <= GrammarElement::String;
        e.text = tokenKind ? text.toLower() : text;
        e.node = item.prop("node");
        e.add = item.prop("add");
        e.hasAddText = item.hasProp("addtext");
        e.addText = item.prop("addtext");
        if (item.hasProp("err")) {
            const QByteArray err = item.prop("err").toLower();
            e.hasError = !err.isEmpty();
            e.error = g_.errors.value(err, QByteArrayLiteral("Syntax error"));
            if (e.hasError && !g_.errors.contains(err) && !g_.undefinedErrors.contains(err))
                g_.undefinedErrors.append(err);
        }
        const QByteArray skip = item.prop("skip").trimmed();
        e.noSkip = e.kind == GrammarElement::Char && skip == "0";
        e.clearsError = skip == "1";
        e.term = item.prop("term").trimmed() == "1";
        const int index = int(g_.elements.size());
        g_.elements.push_back(std::move(e));
        std::vector<int> children;
        for (const TktXMLItem* child : item.items())
            children.push_back(compile(*child, false));
        g_.elements[index].children = std::move(children);
        return index;
    }

private:
    CompiledGrammar& g_;
};

} // namespace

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
            g->declareVars = setting->prop("text").trimmed() != "0";
        } else if (key == "trailingtext") {
            g->trailingError = setting->prop("text").toLower();
        } else {
            g->settings.append({key, setting->prop("text")});
        }
    }
    if (!g->trailingError.isEmpty())
        g->trailingError = g->errors.value(g->trailingError, QByteArrayLiteral("Syntax error"));

    g->types = std::make_shared<TktXMLItem>();
    g->types->assign(*root.findItem("types"));

    Compiler compiler(*g);
    for (const TktXMLItem* child : root.items()) {
        const QByteArray tag = child->name.toLower();
        if (tag == "parser" || tag == "types")
            continue;
        const int index = compiler.compile(*child, true);
        if (!g->rules.contains(tag))
            g->rules.insert(tag, index);
    }
    for (GrammarElement& e : g->elements) {
        if (e.kind != GrammarElement::Reference)
            continue;
        e.rule = g->rules.value(e.refName, -1);
        if (e.rule < 0 && !g->undefinedReferences.contains(e.refName))
            g->undefinedReferences.append(e.refName);
    }
    g->program = g->rules.value("program", -1);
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

    DialectEntry* find(const QString& name) {
        for (DialectEntry& e : entries)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }

    // The four dialects shipped with the program, embedded at build time.
    void loadBuiltins() {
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

Registry& registry() {
    static Registry r;
    QMutexLocker lock(&r.mutex);
    r.loadBuiltins();
    return r;
}

} // namespace

QString langNotFoundMessage(const QString& name) {
    return QStringLiteral("Language '%1' not found").arg(name);
}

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

QStringList listDialects() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    for (const DialectEntry& e : r.entries)
        if (!e.name.startsWith(QLatin1Char('@')))
            names.append(e.name);
    return names;
}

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
