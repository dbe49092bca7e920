#pragma once

#include "script/TktScript.h"
#include "script/TktVariables.h"
#include "script/bridge/TktEvents.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

namespace bw {
class ClassInfo;
class Component;
class Persistent;
} // namespace bw

namespace bw::script {

class TktClassVariable;

// The live object of a script value holding an object handle. A nil handle, a handle whose
// object was freed, or a value that is no handle at all raises a TktRuntimeError naming the
// member being reached, which scripts can catch.
Persistent* objectOfValue(const ScriptValue& value, const QByteArray& memberName);

// A member of a registered class. The designator hands it the object of the path so far
// before every use; the member checks that the object's class really has it (a variable of one
// class may hold an object of another) and raises "Undeclared identifier" otherwise.
class TktMemberHelper {
public:
    virtual ~TktMemberHelper() = default;
    void bindObject(const ScriptValue& object);

    TktClassVariable* ownerClass = nullptr;

protected:
    Persistent* self_ = nullptr;

private:
    virtual const QByteArray& memberName() const = 0;
};

using TktPropertyGetter = std::function<ScriptValue(Persistent* self)>;
using TktPropertySetter = std::function<void(Persistent* self, const ScriptValue& value)>;
using TktMethodCallback = std::function<ScriptValue(Persistent* self, TktCallArguments& call)>;

// A property of a host class, read and written through callbacks bound at registration.
class TktPropertyHelper : public TktCustomVariable, public TktMemberHelper {
public:
    ScriptValue readValue() override;
    void writeValue(const ScriptValue& value) override;

    TktPropertyGetter getter;
    TktPropertySetter setter;
    // Whether the setter receives the value converted to the property's type; off for setters
    // that convert themselves (64-bit integers, which the Integer conversion would overflow).
    bool convertsValue = true;

private:
    const QByteArray& memberName() const override { return itemName; }
};

// A method of a host class, declared by a declaration string like a global host function; its
// callback also receives the object.
class TktHostMethodHelper : public TktMethodHelper, public TktMemberHelper {
public:
    TktHostMethodHelper();

    TktMethodCallback hostCallback;

private:
    const QByteArray& memberName() const override { return itemName; }
};

// An indexed property of a host class: an accessor taking the indexes as parameters. Its
// callback receives the member name followed by ".GET" when read and ".SET" when written; a
// write passes one argument more than the indexes, the value, last.
class TktIndexedPropertyHelper : public TktHostMethodHelper {
public:
    TktIndexedPropertyHelper();
    // Writes value at the indexes, for the object bound last.
    void writeAt(std::vector<ScriptValue> indexes, const ScriptValue& value);
};

// A constructor: a method whose callback (which may be empty) initialises the object the class
// name made, and whose value is that object. Its static type is fvtConstructor; the designator
// types the result by the class it was reached through.
class TktConstructorHelper : public TktHostMethodHelper {
public:
    TktConstructorHelper();
};

// A named child component of a registered form or module; its value is the component.
class TktComponentHelper : public TktCustomVariable, public TktMemberHelper {
public:
    void writeValue(const ScriptValue&) override {}

private:
    const QByteArray& memberName() const override { return itemName; }
};

// An event of a host class. Writing the name of a script procedure binds it (an adapter of the
// event's kind is made and handed to the host's installer); writing "0" removes the handler;
// reading gives the empty string.
class TktEventHelper : public TktCustomVariable, public TktMemberHelper {
public:
    // Makes the adapter for handler (none removes the handler) and installs it on the object.
    using Installer =
        std::function<std::shared_ptr<TktCustomEvent>(Persistent* self, TktProcVariable* handler)>;

    TktEventHelper();
    ScriptValue readValue() override { return ScriptValue(QByteArray()); }
    void writeValue(const ScriptValue& value) override;

    Installer install;

private:
    const QByteArray& memberName() const override { return itemName; }
};

// A registered host class: its name (the host's class name, as Persistent::classInfo() gives
// it), its ancestor's registration and its members. Variables declared with the class name
// get the class type and hold object handles.
class TktClassVariable : public TktTypeVariable {
public:
    TktClassVariable() = default;
    // Classes that descend from this one lose it as their ancestor (another registration of
    // the name takes its place when there is one), so none keeps a freed ancestor.
    ~TktClassVariable() override;
    TktClassVariable(const TktClassVariable&) = delete;
    TktClassVariable& operator=(const TktClassVariable&) = delete;

    // Sets ancestor to the registration of ancestorName. Without one the class waits on the
    // root class, and a registration of that name made later becomes its ancestor.
    void linkAncestor();
    // Becomes the ancestor of the waiting classes that name it.
    void adoptWaitingDescendants();

    // The member of that name (ignoring ASCII case), else the ancestor's, else none.
    TktCustomVariable* findMember(QByteArrayView name) const;
    // Whether the object's class is this class or descends from it.
    bool describes(const Persistent* object) const;

    // A property member, read-only without setter. typeName is looked up among the script's
    // types; an unknown name counts as a class name.
    TktPropertyHelper* declareProperty(const QByteArray& name, const QByteArray& typeName,
                                       TktPropertyGetter getter, TktPropertySetter setter = {});
    // A method member from a declaration string such as "function Add(N: Integer): Integer".
    // Throws Exception when the declaration cannot be read.
    TktHostMethodHelper* declareMethod(const QByteArray& declaration, TktMethodCallback callback);
    // An indexed property with one parameter per entry of the comma-separated paramTypes
    // ("Integer" or "String, Integer"), read with Obj.Name[i] (or Obj.Name(i)).
    TktIndexedPropertyHelper* declareIndexedProperty(const QByteArray& name,
                                                     const QByteArray& paramTypes,
                                                     const QByteArray& typeName,
                                                     TktMethodCallback callback,
                                                     bool readOnly = false);
    // As declareIndexedProperty; the member also becomes the class's default property, so
    // Obj[i] reads it.
    TktIndexedPropertyHelper* declareDefaultProperty(const QByteArray& name,
                                                     const QByteArray& paramTypes,
                                                     const QByteArray& typeName,
                                                     TktMethodCallback callback,
                                                     bool readOnly = false);
    // A constructor from a declaration such as "constructor Create(AOwner: TComponent)",
    // registered as the function Create with the result type Constructor. Its callback gets
    // the new object and initialises it; its result is ignored.
    TktConstructorHelper* declareConstructor(const QByteArray& declaration,
                                             TktMethodCallback callback = {});
    // An event; install receives the object and the adapter (null to remove the handler) and
    // stores TktCustomEvent::bind of it as the object's handler, for example
    //   c->declareEvent<TktNotifyEvent>("OnClick", [](Persistent* self, auto adapter) {
    //       button(self)->OnClick = adapter ? TktCustomEvent::bind<TktNotifyEvent, Persistent*>(
    //                                             adapter) : nullptr; });
    template <class Adapter>
    TktEventHelper* declareEvent(
        const QByteArray& name,
        std::function<void(Persistent* self, const std::shared_ptr<Adapter>& adapter)> install) {
        return declareEventMember(
            name, [install = std::move(install)](Persistent* self, TktProcVariable* handler) {
                std::shared_ptr<Adapter> adapter;
                if (handler)
                    adapter = std::make_shared<Adapter>(self, *handler);
                install(self, adapter);
                return std::shared_ptr<TktCustomEvent>(adapter);
            });
    }
    TktEventHelper* declareEventMember(const QByteArray& name, TktEventHelper::Installer install);
    // A member named like the component whose value is the component, typed by its registered
    // class (Variant when none is registered).
    TktComponentHelper* declareComponent(Component* component);

    // The class's default property, or the nearest ancestor's; none when there is none.
    TktIndexedPropertyHelper* defaultProperty() const;
    // The class name applied to a value, TCounter(x): a function giving x unchanged, typed by
    // this class, so that members of the class can follow.
    TktMethodHelper* castFunction();

    // The members in declaration order.
    const std::vector<std::unique_ptr<TktCustomVariable>>& members() const { return members_; }

    // Makes a new, not yet constructed object of the host class; empty when scripts cannot
    // create objects of the class.
    std::function<Persistent*()> createInstance;
    // The class name used as a value without a cast argument: a new object from createInstance,
    // kept with the script's program until it is freed by the script or taken by an owner.
    // Raises a TktRuntimeError when the class cannot create objects.
    ScriptValue newInstance();

    TktScript* script = nullptr;
    TktClassVariable* ancestor = nullptr;
    QByteArray ancestorName;

private:
    friend TktClassVariable* registerHostClass(TktScript& script, const QByteArray& name,
                                               const QByteArray& ancestorName);
    template <class T> T* addMember(std::unique_ptr<T> member);
    // Parses a declaration into member, which keeps its own callback.
    void readDeclaration(TktHostMethodHelper& member, const QByteArray& declaration);

    void unlinkFrom(std::vector<TktClassVariable*>& list) const;

    // The classes whose ancestor is this one; on the root class (TObject) also the classes
    // whose ancestor is not registered, which every class sees through root_.
    std::vector<TktClassVariable*> descendants_;
    std::vector<TktClassVariable*> waiting_;
    TktClassVariable* root_ = nullptr;

    TktIndexedPropertyHelper* defaultProperty_ = nullptr;
    std::unique_ptr<TktMethodHelper> cast_;

    std::vector<std::unique_ptr<TktCustomVariable>> members_;
    // The host class last found to descend from this one: objects of one class usually come
    // one after another.
    mutable const ClassInfo* lastDescribed_ = nullptr;
    QHash<QByteArray, TktCustomVariable*> byUpperName_;
};

// Registers a host class under its own name with the registration of ancestorName as its
// ancestor: "TObject" (the root every script sees, with its Free method) when empty, none when
// unknown. An existing registration of that name is returned as it is.
TktClassVariable* registerHostClass(TktScript& script, const QByteArray& name,
                                    const QByteArray& ancestorName = QByteArray());
// Registers a class of the published-property registry with every published property as a
// member, typed by its kind: character kinds Char, "Boolean" enumerations Boolean, other
// enumerations and sets by their type name, floats Extended, strings String, variants Variant,
// references and sub-objects by their class name (their value is the object's handle), integers
// Integer. Methods and kinds without a script type (lists, records) are left out. The ancestor is
// the registry's parent class.
TktClassVariable* registerPublishedClass(TktScript& script, const ClassInfo& info);
// Registers the component's class when it is not registered yet, as a descendant of "TForm",
// "TDataModule" or "TFrame" when it is one (a component of another unregistered class is
// skipped: none is returned), adds every owned child component as a member of that class, and
// registers the component itself as an object under its name.
TktClassVariable* registerForm(TktScript& script, Component* component);
// Whether the registered class sourceName is the registered class targetName or descends from
// it (names compared without regard to ASCII case).
bool classDescendsFrom(const TktScript& script, QByteArrayView sourceName,
                       QByteArrayView targetName);
// The registered class of that name, or none.
TktClassVariable* findClassItem(const TktScript& script, QByteArrayView name);
// The registration of the object's class, or of its nearest registered ancestor; none when
// neither is registered.
TktClassVariable* classOfObject(const TktScript& script, const Persistent* object);
// A variable of the object's registered class holding the object's handle. Throws Exception
// when no class of the object is registered.
TktVariable* registerObject(TktScript& script, const QByteArray& name, Persistent* object);

// How the designator lists a member: "property Count: Integer", a method's declaration, an
// indexed property as "index property Strings(p0: Integer): String".
QByteArray memberDisplayText(const TktCustomVariable& member);
// The members of the registered class className and of every registered class it descends
// from, class by class in the script's table order, as memberDisplayText gives them (code
// completion after a dot).
QList<QByteArray> listClassMembers(const TktScript& script, QByteArrayView className);

// The member reached by a late-bound path (a Variant holding an object): looked up in the
// registration of the object's class at every use, so a member that class lacks raises
// "Undeclared identifier" however the variable was used before.
TktCustomVariable* lateMember(const TktScript& script, const ScriptValue& object,
                              const QByteArray& name);

} // namespace bw::script
