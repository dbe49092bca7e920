#pragma once

#include "core/Error.h"
#include "core/ScriptValue.h"

#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>

namespace bw::script {
class TktScript;
class TktProcVariable;
} // namespace bw::script

namespace bw::report {

// The error Calc raises. It already carries the object's name and is already in the report's
// Errors, so a Calc around it (a variable evaluated inside an expression) passes it on as it is.
class TbwkCalcError : public bw::Exception {
public:
    using bw::Exception::Exception;
};

// A hash of expression texts that is cheap for the short texts reports hold (FNV-1a over the
// UTF-16 code units); the tables looked up at every evaluation use it.
struct TbwkTextHash {
    size_t operator()(const QString& text) const noexcept {
        uint64_t h = 14695981039346656037ull;
        for (const QChar c : text)
            h = (h ^ c.unicode()) * 1099511628211ull;
        return size_t(h);
    }
};

// The compiled expressions of one report. Every new expression text becomes one more function
// ("bwtf0", "bwtf1", ...) of a single program in the cache's own script, compiled once in the
// report's dialect and called again each time the same text is evaluated. The cache script's
// parent scope is the evaluating script, so the functions see the report's objects, variables
// and functions.
//
// Texts are keyed exactly: 'a' and 'A' are different expressions. Only functions compiled against
// the report's own script are kept: the items of another script (a dialog page's) are bound into
// its functions, and that script may be gone by the next evaluation, so its expressions compile
// for each evaluation and are dropped afterwards.
class TbwkExpressionCache {
public:
    // mainScript: the report's script, whose main-program flag is cleared while a function runs
    // (so a call of a cached function does not count as the running procedure of the script).
    explicit TbwkExpressionCache(bw::script::TktScript& mainScript);
    ~TbwkExpressionCache();
    TbwkExpressionCache(const TbwkExpressionCache&) = delete;
    TbwkExpressionCache& operator=(const TbwkExpressionCache&) = delete;

    // The dialect new expressions compile in (the report's ScriptLanguage).
    const QString& Language() const { return language_; }
    void SetLanguage(const QString& language) { language_ = language; }

    // Evaluates text with script as the scope of its names. A text that does not compile, or
    // whose function raises an error, gives Null and sets errorText (empty on success). Errors
    // of type TbwkCalcError (a nested Calc that already reported itself) pass through.
    ScriptValue Evaluate(const QString& text, bw::script::TktScript& script, QString& errorText);

    // Forgets every expression and empties the cache script's program.
    void Clear();
    int Count() const { return int(functions_.size()); }
    // The name of the function compiled for text ("bwtf0"), empty when text is not cached.
    QByteArray FunctionName(const QString& text) const;

    // The one-function program of expression text in a dialect, as the cache compiles it.
    static QByteArray WrapperText(const QString& language, int number, const QByteArray& text);

private:
    struct Entry {
        QByteArray name;
        bw::script::TktProcVariable* function = nullptr;
    };
    // Compiles text as the next function; keep adds it to the list (and the number advances).
    std::optional<Entry> compile(const QString& text, bool keep, QString& errorText);

    bw::script::TktScript& mainScript_;
    std::unique_ptr<bw::script::TktScript> script_;
    QString language_ = QStringLiteral("ZuruzaRozuzo");
    std::unordered_map<QString, Entry, TbwkTextHash> functions_;
    int nextNumber_ = 0;
    // How often the cache was cleared: a call that cleared it must not free its function again.
    int clears_ = 0;
};

} // namespace bw::report
