#include "script/TktProgramBuilder.h"

#include "core/Component.h"
#include "core/Handles.h"
#include "core/TextCodec.h"
#include "script/TktMessages.h"
#include "script/bridge/TktClassBridge.h"

#include <QScopedValueRollback>

#include <charconv>
#include <cstdlib>

namespace bw::script {

namespace {

using T = TktVarType;

QString nameText(const QByteArray& name) {
    return codec::decode936(name);
}

const TktXMLItem* child(const TktXMLItem& node, QByteArrayView name) {
    const int i = node.find(name);
    return i < 0 ? nullptr : node.item(i);
}

// Byte offset of a 1-based "line:column" place in text, or -1.
qsizetype offsetOf(const QByteArray& text, const QByteArray& place) {
    const qsizetype colon = place.indexOf(':');
    if (colon < 0)
        return -1;
    const int line = place.left(colon).toInt();
    const int column = place.mid(colon + 1).toInt();
    if (line < 1 || column < 1)
        return -1;
    qsizetype pos = 0;
    for (int l = 1; l < line; ++l) {
        pos = text.indexOf('\n', pos);
        if (pos < 0)
            return -1;
        ++pos;
    }
    pos += column - 1;
    return pos <= text.size() ? pos : -1;
}

} // namespace

TktProgramBuilder::TktProgramBuilder(TktScript& script, Declarations declarations,
                                     const QString& dialect,
                                     const QHash<QString, QByteArray>* unitSources)
    : script_(script), declarations_(declarations), unitSources_(unitSources),
      breakEndsCase_(dialect.compare(QLatin1String("V++Evevir"), Qt::CaseInsensitive) == 0 ||
                     dialect.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0) {}

TktProgramBuilder::~TktProgramBuilder() = default;

void TktProgramBuilder::setPlace(const TktXMLItem& node) {
    const QByteArray pos = node.prop("pos");
    if (!pos.isEmpty())
        place_ = pos;
}

void TktProgramBuilder::fail(const QString& text) {
    throw TktBuildError(text);
}

void TktProgramBuilder::failInvalidTree(const TktXMLItem& node) {
    fail(QStringLiteral("Invalid syntax tree: '%1'").arg(QString::fromLatin1(node.name)));
}

void TktProgramBuilder::requireItems(const TktXMLItem& node, int count) {
    if (node.count() < count)
        failInvalidTree(node);
}

TktCompileError TktProgramBuilder::buildProgram(const TktXMLItem& root) {
    // Everything registered while building, by the builder or by host code it calls, goes with
    // the compiled program.
    const TktScript::RegistrarScope registering(script_, tktProgramRegistrar);
    try {
        blockCompile(root, script_);
    } catch (const FileError&) {
        throw;
    } catch (const Exception& e) {
        return TktCompileError(e.message(), place_, unitName_);
    }
    return TktCompileError();
}

ScriptValue TktProgramBuilder::literalValue(const QByteArray& text) {
    if (text.startsWith('\''))
        return ScriptValue(text.size() >= 2 ? text.mid(1, text.size() - 2) : QByteArray());
    const char* begin = text.constData();
    const char* end = begin + text.size();
    int base = 10;
    if (text.startsWith('$')) {
        ++begin;
        base = 16;
    }
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v, base);
    if (ec == std::errc() && ptr == end && begin != end) {
        if (v > INT32_MAX || v < INT32_MIN)
            return ScriptValue(v);
        return ScriptValue(int32_t(v));
    }
    double d = 0;
    const auto [dptr, dec] = std::from_chars(text.constData(), text.constData() + text.size(), d);
    if (dec == std::errc() && dptr == text.constData() + text.size())
        return ScriptValue(d);
    if (dec == std::errc::result_out_of_range)
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value")
                               .arg(QString::fromLatin1(text)));
    throw ConvertError(QStringLiteral("'%1' is not a valid number").arg(QString::fromLatin1(text)));
}

void TktProgramBuilder::blockCompile(const TktXMLItem& node, TktScript& target) {
    const TktXMLItem* types = child(node, "types");
    if (types)
        typeTables_.push_back(types);
    declareProcedures(node, target);
    for (const TktXMLItem* c : node.items())
        buildStatement(*c, target, target.mainStatement());
    if (types)
        typeTables_.pop_back();
}

void TktProgramBuilder::declareProcedures(const TktXMLItem& node, TktScript& target) {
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
    proc->localScope = std::make_unique<TktScript>(&target, tktProgramRegistrar);
    TktScript& local = *proc->localScope;
    local.classLateBinding = target.classLateBinding;
    local.highCharIdentifiers = target.highCharIdentifiers;

    const TktXMLItem* typeLeaf = child(node, "type");
    const QByteArray typeName = typeLeaf ? typeLeaf->prop("text") : QByteArray("Variant");
    proc->isFunction = node.name == "function" && typeName.toLower() != "void";
    if (proc->isFunction) {
        if (typeLeaf)
            setPlace(*typeLeaf);
        const auto [type, text] = engineType(typeName, target);
        std::unique_ptr<TktVariable> result;
        if (type == T::fvtString || type == T::fvtChar)
            result = std::make_unique<TktStringVariable>();
        else
            result = std::make_unique<TktVariable>();
        result->valueType = type;
        result->typeText = text;
        result->onGetVarValue = &script_.onGetVarValue;
        proc->result = local.addNamedItem("Result", std::move(result));
        proc->linkedItem = proc->result;
        proc->valueType = type;
        proc->typeText = text;
    }

    if (const TktXMLItem* params = child(node, "parameters")) {
        bool nextByRef = false;
        for (const TktXMLItem* group : params->items()) {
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
                const QByteArray pname = ident.prop("text");
                if (local.findOwnName(pname))
                    fail(messageWithName(TktMessage::SIdRedeclared, nameText(pname)));
                const VarSpec spec = varSpec(*group, i, target);
                auto p = std::make_unique<TktParamItem>();
                p->setName(pname);
                p->valueType = spec.type;
                p->typeText = spec.typeText;
                p->isByRef = byRef;
                p->storedValue = initialValue(spec.type);
                p->sourcePlace = ident.prop("pos");
                p->sourceUnitName = unitName_;
                p->onGetVarValue = &script_.onGetVarValue;
                if (spec.init) {
                    const TktXMLItem* e = child(*spec.init, "expr");
                    if (e) {
                        auto value = buildExpression(*e, target);
                        checkAssignable(p->valueType, p->typeText, value->type(),
                                        value->typeText());
                        p->defaultValue = p->converted(value->readValue());
                        p->hasDefault = true;
                    }
                }
                local.addNamedReference(pname, p.get());
                proc->params.push_back(std::move(p));
            }
        }
    }
    TktProcVariable* raw = target.addNamedItem(name, std::move(proc));
    target.addProcedure(raw);
}

std::pair<TktVarType, QByteArray> TktProgramBuilder::engineType(const QByteArray& typeName,
                                                                TktScript& target) {
    QByteArray mapped = typeName;
    // The innermost types table first (a unit's own), then the outer ones.
    bool found = false;
    for (auto it = typeTables_.rbegin(); it != typeTables_.rend() && !found; ++it) {
        for (const TktXMLItem* entry : (*it)->items())
            if (upperName(entry->name) == upperName(typeName)) {
                mapped = entry->prop("type");
                found = true;
                break;
            }
    }
    if (const auto type = target.lookupType(mapped))
        return *type;
    fail(messageWithName(TktMessage::SUnknownType, nameText(typeName)));
}

ScriptValue TktProgramBuilder::initialValue(TktVarType type) const {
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
        if (values.size() >= 2)
            bounds.append({values[0], values[1]});
        else if (values.size() == 1)
            bounds.append({0, values[0] - 1});
    }
    if (bounds.isEmpty())
        bounds.append({0, 0});
    int64_t total = 1;
    for (const ArrayBound& b : bounds) {
        total *= std::max(b.count(), 1);
        if (b.high < b.low - 1 || total > maxArrayElements)
            throw ValueOperationError(QStringLiteral("Array bounds out of range"));
    }
    return ScriptValue::array(bounds, ValueKind::Variant);
}

void TktProgramBuilder::addStatement(TktStatement& list, std::unique_ptr<TktStatement> statement,
                                     const TktXMLItem& node) {
    const QByteArray pos = node.prop("pos");
    const qsizetype colon = pos.indexOf(':');
    if (colon > 0)
        script_.addCodeLine(unitName_, pos.left(colon).toInt());
    list.add(std::move(statement));
}

void TktProgramBuilder::buildChildren(const TktXMLItem& node, TktScript& target,
                                      TktStatement& list) {
    for (const TktXMLItem* c : node.items())
        buildStatement(*c, target, list);
}

void TktProgramBuilder::buildStatement(const TktXMLItem& node, TktScript& target,
                                       TktStatement& list) {
    const QByteArray& n = node.name;
    setPlace(node);
    const QScopedValueRollback<int> depth(depth_, depth_ + 1);
    if (depth_ > maxNesting)
        fail(QStringLiteral("Program nested too deeply"));

    if (n == "compoundstmt" || n == "program") {
        buildChildren(node, target, list);
    } else if (n == "var") {
        buildVar(node, target, list);
    } else if (n == "const") {
        buildConst(node, target);
    } else if (n == "procedure" || n == "function") {
        const TktXMLItem* nameLeaf = child(node, "name");
        auto* proc =
            nameLeaf ? dynamic_cast<TktProcVariable*>(target.findOwnName(nameLeaf->prop("text")))
                     : nullptr;
        if (!proc)
            return;
        blockCompile(node, *proc->localScope);
        proc->localVariables.clear();
        TktScript& local = *proc->localScope;
        for (int i = 0; i < local.itemCount(); ++i)
            if (local.itemAt(i)->isPlainVariable())
                proc->localVariables.push_back(local.itemAt(i));
    } else if (n == "uses") {
        buildUses(node, target);
    } else if (n == "assignstmt") {
        buildAssignment(node, target, list);
    } else if (n == "callstmt") {
        buildCall(node, target, list);
    } else if (n == "delete") {
        const TktXMLItem* d = child(node, "dsgn");
        if (!d)
            return;
        auto designator = buildDesignator(*d, target, DesignatorMode::Delete);
        auto s = newStatement<TktCallStmt>(target, node);
        s->designator = std::move(designator);
        addStatement(list, std::move(s), node);
    } else if (n == "ifstmt") {
        requireItems(node, 1);
        auto s = newStatement<TktIfStmt>(target, node);
        s->condition = buildExpression(*node.item(0), target);
        if (const TktXMLItem* thenPart = child(node, "thenstmt"))
            buildChildren(*thenPart, target, *s);
        if (const TktXMLItem* elsePart = child(node, "elsestmt")) {
            s->elseList = std::make_unique<TktStatement>(&target);
            buildChildren(*elsePart, target, *s->elseList);
        }
        addStatement(list, std::move(s), node);
    } else if (n == "casestmt") {
        requireItems(node, 1);
        auto s = newStatement<TktCaseStmt>(target, node);
        s->breakEndsCase = breakEndsCase_;
        s->condition = buildExpression(*node.item(0), target);
        for (int i = 1; i < node.count(); ++i) {
            const TktXMLItem& c = *node.item(i);
            if (c.name == "caseselector") {
                const TktXMLItem* set = child(c, "set");
                if (!set || c.count() < 2)
                    continue;
                auto selector = std::make_unique<TktCaseSelector>(&target);
                selector->set = buildSet(*set, target);
                for (const TktXMLItem* st : c.items())
                    if (st != set)
                        buildStatement(*st, target, *selector);
                s->selectors.push_back(std::move(selector));
            } else if (i == node.count() - 1) {
                s->elseList = std::make_unique<TktStatement>(&target);
                buildStatement(c, target, *s->elseList);
            }
        }
        addStatement(list, std::move(s), node);
    } else if (n == "forstmt" || n == "vbforstmt") {
        buildFor(node, target, list, n == "vbforstmt");
    } else if (n == "cppforstmt") {
        auto s = newStatement<TktCppForStmt>(target, node);
        int i = 0;
        if (i < node.count() && node.item(i)->name != "expr") {
            s->init = std::make_unique<TktStatement>(&target);
            buildStatement(*node.item(i), target, *s->init);
            ++i;
        }
        if (i < node.count() && node.item(i)->name == "expr")
            s->condition = buildExpression(*node.item(i++), target);
        if (i < node.count()) {
            s->stepping = std::make_unique<TktStatement>(&target);
            buildStatement(*node.item(i++), target, *s->stepping);
        }
        for (; i < node.count(); ++i)
            buildStatement(*node.item(i), target, *s);
        addStatement(list, std::move(s), node);
    } else if (n == "whilestmt") {
        requireItems(node, 1);
        auto s = newStatement<TktWhileStmt>(target, node);
        s->condition = buildExpression(*node.item(0), target);
        for (int i = 1; i < node.count(); ++i)
            buildStatement(*node.item(i), target, *s);
        addStatement(list, std::move(s), node);
    } else if (n == "repeatstmt") {
        auto s = newStatement<TktRepeatStmt>(target, node);
        int last = node.count() - 1;
        if (last >= 0 && node.item(last)->name == "inverse") {
            s->inverse = true;
            --last;
        }
        if (last < 0)
            failInvalidTree(node); // no condition
        for (int i = 0; i < last; ++i)
            buildStatement(*node.item(i), target, *s);
        s->condition = buildExpression(*node.item(last), target);
        addStatement(list, std::move(s), node);
    } else if (n == "trystmt") {
        auto s = newStatement<TktTryStmt>(target, node);
        for (const TktXMLItem* c : node.items()) {
            if (c->name == "finallystmt" || c->name == "exceptstmt") {
                s->isExcept = c->name == "exceptstmt";
                s->handler = std::make_unique<TktStatement>(&target);
                buildChildren(*c, target, *s->handler);
            } else {
                buildStatement(*c, target, *s);
            }
        }
        addStatement(list, std::move(s), node);
    } else if (n == "break") {
        addStatement(list, newStatement<TktBreakStmt>(target, node), node);
    } else if (n == "continue") {
        addStatement(list, newStatement<TktContinueStmt>(target, node), node);
    } else if (n == "exit") {
        addStatement(list, newStatement<TktExitStmt>(target, node), node);
    } else if (n == "return") {
        if (const TktXMLItem* e = child(node, "expr")) {
            TktCustomVariable* result = target.findName("Result");
            if (!result || !result->isPlainVariable())
                fail(messageWithName(TktMessage::SIdUndeclared, QStringLiteral("Result")));
            auto s = newStatement<TktAssignmentStmt>(target, node);
            s->designator = std::make_unique<TktDesignator>();
            s->designator->kind = TktDesignator::Kind::Variable;
            s->designator->variable = result;
            s->designator->type = result->valueType;
            s->designator->typeText = result->typeText;
            s->expression = buildExpression(*e, target);
            checkAssignable(result->valueType, result->typeText, s->expression->type(),
                            s->expression->typeText());
            s->resolve();
            addStatement(list, std::move(s), node);
        }
        addStatement(list, newStatement<TktExitStmt>(target, node), node);
    } else if (n == "with") {
        buildWith(node, target, list);
    }
    // empty, types and leaves produce nothing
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
        if (spec.type == T::fvtString || spec.type == T::fvtChar)
            v = std::make_unique<TktStringVariable>();
        else
            v = std::make_unique<TktVariable>();
        v->setName(name);
        v->valueType = spec.type;
        v->typeText = spec.typeText;
        v->storedValue = initialValue(spec.type);
        v->sourcePlace = ident.prop("pos");
        v->sourceUnitName = unitName_;
        v->onGetVarValue = &script_.onGetVarValue;
        if (spec.array) {
            setPlace(*spec.array);
            v->storedValue = arrayValue(*spec.array, target);
            v->elementType = spec.type;
            v->valueType = T::fvtArray;
            v->typeText = "Array";
            if (spec.type == T::fvtString || spec.type == T::fvtChar) {
                auto plain = std::make_unique<TktVariable>();
                plain->setName(name);
                plain->valueType = T::fvtArray;
                plain->typeText = "Array";
                plain->elementType = spec.type;
                plain->storedValue = v->storedValue;
                plain->sourcePlace = v->sourcePlace;
                plain->sourceUnitName = unitName_;
                plain->onGetVarValue = v->onGetVarValue;
                v = std::move(plain);
            }
        }
        TktVariable* added = target.addNamedItem(name, std::move(v));
        if (spec.init) {
            const TktXMLItem* e = child(*spec.init, "expr");
            if (!e)
                continue;
            setPlace(*spec.init);
            auto s = newStatement<TktAssignmentStmt>(target, *spec.init);
            s->designator = std::make_unique<TktDesignator>();
            s->designator->kind = TktDesignator::Kind::Variable;
            s->designator->variable = added;
            s->designator->type = added->valueType;
            s->designator->typeText = added->typeText;
            s->expression = buildExpression(*e, target);
            checkAssignable(added->valueType, added->typeText, s->expression->type(),
                            s->expression->typeText());
            s->resolve();
            addStatement(list, std::move(s), *spec.init);
        }
    }
}

void TktProgramBuilder::buildConst(const TktXMLItem& node, TktScript& target) {
    const TktXMLItem* ident = child(node, "ident");
    const TktXMLItem* e = child(node, "expr");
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
    v->storedValue = expression->readValue();
    v->readOnly = true;
    v->sourcePlace = ident->prop("pos");
    v->sourceUnitName = unitName_;
    target.addNamedItem(name, std::move(v));
}

void TktProgramBuilder::buildUses(const TktXMLItem& node, TktScript& target) {
    // Not restored on an error: buildProgram reports the error in the unit it happened in.
    const QString outerUnit = unitName_;
    unitName_ = codec::decode936(node.prop("unit"));
    QByteArray treeText;
    if (script_.onGetILUnit)
        script_.onGetILUnit(script_, unitName_, treeText);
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

void TktProgramBuilder::checkAssignable(TktVarType target, const QByteArray& targetText,
                                        TktVarType source, const QByteArray& sourceText) {
    if (!assignmentCompatible(target, targetText, source, sourceText, TktTypeCheck::Assignment,
                              &script_))
        fail(message(TktMessage::SIncompatibleTypes) + QStringLiteral(": '") +
             nameText(typeDisplayName(target, targetText)) + QStringLiteral("', '") +
             nameText(typeDisplayName(source, sourceText)) + QLatin1Char('\''));
}

void TktProgramBuilder::buildAssignment(const TktXMLItem& node, TktScript& target,
                                        TktStatement& list) {
    const TktXMLItem* d = child(node, "dsgn");
    const TktXMLItem* e = child(node, "expr");
    if (!d || !e)
        return;
    auto s = newStatement<TktAssignmentStmt>(target, node);
    s->designator = buildDesignator(*d, target);
    if (s->designator->readOnly) {
        setPlace(*d);
        fail(message(TktMessage::SLeftCantAssigned));
    }
    if (const TktXMLItem* m = child(node, "modificator")) {
        const QByteArray t = m->prop("text");
        s->modificator = t.isEmpty() ? 0 : t.at(0);
    }
    s->expression = buildExpression(*e, target);
    setPlace(*e);
    checkAssignable(s->designator->type, s->designator->typeText, s->expression->type(),
                    s->expression->typeText());
    if (!s->modificator && s->designator->kind == TktDesignator::Kind::Variable)
        s->modificator = s->expression->optimizeAssignment(s->designator->variable);
    s->resolve();
    addStatement(list, std::move(s), node);
}

void TktProgramBuilder::buildCall(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    const TktXMLItem* d = child(node, "dsgn");
    if (!d)
        return;
    auto s = newStatement<TktCallStmt>(target, node);
    s->designator = buildDesignator(*d, target);
    if (const TktXMLItem* m = child(node, "modificator")) {
        const QByteArray t = m->prop("text");
        s->modificator = t.isEmpty() ? 0 : t.at(0);
        if (s->designator->readOnly)
            fail(message(TktMessage::SLeftCantAssigned));
    }
    addStatement(list, std::move(s), node);
}

void TktProgramBuilder::buildFor(const TktXMLItem& node, TktScript& target, TktStatement& list,
                                 bool vb) {
    const TktXMLItem* ident = child(node, "ident");
    if (!ident)
        return;
    setPlace(*ident);
    TktCustomVariable* v = resolveName(ident->prop("text"), target);
    if (!v->isPlainVariable() || v->readOnly || dynamic_cast<TktParamItem*>(v) ||
        !(v->valueType == T::fvtInt || v->valueType == T::fvtFloat ||
          v->valueType == T::fvtVariant))
        fail(message(TktMessage::SForError));
    std::vector<std::unique_ptr<TktExpression>> bounds;
    bool descending = false;
    std::vector<const TktXMLItem*> body;
    for (const TktXMLItem* c : node.items()) {
        if (c == ident)
            continue;
        if (c->name == "expr") {
            bounds.push_back(buildExpression(*c, target));
            setPlace(*c);
            checkAssignable(v->valueType, v->typeText, bounds.back()->type(),
                            bounds.back()->typeText());
        } else if (c->name == "downto") {
            descending = true;
        } else {
            body.push_back(c);
        }
    }
    if (bounds.size() < 2)
        return;
    if (vb) {
        auto s = newStatement<TktVbForStmt>(target, node);
        s->variable = v;
        s->start = std::move(bounds[0]);
        s->end = std::move(bounds[1]);
        if (bounds.size() > 2)
            s->step = std::move(bounds[2]);
        for (const TktXMLItem* c : body)
            buildStatement(*c, target, *s);
        addStatement(list, std::move(s), node);
    } else {
        auto s = newStatement<TktForStmt>(target, node);
        s->variable = v;
        s->start = std::move(bounds[0]);
        s->end = std::move(bounds[1]);
        s->descending = descending;
        for (const TktXMLItem* c : body)
            buildStatement(*c, target, *s);
        addStatement(list, std::move(s), node);
    }
}

void TktProgramBuilder::buildWith(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    const size_t pushed = withList_.size();
    const TktXMLItem* body = nullptr;
    for (const TktXMLItem* c : node.items()) {
        if (c->name != "dsgn") {
            body = c;
            continue;
        }
        auto designator = buildDesignator(*c, target);
        if (designator->type != T::fvtClass && designator->type != T::fvtVariant)
            fail(message(TktMessage::SClassRequired));
        QByteArray name;
        for (int n = 0;; ++n) {
            name = "_WithList_" + QByteArray::number(n);
            bool taken = target.findName(name) != nullptr;
            for (const WithEntry& w : withList_)
                taken = taken || upperName(w.variable->itemName) == upperName(name);
            if (!taken)
                break;
        }
        auto hidden = std::make_unique<TktVariable>();
        hidden->setName(name);
        hidden->valueType = designator->type;
        hidden->typeText = designator->typeText;
        hidden->storedValue = ScriptValue::null();
        TktVariable* added = target.addNamedItem(name, std::move(hidden));
        auto s = newStatement<TktWithStmt>(target, *c);
        s->designator = std::move(designator);
        s->hiddenVariable = added;
        addStatement(list, std::move(s), *c);
        withList_.push_back({added});
    }
    if (body)
        buildStatement(*body, target, list);
    withList_.resize(pushed);
}

std::unique_ptr<TktExpression> TktProgramBuilder::buildExpression(const TktXMLItem& node,
                                                                  TktScript& target) {
    setPlace(node);
    auto e = std::make_unique<TktExpression>();
    e->sourcePlace = node.prop("pos");
    const QByteArray* source = &script_.text;
    if (!unitName_.isEmpty()) {
        source = nullptr;
        if (unitSources_) {
            const auto it = unitSources_->constFind(unitName_);
            if (it != unitSources_->constEnd())
                source = &*it;
        }
    }
    if (source) {
        const qsizetype from = offsetOf(*source, node.prop("pos"));
        const qsizetype to = offsetOf(*source, node.prop("pos1"));
        if (from >= 0 && to >= from)
            e->sourceText = source->mid(from, to - from);
    }
    feedExpression(*e, node, target);
    e->sourcePlace = node.prop("pos");
    const QByteArray errorPlace = e->completeTree(&script_);
    if (e->tooDeep) {
        place_ = errorPlace;
        fail(QStringLiteral("Expression nested too deeply"));
    }
    if (!errorPlace.isEmpty()) {
        place_ = errorPlace;
        fail(message(TktMessage::SIncompatibleTypes));
    }
    return e;
}

void TktProgramBuilder::feedExpression(TktExpression& e, const TktXMLItem& node,
                                       TktScript& target) {
    const int count = node.count();
    for (int i = 0; i < count; ++i) {
        const TktXMLItem& c = *node.item(i);
        setPlace(c);
        e.sourcePlace = c.prop("pos");
        if (c.name == "op") {
            const QByteArray op = c.prop("text").toLower();
            if (i == count - 1 && op != ")")
                continue;
            if (!e.feedOperator(op))
                failInvalidTree(c);
        } else if (c.name == "number" || c.name == "string") {
            e.feedConstant(literalValue(c.prop("text")));
        } else if (c.name == "dsgn") {
            e.feedDesignator(buildDesignator(c, target));
        } else if (c.name == "set") {
            e.feedSet(buildSet(c, target));
        } else if (c.name == "new") {
            const TktXMLItem* d = child(c, "dsgn");
            if (!d)
                fail(message(TktMessage::SClassRequired));
            e.feedDesignator(buildDesignator(*d, target, DesignatorMode::Constructor));
        } else if (c.name == "expr") {
            feedExpression(e, c, target);
        }
    }
}

std::unique_ptr<TktSetExpression> TktProgramBuilder::buildSet(const TktXMLItem& node,
                                                              TktScript& target) {
    auto set = std::make_unique<TktSetExpression>();
    for (const TktXMLItem* c : node.items()) {
        if (c->name == "expr")
            set->members.push_back(buildExpression(*c, target));
        else if (c->name == "range")
            set->members.push_back(nullptr);
    }
    return set;
}

TktCustomVariable* TktProgramBuilder::resolveName(const QByteArray& name, TktScript& target) {
    if (TktCustomVariable* item = target.findName(name))
        return item;
    if (declarations_ == Declarations::Required)
        fail(messageWithName(TktMessage::SIdUndeclared, nameText(name)));
    // Undeclared names of dialects without declarations are Variant variables of the script
    // being compiled, also when they first occur inside a procedure.
    auto v = std::make_unique<TktVariable>();
    v->setName(name);
    v->storedValue = ScriptValue::null();
    v->sourcePlace = place_;
    v->sourceUnitName = unitName_;
    v->onGetVarValue = &script_.onGetVarValue;
    return script_.addNamedItem(name, std::move(v));
}

void TktProgramBuilder::checkArguments(TktDesignatorItem& item, TktScript& target) {
    (void)target;
    TktCustomVariable* callee = item.item;
    const int given = int(item.args.size());
    place_ = item.place;
    if (given < callee->requiredParamCount())
        fail(message(TktMessage::SNotEnoughParams));
    if (given > callee->paramCount())
        fail(message(TktMessage::STooManyParams));
    for (int i = given; i < callee->paramCount(); ++i) {
        auto e = std::make_unique<TktExpression>();
        e->sourcePlace = item.place;
        e->feedConstant(callee->params[i]->defaultValue);
        e->completeTree();
        item.args.push_back(std::move(e));
    }
    for (int i = 0; i < given; ++i) {
        const TktParamItem& p = *callee->params[i];
        place_ = item.args[i]->sourcePlace;
        checkAssignable(p.valueType, p.typeText, item.args[i]->type(), item.args[i]->typeText());
    }
}

bool TktProgramBuilder::withMemberItems(TktDesignator& d, const QByteArray& name,
                                        TktScript& target) {
    for (auto it = withList_.rbegin(); it != withList_.rend(); ++it) {
        TktCustomVariable* hidden = it->variable;
        TktDesignatorItem object;
        object.item = hidden;
        object.place = place_;
        object.type = hidden->valueType;
        object.typeText = hidden->typeText;
        TktDesignatorItem member;
        member.place = place_;
        if (hidden->valueType == T::fvtClass) {
            if (!classMemberItem(member, object, name))
                continue;
        } else if (hidden->valueType == T::fvtVariant && !target.findName(name)) {
            // A Variant's object is known only when running; names the script knows keep
            // their meaning.
            lateMemberItem(member, name);
        } else {
            continue;
        }
        d.items.push_back(std::move(object));
        d.items.push_back(std::move(member));
        return true;
    }
    return false;
}

bool TktProgramBuilder::classMemberItem(TktDesignatorItem& item, const TktDesignatorItem& prev,
                                        const QByteArray& name) {
    const TktClassVariable* cls = findClassItem(script_, prev.typeText);
    TktCustomVariable* member = nullptr;
    if (name == "[") {
        member = cls ? cls->defaultProperty() : nullptr;
        if (!member)
            fail(QString(message(TktMessage::SClassError))
                     .replace(QLatin1String("%s"), nameText(prev.typeText)));
    } else {
        member = cls ? cls->findMember(name) : nullptr;
    }
    if (!member)
        return false;
    // Dispatch is bound here, once: the designator keeps the member itself.
    item.item = member;
    item.member = dynamic_cast<TktMemberHelper*>(member);
    item.type = member->valueType;
    item.typeText = member->typeText;
    item.readOnly = member->readOnly;
    if (member->valueType == T::fvtConstructor) {
        // A constructor gives an object of the class it was reached through, which may
        // descend from the class that declares it.
        item.type = T::fvtClass;
        item.typeText = prev.typeText;
    }
    return true;
}

bool TktProgramBuilder::componentItem(TktDesignatorItem& item, const TktDesignatorItem& prev,
                                      const QByteArray& name) {
    if (prev.kind != TktDesignatorItem::Kind::Item || !prev.item || prev.item->isCallable())
        return false;
    const ScriptValue& value = prev.item->storedValue;
    if (value.isArray() || value.isString() || value.toObjectHandle() == 0)
        return false;
    auto* owner = dynamic_cast<Component*>(HandleTable::instance().find(value.toObjectHandle()));
    Component* child = owner ? owner->FindComponent(nameText(name)) : nullptr;
    if (!child)
        return false;
    // A constant holding the child, kept with the compiled program under a name no script can
    // write.
    auto constant = std::make_unique<TktVariable>();
    const QByteArray hidden = "__component " + upperName(name);
    constant->setName(hidden);
    const TktClassVariable* cls = classOfObject(script_, child);
    constant->valueType = cls ? T::fvtClass : T::fvtVariant;
    constant->typeText = cls ? cls->itemName : QByteArray("Variant");
    constant->storedValue = ScriptValue::objectHandle(child->Handle());
    constant->readOnly = true;
    TktVariable* added = script_.addNamedItem(hidden, std::move(constant));
    item.item = added;
    item.type = added->valueType;
    item.typeText = added->typeText;
    item.readOnly = true;
    return true;
}

void TktProgramBuilder::lateMemberItem(TktDesignatorItem& item, const QByteArray& name) {
    item.kind = TktDesignatorItem::Kind::LateMember;
    item.lateName = name;
    item.script = &script_;
    item.type = T::fvtVariant;
}

std::unique_ptr<TktDesignator>
TktProgramBuilder::buildDesignator(const TktXMLItem& node, TktScript& target, DesignatorMode mode) {
    setPlace(node);
    auto d = std::make_unique<TktDesignator>();
    d->sourcePlace = node.prop("pos");
    const int count = node.count();
    for (int i = 0; i < count; ++i) {
        const TktXMLItem& c = *node.item(i);
        setPlace(c);
        if (c.name == "expr") {
            if (d->items.empty())
                continue;
            TktDesignatorItem& last = d->items.back();
            // Arguments after a variable index it, as a(i) does in ZavedUvozid.
            if (last.kind == TktDesignatorItem::Kind::Item && !last.item->isCallable() &&
                last.args.empty() && (last.type == T::fvtArray || last.type == T::fvtVariant)) {
                TktDesignatorItem index;
                index.place = c.prop("pos");
                index.kind = last.type == T::fvtArray ? TktDesignatorItem::Kind::ArrayIndex
                                                      : TktDesignatorItem::Kind::VariantIndex;
                index.type = last.type == T::fvtArray ? last.elementType : T::fvtVariant;
                index.elementType = last.elementType;
                index.dimensions = last.dimensions;
                index.readOnly = index.kind == TktDesignatorItem::Kind::ArrayIndex && last.readOnly;
                index.script = &script_; // a Variant may hold an object with a default property
                d->items.push_back(std::move(index));
            }
            d->items.back().args.push_back(buildExpression(c, target));
            continue;
        }
        if (c.name == "addr") {
            if (i + 2 == count && node.item(i + 1)->name == "node") {
                d->kind = TktDesignator::Kind::Constant;
                d->constant = ScriptValue(node.item(i + 1)->prop("text"));
                d->type = T::fvtString;
                d->readOnly = true;
                return d;
            }
            fail(message(TktMessage::SVarRequired));
        }
        if (c.name != "node")
            continue;
        const QByteArray name = c.prop("text");
        TktDesignatorItem item;
        item.place = c.prop("pos");
        if (d->items.empty() && withMemberItems(*d, name, target))
            continue;
        if (d->items.empty()) {
            TktCustomVariable* v = resolveName(name, target);
            auto* cls = dynamic_cast<TktClassVariable*>(v);
            if (mode == DesignatorMode::Constructor && !cls)
                fail(message(TktMessage::SClassRequired));
            if (cls)
                v = cls->castFunction();
            else if (dynamic_cast<TktTypeVariable*>(v) && v->valueType != T::fvtEnum)
                fail(messageWithName(TktMessage::SIdUndeclared, nameText(name)));
            item.item = v;
            item.type = v->valueType;
            item.typeText = v->typeText;
            item.readOnly = v->readOnly;
            item.elementType = v->elementType;
            if (v->valueType == T::fvtArray && v->storedValue.isArray())
                item.dimensions = v->storedValue.dimensionCount();
            d->items.push_back(std::move(item));
            if (mode == DesignatorMode::Constructor) {
                // new TFoo(args): the arguments that follow go to Create.
                TktDesignatorItem create;
                create.place = c.prop("pos");
                if (!classMemberItem(create, d->items.back(), "Create"))
                    fail(messageWithName(TktMessage::SIdUndeclared, QStringLiteral("Create")));
                d->items.push_back(std::move(create));
            }
            continue;
        }
        TktDesignatorItem& prev = d->items.back();
        const bool bracket = name == "[";
        if (bracket && prev.kind == TktDesignatorItem::Kind::ArrayIndex &&
            int(prev.args.size()) < prev.dimensions)
            continue; // a[i][j]: the further indexes go to the same element access
        if (prev.kind == TktDesignatorItem::Kind::Item && prev.args.empty() &&
            dynamic_cast<TktIndexedPropertyHelper*>(prev.item)) {
            if (!bracket)
                fail(message(TktMessage::SIndexRequired));
            continue; // the indexes that follow are the accessor's arguments
        }
        switch (prev.type) {
        case T::fvtString:
        case T::fvtChar:
            if (!bracket)
                fail(message(TktMessage::SStringError));
            item.kind = TktDesignatorItem::Kind::StringIndex;
            item.type = T::fvtChar;
            // A character is written back through the string's own item: a constant or a
            // function result cannot take it.
            item.readOnly = prev.readOnly;
            break;
        case T::fvtArray:
            if (!bracket)
                fail(message(TktMessage::SIndexRequired));
            item.kind = TktDesignatorItem::Kind::ArrayIndex;
            item.type = prev.elementType;
            item.elementType = prev.elementType;
            item.dimensions = prev.dimensions;
            item.readOnly = prev.readOnly;
            break;
        case T::fvtVariant:
            if (!bracket) {
                lateMemberItem(item, name);
                break;
            }
            item.kind = TktDesignatorItem::Kind::VariantIndex;
            item.type = T::fvtVariant;
            item.script = &script_;
            break;
        case T::fvtClass:
            if (!classMemberItem(item, prev, name) && !componentItem(item, prev, name)) {
                if (bracket || !script_.classLateBinding)
                    fail(messageWithName(TktMessage::SIdUndeclared, nameText(name)));
                lateMemberItem(item, name);
            }
            break;
        default:
            fail(message(TktMessage::SArrayRequired));
        }
        d->items.push_back(std::move(item));
    }
    if (d->items.empty())
        fail(message(TktMessage::SVarRequired));
    if (mode == DesignatorMode::Delete) {
        const TktDesignatorItem& object = d->items.back();
        TktDesignatorItem free;
        free.place = object.place;
        if (object.type == T::fvtVariant)
            lateMemberItem(free, "Free");
        else if (object.type != T::fvtClass)
            fail(message(TktMessage::SClassRequired));
        else if (!classMemberItem(free, object, "Free"))
            fail(messageWithName(TktMessage::SIdUndeclared, QStringLiteral("Free")));
        d->items.push_back(std::move(free));
    }
    for (TktDesignatorItem& item : d->items) {
        if (item.kind == TktDesignatorItem::Kind::Item && item.item->isCallable())
            checkArguments(item, target);
        else if (item.kind == TktDesignatorItem::Kind::Item && !item.args.empty())
            fail(message(TktMessage::STooManyParams));
        else if (item.kind == TktDesignatorItem::Kind::LateMember)
            continue; // arguments are checked when the member is found
        else if (item.kind != TktDesignatorItem::Kind::Item && item.args.empty()) {
            place_ = item.place;
            fail(message(TktMessage::SIndexRequired));
        }
    }
    const TktDesignatorItem& first = d->items.front();
    const TktDesignatorItem& last = d->items.back();
    d->type = last.type;
    d->typeText = last.typeText;
    d->readOnly = last.readOnly;
    if (last.kind == TktDesignatorItem::Kind::Item && last.item->isCallable()) {
        d->readOnly = !dynamic_cast<TktIndexedPropertyHelper*>(last.item) || last.item->readOnly;
        if (!last.item->linkedItem && dynamic_cast<TktProcVariable*>(last.item))
            d->type = T::fvtVariant; // a procedure's value is Null
    }
    if (d->items.size() == 1 && first.item->isPlainVariable()) {
        d->kind = TktDesignator::Kind::Variable;
        d->variable = first.item;
    } else if (d->items.size() == 2 && first.item->isPlainVariable() &&
               first.item->isStringVariable() &&
               last.kind == TktDesignatorItem::Kind::StringIndex && last.args.size() == 1) {
        d->kind = TktDesignator::Kind::StringChar;
        d->variable = first.item;
    } else if (d->items.size() == 2 && first.item->isPlainVariable() &&
               first.item->valueType == T::fvtArray &&
               last.kind == TktDesignatorItem::Kind::ArrayIndex) {
        d->kind = TktDesignator::Kind::ArrayElement;
        d->variable = first.item;
    }
    return d;
}

} // namespace bw::script
