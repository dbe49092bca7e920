// The program builder's designators: the path of a name (a variable, an element, a member, a
// call) built from its head, the steps after it and its arguments.

#include "core/Component.h"
#include "core/Handles.h"
#include "core/MessageText.h"
#include "script/TktBuildSupport.h"
#include "script/TktMessages.h"
#include "script/TktProgramBuilder.h"
#include "script/bridge/TktClassBridge.h"

namespace bw::script {

using build::child;
using build::nameText;
using T = TktVarType;

// Builds one designator by walking the node's children in order. Each "expr" child becomes an
// argument of the item built so far, the first "node" child is the head, each later "node" child
// is a step, and an "addr" child turns the whole designator into a string constant. Arguments
// attach to whichever item is last, so the children must arrive in source order: a(1).b gives the
// head, then its argument, then the member step.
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
            addDesignatorArgument(*d, c, target);
        } else if (c.name == "addr") {
            // @Name stands for the name itself, as a string constant.
            if (i + 2 != count || node.item(i + 1)->name != "node")
                fail(message(TktMessage::SVarRequired));
            // This is reached only when the name node is the last child, so nothing after @Name is
            // built. It returns here without finishDesignator, so no fast form or argument check
            // applies.
            d->kind = TktDesignator::Kind::Constant;
            d->constant = ScriptValue(node.item(i + 1)->prop("text"));
            d->type = T::fvtString;
            d->readOnly = true;
            return d;
        } else if (c.name == "node") {
            // Only the first name node goes through scope lookup; every later one is resolved
            // against the type of the item before it.
            if (d->items.empty())
                addDesignatorHead(*d, c, target, mode);
            else
                addDesignatorStep(*d, c);
        }
    }
    // This runs after the loop because it needs the full item list: it checks argument and index
    // counts for every item and picks the fast form.
    finishDesignator(*d, mode);
    return d;
}

// Pushes the head item for a name. Members of an open with object take priority over ordinary
// scope lookup, and class names turn into their cast function. In Constructor mode a second item
// for the class's Create member follows, so the arguments that come next attach to Create.
void TktProgramBuilder::addDesignatorHead(TktDesignator& d, const TktXMLItem& leaf,
                                          TktScript& target, DesignatorMode mode) {
    const QByteArray name = leaf.prop("text");
    if (withMemberItems(d, name, target))
        return;
    TktCustomVariable* v = resolveName(name, target);
    auto* cls = dynamic_cast<TktClassVariable*>(v);
    if (mode == DesignatorMode::Constructor && !cls)
        fail(message(TktMessage::SClassRequired));
    // A class name stands for its cast function, TFoo(x); other type names, enumerations
    // aside, are no values.
    if (cls)
        v = cls->castFunction();
    else if (dynamic_cast<TktTypeVariable*>(v) && v->valueType != T::fvtEnum)
        fail(messageWithName(TktMessage::SIdUndeclared, nameText(name)));
    TktDesignatorItem item;
    item.place = leaf.prop("pos");
    item.item = v;
    item.type = v->valueType;
    item.typeText = v->typeText;
    item.readOnly = v->readOnly;
    item.elementType = v->elementType;
    // Dimensions come from the variable's current array value. For any other value the field keeps
    // its default, and checkIndexCount checks counts only when dimensions is positive.
    if (v->valueType == T::fvtArray && v->storedValue.isArray())
        item.dimensions = v->storedValue.dimensionCount();
    d.items.push_back(std::move(item));
    if (mode == DesignatorMode::Constructor) {
        // new TFoo(args): the arguments that follow go to Create.
        TktDesignatorItem create;
        create.place = leaf.prop("pos");
        // Create is looked up through the head item's typeText, which here is the cast function's
        // type text.
        if (!classMemberItem(create, d.items.back(), "Create"))
            fail(messageWithName(TktMessage::SIdUndeclared, QStringLiteral("Create")));
        d.items.push_back(std::move(create));
    }
}

// Adds one item for a member name or an opening bracket after the last item; what a step means
// depends on the last item's type. Some brackets add no item at all, so the expression nodes that
// follow are appended to the previous item's arguments.
void TktProgramBuilder::addDesignatorStep(TktDesignator& d, const TktXMLItem& leaf) {
    const QByteArray name = leaf.prop("text");
    const TktDesignatorItem& prev = d.items.back();
    const bool bracket = name == "[";
    // Take a two-dimensional array, a[1][2]. The first bracket makes an ArrayIndex item that
    // receives 1 as its argument. At the second bracket that item holds 1 < 2 args, so 2 joins the
    // same item.
    if (bracket && prev.kind == TktDesignatorItem::Kind::ArrayIndex &&
        int(prev.args.size()) < prev.dimensions)
        return; // a[i][j]: the further indexes go to the same element access
    // An indexed property named without indexes takes its indexes as call arguments; any step
    // after it other than a bracket is refused.
    if (prev.kind == TktDesignatorItem::Kind::Item && prev.args.empty() &&
        dynamic_cast<TktIndexedPropertyHelper*>(prev.item)) {
        if (!bracket)
            fail(message(TktMessage::SIndexRequired));
        return; // the indexes that follow are the accessor's arguments
    }
    TktDesignatorItem item;
    item.place = leaf.prop("pos");
    // Only strings, characters, arrays, Variants and class objects can be stepped into; any other
    // type fails.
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
        // On a Variant, a name is looked up when running and a bracket indexes the value; both
        // give a Variant.
        if (!bracket) {
            lateMemberItem(item, name);
            break;
        }
        item.kind = TktDesignatorItem::Kind::VariantIndex;
        item.type = T::fvtVariant;
        // The index item stores the script pointer its run-time lookup uses, as lateMemberItem
        // does.
        item.script = &script_;
        break;
    case T::fvtClass:
        // A class step first tries a declared member, where a bracket means the default property.
        // Next it tries a child component of the object held now. Only when both miss and the
        // script allows late binding does a plain name fall back to a run-time lookup.
        if (!classMemberItem(item, prev, name) && !componentItem(item, prev, name)) {
            if (bracket || !script_.classLateBinding)
                fail(messageWithName(TktMessage::SIdUndeclared, nameText(name)));
            lateMemberItem(item, name);
        }
        break;
    default:
        fail(message(TktMessage::SArrayRequired));
    }
    d.items.push_back(std::move(item));
}

// Appends one argument expression to the last item. Arguments met before any item exists are
// dropped.
void TktProgramBuilder::addDesignatorArgument(TktDesignator& d, const TktXMLItem& expression,
                                              TktScript& target) {
    if (d.items.empty())
        return;
    const TktDesignatorItem& last = d.items.back();
    // Arguments after a variable index it, as a(i) does in ZavedUvozid.
    if (last.kind == TktDesignatorItem::Kind::Item && !last.item->isCallable() &&
        last.args.empty() && (last.type == T::fvtArray || last.type == T::fvtVariant)) {
        // The new index item takes the arguments instead of the variable item. The variable item
        // keeps none, so finishDesignator does not count them as too many.
        TktDesignatorItem index;
        index.place = expression.prop("pos");
        index.kind = last.type == T::fvtArray ? TktDesignatorItem::Kind::ArrayIndex
                                              : TktDesignatorItem::Kind::VariantIndex;
        index.type = last.type == T::fvtArray ? last.elementType : T::fvtVariant;
        index.elementType = last.elementType;
        index.dimensions = last.dimensions;
        // An element of a read-only array stays read-only; a Variant index never does.
        index.readOnly = index.kind == TktDesignatorItem::Kind::ArrayIndex && last.readOnly;
        index.script = &script_; // a Variant may hold an object with a default property
        d.items.push_back(std::move(index));
    }
    // The argument goes to the last item, which is the new index item when one was just added.
    d.items.back().args.push_back(buildExpression(expression, target));
}

// Validates every item and sets the designator's type, read-only flag and kind from them. In
// Delete mode a Free call on the last item's object is appended first, so its argument check runs
// with the rest.
void TktProgramBuilder::finishDesignator(TktDesignator& d, DesignatorMode mode) {
    if (d.items.empty())
        fail(message(TktMessage::SVarRequired));
    if (mode == DesignatorMode::Delete) {
        const TktDesignatorItem& object = d.items.back();
        TktDesignatorItem free;
        free.place = object.place;
        // A Variant's Free is looked up when running; anything other than a class object or a
        // Variant cannot be deleted.
        if (object.type == T::fvtVariant)
            lateMemberItem(free, "Free");
        else if (object.type != T::fvtClass)
            fail(message(TktMessage::SClassRequired));
        else if (!classMemberItem(free, object, "Free"))
            fail(messageWithName(TktMessage::SIdUndeclared, QStringLiteral("Free")));
        d.items.push_back(std::move(free));
    }
    for (TktDesignatorItem& item : d.items) {
        // Callable items get their missing arguments filled with defaults and their types checked.
        // Only non-member callables are recorded as script procedures, which the ProcedureCall
        // fast form relies on.
        if (item.kind == TktDesignatorItem::Kind::Item && item.item->isCallable()) {
            checkArguments(item);
            if (!item.member)
                item.procedure = dynamic_cast<TktProcVariable*>(item.item);
        } else if (item.kind == TktDesignatorItem::Kind::Item && !item.args.empty())
            fail(message(TktMessage::STooManyParams));
        else if (item.kind == TktDesignatorItem::Kind::LateMember)
            continue; // arguments are checked when the member is found
        else if (item.kind != TktDesignatorItem::Kind::Item && item.args.empty()) {
            // An index item with no arguments points the error at the item's own place.
            place_ = item.place;
            fail(message(TktMessage::SIndexRequired));
        } else
            checkIndexCount(item);
    }
    // type, typeText and readOnly come from the last item, so a.b[1] has the type of the element.
    const TktDesignatorItem& first = d.items.front();
    const TktDesignatorItem& last = d.items.back();
    d.type = last.type;
    d.typeText = last.typeText;
    d.readOnly = last.readOnly;
    if (last.kind == TktDesignatorItem::Kind::Item && last.item->isCallable()) {
        // A call result is writable only when it is an indexed property helper that is itself
        // writable. So p[i] := x works for such a property, while f(x) := y is refused.
        d.readOnly = !dynamic_cast<TktIndexedPropertyHelper*>(last.item) || last.item->readOnly;
        if (!last.item->linkedItem && dynamic_cast<TktProcVariable*>(last.item))
            d.type = T::fvtVariant; // a procedure's value is Null
    }
    // The fast forms: a plain variable, a call of a script procedure, a character of a string
    // variable, an element of an array variable.
    if (d.items.size() == 1 && first.item->isPlainVariable()) {
        // A designator matching none of these forms keeps the kind it was created with.
        d.kind = TktDesignator::Kind::Variable;
        d.variable = first.item;
    } else if (d.items.size() == 1 && first.procedure) {
        d.kind = TktDesignator::Kind::ProcedureCall;
    } else if (d.items.size() == 2 && first.item->isPlainVariable() &&
               first.item->isStringVariable() &&
               last.kind == TktDesignatorItem::Kind::StringIndex && last.args.size() == 1) {
        // Matches s[i] only: the string variable plus exactly one index.
        d.kind = TktDesignator::Kind::StringChar;
        d.variable = first.item;
    } else if (d.items.size() == 2 && first.item->isPlainVariable() &&
               first.item->valueType == T::fvtArray &&
               last.kind == TktDesignatorItem::Kind::ArrayIndex) {
        d.kind = TktDesignator::Kind::ArrayElement;
        d.variable = first.item;
    }
}

// Compares the index count with what the item needs; items with no known dimensions are not
// checked. For a two-dimensional array written a[1,2,3], expected is 2, and the three arguments
// fail with too many parameters.
void TktProgramBuilder::checkIndexCount(const TktDesignatorItem& item) {
    // A declared array takes one index per dimension and a string one: the element access
    // has a parameter for each, as a call has.
    int expected = 0;
    if (item.kind == TktDesignatorItem::Kind::ArrayIndex)
        expected = item.dimensions;
    else if (item.kind == TktDesignatorItem::Kind::StringIndex)
        expected = 1;
    if (expected <= 0)
        return;
    place_ = item.place;
    if (int(item.args.size()) < expected)
        fail(message(TktMessage::SNotEnoughParams));
    if (int(item.args.size()) > expected)
        fail(message(TktMessage::STooManyParams));
}

// Checks the count against the callee's required and total parameters, then pads the call with
// each missing parameter's default value. Every callable item therefore ends with exactly
// paramCount arguments. With three parameters, one required and one given, two default-constant
// expressions are appended; only the given argument is type-checked.
void TktProgramBuilder::checkArguments(TktDesignatorItem& item) {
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
        // Each type error points at the argument's own place rather than at the call.
        place_ = item.args[i]->sourcePlace;
        checkAssignable(p.valueType, p.typeText, item.args[i]->type(), item.args[i]->typeText());
    }
}

// Tries each open with object, innermost first. On the first one that has the name, it pushes two
// items: the with's hidden variable and the member. A class object must declare the member,
// otherwise the search moves outward. A Variant object takes any name the target script does not
// already know. Returns false if no with object claims the name.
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

// Resolves a member of the class named by the previous item's typeText. It returns false if the
// class or the member is unknown, so callers can try other lookups. A bracket on a class without a
// default property fails at once.
bool TktProgramBuilder::classMemberItem(TktDesignatorItem& item, const TktDesignatorItem& prev,
                                        const QByteArray& name) {
    const TktClassVariable* cls = findClassItem(script_, prev.typeText);
    TktCustomVariable* member = nullptr;
    if (name == "[") {
        member = cls ? cls->defaultProperty() : nullptr;
        if (!member)
            fail(FillMessage(message(TktMessage::SClassError), nameText(prev.typeText)));
    } else {
        member = cls ? cls->findMember(name) : nullptr;
    }
    if (!member)
        return false;
    // Dispatch is bound here, once: the designator keeps the member itself.
    item.item = member;
    // member stays null unless the member is a TktMemberHelper, and finishDesignator records a
    // procedure only when it is null.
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

// Resolves a name as a child component of the object the previous item holds at build time. Only a
// plain, non-callable item whose stored value is a non-zero object handle qualifies. The handle is
// looked up in the HandleTable and the child is found by FindComponent.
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
    // The name is upper-cased, so the key is the same however the script spells the child.
    const QByteArray hidden = "__component " + upperName(name);
    constant->setName(hidden);
    const TktClassVariable* cls = classOfObject(script_, child);
    // The constant is typed as the child's script class when one is known, and as Variant
    // otherwise.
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

// Marks the item for lookup by name when running. Its type is Variant because nothing about the
// member is known at build time, and finishDesignator skips its argument checks.
void TktProgramBuilder::lateMemberItem(TktDesignatorItem& item, const QByteArray& name) {
    item.kind = TktDesignatorItem::Kind::LateMember;
    item.lateName = name;
    item.script = &script_;
    item.type = T::fvtVariant;
}

} // namespace bw::script
