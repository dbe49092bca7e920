#pragma once

#include "script/TktCompileError.h"
#include "script/TktRunLineHook.h"
#include "script/TktStatement.h"
#include "script/TktVariables.h"

#include <cstddef>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QScopedValueRollback>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bw::script {

// Supplies the text of a unit: a ready syntax tree as XML, in the form the parser makes
// (onGetILUnit), or source (onGetUnit); an empty text means "not supplied".
using TktGetUnitEvent =
    std::function<void(TktScript& sender, const QString& unitName, QByteArray& unitText)>;
// Called while a program is compiled with each item a name in it resolves to (a variable, a
// function or procedure, a class, a constant, and the type of a declaration), so a host can tell
// what the program uses.
using TktNameResolvedEvent = std::function<void(const TktCustomVariable& item)>;

// The state of a script's running program: which procedure runs, and what a statement asks of
// the statements around it (stop, exit, break, continue).
struct TktRunState {
    // On the main program's script: the local scope of the procedure running now (null between
    // procedures); evaluateText looks names up from there.
    TktScript* currentScope = nullptr;
    // The script's program, or the procedure whose local scope this is, runs.
    bool active = false;
    // The script whose program runs procedures (set by runProgram, or by a host for the script
    // it runs): calls of its procedures update its currentScope.
    bool isMainProgram = false;
    // stopProgram was called: every statement list of the run returns.
    bool stopRequested = false;
    // exit (or return) ran: the procedure or program returns.
    bool exitRequested = false;
    // break or continue ran: the innermost loop ends, or goes on with its next pass.
    bool breakRequested = false;
    bool continueRequested = false;
    // The last evaluateText's text did not compile (its value is then the error message).
    bool evaluateFailed = false;

    // A run starts: no stop or exit is pending and the run is active.
    void beginRun() {
        exitRequested = stopRequested = false;
        active = true;
    }
    // A run ended, however it ended: nothing is pending and the run is no longer active.
    void endRun() {
        exitRequested = stopRequested = active = false;
        breakRequested = continueRequested = false;
    }
};

// A script: source text and dialect, a table of named items, and the compiled main statement
// list, run by walking the tree. Procedures own a local TktScript each, whose parent is the
// script that declares them; the parent links form the scope chain.
class TktScript {
public:
    // registrar: what the items added to this script record as their registrar outside any
    // RegistrarScope (a procedure's local scope belongs to the compiled program).
    explicit TktScript(TktScript* parentScope = nullptr, const void* registrar = nullptr);
    ~TktScript();
    TktScript(const TktScript&) = delete;
    TktScript& operator=(const TktScript&) = delete;

    // Source (code page 936) and dialect.
    QByteArray text;
    QString syntaxType = QStringLiteral("ZuruzaRozuzo");

    TktGetUnitEvent onGetILUnit;
    TktGetUnitEvent onGetUnit;
    TktRunLineHook onRunLine;
    TktGetVariableValueEvent onGetVarValue;
    TktNameResolvedEvent onNameResolved;

    // Named items. The table owns what is added with addNamedItem; names compare without
    // regard to ASCII case, and of equal names the one added last is found first. An item
    // records the script's registrar(), or the registrar given, as the owner that registered it.
    template <class T> T* addNamedItem(const QByteArray& name, std::unique_ptr<T> item) {
        return addNamedItem(name, std::move(item), registrar_);
    }
    template <class T>
    T* addNamedItem(const QByteArray& name, std::unique_ptr<T> item, const void* registrar) {
        T* raw = item.get();
        adopt(name, std::unique_ptr<TktCustomVariable>(item.release()), registrar);
        return raw;
    }
    // Adds an item that something else owns (a procedure's parameters in its local scope).
    void addNamedReference(const QByteArray& name, TktCustomVariable* item);
    int itemCount() const { return int(order_.size()); }
    TktCustomVariable* itemAt(int index) const { return order_[index]; }
    // Removes an item from the table and hands it over; null (and removed only) when the
    // table does not own it.
    template <class T> std::unique_ptr<T> takeNamedItem(T* item) {
        return std::unique_ptr<T>(static_cast<T*>(release(item).release()));
    }
    TktCustomVariable* findOwnName(QByteArrayView name) const;
    TktCustomVariable* findName(QByteArrayView name) const;
    // Frees the items that compiling added (host registrations stay), the statements
    // and the code lines; clears the error.
    void clearProgram();
    // Frees the items whose registrar is owner. The compiled program goes with them when
    // anything was freed (it may refer to them), and always for tktProgramRegistrar, which
    // then clears the program as clearProgram does but keeps the compile error readable.
    // resetOwnedItems always empties the program.
    void removeOwnedItems(const void* owner);
    void resetOwnedItems(const void* owner);

    // Registration.
    void registerTypeName(const QByteArray& name, TktVarType type);
    TktCustomVariable* registerConstant(const QByteArray& name, const QByteArray& typeName,
                                        const ScriptValue& value);
    void registerEnumeration(const QByteArray& typeName, const QByteArray& names);
    void registerFlagSet(const QByteArray& typeName, const QByteArray& names);
    // Registers a host function from a declaration string such as
    // "function Copy(S: String; Index, Count: Integer): String". Throws Exception when the
    // declaration cannot be read.
    TktMethodHelper* registerFunction(const QByteArray& declaration, TktFunctionCallback callback,
                                      const QString& category = QString(),
                                      const QString& description = QString());
    // The host function such a declaration describes, without adding it to the script (the
    // declaration's types and default constants are looked up here). Throws as registerFunction.
    std::unique_ptr<TktMethodHelper>
    readFunctionDeclaration(const QByteArray& declaration, TktFunctionCallback callback,
                            const QString& category = QString(),
                            const QString& description = QString()) const;
    TktCustomVariable* registerVariable(const QByteArray& name, const QByteArray& typeName,
                                        const ScriptValue& value);
    // The static type of a type name (after registered type names), or nullopt.
    std::optional<std::pair<TktVarType, QByteArray>> lookupType(QByteArrayView name) const;

    // Running.
    // Compiles the text; false on an error, which compileError() then gives.
    bool compileProgram();
    // The first error of the last compile; empty after one that succeeded and after
    // clearProgram.
    const TktCompileError& compileError() const { return compileError_; }
    void runProgram();
    ScriptValue evaluateText(const QByteArray& text);
    // Calls a procedure or function of this script; Null when the name is not one.
    ScriptValue callScriptFunction(const QByteArray& name, const QList<ScriptValue>& args);
    // As callScriptFunction; afterwards args holds the parameters' values (by-reference
    // results).
    ScriptValue callScriptFunctionVar(const QByteArray& name, QList<ScriptValue>& args);
    void setScriptVariable(const QByteArray& name, const ScriptValue& value);
    void stopProgram();
    // Calls the run-line hook of the first script up the scope chain that has one (inline: it
    // runs before every statement).
    void reportLine(const QString& unitName, const QByteArray& place) {
        if (TktRunLineHook::anySet()) [[unlikely]]
            callRunLineHook(unitName, place);
    }
    bool isCodeLine(const QString& unitName, int line) const;
    void addCodeLine(const QString& unitName, int line) { codeLines_[unitName].insert(line); }
    // Splits "line:column"; the empty text gives (0, 0); another form raises ConvertError.
    struct Place {
        int column = 0;
        int line = 0;
    };
    static Place parsePlace(const QByteArray& place);

    // The outermost script of the scope chain.
    TktScript* rootScript() {
        TktScript* s = this;
        while (s->parentScope)
            s = s->parentScope;
        return s;
    }
    TktStatement& mainStatement() { return *main_; }
    const std::vector<TktProcVariable*>& procedures() const { return procedures_; }
    void addProcedure(TktProcVariable* proc) { procedures_.push_back(proc); }

    // The running program's state; the statements that run signal each other through it.
    TktRunState& runState() { return run_; }
    const TktRunState& runState() const { return run_; }

    // What the items registered now record as their registrar: the innermost RegistrarScope's
    // owner, or the script's own registrar.
    const void* registrar() const { return registrar_; }
    // While it lives, what is registered on the script (named items, and host classes with
    // their members) records owner as its registrar, so that removeOwnedItems(owner) takes it
    // away again. Scopes nest; the registrar before comes back when one ends, also by an
    // exception.
    class RegistrarScope {
    public:
        RegistrarScope(TktScript& script, const void* owner)
            : rollback_(script.registrar_, owner) {}

    private:
        QScopedValueRollback<const void*> rollback_;
    };

    // The enclosing script in the scope chain (names not found here are looked up there).
    TktScript* parentScope = nullptr;
    // Folders searched for included units; an empty entry is the current folder.
    QStringList unitSearchPath{QString()};
    // Bytes 128..255 are identifier characters (Chinese names).
    bool highCharIdentifiers = false;
    // A member that a class does not declare is looked up in the running object's class.
    bool classLateBinding = false;

    // Deepest nesting of script calls before "Stack overflow" is raised; raised sooner when the
    // thread's native stack runs low.
    static constexpr int maxCallDepth = 3000;
    // Longest string an operation may build before "String too long" is raised.
    static constexpr qsizetype maxStringLength = 512 * 1024 * 1024;

    // Marks the script tree busy while it compiles, runs or runs one of its procedures. What is
    // removed from it meanwhile (registrations, the compiled program, from a host callback or a
    // handler) leaves the name tables at once but is freed only when the outermost scope ends:
    // the statements and items still on the stack must stay valid until they return.
    class BusyScope {
    public:
        explicit BusyScope(TktScript& script) : root_(*script.rootScript()) { ++root_.busy_; }
        // For a caller that has walked to the root already.
        enum RootGiven { Root };
        BusyScope(TktScript& root, RootGiven) : root_(root) {
            Q_ASSERT(!root.parentScope);
            ++root_.busy_;
        }
        ~BusyScope() {
            if (--root_.busy_ == 0 && root_.hasRetired())
                root_.freeRetired();
        }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        TktScript& root_;
    };

private:
    void adopt(const QByteArray& name, std::unique_ptr<TktCustomVariable> item,
               const void* registrar);
    std::unique_ptr<TktCustomVariable> release(TktCustomVariable* item);
    void callRunLineHook(const QString& unitName, const QByteArray& place);
    void registerBaseTypes();
    void forget(TktCustomVariable* item);
    // Frees the items whose registrar is owner; whether there were any.
    bool freeItemsOf(const void* owner);
    // Frees the statements and the items compiling added.
    void dropProgram();
    // Frees what was removed while the script was busy.
    void freeRetired();
    bool hasRetired() const { return !retiredStatements_.empty() || !retiredItems_.empty(); }

    std::vector<std::unique_ptr<TktCustomVariable>> owned_;
    std::vector<TktCustomVariable*> order_;
    QHash<QByteArray, std::vector<TktCustomVariable*>> names_;
    std::unique_ptr<TktStatement> main_;
    TktCompileError compileError_;
    TktRunState run_;
    const void* registrar_ = nullptr;
    std::vector<TktProcVariable*> procedures_;
    QHash<QString, QSet<int>> codeLines_;
    // How often the program was dropped: a compile that sees it dropped under it (a host
    // function called for a constant removed registrations) fails.
    unsigned programDrops_ = 0;
    // On the root script: the busy scopes open, and what was removed while any was.
    int busy_ = 0;
    std::vector<std::unique_ptr<TktStatement>> retiredStatements_;
    std::vector<std::unique_ptr<TktCustomVariable>> retiredItems_;
};

// Here, where the run state is known: loops, branches and procedure bodies run through it.
[[gnu::always_inline]] inline void TktStatement::runBody() {
    if (items.size() != 1)
        runItems();
    else if (!script->runState().stopRequested)
        items.front()->run();
}

// Calls a procedure of a script from the host (events, callScriptFunction): extra values are
// ignored, missing ones take their defaults or Null. With results, afterwards it holds the
// parameters' values (the by-reference results).
ScriptValue callProcedure(TktProcVariable& proc, const QList<ScriptValue>& args,
                          QList<ScriptValue>* results = nullptr);

// Marks items registered by the engine itself (base types and constants): clearProgram keeps
// them.
extern const char* const tktBaseRegistrar;
// Marks the items a compile adds (variables, constants, procedures): clearProgram frees them.
extern const char* const tktProgramRegistrar;

} // namespace bw::script
