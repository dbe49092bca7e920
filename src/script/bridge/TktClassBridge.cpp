/*
 * Exposes host classes and objects to the script engine. Each registered host class becomes a
 * TktClassVariable in the script's name table, linked to its ancestor by name and holding
 * property, method, constructor, event, indexed-property and component members. A class whose
 * ancestor is not registered yet waits on the shared TObject root until registerHostClass adds
 * that ancestor. At run time, objectOfValue turns a script value into a live Persistent through
 * the handle table, and each member helper binds to it before calling the host. Created objects
 * and event adapters live in hidden program items.
 */
#include "script/bridge/TktClassBridge.h"

#include "core/Component.h"
#include "core/Handles.h"
#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "core/TextCodec.h"
#include "script/TktMessages.h"

#include <algorithm>

namespace bw::script {

namespace {

[[noreturn]] void undeclared(const QByteArray& name) {
    throw TktRuntimeError(messageWithName(TktMessage::SIdUndeclared, codec::decode936(name)));
}

// The objects a script's classes made (TFoo.Create, new TFoo). They belong to the compiled
// program: what the script neither freed nor handed to an owner is freed with the program, so
// nothing leaks and no host object is freed twice (handles tell which objects still live).
class TktCreatedObjects : public TktCustomVariable {
public:
    // Only handles that the table still finds are deleted, so objects the script freed already are
    // skipped; components with an owner are left to that owner.
    ~TktCreatedObjects() override {
        HandleTable& table = HandleTable::instance();
        for (const uint32_t handle : handles)
            if (Persistent* object = table.find(handle))
                if (!ownedElsewhere(object))
                    delete object;
    }
    static bool ownedElsewhere(const Persistent* object) {
        // An object counts as owned elsewhere only when it is a Component with a non-null Owner.
        const auto* component = dynamic_cast<const Component*>(object);
        return component && component->Owner();
    }
    std::vector<uint32_t> handles;
};

// The script's item of that hidden name (a blank keeps scripts from naming it), made on first
// use and freed with the compiled program.
template <class T> T& programItem(TktScript& script, const QByteArray& name) {
    // An existing item of that name is reused when its dynamic type is T.
    if (auto* item = dynamic_cast<T*>(script.findOwnName(name)))
        return *item;
    auto item = std::make_unique<T>();
    item->setName(name);
    return *script.addNamedItem(name, std::move(item), tktProgramRegistrar);
}

TktCreatedObjects& createdObjects(TktScript& script) {
    return programItem<TktCreatedObjects>(script, "__created objects");
}

// The adapters bound to objects' events, one per object and event, kept in the script's table
// with the compiled program. Adapters of objects that were freed since are dropped whenever the
// list has doubled, so a script binding the events of many short-lived objects stays bounded.
class TktEventAdapters : public TktCustomVariable {
public:
    using Key = std::pair<uint32_t, QByteArray>; // object handle, upper-case event name

    void bind(const Key& key, std::shared_ptr<TktCustomEvent> adapter) {
        // Any earlier adapter for the key is dropped first, so a null adapter just unbinds.
        adapters_.remove(key);
        if (!adapter)
            return;
        // Example: when a sweep meets 64 entries and 40 of them belong to freed objects, 24 remain
        // and sweepAt_ becomes max(64, 48) = 64; with 100 live entries it would become 200.
        if (adapters_.size() >= sweepAt_) {
            const HandleTable& table = HandleTable::instance();
            // An entry is dropped when its object handle no longer finds an object in the table.
            adapters_.removeIf([&](const auto& entry) { return !table.find(entry.key().first); });
            sweepAt_ = std::max<qsizetype>(64, 2 * adapters_.size());
        }
        adapters_.insert(key, std::move(adapter));
    }

private:
    QHash<Key, std::shared_ptr<TktCustomEvent>> adapters_;
    qsizetype sweepAt_ = 64;
};

TktEventAdapters& eventAdapters(TktScript& script) {
    return programItem<TktEventAdapters>(script, "__event adapters");
}

// TObject.Free: frees an object the script made, or a component that an owner holds (it leaves
// its owner as it goes). Any other object belongs to the host, which frees it itself.
ScriptValue freeObject(TktScript& script, Persistent* self) {
    auto& created = createdObjects(script).handles;
    const uint32_t handle = self->Handle();
    const auto it = std::find(created.begin(), created.end(), handle);
    // The refusal comes before anything changes; the handle is then taken off the list before
    // deletion, so the list never keeps it.
    if (it == created.end() && !TktCreatedObjects::ownedElsewhere(self))
        throw TktRuntimeError(
            QStringLiteral("An object of class %1 belongs to the program and cannot be freed")
                .arg(self->classInfo()->Name));
    if (it != created.end())
        created.erase(it);
    delete self;
    // self must not be used after the delete; Free itself yields null.
    return ScriptValue::null();
}

TktClassVariable* rootClass(TktScript& script) {
    // An existing TObject is returned, so the root is registered only once per script.
    if (TktClassVariable* existing = findClassItem(script, "TObject"))
        return existing;
    auto c = std::make_unique<TktClassVariable>();
    c->setName("TObject");
    c->valueType = TktVarType::fvtClass;
    c->typeText = "TObject";
    c->readOnly = true;
    c->script = &script;
    // The root lives as long as the script: other registrations refer to it as their ancestor.
    TktClassVariable* root = script.addNamedItem("TObject", std::move(c), tktBaseRegistrar);
    // The callback keeps a reference to the script; classes that descend from TObject reach Free
    // through findMember's walk up the ancestors.
    root->declareMethod("procedure Free", [&script](Persistent* self, TktCallArguments&) {
        return freeObject(script, self);
    });
    return root;
}

} // namespace

Persistent* objectOfValue(const ScriptValue& value, const QByteArray& memberName) {
    // The fast path first: a live object's handle.
    const bool handleLike = !value.isArray() && !value.isString();
    // Arrays and strings never count as objects; for them handle is 0 and the table lookup is
    // skipped.
    const uint32_t handle = handleLike ? value.toObjectHandle() : 0;
    HandleTable& table = HandleTable::instance();
    if (handle != 0)
        if (Persistent* object = table.find(handle))
            return object;
    // The error text is built only once the fast path has failed.
    const QString member = codec::decode936(memberName);
    if (!handleLike)
        throw TktRuntimeError(QStringLiteral("Object required to reach '%1'").arg(member));
    if (handle == 0)
        throw TktRuntimeError(QStringLiteral("Object is nil when reaching '%1'").arg(member));
    // isDead tells a freed object apart from a handle that never existed.
    if (table.isDead(handle))
        throw TktRuntimeError(
            QStringLiteral("Object has been freed when reaching '%1'").arg(member));
    throw TktRuntimeError(QStringLiteral("Invalid object handle when reaching '%1'").arg(member));
}

void TktMemberHelper::bindObject(const ScriptValue& object) {
    Persistent* self = objectOfValue(object, memberName());
    // With an owner class, an object of an unrelated class gets the same error as an undeclared
    // name.
    if (ownerClass && !ownerClass->describes(self))
        undeclared(memberName());
    self_ = self;
}

ScriptValue TktPropertyHelper::readValue() {
    ScriptValue v = getter ? getter(self_) : ScriptValue::null();
    // Boolean properties whose getter returns another kind become true for any nonzero integer: 2
    // reads as true and 0 as false.
    if (valueType == TktVarType::fvtBool && v.kind() != ValueKind::Boolean)
        return ScriptValue(v.toInt64() != 0);
    return v;
}

void TktPropertyHelper::writeValue(const ScriptValue& value) {
    // Writes to a read-only property, or to one without a setter, are ignored without an error.
    if (readOnly || !setter)
        return;
    // Variant properties, and properties with convertsValue unset, get the script value unchanged.
    if (valueType == TktVarType::fvtVariant || !convertsValue) {
        setter(self_, value);
        return;
    }
    // The host sees the value in the property's own type, as a typed variable would store it.
    setter(self_, tktConvertedToType(valueType, value));
}

TktHostMethodHelper::TktHostMethodHelper() {
    callback = [this](TktCallArguments& call) {
        // A method without a host callback returns the integer 0.
        return hostCallback ? hostCallback(self_, call) : ScriptValue(int32_t(0));
    };
}

TktConstructorHelper::TktConstructorHelper() {
    callback = [this](TktCallArguments& call) {
        // The object is taken before the callback runs: it may run script code that binds this
        // member to another object.
        Persistent* const self = self_;
        const uint32_t handle = self->Handle();
        if (hostCallback)
            hostCallback(self, call);
        return ScriptValue::objectHandle(handle);
    };
}

TktEventHelper::TktEventHelper() {
    // An event reads and writes as a String, the name of a script procedure.
    valueType = TktVarType::fvtString;
    typeText = "String";
}

void TktEventHelper::writeValue(const ScriptValue& value) {
    TktScript& script = *ownerClass->script;
    const QByteArray procName = value.toByteString();
    TktProcVariable* handler = nullptr;
    // The text "0" unbinds: handler stays null, and install receives null.
    if (procName != "0") {
        // A name that exists but is not a procedure raises the same error as an unknown name.
        handler = dynamic_cast<TktProcVariable*>(script.findName(procName));
        if (!handler)
            throw TktRuntimeError(message(TktMessage::SEventError));
    }
    // One adapter per object and event: binding again replaces the previous one.
    const uint32_t handle = self_->Handle();
    // Without an installer the adapter is null, which only removes any earlier binding for this
    // object and event.
    std::shared_ptr<TktCustomEvent> adapter = install ? install(self_, handler) : nullptr;
    eventAdapters(script).bind({handle, itemUpperName}, std::move(adapter));
}

TktIndexedPropertyHelper::TktIndexedPropertyHelper() {
    callback = [this](TktCallArguments& call) {
        // Reads reach the host callback under the upper-case name plus ".GET" and writes under
        // ".SET", so one callback serves both.
        call.upperName = itemUpperName + ".GET";
        return hostCallback ? hostCallback(self_, call) : ScriptValue(int32_t(0));
    };
}

void TktIndexedPropertyHelper::writeAt(std::vector<ScriptValue> indexes, const ScriptValue& value) {
    if (readOnly || !hostCallback)
        return;
    // call.values holds the indexes and then the value as its last entry; indexes (2) with value x
    // give values (2, x).
    TktCallArguments call{itemUpperName + ".SET", std::move(indexes)};
    if (valueType == TktVarType::fvtVariant) {
        call.values.push_back(value);
    } else {
        call.values.push_back(tktConvertedToType(valueType, value));
    }
    hostCallback(self_, call);
}

TktClassVariable::~TktClassVariable() {
    // This class is taken off its ancestor's descendants and off the root's waiting list before
    // its own descendants are relinked.
    if (ancestor)
        unlinkFrom(ancestor->descendants_);
    if (root_)
        unlinkFrom(root_->waiting_);
    // The descendants look for their ancestor again: an older registration of the name may
    // remain; otherwise they wait for the next one.
    const std::vector<TktClassVariable*> descendants = std::move(descendants_);
    for (TktClassVariable* d : descendants) {
        d->ancestor = nullptr;
        // When the root itself goes, its descendants lose their root, and any that stay unresolved
        // wait nowhere.
        d->root_ = root_ == this ? nullptr : d->root_;
        d->linkAncestor();
    }
    // waiting_ only fills on a class that others hold as root_; those classes forget it here.
    for (TktClassVariable* w : waiting_)
        w->root_ = nullptr;
}

void TktClassVariable::unlinkFrom(std::vector<TktClassVariable*>& list) const {
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TktClassVariable::linkAncestor() {
    // Relinking starts with no ancestor, and an empty ancestorName keeps it that way.
    ancestor = nullptr;
    if (ancestorName.isEmpty())
        return;
    TktClassVariable* found = findClassItem(*script, ancestorName);
    // A class never becomes its own ancestor, not even through others.
    for (const TktClassVariable* c = found; c; c = c->ancestor)
        if (c == this)
            found = nullptr;
    if (found) {
        ancestor = found;
        found->descendants_.push_back(this);
    } else if (root_ && root_ != this) {
        root_->waiting_.push_back(this);
    }
}

void TktClassVariable::adoptWaitingDescendants() {
    if (!root_)
        return;
    std::vector<TktClassVariable*>& waiting = root_->waiting_;
    // The index moves on only when nothing was erased, since an erase shifts the next entry into
    // place i.
    for (size_t i = 0; i < waiting.size();) {
        TktClassVariable* w = waiting[i];
        bool cycle = w == this;
        // A waiting class is not adopted when it is this class or one of its ancestors, which
        // would form a loop.
        for (const TktClassVariable* c = this; c && !cycle; c = c->ancestor)
            cycle = c == w;
        // Both sides compare in upper case, since itemUpperName holds the upper-case name.
        if (!cycle && upperName(w->ancestorName) == itemUpperName) {
            waiting.erase(waiting.begin() + qsizetype(i));
            w->ancestor = this;
            descendants_.push_back(w);
        } else {
            ++i;
        }
    }
}

TktCustomVariable* TktClassVariable::findMember(QByteArrayView name) const {
    const QByteArray key = upperName(name);
    // The walk goes from this class up the ancestor chain, so a member redeclared in a descendant
    // hides the ancestor's.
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
    // lastDescribed_ keeps the last ClassInfo that matched, so repeated checks on objects of one
    // class skip the walk; only a match is remembered.
    if (info == lastDescribed_)
        return true;
    // classOfObject picks the nearest registered class along the host's class chain, and the
    // registered ancestors are then walked.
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
    // Members take the registrar of their class.
    raw->registrar = registrar;
    // A later declaration of the same name replaces the earlier one for lookups.
    byUpperName_.insert(raw->itemUpperName, raw);
    // Members replaced by a later declaration stay in members_ and still show in listClassMembers.
    members_.push_back(std::move(member));
    return raw;
}

TktPropertyHelper* TktClassVariable::declareProperty(const QByteArray& name,
                                                     const QByteArray& typeName,
                                                     TktPropertyGetter getter,
                                                     TktPropertySetter setter) {
    auto p = std::make_unique<TktPropertyHelper>();
    p->setName(name);
    // A type name the script knows supplies its type and display text; any other name is taken as
    // a class type, spelled as given.
    if (const auto t = script->lookupType(typeName)) {
        p->valueType = t->first;
        p->typeText = t->second;
    } else {
        p->valueType = TktVarType::fvtClass;
        p->typeText = typeName;
    }
    p->getter = std::move(getter);
    p->setter = std::move(setter);
    // A property without a setter is read-only.
    p->readOnly = !p->setter;
    return addMember(std::move(p));
}

void TktClassVariable::readDeclaration(TktHostMethodHelper& m, const QByteArray& declaration) {
    // The script's reader of declarations does the parsing; the parsed item hands its parts to
    // the member.
    const std::unique_ptr<TktMethodHelper> parsed =
        script->readFunctionDeclaration(declaration, {});
    m.setName(parsed->itemName);
    m.valueType = parsed->valueType;
    m.typeText = parsed->typeText;
    // A method is never assignable as a value.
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

TktConstructorHelper* TktClassVariable::declareConstructor(const QByteArray& declaration,
                                                           TktMethodCallback callback) {
    // "constructor Create(AOwner: TComponent)" reads as "function Create(AOwner: TComponent):
    // Constructor".
    const QByteArray trimmed = declaration.trimmed();
    const qsizetype blank = trimmed.indexOf(' ');
    // Only the first word is replaced; a declaration without a blank becomes "function:
    // Constructor".
    const QByteArray rest = blank < 0 ? QByteArray() : trimmed.mid(blank);
    auto m = std::make_unique<TktConstructorHelper>();
    readDeclaration(*m, "function" + rest + ": Constructor");
    // The type parsed from ": Constructor" is set explicitly to the constructor type.
    m->valueType = TktVarType::fvtConstructor;
    m->typeText = "Constructor";
    m->hostCallback = std::move(callback);
    return addMember(std::move(m));
}

TktEventHelper* TktClassVariable::declareEventMember(const QByteArray& name,
                                                     TktEventHelper::Installer install) {
    auto e = std::make_unique<TktEventHelper>();
    e->setName(name);
    e->install = std::move(install);
    return addMember(std::move(e));
}

TktComponentHelper* TktClassVariable::declareComponent(Component* component) {
    const QByteArray name = codec::encode936(component->Name());
    // A form registered again (each time its script is prepared) updates its children's
    // members instead of adding them once more.
    auto* m = dynamic_cast<TktComponentHelper*>(byUpperName_.value(upperName(name)));
    if (!m) {
        auto added = std::make_unique<TktComponentHelper>();
        added->setName(name);
        added->readOnly = true;
        m = addMember(std::move(added));
    }
    const TktClassVariable* cls = classOfObject(*script, component);
    // A component whose class is not registered is typed as Variant.
    m->valueType = cls ? TktVarType::fvtClass : TktVarType::fvtVariant;
    m->typeText = cls ? cls->itemName : QByteArray("Variant");
    // The stored value is the component's handle, refreshed on every registration.
    m->storedValue = ScriptValue::objectHandle(component->Handle());
    return m;
}

ScriptValue TktClassVariable::newInstance() {
    if (!createInstance)
        throw TktRuntimeError(QStringLiteral("Objects of class %1 cannot be created by a script")
                                  .arg(codec::decode936(itemName)));
    Persistent* object = createInstance();
    // A factory that returns null gets the same error as a missing factory.
    if (!object)
        throw TktRuntimeError(QStringLiteral("Objects of class %1 cannot be created by a script")
                                  .arg(codec::decode936(itemName)));
    const uint32_t handle = object->Handle();
    // Recording the handle lets Free accept the object and lets the program's cleanup delete it if
    // it still lives.
    createdObjects(*script).handles.push_back(handle);
    return ScriptValue::objectHandle(handle);
}

TktIndexedPropertyHelper* TktClassVariable::declareIndexedProperty(const QByteArray& name,
                                                                   const QByteArray& paramTypes,
                                                                   const QByteArray& typeName,
                                                                   TktMethodCallback callback,
                                                                   bool readOnly) {
    QByteArray declaration = "function " + name + "(";
    int n = 0;
    // Empty pieces are skipped, and parameters are named p0, p1 and so on: name Items, paramTypes
    // "Integer, String" and type Variant give "function Items(p0: Integer; p1: String): Variant".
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
    // A second default property on one class redirects defaultProperty_; both stay members.
    defaultProperty_ =
        declareIndexedProperty(name, paramTypes, typeName, std::move(callback), readOnly);
    return defaultProperty_;
}

TktIndexedPropertyHelper* TktClassVariable::defaultProperty() const {
    // The nearest default property along the ancestor chain wins.
    for (const TktClassVariable* c = this; c; c = c->ancestor)
        if (c->defaultProperty_)
            return c->defaultProperty_;
    return nullptr;
}

TktMethodHelper* TktClassVariable::castFunction() {
    // Built once on first use and kept with the class.
    if (!cast_) {
        cast_ = std::make_unique<TktMethodHelper>();
        cast_->setName(itemName);
        cast_->valueType = TktVarType::fvtClass;
        cast_->typeText = itemName;
        cast_->readOnly = true;
        // TFoo(x) types x as TFoo; TFoo alone makes a new object for a constructor to follow.
        auto value = std::make_unique<TktParamItem>();
        value->setName("Value");
        value->hasDefault = true;
        value->defaultValue = ScriptValue::null();
        cast_->params.push_back(std::move(value));
        cast_->callback = [this](TktCallArguments& call) {
            // A null or omitted argument creates a new instance; any other value is returned
            // unchanged as the typed result.
            return call.values[0].isNull() ? newInstance() : call.values[0];
        };
    }
    return cast_.get();
}

TktClassVariable* findClassItem(const TktScript& script, QByteArrayView name) {
    // Null when the name is missing or is not a class.
    return dynamic_cast<TktClassVariable*>(script.findName(name));
}

TktClassVariable* registerHostClass(TktScript& script, const QByteArray& name,
                                    const QByteArray& ancestorName) {
    // A name already registered returns its existing class, with its ancestor unchanged.
    if (TktClassVariable* existing = findClassItem(script, name))
        return existing;
    // TObject is made first so every class has a root to wait on; asking for TObject itself
    // returns that root.
    TktClassVariable* root = rootClass(script);
    if (upperName(name) == "TOBJECT")
        return root;
    auto c = std::make_unique<TktClassVariable>();
    c->setName(name);
    c->valueType = TktVarType::fvtClass;
    c->typeText = name;
    c->readOnly = true;
    c->script = &script;
    // Without an ancestor name the class descends from TObject.
    c->ancestorName = ancestorName.isEmpty() ? QByteArray("TObject") : ancestorName;
    c->root_ = root;
    TktClassVariable* added = script.addNamedItem(name, std::move(c));
    // Linking to the ancestor and then adopting the classes that waited for this name lets
    // registrations come in any order: a TChild registered before TParent waits until TParent
    // arrives.
    added->linkAncestor();
    added->adoptWaitingDescendants();
    return added;
}

TktClassVariable* classOfObject(const TktScript& script, const Persistent* object) {
    if (!object)
        return nullptr;
    // The walk goes up the host's class chain from the object's own class, so an unregistered
    // class is seen as its nearest registered ancestor.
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
    return script.addNamedItem(name, std::move(v));
}

TktClassVariable* registerForm(TktScript& script, Component* component) {
    TktClassVariable* cls = findClassItem(script, codec::encode936(component->classInfo()->Name));
    if (!cls) {
        QByteArray ancestorName;
        // The ancestor is the first of TForm, TDataModule or TFrame met going up from the parent
        // class; a class with none of them is not registered, and null is returned.
        for (const ClassInfo* info = component->classInfo()->Parent; info && ancestorName.isEmpty();
             info = info->Parent)
            for (const char* root : {"TForm", "TDataModule", "TFrame"})
                if (info->Name == QLatin1String(root))
                    ancestorName = root;
        if (ancestorName.isEmpty())
            return nullptr;
        cls =
            registerHostClass(script, codec::encode936(component->classInfo()->Name), ancestorName);
    }
    for (int i = 0; i < component->ComponentCount(); ++i) {
        Component* child = component->Components(i);
        // Only named children become members.
        if (!child->Name().isEmpty())
            cls->declareComponent(child);
    }
    registerObject(script, codec::encode936(component->Name()), component);
    return cls;
}

bool classDescendsFrom(const TktScript& script, QByteArrayView sourceName,
                       QByteArrayView targetName) {
    const QByteArray target = upperName(targetName);
    // The walk includes the source class itself, so a class descends from itself; an unknown
    // source gives false.
    for (const TktClassVariable* c = findClassItem(script, sourceName); c; c = c->ancestor)
        if (c->itemUpperName == target)
            return true;
    return false;
}

QByteArray memberDisplayText(const TktCustomVariable& member) {
    if (auto* indexed = dynamic_cast<const TktIndexedPropertyHelper*>(&member)) {
        const qsizetype blank = indexed->declaration.indexOf(' ');
        // The first word of the declaration is replaced: "function Items(p0: Integer): Variant"
        // shows as "index property Items(p0: Integer): Variant".
        return "index property" + (blank >= 0 ? indexed->declaration.mid(blank) : QByteArray());
    }
    if (auto* method = dynamic_cast<const TktMethodHelper*>(&member))
        return method->declaration;
    if (dynamic_cast<const TktPropertyHelper*>(&member))
        return "property " + member.itemName + ": " +
               typeDisplayName(member.valueType, member.typeText);
    // Any other member is shown as an event.
    return "event " + member.itemName;
}

QList<QByteArray> listClassMembers(const TktScript& script, QByteArrayView className) {
    QList<const TktClassVariable*> lineage;
    for (const TktClassVariable* c = findClassItem(script, className); c; c = c->ancestor)
        lineage.append(c);
    QList<QByteArray> out;
    // Classes are visited in the script's item order, not in lineage order, so the output follows
    // registration.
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
    // The member is looked up at run time in the object's actual registered class, not in a
    // declared type.
    TktCustomVariable* member = cls ? cls->findMember(name) : nullptr;
    if (!member)
        undeclared(name);
    return member;
}

} // namespace bw::script
