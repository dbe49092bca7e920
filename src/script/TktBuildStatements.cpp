// The program builder's statements: one builder per kind of statement node, chosen through one
// table.

#include "script/TktBuildSupport.h"
#include "script/TktMessages.h"
#include "script/TktProgramBuilder.h"

#include <QScopedValueRollback>

namespace bw::script {

using build::child;
using build::nameText;
using T = TktVarType;

// Dispatches one node to its builder through the table. The rollback raises depth_ for this call
// and restores it when the call leaves. depth_ thus counts nested statement builds, and nesting
// past maxNesting fails.
void TktProgramBuilder::buildStatement(const TktXMLItem& node, TktScript& target,
                                       TktStatement& list) {
    setPlace(node);
    const QScopedValueRollback<int> depth(depth_, depth_ + 1);
    if (depth_ > maxNesting)
        fail(QStringLiteral("Program nested too deeply"));
    // Other nodes (empty statements, types tables, leaves) build nothing.
    if (const StatementBuilder build = statementBuilder(node.name))
        (this->*build)(node, target, list);
}

TktProgramBuilder::StatementBuilder
TktProgramBuilder::statementBuilder(const QByteArray& nodeName) {
    static const struct {
        const char* nodeName;
        StatementBuilder build;
    } builders[] = {
        {"compoundstmt", &TktProgramBuilder::buildChildren},
        {"program", &TktProgramBuilder::buildChildren},
        {"var", &TktProgramBuilder::buildVar},
        {"const", &TktProgramBuilder::buildConst},
        {"procedure", &TktProgramBuilder::buildProcedureBody},
        {"function", &TktProgramBuilder::buildProcedureBody},
        {"uses", &TktProgramBuilder::buildUses},
        {"assignstmt", &TktProgramBuilder::buildAssignment},
        {"callstmt", &TktProgramBuilder::buildCall},
        {"delete", &TktProgramBuilder::buildDelete},
        {"ifstmt", &TktProgramBuilder::buildIf},
        {"casestmt", &TktProgramBuilder::buildCase},
        {"forstmt", &TktProgramBuilder::buildFor},
        {"vbforstmt", &TktProgramBuilder::buildVbFor},
        {"cppforstmt", &TktProgramBuilder::buildCppFor},
        {"whilestmt", &TktProgramBuilder::buildWhile},
        {"repeatstmt", &TktProgramBuilder::buildRepeat},
        {"trystmt", &TktProgramBuilder::buildTry},
        {"break", &TktProgramBuilder::buildBreak},
        {"continue", &TktProgramBuilder::buildContinue},
        {"exit", &TktProgramBuilder::buildExit},
        {"return", &TktProgramBuilder::buildReturn},
        {"with", &TktProgramBuilder::buildWith},
    };
    for (const auto& b : builders)
        if (nodeName == b.nodeName)
            return b.build;
    return nullptr;
}

void TktProgramBuilder::buildChildren(const TktXMLItem& node, TktScript& target,
                                      TktStatement& list) {
    for (const TktXMLItem* c : node.items())
        buildStatement(*c, target, list);
}

// A node lacking its designator or its expression builds nothing. The target is checked for being
// writable before the expression is built, so that error points at the designator.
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
        // Only the modificator's first byte is kept; an empty text gives 0.
        s->modificator = t.isEmpty() ? 0 : t.at(0);
    }
    s->expression = buildExpression(*e, target);
    setPlace(*e);
    checkAssignable(s->designator->type, s->designator->typeText, s->expression->type(),
                    s->expression->typeText());
    // Only a plain assignment to a simple variable gets the expression's own optimization, which
    // may set a modificator.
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
        // A modificator writes through the designator, so a read-only designator is refused.
        if (s->designator->readOnly)
            fail(message(TktMessage::SLeftCantAssigned));
    }
    s->resolve();
    addStatement(list, std::move(s), node);
}

void TktProgramBuilder::buildDelete(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    const TktXMLItem* d = child(node, "dsgn");
    if (!d)
        return;
    // Delete mode makes buildDesignator append the Free call, so the statement just runs the
    // designator as a call.
    auto designator = buildDesignator(*d, target, DesignatorMode::Delete);
    auto s = newStatement<TktCallStmt>(target, node);
    s->designator = std::move(designator);
    addStatement(list, std::move(s), node);
}

void TktProgramBuilder::buildIf(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    requireItems(node, 1);
    auto s = newStatement<TktIfStmt>(target, node);
    // The first child is the condition. Then-statements go into the if statement itself,
    // else-statements into their own list.
    s->condition = buildExpression(*node.item(0), target);
    if (const TktXMLItem* thenPart = child(node, "thenstmt"))
        buildChildren(*thenPart, target, *s);
    if (const TktXMLItem* elsePart = child(node, "elsestmt")) {
        s->elseList = std::make_unique<TktStatement>(&target);
        buildChildren(*elsePart, target, *s->elseList);
    }
    addStatement(list, std::move(s), node);
}

// The first child is the selector expression. A caseselector needs a set and at least one
// statement, or it is skipped. Any other child is taken as the else part only if it is the last
// child.
void TktProgramBuilder::buildCase(const TktXMLItem& node, TktScript& target, TktStatement& list) {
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
}

// The loop variable must be a writable plain Int, Float or Variant variable that is not a
// parameter. Each expr child is a bound, checked as assignable to that variable; downto marks the
// loop descending; every other child is body, kept to be built later. Returns false when there is
// no ident or fewer than two bounds, and callers then build nothing.
bool TktProgramBuilder::readForLoop(const TktXMLItem& node, TktScript& target, ForLoop& loop) {
    const TktXMLItem* ident = child(node, "ident");
    if (!ident)
        return false;
    setPlace(*ident);
    TktCustomVariable* v = resolveName(ident->prop("text"), target);
    if (!v->isPlainVariable() || v->readOnly || dynamic_cast<TktParamItem*>(v) ||
        !(v->valueType == T::fvtInt || v->valueType == T::fvtFloat ||
          v->valueType == T::fvtVariant))
        fail(message(TktMessage::SForError));
    loop.variable = v;
    for (const TktXMLItem* c : node.items()) {
        if (c == ident)
            continue;
        if (c->name == "expr") {
            loop.bounds.push_back(buildExpression(*c, target));
            setPlace(*c);
            checkAssignable(v->valueType, v->typeText, loop.bounds.back()->type(),
                            loop.bounds.back()->typeText());
        } else if (c->name == "downto") {
            loop.descending = true;
        } else {
            loop.body.push_back(c);
        }
    }
    return loop.bounds.size() >= 2;
}

void TktProgramBuilder::buildFor(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    ForLoop loop;
    if (!readForLoop(node, target, loop))
        return;
    auto s = newStatement<TktForStmt>(target, node);
    s->variable = loop.variable;
    s->start = std::move(loop.bounds[0]);
    // Only the first two bounds are used here.
    s->end = std::move(loop.bounds[1]);
    s->descending = loop.descending;
    for (const TktXMLItem* c : loop.body)
        buildStatement(*c, target, *s);
    addStatement(list, std::move(s), node);
}

void TktProgramBuilder::buildVbFor(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    ForLoop loop;
    if (!readForLoop(node, target, loop))
        return;
    auto s = newStatement<TktVbForStmt>(target, node);
    s->variable = loop.variable;
    s->start = std::move(loop.bounds[0]);
    s->end = std::move(loop.bounds[1]);
    // A third bound is the step.
    if (loop.bounds.size() > 2)
        s->step = std::move(loop.bounds[2]);
    for (const TktXMLItem* c : loop.body)
        buildStatement(*c, target, *s);
    addStatement(list, std::move(s), node);
}

void TktProgramBuilder::buildCppFor(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    // for (init; condition; stepping) body: each part may be missing.
    auto s = newStatement<TktCppForStmt>(target, node);
    int i = 0;
    // Children are taken by position. A first child that is not an expr is init, the next expr is
    // the condition, the next child of any kind is stepping, and the rest is body. For [assign,
    // expr, assign, call] that gives init, condition, stepping and a one-statement body.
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
}

void TktProgramBuilder::buildWhile(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    requireItems(node, 1);
    auto s = newStatement<TktWhileStmt>(target, node);
    s->condition = buildExpression(*node.item(0), target);
    for (int i = 1; i < node.count(); ++i)
        buildStatement(*node.item(i), target, *s);
    addStatement(list, std::move(s), node);
}

void TktProgramBuilder::buildRepeat(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    // The body, then the condition; an "inverse" mark last loops while the condition holds.
    auto s = newStatement<TktRepeatStmt>(target, node);
    // For children [stmt, stmt, expr, inverse], last ends at 2, so the two statements build the
    // body and child 2 is the condition.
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
}

void TktProgramBuilder::buildTry(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    auto s = newStatement<TktTryStmt>(target, node);
    for (const TktXMLItem* c : node.items()) {
        // A finally or except child builds the handler list, and isExcept records which kind it
        // was; other children build the guarded body.
        if (c->name == "finallystmt" || c->name == "exceptstmt") {
            s->isExcept = c->name == "exceptstmt";
            s->handler = std::make_unique<TktStatement>(&target);
            buildChildren(*c, target, *s->handler);
        } else {
            buildStatement(*c, target, *s);
        }
    }
    addStatement(list, std::move(s), node);
}

void TktProgramBuilder::buildBreak(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    addStatement(list, newStatement<TktBreakStmt>(target, node), node);
}

void TktProgramBuilder::buildContinue(const TktXMLItem& node, TktScript& target,
                                      TktStatement& list) {
    addStatement(list, newStatement<TktContinueStmt>(target, node), node);
}

void TktProgramBuilder::buildExit(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    addStatement(list, newStatement<TktExitStmt>(target, node), node);
}

void TktProgramBuilder::buildReturn(const TktXMLItem& node, TktScript& target, TktStatement& list) {
    // return e: the function's Result takes e, then the function exits.
    if (const TktXMLItem* e = child(node, "expr")) {
        // Result is looked up in the target scope, so return with a value works only where a plain
        // Result variable is declared.
        TktCustomVariable* result = target.findName("Result");
        if (!result || !result->isPlainVariable())
            fail(messageWithName(TktMessage::SIdUndeclared, QStringLiteral("Result")));
        addAssignment(list, node, *result, *e, target);
    }
    addStatement(list, newStatement<TktExitStmt>(target, node), node);
}

// Each designator child gets a fresh hidden variable, a with statement holding the designator, and
// an entry on withList_ that withMemberItems searches. The body is the non-designator child, built
// after all designators so every object is visible in it. Resizing back to the old size closes the
// with scope.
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
        // Picks the first _WithList_n that is taken neither in the target nor by an open with,
        // comparing names upper-cased. With _WithList_0 already open, a nested with gets
        // _WithList_1.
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

// Assigns an expression to a known variable without building a designator from the tree; unlike
// buildAssignment, it does no read-only check.
void TktProgramBuilder::addAssignment(TktStatement& list, const TktXMLItem& node,
                                      TktCustomVariable& variable, const TktXMLItem& expression,
                                      TktScript& target) {
    auto s = newStatement<TktAssignmentStmt>(target, node);
    s->designator = std::make_unique<TktDesignator>();
    s->designator->kind = TktDesignator::Kind::Variable;
    s->designator->variable = &variable;
    s->designator->type = variable.valueType;
    s->designator->typeText = variable.typeText;
    s->expression = buildExpression(expression, target);
    checkAssignable(variable.valueType, variable.typeText, s->expression->type(),
                    s->expression->typeText());
    s->resolve();
    addStatement(list, std::move(s), node);
}

} // namespace bw::script
