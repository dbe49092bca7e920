/*
 * Builds an expression tree from operands and operators fed in source order, types it once, and
 * evaluates it on each read. The feed methods attach every node relative to current_, below a
 * sentinel root. completeTree then drops that sentinel, types the tree, gives numeric subtrees
 * their register code and looks for the inline loop-test shape. Evaluation tries register code
 * first. Next come the fast paths for plain 32-bit integers and doubles, which peekOperand reads
 * in place. The general ScriptValue rules in combine come last. In both literal sets and set
 * arrays, a Null between two members marks an inclusive range.
 */
#include "script/TktExpression.h"

#include "script/TktDesignator.h"
#include "script/TktMessages.h"
#include "script/TktNumericCode.h"
#include "script/TktScript.h"

namespace bw::script {

namespace {

using T = TktVarType;
using Op = TktOperator;

// A lower priority binds tighter: not and unary minus 1, multiplying operators 2, adding operators
// 3, comparisons 4. ")" has 5 and "(" has 6, both below the sentinel root's 7.
struct OperatorText {
    const char* text;
    Op op;
    int priority;
};

// Searched linearly by exact text, so callers must pass lower-case operator texts. "strcat" shares
// the code of "+" and is told apart only by the node's strcat flag.
constexpr OperatorText operatorTable[] = {
    {">", Op::Great, 4},         {"<", Op::Less, 4},         {"<=", Op::LessEq, 4},
    {">=", Op::GreatEq, 4},      {"<>", Op::NonEq, 4},       {"=", Op::Eq, 4},
    {"+", Op::Plus, 3},          {"strcat", Op::Plus, 3},    {"-", Op::Minus, 3},
    {"or", Op::Or, 3},           {"xor", Op::Xor, 3},        {"*", Op::Mul, 2},
    {"/", Op::DivFloat, 2},      {"div", Op::DivInt, 2},     {"mod", Op::Mod, 2},
    {"and", Op::And, 2},         {"shl", Op::Shl, 2},        {"shr", Op::Shr, 2},
    {"(", Op::LeftBracket, 6},   {")", Op::RightBracket, 5}, {"not", Op::Not, 1},
    {"unminus", Op::UnMinus, 1}, {"in", Op::In, 4},          {"is", Op::Is, 4},
};

// Relies on Great through Eq being the consecutive codes 1 to 6.
bool isComparison(Op op) {
    return op >= Op::Great && op <= Op::Eq;
}

// Only validates: callers discard the result. A count of 64 or -1 raises, while 0 through 63 pass.
int shiftCount(const ScriptValue& b) {
    const int64_t n = b.toInt64();
    if (n < 0 || n > 63)
        throw ValueOperationError(QStringLiteral("Shift count out of range"));
    return int(n);
}

} // namespace

// A byte string counts its bytes and a wide string two bytes per character; arrays and other kinds
// count 0. So joining two three-character wide strings counts 12 against maxStringLength.
void tktCheckJoinedLength(const ScriptValue& a, const ScriptValue& b) {
    auto length = [](const ScriptValue& v) -> qsizetype {
        if (v.kind() == ValueKind::String && !v.isArray())
            return v.toByteString().size();
        if (v.kind() == ValueKind::OleStr && !v.isArray())
            return v.toWideString().size() * 2;
        return 0;
    };
    if (length(a) + length(b) > TktScript::maxStringLength)
        throw ValueOperationError(QStringLiteral("String too long"));
}

TktSetExpression::TktSetExpression() = default;
TktSetExpression::~TktSetExpression() = default;

// Range marks become Null elements, so the set [1, null, 5] reads as an array 0..2 holding 1,
// Null, 5. This is the same layout the "in" operator scans when its right side is not a literal
// set.
ScriptValue TktSetExpression::readValue() const {
    ScriptValue out =
        ScriptValue::array({ArrayBound{0, int(members.size()) - 1}}, ValueKind::Variant);
    for (size_t i = 0; i < members.size(); ++i)
        out.setElement({int(i)}, members[i] ? members[i]->readValue() : ScriptValue::null());
    return out;
}

// A member, a null and a member form an inclusive range; anything else is tested for equality. For
// members {1, null, 5, 9}, index 0 tests the range 1..5, then i jumps to 3 and tests 9.
bool TktSetExpression::contains(const ScriptValue& value) const {
    const size_t n = members.size();
    for (size_t i = 0; i < n;) {
        if (!members[i]) {
            ++i;
            continue;
        }
        // A range needs a member on both sides of the null. Otherwise members[i] is compared alone
        // and the null is skipped on the next pass.
        if (i + 2 < n && !members[i + 1] && members[i + 2]) {
            if (ScriptValue::compare(value, members[i]->readValue()) >= 0 &&
                ScriptValue::compare(value, members[i + 2]->readValue()) <= 0)
                return true;
            i += 3;
            continue;
        }
        if (ScriptValue::equals(value, members[i]->readValue()))
            return true;
        ++i;
    }
    return false;
}

// The sentinel's priority 7 exceeds every table priority, so each climb in feedOperator stops at
// it at the latest. completeTree replaces it with its left child.
TktExpression::TktExpression() {
    root_ = newNode(TktExpressionNode::Kind::Operator);
    root_->op = Op::None;
    root_->priority = 7;
    current_ = root_;
}

TktExpression::~TktExpression() = default;

// Each node takes the current sourcePlace, so the caller must set sourcePlace before feeding for
// error places to point at the right text.
TktExpressionNode* TktExpression::newNode(TktExpressionNode::Kind kind) {
    nodes_.push_back(std::make_unique<TktExpressionNode>());
    TktExpressionNode* n = nodes_.back().get();
    n->kind = kind;
    n->place = sourcePlace;
    return n;
}

// The left slot fills first, then the right. The operand becomes current, so the next operator
// climbs from it; prefix operators and "(" are fed here too and receive their operand as left
// child.
void TktExpression::feedOperand(TktExpressionNode* node) {
    TktExpressionNode* c = current_;
    if (!c->left)
        c->left = node;
    else
        c->right = node;
    node->parent = c;
    current_ = node;
}

// Booleans type as Bool, Single, Double and Currency as Float, strings as String; every other
// kind, Null included, types as Int.
void TktExpression::feedConstant(const ScriptValue& value) {
    TktExpressionNode* n = newNode(TktExpressionNode::Kind::Operand);
    n->constant = value;
    switch (value.kind()) {
    case ValueKind::Boolean:
        n->type = T::fvtBool;
        break;
    case ValueKind::Single:
    case ValueKind::Double:
    case ValueKind::Currency:
        n->type = T::fvtFloat;
        break;
    case ValueKind::String:
    case ValueKind::OleStr:
        n->type = T::fvtString;
        break;
    default:
        n->type = T::fvtInt;
    }
    feedOperand(n);
}

void TktExpression::feedDesignator(std::unique_ptr<TktDesignator> designator) {
    TktExpressionNode* n = newNode(TktExpressionNode::Kind::Designator);
    n->designator = designator.get();
    n->type = designator->type;
    n->typeText = designator->typeText;
    // Only the plain-variable kind keeps its variable on the node, which lets evaluate and
    // peekOperand skip the designator.
    if (designator->kind == TktDesignator::Kind::Variable)
        n->variable = designator->variable;
    designators_.push_back(std::move(designator));
    feedOperand(n);
}

void TktExpression::feedSet(std::unique_ptr<TktSetExpression> set) {
    TktExpressionNode* n = newNode(TktExpressionNode::Kind::Set);
    n->set = set.get();
    n->type = T::fvtVariant;
    sets_.push_back(std::move(set));
    feedOperand(n);
}

bool TktExpression::feedOperator(const QByteArray& text) {
    const OperatorText* found = nullptr;
    for (const OperatorText& o : operatorTable)
        if (text == o.text)
            found = &o;
    if (!found)
        return false;
    TktExpressionNode* n = newNode(TktExpressionNode::Kind::Operator);
    n->op = found->op;
    n->strcat = text == "strcat";
    n->priority = found->priority;
    // "(", "not" and unary minus take no left operand, so they enter as operands waiting for their
    // own.
    if (n->op == Op::LeftBracket || n->op == Op::UnMinus || n->op == Op::Not) {
        feedOperand(n);
        return true;
    }
    // Operands have priority 0 and binary and prefix operators 1 to 4, so the climb passes them.
    // Closed brackets are already spliced out, so the first open "(" met is the innermost.
    if (n->op == Op::RightBracket) {
        // The climb ends at the innermost open bracket, or at the root, whose priority is above
        // every operator's.
        TktExpressionNode* b = current_;
        while (b->priority <= 5)
            b = b->parent;
        if (b->op != Op::LeftBracket)
            return false;    // no bracket is open
        Q_ASSERT(b->parent); // a bracket is fed as an operand, under the node before it
        TktExpressionNode* inner = b->left;
        TktExpressionNode* p = b->parent;
        (p->left == b ? p->left : p->right) = inner;
        if (inner)
            inner->parent = p;
        current_ = inner ? inner : p;
        return true;
    }
    TktExpressionNode* x = current_;
    TktExpressionNode* p = x->parent;
    // An operator fed right after an open "(" goes inside the bracket, with no left operand.
    if (current_->op == Op::LeftBracket && current_->kind == TktExpressionNode::Kind::Operator) {
        x = nullptr;
        p = current_;
    }
    // p is null only when current_ is still the sentinel, i.e. nothing was fed yet.
    if (!p)
        return false; // nothing came before the operator: it has no left operand
    // The climb ends at the root at the latest: its priority is above every operator's.
    while (n->priority >= p->priority) {
        x = p;
        p = p->parent;
        Q_ASSERT(p);
    }
    // The new operator takes x's slot under p and adopts x as its left operand. With no x it fills
    // p's free slot.
    if (x && p->left == x)
        p->left = n;
    else if (x && p->right == x)
        p->right = n;
    else if (!p->left)
        p->left = n;
    else
        p->right = n;
    n->parent = p;
    n->left = x;
    if (x)
        x->parent = n;
    current_ = n;
    return true;
}

// Recursion stops at nodes deeper than maxDepth. Only the first bad or too-deep place is kept, and
// the returned depth is the deepest one reached below node.
int TktExpression::typeTree(TktExpressionNode* node, QByteArray& errorPlace, int depth,
                            const TktScript* classes) {
    if (!node)
        return depth;
    if (depth > maxDepth) {
        tooDeep = true;
        if (errorPlace.isEmpty())
            errorPlace = node->place;
        return depth;
    }
    if (node->kind != TktExpressionNode::Kind::Operator)
        return depth;
    const int dl = typeTree(node->left, errorPlace, depth + 1, classes);
    const int dr = typeTree(node->right, errorPlace, depth + 1, classes);
    const T l = node->left ? node->left->type : T::fvtVariant;
    const T r = node->right ? node->right->type : T::fvtVariant;
    const QByteArray lt = node->left ? node->left->typeText : QByteArray();
    const QByteArray rt = node->right ? node->right->typeText : QByteArray();
    const Op op = node->op;
    // The flag is set for any operator with two Bool sides, comparisons included. It makes and/or
    // evaluate their right side lazily and keeps every such node off the fast paths.
    if (l == T::fvtBool && r == T::fvtBool)
        node->shortCircuit = true;
    bool wrong = false;
    // Unary operators have their operand on the left; the missing right side counts as
    // Variant, so the left type decides.
    if (!(op == Op::Is && l == T::fvtClass && r == T::fvtClass)) {
        if (!assignmentCompatible(l, lt, r, rt, TktTypeCheck::Operand, classes))
            wrong = true;
        else if (l == T::fvtBool)
            wrong = !(op == Op::NonEq || op == Op::Eq || op == Op::Or || op == Op::Xor ||
                      op == Op::And || op == Op::Not);
        else if (l == T::fvtChar || l == T::fvtString)
            wrong = !(isComparison(op) || op == Op::Plus || op == Op::In);
        else if (l == T::fvtClass || l == T::fvtArray)
            wrong = !(op == Op::Eq || op == Op::NonEq);
    }
    if (wrong && errorPlace.isEmpty())
        errorPlace = node->place;
    // The left type decides unless numbers mix: Int with Float gives Float, and Int / Int gives
    // Float. So 3 / 2 types Float while 3 div 2 stays Int; comparisons, "in" and "is" give Bool.
    node->type = l;
    node->typeText = lt;
    if ((l == T::fvtInt && r == T::fvtFloat) || (l == T::fvtFloat && r == T::fvtInt))
        node->type = T::fvtFloat;
    else if (l == T::fvtInt && r == T::fvtInt && op == Op::DivFloat)
        node->type = T::fvtFloat;
    if (isComparison(op) || op == Op::In || op == Op::Is) {
        node->type = T::fvtBool;
        node->typeText.clear();
    }
    return std::max(dl, dr);
}

// Must be called once, after the last feed. An empty expression becomes a Null constant typed Int.
QByteArray TktExpression::completeTree(const TktScript* classes) {
    TktExpressionNode* top = root_->left;
    root_ = top;
    QByteArray errorPlace;
    if (!root_) { // an empty expression reads as Null
        root_ = newNode(TktExpressionNode::Kind::Operand);
        root_->constant = ScriptValue::null();
        root_->type = T::fvtInt;
    }
    root_->parent = nullptr;
    current_ = nullptr;
    typeTree(root_, errorPlace, 0, classes);
    // Skipped for too-deep trees, since compileNumeric also recurses down the tree.
    if (!tooDeep)
        compileNumeric(root_);
    type_ = root_->type;
    typeText_ = root_->typeText;
    // Only a lone designator that is not read-only can be assigned to.
    writable_ = root_->kind == TktExpressionNode::Kind::Designator && !root_->designator->readOnly;
    resolveLimitTest();
    return errorPlace;
}

void TktExpression::writeValue(const ScriptValue& value) {
    if (writable_)
        root_->designator->writeValue(value);
}

TktDesignator* TktExpression::rootDesignator() const {
    return root_ && root_->kind == TktExpressionNode::Kind::Designator ? root_->designator
                                                                       : nullptr;
}

const ScriptValue* TktExpression::rootConstant() const {
    return root_ && root_->kind == TktExpressionNode::Kind::Operand ? &root_->constant : nullptr;
}

// For x := x - e the root becomes e and '-' is returned, leaving the caller to apply it to x. e +
// x and e * x are accepted too, but not for String or Variant targets, where + may join strings
// and order matters. Dropped nodes stay owned by nodes_.
char TktExpression::optimizeAssignment(TktCustomVariable* target) {
    TktExpressionNode* r = root_;
    if (!r || r->kind != TktExpressionNode::Kind::Operator || r->strcat || !r->left || !r->right)
        return 0;
    char code = 0;
    switch (r->op) {
    case Op::Plus:
        code = '+';
        break;
    case Op::Minus:
        code = '-';
        break;
    case Op::Mul:
        code = '*';
        break;
    case Op::DivFloat:
        code = '/';
        break;
    default:
        return 0;
    }
    if (r->left->variable == target) {
        root_ = r->right;
    } else if ((code == '+' || code == '*') && r->right->variable == target &&
               target->valueType != T::fvtString && target->valueType != T::fvtVariant) {
        root_ = r->left;
    } else {
        return 0;
    }
    root_->parent = nullptr;
    writable_ = false;
    compileNumeric(root_);
    // The root changed, so the inline condition shape is found again.
    resolveLimitTest();
    return code;
}

// Compiles the topmost subtrees TktNumericCode accepts, and descends only where it refuses one. An
// already compiled node is left alone.
void TktExpression::compileNumeric(TktExpressionNode* node) {
    if (!node || node->kind != TktExpressionNode::Kind::Operator || node->numeric)
        return;
    if (TktNumericCode::compiles(node)) {
        numericCodes_.push_back(std::make_unique<TktNumericCode>(node));
        node->numeric = numericCodes_.back().get();
        return;
    }
    compileNumeric(node->left);
    compileNumeric(node->right);
}

ScriptValue TktExpression::evaluate(const TktExpressionNode* node) const {
    switch (node->kind) {
    case TktExpressionNode::Kind::Operand:
        return node->constant;
    case TktExpressionNode::Kind::Designator:
        return node->variable ? tktPlainVariable(node->variable)->readValue()
                              : node->designator->readValue();
    case TktExpressionNode::Kind::Set:
        return node->set->readValue();
    case TktExpressionNode::Kind::Operator:
        // When the register code does not produce a value, the operator falls back to the general
        // rules.
        if (node->numeric) {
            TktNumber n;
            if (node->numeric->run(n))
                return ScriptValue(n);
        }
        return evaluateOperator(node);
    }
    return {};
}

namespace {

// The value of a constant, or of a plain variable that no host handler answers for, without
// copying it; nullptr when the node has to be evaluated.
const ScriptValue* peekOperand(const TktExpressionNode* node) {
    if (!node)
        return nullptr;
    if (node->kind == TktExpressionNode::Kind::Operand)
        return &node->constant;
    if (node->kind == TktExpressionNode::Kind::Designator && node->variable) {
        const TktCustomVariable* v = node->variable;
        if (!(v->onGetVarValue && *v->onGetVarValue))
            return &v->storedValue;
    }
    return nullptr;
}

} // namespace

// Matches only a plain variable on the left, compared with an Integer constant on the right. For i
// <= 10 this stores i, LessEq and 10; 10 >= i is not matched.
void TktExpression::resolveLimitTest() {
    limitVariable_ = nullptr;
    const TktExpressionNode* node = root_;
    if (node->kind != TktExpressionNode::Kind::Operator || !isComparison(node->op) ||
        node->shortCircuit || !node->left || !node->right)
        return;
    const TktExpressionNode* l = node->left;
    const TktExpressionNode* r = node->right;
    if (l->kind == TktExpressionNode::Kind::Designator && l->variable &&
        r->kind == TktExpressionNode::Kind::Operand && r->constant.isPlainInt32()) {
        limitVariable_ = l->variable;
        limitOp_ = node->op;
        limit_ = r->constant.plainInt32();
    }
}

// Two plain operands are compared in place, with no copies. A -1 from tktFastCompare falls through
// to a full evaluation.
bool TktExpression::readGeneralCondition() const {
    const TktExpressionNode* node = root_;
    if (node->kind == TktExpressionNode::Kind::Operator && isComparison(node->op) &&
        !node->shortCircuit && node->left && node->right) {
        const ScriptValue* pa = peekOperand(node->left);
        const ScriptValue* pb = peekOperand(node->right);
        if (pa && pb) {
            const int holds = tktFastCompare(node->op, *pa, *pb);
            if (holds >= 0)
                return holds;
        } else if (!pa && pb) {
            // Left evaluated, right plain: the right side is read after the left ran.
            const ScriptValue a = evaluate(node->left);
            // The right operand is peeked again after the left ran, so the left's effects on that
            // variable are seen.
            const int holds = tktFastCompare(node->op, a, *peekOperand(node->right));
            if (holds >= 0)
                return holds;
            return combine(node, a, evaluate(node->right)).toBool();
        }
    }
    return evaluate(node).toBool();
}

ScriptValue TktExpression::evaluateOperator(const TktExpressionNode* node) const {
    // The register code, if any, was tried first (evaluate): the general rules go on.
    const Op op = node->op;
    // An unclosed "(" left in the tree, or an operator-less root, yields its content's value.
    if (op == Op::None || op == Op::LeftBracket)
        return node->left ? evaluate(node->left) : ScriptValue::null();
    // Both sides plain operands: combine them in place (reading one cannot change the other).
    if (!node->shortCircuit && op != Op::In && op != Op::Is && op != Op::Not && op != Op::UnMinus) {
        const ScriptValue* pa = peekOperand(node->left);
        // The right side is peeked only when the left could be, so a left that needs evaluating
        // keeps its evaluation order.
        const ScriptValue* pb = pa ? peekOperand(node->right) : nullptr;
        ScriptValue fast;
        if (pb && tktFastBinary(op, *pa, *pb, fast))
            return fast;
        if (!pa && node->right && node->left) {
            // Left evaluated, right plain: the right side is read after the left ran.
            if (peekOperand(node->right)) {
                const ScriptValue a = evaluate(node->left);
                if (tktFastBinary(op, a, *peekOperand(node->right), fast))
                    return fast;
                return combine(node, a, evaluate(node->right));
            }
        }
    }
    const ScriptValue a = node->left ? evaluate(node->left) : ScriptValue::null();
    // The deciding operand itself is returned, not converted to Boolean: true or x gives true
    // without reading x.
    if (node->shortCircuit) {
        if (op == Op::Or)
            return a.toBool() ? a : evaluate(node->right);
        if (op == Op::And)
            return a.toBool() ? evaluate(node->right) : a;
    }
    switch (op) {
    case Op::Not:
        return ScriptValue::logicalNot(a);
    case Op::UnMinus:
        return ScriptValue::negate(a);
    // A literal set on the right is scanned by contains without building its array. Otherwise the
    // value must be a one-dimensional array in the same layout: with array [1, Null, 5] and a = 3,
    // the range 1..5 holds and the result is true.
    case Op::In: {
        if (node->right && node->right->kind == TktExpressionNode::Kind::Set)
            return ScriptValue(node->right->set->contains(a));
        const ScriptValue set = node->right ? evaluate(node->right) : ScriptValue::null();
        if (!set.isArray() || set.dimensionCount() != 1)
            throw ValueOperationError(QStringLiteral("Invalid variant operation"));
        const ArrayBound b = set.bound(1);
        for (int i = b.low; i <= b.high; ++i) {
            const ScriptValue e = set.element({i});
            if (i + 2 <= b.high && set.element({i + 1}).isNull()) {
                if (ScriptValue::compare(a, e) >= 0 &&
                    ScriptValue::compare(a, set.element({i + 2})) <= 0)
                    return ScriptValue(true);
                i += 2;
                continue;
            }
            if (ScriptValue::equals(a, e))
                return ScriptValue(true);
        }
        return ScriptValue(false);
    }
    case Op::Is:
        // Host classes are not registered in scripts without a class bridge: a nil reference
        // is no instance of anything.
        return ScriptValue(false);
    default:
        break;
    }
    // The right operand is evaluated only after the left.
    const ScriptValue b = node->right ? evaluate(node->right) : ScriptValue::null();
    // Plain numbers (as two calls' results mostly are) combine here, without another frame.
    ScriptValue fast;
    if (tktFastBinary(op, a, b, fast))
        return fast;
    return combine(node, a, b);
}

// Tried fast again because evaluateOperator's callers pass freshly evaluated values that may now
// be plain numbers.
ScriptValue TktExpression::combine(const TktExpressionNode* node, const ScriptValue& a,
                                   const ScriptValue& b) const {
    const Op op = node->op;
    ScriptValue fast;
    if (tktFastBinary(op, a, b, fast))
        return fast;
    switch (op) {
    case Op::Great:
        return ScriptValue(ScriptValue::compare(a, b) > 0);
    case Op::Less:
        return ScriptValue(ScriptValue::compare(a, b) < 0);
    case Op::LessEq:
        return ScriptValue(ScriptValue::compare(a, b) <= 0);
    case Op::GreatEq:
        return ScriptValue(ScriptValue::compare(a, b) >= 0);
    case Op::NonEq:
        return ScriptValue(!ScriptValue::equals(a, b));
    case Op::Eq:
        return ScriptValue(ScriptValue::equals(a, b));
    case Op::Plus:
        // Checked for every "+": non-string operands count 0, so numbers always pass.
        tktCheckJoinedLength(a, b);
        if (node->strcat && a.isString())
            return ScriptValue::concat(a, b);
        return ScriptValue::add(a, b);
    case Op::Minus:
        return ScriptValue::subtract(a, b);
    case Op::Or:
        return ScriptValue::logicalOr(a, b);
    case Op::Xor:
        return ScriptValue::logicalXor(a, b);
    case Op::Mul:
        return ScriptValue::multiply(a, b);
    case Op::DivFloat:
        return ScriptValue::divide(a, b);
    case Op::DivInt:
        return ScriptValue::intDivide(a, b);
    case Op::Mod:
        return ScriptValue::modulo(a, b);
    case Op::And:
        return ScriptValue::logicalAnd(a, b);
    // Out-of-range counts raise here, before any shift is done.
    case Op::Shl:
        shiftCount(b);
        return ScriptValue::shiftLeft(a, b);
    case Op::Shr:
        shiftCount(b);
        return ScriptValue::shiftRight(a, b);
    default:
        return ScriptValue::null();
    }
}

} // namespace bw::script
