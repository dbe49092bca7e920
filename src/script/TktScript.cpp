/*
 * Keeps a script scope's named items and compiled program, and runs compiling, running and calls
 * from host code. Items are owned by owned_ in creation order and listed in order_. names_ finds
 * them by upper-case name; the newest item under a name wins, and findName also climbs
 * parentScope. Each item records the registrar it was added under, so one registrar's items can be
 * freed together, and freeing items the program may refer to also drops the compiled program.
 * While the root's busy_ count is above zero, dropped statements and items are parked in retired
 * lists rather than freed. compileProgram watches programDrops_ to detect a drop during a build.
 */
#include "script/TktScript.h"

#include "core/TextCodec.h"
#include "script/TktILParser.h"
#include "script/TktMessages.h"
#include "script/TktProgramBuilder.h"

#include <QScopeGuard>

#include <algorithm>

namespace bw::script {

// Registrars are compared by address (registrar == owner), not by text.
const char* const tktBaseRegistrar = "engine";
const char* const tktProgramRegistrar = "program";

TktScript::TktScript(TktScript* parent, const void* registrar)
    : parentScope(parent), main_(new TktStatement(this)), registrar_(registrar) {
    // Only a root scope registers the base types; child scopes reach them through findName's climb
    // up parentScope.
    if (!parent)
        registerBaseTypes();
}

TktScript::~TktScript() {
    // Parked items go first, then the main statement, before the items its statements may refer
    // to.
    freeRetired();
    main_.reset();
    names_.clear();
    order_.clear();
    // Items may refer to each other (a procedure's result, an array's helper): free them in
    // reverse order of creation.
    while (!owned_.empty())
        owned_.pop_back();
}

void TktScript::registerBaseTypes() {
    const RegistrarScope registering(*this, tktBaseRegistrar);
    using T = TktVarType;
    const std::pair<const char*, T> types[] = {
        {"Integer", T::fvtInt}, {"Boolean", T::fvtBool},      {"Extended", T::fvtFloat},
        {"Char", T::fvtChar},   {"String", T::fvtString},     {"Variant", T::fvtVariant},
        {"Array", T::fvtArray}, {"Double", T::fvtFloat},      {"Single", T::fvtFloat},
        {"Real", T::fvtFloat},  {"Currency", T::fvtFloat},    {"TDateTime", T::fvtFloat},
        {"Byte", T::fvtInt},    {"Word", T::fvtInt},          {"Cardinal", T::fvtInt},
        {"LongInt", T::fvtInt}, {"SmallInt", T::fvtInt},      {"ShortInt", T::fvtInt},
        {"Int64", T::fvtInt},   {"WideString", T::fvtString}, {"AnsiString", T::fvtString},
    };
    // registerTypeName skips names this scope already has, and each alias becomes its own item:
    // "Double" keeps "Double" as its type text while sharing fvtFloat.
    for (const auto& [name, type] : types)
        registerTypeName(name, type);
    registerConstant("True", "Boolean", ScriptValue(true));
    registerConstant("False", "Boolean", ScriptValue(false));
    registerConstant("Null", "Variant", ScriptValue::null());
    // nil is the integer 0 with type text Variant.
    registerConstant("nil", "Variant", ScriptValue(int32_t(0)));
    // Set by try ... except before its handler runs.
    registerVariable("ExceptionClassName", "String", ScriptValue(QByteArray()));
    registerVariable("ExceptionMessage", "String", ScriptValue(QByteArray()));
}

void TktScript::adopt(const QByteArray& name, std::unique_ptr<TktCustomVariable> item,
                      const void* registrar) {
    TktCustomVariable* raw = item.get();
    // An item that already has a name keeps it, so an item can be listed under a name other than
    // its own.
    if (raw->itemName.isEmpty())
        raw->setName(name);
    raw->registrar = registrar;
    owned_.push_back(std::move(item));
    addNamedReference(name, raw);
}

void TktScript::addNamedReference(const QByteArray& name, TktCustomVariable* item) {
    order_.push_back(item);
    // An unnamed item stays in order_ but cannot be found by name. A repeated name stacks in
    // names_, and lookups take the back, which is the newest.
    if (name.isEmpty())
        return;
    // Most items are added under their own name, whose upper-case form they keep already.
    names_[name == item->itemName ? item->itemUpperName : upperName(name)].push_back(item);
}

// Removes the item from every list without freeing it; the owner, if any, still holds it.
void TktScript::forget(TktCustomVariable* item) {
    order_.erase(std::remove(order_.begin(), order_.end(), item), order_.end());
    for (auto it = names_.begin(); it != names_.end();) {
        auto& v = it.value();
        v.erase(std::remove(v.begin(), v.end(), item), v.end());
        // A name whose list becomes empty loses its key, so lookups never see an empty entry for a
        // removed name.
        it = v.empty() ? names_.erase(it) : std::next(it);
    }
    procedures_.erase(std::remove(procedures_.begin(), procedures_.end(), item), procedures_.end());
}

// Hands ownership to the caller; an item the scope does not own is still forgotten, and nullptr
// comes back.
std::unique_ptr<TktCustomVariable> TktScript::release(TktCustomVariable* item) {
    forget(item);
    const auto it = std::find_if(owned_.begin(), owned_.end(),
                                 [item](const auto& owned) { return owned.get() == item; });
    if (it == owned_.end())
        return nullptr;
    std::unique_ptr<TktCustomVariable> taken = std::move(*it);
    owned_.erase(it);
    return taken;
}

namespace {

// The table key of a name: its upper-case form, in a buffer of the caller's for the usual short
// names (lookups run for every name of every program compiled and every item registered).
class NameKey {
public:
    // Only ASCII a..z change case in the buffer. Names longer than 64 bytes go through upperName
    // into their own allocation.
    explicit NameKey(QByteArrayView name) {
        if (name.size() > qsizetype(sizeof(buffer_))) {
            key_ = upperName(name);
            return;
        }
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char c = name[i];
            buffer_[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
        // key_ points into buffer_ without copying, which is why NameKey cannot be copied: a
        // copy's key would point into the other object's buffer.
        key_ = QByteArray::fromRawData(buffer_, name.size());
    }
    NameKey(const NameKey&) = delete;
    NameKey& operator=(const NameKey&) = delete;
    const QByteArray& key() const { return key_; }

private:
    char buffer_[64];
    QByteArray key_;
};

} // namespace

// Searches this scope only, unlike findName.
TktCustomVariable* TktScript::findOwnName(QByteArrayView name) const {
    const NameKey key(name);
    const auto it = names_.constFind(key.key());
    if (it == names_.cend() || it->empty())
        return nullptr;
    return it->back();
}

TktCustomVariable* TktScript::findName(QByteArrayView name) const {
    const NameKey key(name);
    // The nearest scope wins, so a local name hides a parent's item of the same name.
    for (const TktScript* s = this; s; s = s->parentScope) {
        const auto it = s->names_.constFind(key.key());
        if (it != s->names_.cend() && !it->empty())
            return it->back();
    }
    return nullptr;
}

// The owner's items are removed from lookup at once. Erasing an item frees it, unless the root is
// busy, in which case it is first moved to the root's retired list. Returns whether any item
// matched.
bool TktScript::freeItemsOf(const void* owner) {
    bool any = false;
    TktScript* root = rootScript();
    for (auto it = owned_.begin(); it != owned_.end();) {
        if ((*it)->registrar == owner) {
            forget(it->get());
            if (root->busy_ > 0)
                root->retiredItems_.push_back(std::move(*it));
            it = owned_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

// A fresh empty main statement replaces the old one before the program's items go. The old
// statement is parked only while the root is busy; otherwise the assignment frees it.
void TktScript::dropProgram() {
    TktScript* root = rootScript();
    if (root->busy_ > 0)
        root->retiredStatements_.push_back(std::move(main_));
    main_ = std::make_unique<TktStatement>(this);
    // compileProgram compares this count before and after a build to detect a drop during the
    // build.
    ++programDrops_;
    codeLines_.clear();
    freeItemsOf(tktProgramRegistrar);
}

void TktScript::freeRetired() {
    // Moved out first: freeing may run host code (an object the script made is deleted) that
    // removes more.
    while (!retiredStatements_.empty() || !retiredItems_.empty()) {
        auto statements = std::move(retiredStatements_);
        auto items = std::move(retiredItems_);
        retiredStatements_.clear();
        retiredItems_.clear();
        // Statements are freed before items because they may refer to the items.
        statements.clear();
        // Items may refer to each other: the newest first, as the destructor frees them.
        while (!items.empty())
            items.pop_back();
    }
}

void TktScript::removeOwnedItems(const void* owner) {
    // The compiled program may refer to what goes: it goes too, and the script must be
    // compiled again before it runs.
    if (owner == tktProgramRegistrar || freeItemsOf(owner))
        dropProgram();
}

// Always drops the program, even when the owner has no items; for the program registrar the second
// call finds nothing left.
void TktScript::resetOwnedItems(const void* owner) {
    dropProgram();
    freeItemsOf(owner);
}

void TktScript::clearProgram() {
    dropProgram();
    compileError_ = TktCompileError();
}

void TktScript::registerTypeName(const QByteArray& name, TktVarType type) {
    // The first registration in this scope wins, and a name held by any item, not only a type,
    // blocks it.
    if (findOwnName(name))
        return;
    auto t = std::make_unique<TktTypeVariable>();
    t->valueType = type;
    t->typeText = name;
    t->readOnly = true;
    addNamedItem(name, std::move(t));
}

// The search climbs parent scopes. A type item gives its enum type text for enumerations and its
// own name otherwise; a non-type item counts as an enumeration type when its type text is its own
// name.
std::optional<std::pair<TktVarType, QByteArray>> TktScript::lookupType(QByteArrayView name) const {
    TktCustomVariable* item = findName(name);
    if (auto* t = dynamic_cast<TktTypeVariable*>(item))
        return std::make_pair(t->valueType,
                              t->valueType == TktVarType::fvtEnum ? t->typeText : t->itemName);
    if (item && item->valueType == TktVarType::fvtEnum && item->typeText == item->itemName)
        return std::make_pair(TktVarType::fvtEnum, item->typeText);
    return std::nullopt;
}

TktCustomVariable* TktScript::registerConstant(const QByteArray& name, const QByteArray& typeName,
                                               const ScriptValue& value) {
    // An existing item of that name in this scope comes back unchanged; value is not written to
    // it.
    if (TktCustomVariable* existing = findOwnName(name))
        return existing;
    auto v = std::make_unique<TktVariable>();
    const auto type = lookupType(typeName);
    // An unknown type name gives a Variant whose type text is the name as given.
    v->valueType = type ? type->first : TktVarType::fvtVariant;
    v->typeText = type ? type->second : typeName;
    v->storedValue = value;
    v->readOnly = true;
    return addNamedItem(name, std::move(v));
}

namespace {

// Blank and whitespace-only names are dropped: " a, ,b" gives a and b.
QList<QByteArray> splitNames(const QByteArray& names) {
    QList<QByteArray> out;
    for (const QByteArray& n : names.split(','))
        if (!n.trimmed().isEmpty())
            out.append(n.trimmed());
    return out;
}

} // namespace

// The type item and each named value are added without checking for existing names, so repeats
// stack and the newest wins lookups. Values count from 0 in order: "Red,Green" gives Red 0 and
// Green 1.
void TktScript::registerEnumeration(const QByteArray& typeName, const QByteArray& names) {
    auto type = std::make_unique<TktTypeVariable>();
    type->valueType = TktVarType::fvtEnum;
    type->typeText = typeName;
    type->readOnly = true;
    addNamedItem(typeName, std::move(type));
    int32_t value = 0;
    for (const QByteArray& n : splitNames(names)) {
        auto v = std::make_unique<TktVariable>();
        v->valueType = TktVarType::fvtEnum;
        v->typeText = typeName;
        v->storedValue = ScriptValue(value++);
        v->readOnly = true;
        addNamedItem(n, std::move(v));
    }
}

void TktScript::registerFlagSet(const QByteArray& typeName, const QByteArray& names) {
    // Registers the flag type with no names of its own, then numbers the flags in powers of two:
    // 1, 2, 4, and so on.
    registerEnumeration(typeName, QByteArray());
    int64_t value = 1;
    for (const QByteArray& n : splitNames(names)) {
        auto v = std::make_unique<TktVariable>();
        v->valueType = TktVarType::fvtEnum;
        v->typeText = typeName;
        // The 32nd flag's value, 2^31, is above INT32_MAX, so it and later flags are stored as
        // int64.
        v->storedValue = value <= INT32_MAX ? ScriptValue(int32_t(value)) : ScriptValue(value);
        v->readOnly = true;
        addNamedItem(n, std::move(v));
        value *= 2;
    }
}

TktCustomVariable* TktScript::registerVariable(const QByteArray& name, const QByteArray& typeName,
                                               const ScriptValue& value) {
    // As with constants, an existing item of this scope is returned and value is ignored.
    if (TktCustomVariable* existing = findOwnName(name))
        return existing;
    const auto type = lookupType(typeName);
    const TktVarType t = type ? type->first : TktVarType::fvtVariant;
    std::unique_ptr<TktVariable> v = makeTypedVariable(t);
    v->valueType = t;
    v->typeText = type ? type->second : typeName;
    v->storedValue = value;
    v->onGetVarValue = &onGetVarValue;
    return addNamedItem(name, std::move(v));
}

bool TktScript::compileProgram() {
    const BusyScope busy(*this);
    compileError_ = TktCompileError();
    TktCompileContext context;
    context.highCharIdentifiers = highCharIdentifiers;
    context.unitSearchPath = unitSearchPath;
    // A unit the host leaves empty counts as not found.
    if (onGetUnit)
        context.getUnit = [this](const QString& unit) -> std::optional<QByteArray> {
            QByteArray unitText;
            onGetUnit(*this, unit, unitText);
            if (unitText.isEmpty())
                return std::nullopt;
            return unitText;
        };
    TktILParser parser(context);
    try {
        parser.loadDialect(syntaxType);
        // Parse errors come back through context.error; exceptions thrown while loading the
        // dialect or parsing become the compile error.
        if (!parser.makeSyntaxTree(text)) {
            compileError_ = context.error;
            return false;
        }
    } catch (const FileError&) {
        throw;
    } catch (const Exception& e) {
        compileError_ = TktCompileError(e.message());
        return false;
    }
    const unsigned drops = programDrops_;
    const auto declarations = parser.declareVars() ? TktProgramBuilder::Declarations::Required
                                                   : TktProgramBuilder::Declarations::Optional;
    TktProgramBuilder builder(*this, declarations, parser.dialect(), &context.unitSources);
    TktCompileError error = builder.buildProgram(parser.syntaxTree().root());
    // Host code called during the build may have dropped the program. That build is discarded, and
    // the error keeps the builder's place and unit.
    if (programDrops_ != drops) {
        // What was built before the drop refers to removed items: none of it may run.
        dropProgram();
        compileError_ = TktCompileError(
            QStringLiteral("The script's registrations changed while it was compiled"),
            error.place(), error.unitName());
        return false;
    }
    compileError_ = std::move(error);
    return compileError_.isEmpty();
}

void TktScript::runProgram() {
    const BusyScope busy(*this);
    // The run is ended and currentScope cleared even when a statement throws.
    const auto endRun = qScopeGuard([this] {
        run_.endRun();
        run_.currentScope = nullptr;
    });
    run_.beginRun();
    run_.isMainProgram = true;
    main_->runItems();
}

// Both the return value and the results are read from proc after readValue returns.
ScriptValue callProcedure(TktProcVariable& proc, const QList<ScriptValue>& args,
                          QList<ScriptValue>* results) {
    // The parameters are read after the call: the procedure must outlive a program dropped
    // while it ran.
    const TktScript::BusyScope busy(*proc.localScope);
    // A call made while the procedure runs gives the running activation its locals back.
    const bool recursive = proc.callActive;
    TktProcVariable::SavedLocals saved;
    // Only a nested call saves the running activation's locals; the guard puts them back on every
    // exit, including an exception.
    if (recursive)
        proc.saveLocals(saved);
    const auto restoreLocals = qScopeGuard([&] {
        if (recursive)
            proc.restoreLocals(saved);
    });
    proc.storeArguments(args);
    ScriptValue result = proc.readValue();
    if (results) {
        results->clear();
        // results receives each parameter's stored value after the call, in params order.
        for (const auto& p : proc.params)
            results->append(p->storedValue);
    }
    return result;
}

ScriptValue TktScript::callScriptFunction(const QByteArray& name, const QList<ScriptValue>& args) {
    // Only this scope is searched. A missing name, or one that is not a procedure, gives null
    // rather than an error.
    auto* proc = dynamic_cast<TktProcVariable*>(findOwnName(name));
    if (!proc)
        return ScriptValue::null();
    return callProcedure(*proc, args, nullptr);
}

ScriptValue TktScript::callScriptFunctionVar(const QByteArray& name, QList<ScriptValue>& args) {
    auto* proc = dynamic_cast<TktProcVariable*>(findOwnName(name));
    if (!proc)
        return ScriptValue::null();
    // args doubles as the output: it is cleared and refilled with the parameters' values after the
    // call.
    return callProcedure(*proc, args, &args);
}

void TktScript::setScriptVariable(const QByteArray& name, const ScriptValue& value) {
    // An item found in any enclosing scope is written in place; only when no scope has the name is
    // a new variable added here.
    if (TktCustomVariable* item = findName(name)) {
        item->writeValue(value);
        return;
    }
    auto v = std::make_unique<TktVariable>();
    v->storedValue = value;
    v->onGetVarValue = &onGetVarValue;
    addNamedItem(name, std::move(v));
}

void TktScript::stopProgram() {
    run_.exitRequested = run_.stopRequested = true;
    // Each procedure's local scope is stopped too, and its own procedures in turn.
    for (TktProcVariable* proc : procedures_)
        proc->localScope->stopProgram();
}

void TktScript::callRunLineHook(const QString& unitName, const QByteArray& place) {
    // Only the nearest scope with a hook is called, and the sender passed is always this scope,
    // not the scope that owns the hook.
    for (TktScript* s = this; s; s = s->parentScope)
        if (s->onRunLine) {
            s->onRunLine(*this, unitName, place);
            return;
        }
}

bool TktScript::isCodeLine(const QString& unitName, int line) const {
    const auto it = codeLines_.constFind(unitName);
    return it != codeLines_.cend() && it->contains(line);
}

TktScript::Place TktScript::parsePlace(const QByteArray& place) {
    if (place.isEmpty())
        return {};
    const qsizetype colon = place.indexOf(':');
    bool okLine = false, okColumn = false;
    const int line = colon < 0 ? 0 : place.left(colon).toInt(&okLine);
    const int column = colon < 0 ? 0 : place.mid(colon + 1).toInt(&okColumn);
    if (!okLine || !okColumn)
        throw ConvertError(
            QStringLiteral("'%1' is not a valid place").arg(QString::fromLatin1(place)));
    return {column, line};
}

ScriptValue TktScript::evaluateText(const QByteArray& expression) {
    run_.evaluateFailed = false;
    // The temporary scope hangs under the running scope, so the expression can see that scope's
    // locals through findName.
    TktScript* parent = run_.currentScope ? run_.currentScope : this;
    TktScript temp(parent);
    temp.syntaxType = syntaxType;
    temp.onGetVarValue = onGetVarValue;
    temp.highCharIdentifiers = highCharIdentifiers;
    const QString dialect = syntaxType.toLower();
    if (dialect == QLatin1String("v++evevir"))
        temp.text = "Variant ktEvaluateFUNC() { return " + expression + "; } {}";
    else if (dialect == QLatin1String("zaveduvozid"))
        temp.text = "function ktEvaluateFUNC\r\nreturn " + expression + "\r\nend function";
    else if (dialect == QLatin1String("jscript"))
        temp.text = "function ktEvaluateFUNC() { return (" + expression + "); }";
    else
        temp.text =
            "function ktEvaluateFUNC: Variant; begin Result := " + expression + " end; begin end.";
    // This script's hook stays off until evaluateText returns, for the call as well as the
    // compile.
    const QScopedValueRollback<TktRunLineHook> noRunLineHook(onRunLine, nullptr);
    if (!temp.compileProgram()) {
        run_.evaluateFailed = true;
        // A compile failure returns the error text as the value; evaluateFailed tells it apart
        // from a real result.
        return ScriptValue(codec::encode936(temp.compileError().text()));
    }
    return temp.callScriptFunction("ktEvaluateFUNC", {});
}

} // namespace bw::script
