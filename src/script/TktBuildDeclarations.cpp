// The program builder's declarations: procedures and their parameters, variables, constants,
// included units and type names.

#include "script/TktBuildSupport.h"
#include "script/TktMessages.h"
#include "script/TktProgramBuilder.h"

#include <QList>

#include <algorithm>

namespace bw::script {

using build::child;
using build::nameText;
using T = TktVarType;

void TktProgramBuilder::declareProcedures(const TktXMLItem& node, TktScript& target) {
    // Procedures inside compound statements are found by recursion; every other node is ignored
    // here. This pass only declares; buildProcedureBody compiles the bodies.
    for (const TktXMLItem* c : node.items()) {
        if (c->name == "procedure" || c->name == "function")
            declareProcedure(*c, target);
        else if (c->name == "compoundstmt")
            declareProcedures(*c, target);
    }
}

void TktProgramBuilder::declareProcedure(const TktXMLItem& node, TktScript& target) {
    setPlace(node);
    const TktXMLItem* nameLeaf = child(node, "name");
    // A node without a name leaf is skipped without an error.
    if (!nameLeaf)
        return;
    setPlace(*nameLeaf);
    const QByteArray name = nameLeaf->prop("text");
    if (target.findOwnName(name))
        fail(messageWithName(TktMessage::SIdRedeclared, nameText(name)));
    auto proc = std::make_unique<TktProcVariable>();
    proc->setName(name);
    proc->sourcePlace = node.prop("pos");
    proc->sourceUnitName = unitName_;
    // Each procedure gets its own scope whose parent is the target, and it takes over the target's
    // late-binding and identifier settings.
    proc->localScope = std::make_unique<TktScript>(&target, tktProgramRegistrar);
    TktScript& local = *proc->localScope;
    local.classLateBinding = target.classLateBinding;
    local.highCharIdentifiers = target.highCharIdentifiers;

    const TktXMLItem* typeLeaf = child(node, "type");
    const QByteArray typeName = typeLeaf ? typeLeaf->prop("text") : QByteArray("Variant");
    // A missing type counts as Variant. Only a "function" whose type is not "void" in any letter
    // case has a result: "function F: Void" is built like a procedure.
    proc->isFunction = node.name == "function" && typeName.toLower() != "void";
    if (proc->isFunction) {
        if (typeLeaf)
            setPlace(*typeLeaf);
        const auto [type, text] = engineType(typeName, target);
        std::unique_ptr<TktVariable> result = makeTypedVariable(type);
        result->valueType = type;
        result->typeText = text;
        result->onGetVarValue = &script_.onGetVarValue;
        // Result is added before the parameters, so a parameter named Result fails as redeclared.
        proc->result = local.addNamedItem("Result", std::move(result));
        proc->linkedItem = proc->result;
        proc->valueType = type;
        proc->typeText = text;
    }
    if (const TktXMLItem* params = child(node, "parameters"))
        declareParameters(*params, target, *proc);
    // Added to the target only after its parameters are built, so a redeclaration error leaves the
    // target without it.
    TktProcVariable* raw = target.addNamedItem(name, std::move(proc));
    target.addProcedure(raw);
}

void TktProgramBuilder::declareParameters(const TktXMLItem& params, TktScript& target,
                                          TktProcVariable& proc) {
    TktScript& local = *proc.localScope;
    // A "varparams" marker makes the group after it by-reference, as a "varparam" leaf inside
    // a group does.
    bool nextByRef = false;
    for (const TktXMLItem* group : params.items()) {
        if (group->name == "varparams") {
            nextByRef = true;
            continue;
        }
        if (group->name != "var")
            continue;
        const bool byRef = nextByRef || group->find("varparam") >= 0;
        nextByRef = false;
        for (int i = 0; i < group->count(); ++i) {
            const TktXMLItem& ident = *group->item(i);
            if (ident.name != "ident")
                continue;
            setPlace(ident);
            const QByteArray name = ident.prop("text");
            if (local.findOwnName(name))
                fail(messageWithName(TktMessage::SIdRedeclared, nameText(name)));
            // Type, array and initialiser are looked up in the outer scope, not the procedure's
            // own.
            const VarSpec spec = varSpec(*group, i, target);
            auto p = std::make_unique<TktParamItem>();
            setUpVariable(*p, name, spec.type, spec.typeText, ident.prop("pos"));
            p->isByRef = byRef;
            proc.hasByRefParams = proc.hasByRefParams || byRef;
            // A default is evaluated now, at build time, checked against the parameter's type and
            // stored already converted to it.
            if (const TktXMLItem* e = spec.init ? child(*spec.init, "expr") : nullptr) {
                auto value = buildExpression(*e, target);
                checkAssignable(p->valueType, p->typeText, value->type(), value->typeText());
                p->defaultValue = p->converted(value->readValue());
                p->hasDefault = true;
            }
            // The local scope refers to the parameter, while proc.params owns it.
            local.addNamedReference(name, p.get());
            proc.params.push_back(std::move(p));
        }
    }
}

void TktProgramBuilder::buildProcedureBody(const TktXMLItem& node, TktScript& target,
                                           TktStatement&) {
    const TktXMLItem* nameLeaf = child(node, "name");
    auto* proc = nameLeaf
                     ? dynamic_cast<TktProcVariable*>(target.findOwnName(nameLeaf->prop("text")))
                     : nullptr;
    // Covers a node without a name and a name that does not belong to a procedure.
    if (!proc)
        return;
    blockCompile(node, *proc->localScope);
    // A recursive call saves and restores these around the inner activation.
    proc->localVariables.clear();
    TktScript& local = *proc->localScope;
    // The list is rebuilt on every build, so it holds only the local scope's current plain
    // variables.
    for (int i = 0; i < local.itemCount(); ++i)
        if (local.itemAt(i)->isPlainVariable())
            proc->localVariables.push_back(local.itemAt(i));
}

void TktProgramBuilder::buildVar(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    for (int i = 0; i < node.count(); ++i) {
        const TktXMLItem& ident = *node.item(i);
        if (ident.name != "ident")
            continue;
        setPlace(ident);
        const QByteArray name = ident.prop("text");
        if (target.findOwnName(name))
            fail(messageWithName(TktMessage::SIdRedeclared, nameText(name)));
        const VarSpec spec = varSpec(node, i, target);
        std::unique_ptr<TktVariable> v;
        // The declared type becomes the element type; the variable itself is an array holding the
        // values arrayValue builds.
        if (spec.array) {
            // The array holds the values; its elements have the declared type.
            setPlace(*spec.array);
            v = std::make_unique<TktVariable>();
            setUpVariable(*v, name, T::fvtArray, "Array", ident.prop("pos"));
            v->elementType = spec.type;
            v->storedValue = arrayValue(*spec.array, target);
        } else {
            v = makeTypedVariable(spec.type);
            setUpVariable(*v, name, spec.type, spec.typeText, ident.prop("pos"));
        }
        TktVariable* added = target.addNamedItem(name, std::move(v));
        // An initialiser becomes an assignment statement in the list, so it runs when the
        // statements run, unlike a constant or a parameter default, which is evaluated at build
        // time.
        if (const TktXMLItem* e = spec.init ? child(*spec.init, "expr") : nullptr) {
            setPlace(*spec.init);
            addAssignment(list, *spec.init, *added, *e, target);
        }
    }
}

void TktProgramBuilder::buildConst(const TktXMLItem& node, TktScript& target, TktStatement&) {
    const TktXMLItem* ident = child(node, "ident");
    const TktXMLItem* e = child(node, "expr");
    // A constant without a name or an expression is skipped without an error.
    if (!ident || !e)
        return;
    setPlace(*ident);
    const QByteArray name = ident->prop("text");
    if (target.findOwnName(name))
        fail(messageWithName(TktMessage::SIdRedeclared, nameText(name)));
    auto expression = buildExpression(*e, target);
    auto v = std::make_unique<TktVariable>();
    v->setName(name);
    v->valueType = expression->type();
    v->typeText = expression->typeText();
    // The value is read once, now; the constant takes the expression's type and cannot be
    // assigned.
    v->storedValue = expression->readValue();
    v->readOnly = true;
    v->sourcePlace = ident->prop("pos");
    v->sourceUnitName = unitName_;
    target.addNamedItem(name, std::move(v));
}

void TktProgramBuilder::buildUses(const TktXMLItem& node, TktScript& target, TktStatement&) {
    // Not restored on an error: buildProgram reports the error in the unit it happened in.
    const QString outerUnit = unitName_;
    // Everything declared while the unit is built records this unit name through unitName_.
    unitName_ = codec::decode936(node.prop("unit"));
    QByteArray treeText;
    if (script_.onGetILUnit)
        script_.onGetILUnit(script_, unitName_, treeText);
    // Tree text supplied by the handler takes the place of the unit's inline children; either way
    // its declarations go into the same target.
    if (!treeText.isEmpty()) {
        TktXMLDocument doc;
        doc.loadFromBytes(treeText);
        blockCompile(doc.root(), target);
    } else {
        for (const TktXMLItem* c : node.items())
            blockCompile(*c, target);
    }
    unitName_ = outerUnit;
}

TktCustomVariable* TktProgramBuilder::resolveName(const QByteArray& name, TktScript& target) {
    if (TktCustomVariable* item = target.findName(name)) {
        if (script_.onNameResolved)
            script_.onNameResolved(*item);
        return item;
    }
    // In a dialect that requires declarations, an unknown name is an error.
    if (declarations_ == Declarations::Required)
        fail(messageWithName(TktMessage::SIdUndeclared, nameText(name)));
    // Undeclared names of dialects without declarations are Variant variables of the script
    // being compiled, also when they first occur inside a procedure.
    auto v = std::make_unique<TktVariable>();
    setUpVariable(*v, name, T::fvtVariant, QByteArray(), place_);
    // Added to the script being compiled, not to target, so an implicit variable first seen inside
    // a procedure is still shared by the whole script.
    return script_.addNamedItem(name, std::move(v));
}

void TktProgramBuilder::setUpVariable(TktVariable& v, const QByteArray& name, TktVarType type,
                                      const QByteArray& typeText, const QByteArray& place) {
    v.setName(name);
    v.valueType = type;
    v.typeText = typeText;
    // Each variable starts from its type's initial value (see initialValue).
    v.storedValue = initialValue(type);
    v.sourcePlace = place;
    v.sourceUnitName = unitName_;
    v.onGetVarValue = &script_.onGetVarValue;
}

std::pair<TktVarType, QByteArray> TktProgramBuilder::engineType(const QByteArray& typeName,
                                                                TktScript& target) {
    QByteArray mapped = typeName;
    // The innermost types table first (a unit's own), then the outer ones.
    bool found = false;
    // Matching ignores letter case. A name found in no table is looked up as it is; a match is
    // replaced by its entry's type attribute, for example an entry X with type Y makes X resolve
    // as Y.
    for (auto it = typeTables_.rbegin(); it != typeTables_.rend() && !found; ++it) {
        for (const TktXMLItem* entry : (*it)->items())
            if (upperName(entry->name) == upperName(typeName)) {
                mapped = entry->prop("type");
                found = true;
                break;
            }
    }
    if (const auto type = target.lookupType(mapped)) {
        if (script_.onNameResolved)
            script_.onNameResolved(*target.findName(mapped));
        return *type;
    }
    // The error names the type as written, not the mapped name.
    fail(messageWithName(TktMessage::SUnknownType, nameText(typeName)));
}

ScriptValue TktProgramBuilder::initialValue(TktVarType type) const {
    // Char and String start as an empty byte array, Int and Class as 0, Float as 0.0, Bool as
    // false, and every other type as null.
    switch (type) {
    case T::fvtBool:
        return ScriptValue(false);
    case T::fvtChar:
    case T::fvtString:
        return ScriptValue(QByteArray());
    case T::fvtInt:
    case T::fvtClass:
        return ScriptValue(int32_t(0));
    case T::fvtFloat:
        return ScriptValue(0.0);
    default:
        return ScriptValue::null();
    }
}

TktProgramBuilder::VarSpec TktProgramBuilder::varSpec(const TktXMLItem& group, int identIndex,
                                                      TktScript& target) {
    VarSpec spec;
    const TktXMLItem* typeLeaf = child(group, "type");
    const QByteArray typeName = typeLeaf ? typeLeaf->prop("text") : QByteArray("Variant");
    // When the type leads the group, each ident is followed by its own array and initialiser, so
    // the scan stops at the next ident. Example: [type, a, init, b] gives a the initialiser and b
    // none. Otherwise the scan runs to the group's end: in [a, b, type, init] both a and b get the
    // initialiser.
    const bool typeFirst = group.count() > 0 && group.item(0)->name == "type";
    for (int i = identIndex + 1; i < group.count(); ++i) {
        const TktXMLItem* c = group.item(i);
        if (typeFirst && c->name == "ident")
            break;
        if (c->name == "array" && !spec.array)
            spec.array = c;
        else if (c->name == "init" && !spec.init)
            spec.init = c;
    }
    if (typeLeaf)
        setPlace(*typeLeaf);
    const auto [type, text] = engineType(typeName, target);
    spec.type = type;
    spec.typeText = text;
    return spec;
}

ScriptValue TktProgramBuilder::arrayValue(const TktXMLItem& array, TktScript& target) {
    QList<ArrayBound> bounds;
    for (const TktXMLItem* dim : array.items()) {
        if (dim->name != "dim")
            continue;
        setPlace(*dim);
        QList<int> values;
        for (const TktXMLItem* e : dim->items())
            if (e->name == "expr")
                values.append(buildExpression(*e, target)->readValue().toInt());
        // Two expressions are low and high; one expression n means 0..n-1, so [10] gives 0..9. A
        // dim with no expressions adds no bound.
        if (values.size() >= 2)
            bounds.append({values[0], values[1]});
        else if (values.size() == 1)
            bounds.append({0, values[0] - 1});
    }
    // Without any bound, the array is a single dimension 0..0.
    if (bounds.isEmpty())
        bounds.append({0, 0});
    int64_t total = 1;
    for (const ArrayBound& b : bounds) {
        // An empty dimension multiplies as 1. The running total is checked at each step, so the
        // product is caught before it can exceed maxArrayElements.
        total *= std::max(b.count(), 1);
        // High may be low - 1, an empty dimension, but not lower: 5..2 is rejected.
        if (b.high < b.low - 1 || total > maxArrayElements)
            throw ValueOperationError(QStringLiteral("Array bounds out of range"));
    }
    // The elements are created as Variant; buildVar records the declared element type separately.
    return ScriptValue::array(bounds, ValueKind::Variant);
}

} // namespace bw::script
