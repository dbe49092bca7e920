#pragma once

#include "core/Error.h"
#include "core/Persistent.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

// The published-property registry: one table per class with its parent class, factory, flags
// and ordered property descriptors. The template serializer, the script class bridge and the
// object inspector all read this one source, so a property declared here is saved, scripted and
// edited alike.
namespace bw {

// How a property's value travels. The serializer writes each kind by its own rule.
enum class PropertyKind {
    Integer,        // 32-bit integer (also colours)
    Int64,          // 64-bit integer: never stored in templates
    Char,           // one byte character, as its code
    WideChar,       // one UTF-16 unit, as its code
    Enumeration,    // ordinal of ElementNames; booleans are the enumeration "Boolean" (False, True)
    Set,            // bit mask: bit n = ElementNames[n]
    Float,          // double
    String,         // text
    Variant,        // QVariant
    Reference,      // another component, by name in templates
    SubObject,      // an owned object whose properties are written with "Name." as prefix
    StringList,     // lines of text (QStringList), written as "Name.Text"
    WideStringList, // lines of Unicode text: never written as a property
    Method,         // an event handler of the host program: never written
    Other,          // arrays, records, interfaces: never written
};

// A property's value as its kind carries it: the ordinal kinds (Integer, Int64, Char,
// WideChar, Enumeration, Set) an int64_t, Float a double, String a QString, Variant a QVariant,
// Reference and SubObject an object (or none), StringList and WideStringList their lines.
// Empty is what a property without a value (Method, Other) reads as. Asking for another
// alternative than the one held throws bw::Exception ("Invalid property value").
class PropertyValue {
public:
    PropertyValue() = default;
    template <class I>
    requires std::is_integral_v<I>
    explicit PropertyValue(I ordinal) : value_(int64_t(ordinal)) {}
    explicit PropertyValue(double number) : value_(number) {}
    explicit PropertyValue(QString text) : value_(std::move(text)) {}
    explicit PropertyValue(QVariant variant) : value_(std::move(variant)) {}
    explicit PropertyValue(Persistent* object) : value_(object) {}
    explicit PropertyValue(std::nullptr_t) : value_(static_cast<Persistent*>(nullptr)) {}
    explicit PropertyValue(QStringList lines) : value_(std::move(lines)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    int64_t ordinal() const { return as<int64_t>(); }
    double floating() const { return as<double>(); }
    const QString& text() const { return as<QString>(); }
    const QVariant& variant() const { return as<QVariant>(); }
    Persistent* object() const { return as<Persistent*>(); }
    const QStringList& lines() const { return as<QStringList>(); }
    // One of the alternatives above by its type.
    template <class V> const V& as() const {
        if (const V* held = std::get_if<V>(&value_))
            return *held;
        throwMismatch();
    }

    bool operator==(const PropertyValue&) const = default;

private:
    [[noreturn]] static void throwMismatch();

    std::variant<std::monostate, int64_t, double, QString, QVariant, Persistent*, QStringList>
        value_;
};

template <class T> class ClassBuilder;

// One published property. Read and Write carry its value in the alternative of its Kind (see
// PropertyValue); the serializer, the script bridge and the inspector only convert it to and
// from their own forms. A property without a setter is read-only (sub-objects have none: they
// are edited in place).
struct PropertyInfo {
    QString Name;
    PropertyKind Kind = PropertyKind::Integer;
    QString TypeName;         // "Integer", "Boolean", "Extended", "String", "TFont", "TbwkHAlign"
    QStringList ElementNames; // of enumerations and sets
    std::optional<int64_t> Default;                    // declared default of an ordinal property
    bool Stored = true;                                // false: never written to templates
    std::function<bool(const Persistent*)> StoredTest; // when set, written only when true
    const ClassInfo* ObjectClass = nullptr; // the class of a SubObject (references: TypeName)

    // The value of object's property through its getter; empty for Method and Other.
    PropertyValue Read(const Persistent* object) const;
    // Sets object's property through its setter, so the setter's checks and side effects apply;
    // throws bw::Exception for a value the setter refuses, a value of another alternative than
    // Kind's, or a read-only property.
    void Write(Persistent* object, const PropertyValue& value) const;

    bool IsOrdinal() const;
    bool IsReadOnly() const { return !write_; }
    // Stored and, when there is a stored test, the test holds for object.
    bool IsStoredFor(const Persistent* object) const;
    // The element name of an enumeration value, or the number as text when out of range.
    QString EnumName(int64_t value) const;
    // The value of an element name (ignoring letter case), or nothing.
    std::optional<int64_t> EnumValue(const QString& name) const;

private:
    template <class T> friend class ClassBuilder;
    std::function<PropertyValue(const Persistent*)> read_;
    std::function<void(Persistent*, const PropertyValue&)> write_;
};

// Flags of a class, inherited by its subclasses unless the subclass sets its own. The low bits
// are free for the libraries built on the registry (the report model names its own).
using ClassFlags = uint32_t;

// A registered class. Properties holds the full ordered list: the parent's properties first,
// then the class's own; a property redeclared by a subclass keeps its first position.
class ClassInfo {
public:
    using Factory = std::function<Persistent*(Persistent* owner)>;

    QString Name;
    const ClassInfo* Parent = nullptr;
    Factory Create; // empty for abstract classes
    ClassFlags Flags = 0;
    std::vector<PropertyInfo> Properties;

    // By name, ignoring letter case; none when there is no such property. Built classes look the
    // name up in an index (templates and scripts look properties up all the time).
    const PropertyInfo* FindProperty(QStringView name) const;
    const PropertyInfo* FindProperty(QLatin1StringView name) const;
    // Indexes Properties by name; ClassBuilder::build does it, and Properties must not change
    // afterwards.
    void IndexProperties();
    bool InheritsFrom(const ClassInfo* other) const;
    // By class name, exact case as class names are.
    bool InheritsFrom(QStringView className) const;
    bool HasFlag(ClassFlags flag) const { return (Flags & flag) == flag; }

private:
    template <class View> const PropertyInfo* findProperty(View name) const;
    // A hash of the name with ASCII letters folded → indexes into Properties (names that share
    // a hash are told apart by comparing).
    QMultiHash<size_t, size_t> propertyIndex_;
};

// Copies every writable published property of from onto to, in the class's order, sub-objects
// property by property. to must be of from's class. References are left alone (they name
// objects of from's world); properties kept outside the registry (PropData) are not copied.
void CopyPublishedProperties(const Persistent& from, Persistent& to);

// The process-wide name → class table, for the script bridge and the inspector. The
// serializer keeps its own list of the classes it may create (report persist).
class ClassRegistry {
public:
    static ClassRegistry& instance();
    // Registering the same class twice is harmless; another class under a taken name throws.
    void add(const ClassInfo& info);
    // Ignoring letter case; none when unknown.
    const ClassInfo* find(QStringView name) const;
    QList<const ClassInfo*> classes() const;

private:
    QHash<QString, const ClassInfo*> byName_; // lower-case name
    QList<const ClassInfo*> ordered_;
};

// The failure of a setter given a value outside its property's type.
QString invalidPropertyValueMessage();

namespace detail {
template <class S> struct MemberArg;
template <class C, class R, class A> struct MemberArg<R (C::*)(A)> {
    using type = std::decay_t<A>;
};

// A reader giving the getter's result as the Value alternative of a PropertyValue.
template <class T, class Value, class Getter> auto makeReader(Getter get) {
    return [get](const Persistent* object) {
        return PropertyValue(static_cast<Value>(std::invoke(get, *static_cast<const T*>(object))));
    };
}

// Hands value to a setter: a member function, a data member or a callable taking the object.
template <class T, class Setter, class V>
void applySetter(const Setter& set, T& object, const V& value) {
    if constexpr (std::is_member_function_pointer_v<Setter>) {
        (object.*set)(static_cast<typename MemberArg<Setter>::type>(value));
    } else if constexpr (std::is_member_object_pointer_v<Setter>) {
        object.*set = static_cast<std::decay_t<decltype(object.*set)>>(value);
    } else {
        set(object, value);
    }
}

// A writer handing the Value alternative of a PropertyValue to the setter; none for nullptr.
template <class T, class Value, class Setter>
std::function<void(Persistent*, const PropertyValue&)> makeWriter(Setter set) {
    if constexpr (std::is_same_v<Setter, std::nullptr_t>) {
        return {};
    } else {
        return [set](Persistent* object, const PropertyValue& value) {
            applySetter(set, *static_cast<T*>(object), value.as<Value>());
        };
    }
}
} // namespace detail

// Builds the ClassInfo of class T. Getters and setters may be member functions, data members
// or callables taking the object (const T& for getters, T& and the value for setters); nullptr
// as setter makes a property read-only. The modifiers after a property (defaultValue,
// noDefault, notStored, storedWhen) apply to the property added last.
//
//   static const ClassInfo info = ClassBuilder<TbwkMemoView>("TbwkMemoView",
//           &TbwkCustomMemoView::staticClassInfo())
//       .creatable()
//       .enumeration("HAlign", "TbwkHAlign", {"haLeft", "haRight", "haCenter"},
//                    &TbwkMemoView::HAlign, &TbwkMemoView::SetHAlign).defaultValue(0)
//       .build();
template <class T> class ClassBuilder {
public:
    ClassBuilder(const QString& name, const ClassInfo* parent) {
        info_.Name = name;
        info_.Parent = parent;
        if (parent) {
            info_.Properties = parent->Properties;
            info_.Flags = parent->Flags;
        }
    }

    // A factory making T from its owner (for components the owner is a Component, possibly none);
    // classes without an owner argument are made with their default constructor.
    template <class Owner = Persistent> ClassBuilder& creatable() {
        info_.Create = [](Persistent* owner) -> Persistent* {
            if constexpr (std::is_constructible_v<T, Owner*>)
                return new T(dynamic_cast<Owner*>(owner));
            else
                return new T();
        };
        return *this;
    }
    ClassBuilder& factory(ClassInfo::Factory create) {
        info_.Create = std::move(create);
        return *this;
    }
    ClassBuilder& flags(ClassFlags flags) {
        info_.Flags = flags;
        return *this;
    }
    ClassBuilder& addFlags(ClassFlags flags) {
        info_.Flags |= flags;
        return *this;
    }

    template <class G, class S>
    ClassBuilder& integer(const QString& name, G get, S set, const QString& type = "Integer") {
        return accessors<int64_t>(add(name, PropertyKind::Integer, type), get, set);
    }
    template <class G, class S> ClassBuilder& int64(const QString& name, G get, S set) {
        return accessors<int64_t>(add(name, PropertyKind::Int64, "Int64"), get, set);
    }
    template <class G, class S>
    ClassBuilder& character(const QString& name, G get, S set, bool wide = false) {
        return accessors<int64_t>(add(name, wide ? PropertyKind::WideChar : PropertyKind::Char,
                                      wide ? "WideChar" : "Char"),
                                  get, set);
    }
    template <class G, class S>
    ClassBuilder& enumeration(const QString& name, const QString& type, const QStringList& names,
                              G get, S set) {
        PropertyInfo& p = add(name, PropertyKind::Enumeration, type);
        p.ElementNames = names;
        return accessors<int64_t>(p, get, set);
    }
    template <class G, class S> ClassBuilder& boolean(const QString& name, G get, S set) {
        return enumeration(name, "Boolean", {"False", "True"}, get, set);
    }
    template <class G, class S>
    ClassBuilder& set(const QString& name, const QString& type, const QStringList& names, G get,
                      S set) {
        PropertyInfo& p = add(name, PropertyKind::Set, type);
        p.ElementNames = names;
        return accessors<int64_t>(p, get, set);
    }
    template <class G, class S>
    ClassBuilder& floating(const QString& name, G get, S set, const QString& type = "Extended") {
        return accessors<double>(add(name, PropertyKind::Float, type), get, set);
    }
    template <class G, class S>
    ClassBuilder& string(const QString& name, G get, S set, const QString& type = "String") {
        return accessors<QString>(add(name, PropertyKind::String, type), get, set);
    }
    template <class G, class S> ClassBuilder& variant(const QString& name, G get, S set) {
        return accessors<QVariant>(add(name, PropertyKind::Variant, "Variant"), get, set);
    }
    // A reference to another object of class Target; the setter receives Target* (or none) and
    // a value of another class fails with "Invalid property value". The target class goes by
    // name (a class may refer to its own kind, whose ClassInfo is still being built).
    template <class Target, class G, class S>
    ClassBuilder& reference(const QString& name, G get, S set,
                            const QString& targetClass = QStringLiteral("TComponent")) {
        PropertyInfo& p = add(name, PropertyKind::Reference, targetClass);
        p.read_ = detail::makeReader<T, Persistent*>(get);
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            p.write_ = [set](Persistent* o, const PropertyValue& value) {
                Persistent* object = value.object();
                Target* target = dynamic_cast<Target*>(object);
                if (object && !target)
                    throw Exception(invalidPropertyValueMessage());
                detail::applySetter(set, *static_cast<T*>(o), target);
            };
        }
        return *this;
    }
    // An owned sub-object (font, frame, options group): edited in place, written with a prefix.
    template <class G>
    ClassBuilder& subObject(const QString& name, G get, const ClassInfo* objectClass) {
        PropertyInfo& p = add(name, PropertyKind::SubObject, objectClass->Name);
        p.ObjectClass = objectClass;
        // The getter may give a pointer or a reference (a sub-object held by value).
        p.read_ = [get](const Persistent* object) {
            decltype(auto) held = std::invoke(get, *static_cast<const T*>(object));
            if constexpr (std::is_pointer_v<std::decay_t<decltype(held)>>)
                return PropertyValue(const_cast<Persistent*>(static_cast<const Persistent*>(held)));
            else
                return PropertyValue(
                    const_cast<Persistent*>(static_cast<const Persistent*>(&held)));
        };
        return *this;
    }
    template <class G, class S>
    ClassBuilder& stringList(const QString& name, G get, S set, bool wide = false) {
        return accessors<QStringList>(
            add(name, wide ? PropertyKind::WideStringList : PropertyKind::StringList,
                wide ? "TWideStrings" : "TStrings"),
            get, set);
    }
    // An event of the host program (a callback): listed for the inspector, never stored.
    ClassBuilder& method(const QString& name, const QString& type) {
        add(name, PropertyKind::Method, type);
        return *this;
    }

    ClassBuilder& defaultValue(int64_t value) {
        last().Default = value;
        return *this;
    }
    ClassBuilder& noDefault() {
        last().Default.reset();
        return *this;
    }
    ClassBuilder& notStored() {
        last().Stored = false;
        return *this;
    }
    ClassBuilder& storedWhen(std::function<bool(const T&)> test) {
        last().StoredTest = [test](const Persistent* o) { return test(*static_cast<const T*>(o)); };
        return *this;
    }

    ClassInfo build() {
        info_.IndexProperties();
        return std::move(info_);
    }

private:
    PropertyInfo& add(const QString& name, PropertyKind kind, const QString& type) {
        PropertyInfo fresh;
        fresh.Name = name;
        fresh.Kind = kind;
        fresh.TypeName = type;
        for (size_t i = 0; i < info_.Properties.size(); ++i) {
            if (info_.Properties[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
                info_.Properties[i] = std::move(fresh); // a redeclaration keeps its position
                last_ = i;
                return info_.Properties[i];
            }
        }
        info_.Properties.push_back(std::move(fresh));
        last_ = info_.Properties.size() - 1;
        return info_.Properties.back();
    }
    PropertyInfo& last() { return info_.Properties.at(last_); }
    template <class Value, class G, class S>
    ClassBuilder& accessors(PropertyInfo& p, G get, S set) {
        p.read_ = detail::makeReader<T, Value>(get);
        p.write_ = detail::makeWriter<T, Value>(set);
        return *this;
    }

    ClassInfo info_;
    size_t last_ = 0;
};

} // namespace bw

// Declares the class information of a Persistent subclass; define staticClassInfo() in the
// class's .cpp file with a ClassBuilder.
#define BW_DECLARE_CLASS                                                                           \
public:                                                                                            \
    static const ::bw::ClassInfo& staticClassInfo();                                               \
    const ::bw::ClassInfo* classInfo() const override {                                            \
        return &staticClassInfo();                                                                 \
    }                                                                                              \
                                                                                                   \
private:
