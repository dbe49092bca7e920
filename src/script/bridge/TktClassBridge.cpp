#include "script/bridge/TktClassBridge.h"

#include "core/Handles.h"
#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "core/TextCodec.h"
#include "script/TktMessages.h"

namespace bw::script {

namespace {

[[noreturn]] void undeclared(const QByteArray& name) {
    throw TktRuntimeError(messageWithName(TktMessage::SIdUndeclared, codec::decode936(name)));
}

} // namespace

Persistent* objectOfValue(const ScriptValue& value, const QByteArray& memberName) {
    // The fast path first: a live object's handle.
    const bool handleLike = !value.isArray() && !value.isString();
    const uint32_t handle = handleLike ? value.toObjectHandle() : 0;
    HandleTable& table = HandleTable::instance();
    if (handle != 0)
        if (Persistent* object = table.find(handle))
            return object;
    const QString member = codec::decode936(memberName);
    if (!handleLike)
        throw TktRuntimeError(QStringLiteral("Object required to reach '%1'").arg(member));
    if (handle == 0)
        throw TktRuntimeError(QStringLiteral("Object is nil when reaching '%1'").arg(member));
    if (table.isDead(handle))
        throw TktRuntimeError(
            QStringLiteral("Object has been freed when reaching '%1'").arg(member));
    throw TktRuntimeError(QStringLiteral("Invalid object handle when reaching '%1'").arg(member));
}

void TktMemberHelper::bindObject(const ScriptValue& object) {
    Persistent* self = objectOfValue(object, memberName());
    if (ownerClass && !ownerClass->describes(self))
        undeclared(memberName());
    self_ = self;
}

ScriptValue TktPropertyHelper::readValue() {
    ScriptValue v = getter ? getter(self_) : ScriptValue::null();
    if (valueType == TktVarType::fvtBool && v.kind() != ValueKind::Boolean)
        return ScriptValue(v.toInt64() != 0);
    return v;
}

void TktPropertyHelper::writeValue(const ScriptValue& value) {
    if (readOnly || !setter)
        return;
    if (valueType == TktVarType::fvtVariant || !convertsValue) {
        setter(self_, value);
        return;
    }
    // The host sees the value in the property's own type, as a typed variable would store it.
    TktVariable conv;
    conv.valueType = valueType;
    setter(self_, conv.converted(value));
}

TktHostMethodHelper::TktHostMethodHelper() {
    callback = [this](TktCallArguments& call) {
        return hostCallback ? hostCallback(self_, call) : ScriptValue(int32_t(0));
    };
}

TktIndexedPropertyHelper::TktIndexedPropertyHelper() {
    callback = [this](TktCallArguments& call) {
        call.upperName = itemUpperName + ".GET";
        return hostCallback ? hostCallback(self_, call) : ScriptValue(int32_t(0));
    };
}

void TktIndexedPropertyHelper::writeAt(std::vector<ScriptValue> indexes, const ScriptValue& value) {
    if (readOnly || !hostCallback)
        return;
    TktCallArguments call{itemUpperName + ".SET", std::move(indexes)};
    if (valueType == TktVarType::fvtVariant) {
        call.values.push_back(value);
    } else {
        TktVariable conv;
        conv.valueType = valueType;
        call.values.push_back(conv.converted(value));
    }
    hostCallback(self_, call);
}

TktCustomVariable* TktClassVariable::findMember(QByteArrayView name) const {
    const QByteArray key = upperName(name);
    for (const TktClassVariable* c = this; c; c = c->ancestor)
        if (TktCustomVariable* m = c->byUpperName_.value(key))
            return m;
    return nullptr;
}

bool TktClassVariable::describes(const Persistent* object) const {
    if (!object)
        return false;
    // The registrations, not the host's class table, decide: a registered ancestor such as a
    // script-only root class need not exist among the host's classes.
    const ClassInfo* info = object->classInfo();
    if (info == lastDescribed_)
        return true;
    for (const TktClassVariable* c = classOfObject(*script, object); c; c = c->ancestor)
        if (c == this) {
            lastDescribed_ = info;
            return true;
        }
    return false;
}

template <class T> T* TktClassVariable::addMember(std::unique_ptr<T> member) {
    T* raw = member.get();
    raw->ownerClass = this;
    raw->registrar = registrar;
    // A later declaration of the same name replaces the earlier one for lookups.
    byUpperName_.insert(raw->itemUpperName, raw);
    members_.push_back(std::move(member));
    return raw;
}

TktPropertyHelper* TktClassVariable::declareProperty(const QByteArray& name,
                                                     const QByteArray& typeName,
                                                     TktPropertyGetter getter,
                                                     TktPropertySetter setter) {
    auto p = std::make_unique<TktPropertyHelper>();
    p->setName(name);
    if (const auto t = script->lookupType(typeName)) {
        p->valueType = t->first;
        p->typeText = t->second;
    } else {
        p->valueType = TktVarType::fvtClass;
        p->typeText = typeName;
    }
    p->getter = std::move(getter);
    p->setter = std::move(setter);
    p->readOnly = !p->setter;
    return addMember(std::move(p));
}

void TktClassVariable::readDeclaration(TktHostMethodHelper& m, const QByteArray& declaration) {
    // The script's reader of declarations does the parsing; the parsed item leaves the
    // script's table at once and hands its parts to the member.
    TktMethodHelper* parsed = script->registerFunction(declaration, {});
    script->removeNamedItem(parsed);
    std::unique_ptr<TktMethodHelper> owned(parsed);
    m.setName(parsed->itemName);
    m.valueType = parsed->valueType;
    m.typeText = parsed->typeText;
    m.readOnly = true;
    m.macroCall = parsed->macroCall;
    m.declaration = parsed->declaration;
    m.description = parsed->description;
    m.params = std::move(parsed->params);
}

TktHostMethodHelper* TktClassVariable::declareMethod(const QByteArray& declaration,
                                                     TktMethodCallback callback) {
    auto m = std::make_unique<TktHostMethodHelper>();
    readDeclaration(*m, declaration);
    m->hostCallback = std::move(callback);
    return addMember(std::move(m));
}

TktIndexedPropertyHelper* TktClassVariable::declareIndexedProperty(const QByteArray& name,
                                                                   const QByteArray& paramTypes,
                                                                   const QByteArray& typeName,
                                                                   TktMethodCallback callback,
                                                                   bool readOnly) {
    QByteArray declaration = "function " + name + "(";
    int n = 0;
    for (const QByteArray& type : paramTypes.split(',')) {
        if (type.trimmed().isEmpty())
            continue;
        if (n > 0)
            declaration += "; ";
        declaration += "p" + QByteArray::number(n++) + ": " + type.trimmed();
    }
    declaration += "): " + typeName;
    auto m = std::make_unique<TktIndexedPropertyHelper>();
    readDeclaration(*m, declaration);
    m->hostCallback = std::move(callback);
    m->readOnly = readOnly;
    return addMember(std::move(m));
}

TktIndexedPropertyHelper* TktClassVariable::declareDefaultProperty(const QByteArray& name,
                                                                   const QByteArray& paramTypes,
                                                                   const QByteArray& typeName,
                                                                   TktMethodCallback callback,
                                                                   bool readOnly) {
    defaultProperty_ =
        declareIndexedProperty(name, paramTypes, typeName, std::move(callback), readOnly);
    return defaultProperty_;
}

TktIndexedPropertyHelper* TktClassVariable::defaultProperty() const {
    for (const TktClassVariable* c = this; c; c = c->ancestor)
        if (c->defaultProperty_)
            return c->defaultProperty_;
    return nullptr;
}

TktMethodHelper* TktClassVariable::castFunction() {
    if (!cast_) {
        cast_ = std::make_unique<TktMethodHelper>();
        cast_->setName(itemName);
        cast_->valueType = TktVarType::fvtClass;
        cast_->typeText = itemName;
        cast_->readOnly = true;
        auto value = std::make_unique<TktParamItem>();
        value->setName("Value");
        cast_->params.push_back(std::move(value));
        cast_->callback = [](TktCallArguments& call) { return call.values[0]; };
    }
    return cast_.get();
}

TktClassVariable* findClassItem(const TktScript& script, QByteArrayView name) {
    return dynamic_cast<TktClassVariable*>(script.findName(name));
}

TktClassVariable* registerHostClass(TktScript& script, const QByteArray& name,
                                    const QByteArray& ancestorName) {
    if (TktClassVariable* existing = findClassItem(script, name))
        return existing;
    auto c = std::make_unique<TktClassVariable>();
    c->setName(name);
    c->valueType = TktVarType::fvtClass;
    c->typeText = name;
    c->readOnly = true;
    c->registrar = script.registrar;
    c->script = &script;
    c->ancestorName = ancestorName;
    if (!ancestorName.isEmpty())
        c->ancestor = findClassItem(script, ancestorName);
    return script.addNamedItem(name, std::move(c));
}

TktClassVariable* classOfObject(const TktScript& script, const Persistent* object) {
    if (!object)
        return nullptr;
    for (const ClassInfo* info = object->classInfo(); info; info = info->Parent)
        if (TktClassVariable* c = findClassItem(script, codec::encode936(info->Name)))
            return c;
    return nullptr;
}

TktVariable* registerObject(TktScript& script, const QByteArray& name, Persistent* object) {
    TktClassVariable* cls = classOfObject(script, object);
    if (!cls)
        throw Exception(
            QStringLiteral("No registered class for object '%1'").arg(codec::decode936(name)));
    auto v = std::make_unique<TktVariable>();
    v->setName(name);
    v->valueType = TktVarType::fvtClass;
    v->typeText = cls->itemName;
    v->storedValue = ScriptValue::objectHandle(object->Handle());
    v->registrar = script.registrar;
    return script.addNamedItem(name, std::move(v));
}

QByteArray memberDisplayText(const TktCustomVariable& member) {
    if (auto* indexed = dynamic_cast<const TktIndexedPropertyHelper*>(&member)) {
        const qsizetype blank = indexed->declaration.indexOf(' ');
        return "index property" + (blank >= 0 ? indexed->declaration.mid(blank) : QByteArray());
    }
    if (auto* method = dynamic_cast<const TktMethodHelper*>(&member))
        return method->declaration;
    if (dynamic_cast<const TktPropertyHelper*>(&member))
        return "property " + member.itemName + ": " +
               typeDisplayName(member.valueType, member.typeText);
    return "event " + member.itemName;
}

QList<QByteArray> listClassMembers(const TktScript& script, QByteArrayView className) {
    QList<const TktClassVariable*> lineage;
    for (const TktClassVariable* c = findClassItem(script, className); c; c = c->ancestor)
        lineage.append(c);
    QList<QByteArray> out;
    for (int i = 0; i < script.itemCount(); ++i) {
        const auto* c = dynamic_cast<const TktClassVariable*>(script.itemAt(i));
        if (!c || !lineage.contains(c))
            continue;
        for (const auto& member : c->members())
            out.append(memberDisplayText(*member));
    }
    return out;
}

TktCustomVariable* lateMember(const TktScript& script, const ScriptValue& object,
                              const QByteArray& name) {
    Persistent* self = objectOfValue(object, name);
    TktClassVariable* cls = classOfObject(script, self);
    TktCustomVariable* member = cls ? cls->findMember(name) : nullptr;
    if (!member)
        undeclared(name);
    return member;
}

} // namespace bw::script
