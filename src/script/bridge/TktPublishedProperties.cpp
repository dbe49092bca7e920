// Members of registered classes made from the published-property registry, so that a
// property declared once for templates and the inspector is scriptable too.

#include "core/Handles.h"
#include "core/PropertyRegistry.h"
#include "core/TextCodec.h"
#include "core/VariantConversion.h"
#include "script/bridge/TktClassBridge.h"

#include <memory>

namespace bw::script {

namespace {

using Info = std::shared_ptr<const PropertyInfo>;

bool isBooleanType(const QString& typeName) {
    return typeName.compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0 ||
           typeName.compare(QLatin1String("bool"), Qt::CaseInsensitive) == 0;
}

// The value for an enumeration or set property: only its named values (set: combinations of
// its flags) reach the host, whose fields are of the enumeration's own type.
int64_t ordinalInRange(const PropertyInfo& p, const ScriptValue& value) {
    const int64_t v = value.toInt64();
    const qsizetype n = p.ElementNames.size();
    if (n == 0)
        return v;
    const bool ok = p.Kind == PropertyKind::Set ? (v >= 0 && (n >= 63 || v < (int64_t(1) << n)))
                                                : (v >= 0 && v < n);
    if (!ok)
        throw TktRuntimeError(QStringLiteral("%1 is not a value of %2 for property '%3'")
                                  .arg(v)
                                  .arg(p.TypeName, p.Name));
    return v;
}

Persistent* objectOrNone(const ScriptValue& value, const QByteArray& name) {
    if (!value.isArray() && value.toObjectHandle() == 0)
        return nullptr;
    return objectOfValue(value, name);
}

// The script type of a property kind; false for kinds scripts do not see.
bool scriptType(const TktScript& script, const PropertyInfo& p, TktVarType& type,
                QByteArray& text) {
    switch (p.Kind) {
    case PropertyKind::Char:
    case PropertyKind::WideChar:
        type = TktVarType::fvtChar;
        text = "Char";
        return true;
    case PropertyKind::Enumeration:
    case PropertyKind::Set:
        if (p.Kind == PropertyKind::Enumeration && isBooleanType(p.TypeName)) {
            type = TktVarType::fvtBool;
            text = "Boolean";
        } else {
            type = TktVarType::fvtEnum;
            text = codec::encode936(p.TypeName);
        }
        return true;
    case PropertyKind::Float:
        type = TktVarType::fvtFloat;
        text = "Extended";
        return true;
    case PropertyKind::String:
        type = TktVarType::fvtString;
        text = "String";
        return true;
    case PropertyKind::Variant:
        type = TktVarType::fvtVariant;
        text = "Variant";
        return true;
    case PropertyKind::Reference:
    case PropertyKind::SubObject:
        type = TktVarType::fvtClass;
        text = codec::encode936(p.ObjectClass ? p.ObjectClass->Name : p.TypeName);
        return true;
    case PropertyKind::Integer:
    case PropertyKind::Int64:
        type = TktVarType::fvtInt;
        text = "Integer";
        return true;
    default:
        (void)script;
        return false;
    }
}

// The getter gives the property's value as scripts see it, the setter converts a script value
// to the property's kind; both go through the property's Read and Write.
TktPropertyGetter getterOf(const Info& p) {
    switch (p->Kind) {
    case PropertyKind::Char:
        return [p](Persistent* self) {
            return ScriptValue(QByteArray(1, char(p->Read(self).ordinal())));
        };
    case PropertyKind::WideChar:
        return [p](Persistent* self) {
            return ScriptValue(codec::encode936(QString(QChar(char16_t(p->Read(self).ordinal())))));
        };
    case PropertyKind::Enumeration:
        if (isBooleanType(p->TypeName))
            return [p](Persistent* self) { return ScriptValue(p->Read(self).ordinal() != 0); };
        [[fallthrough]];
    case PropertyKind::Set:
    case PropertyKind::Integer:
        return [p](Persistent* self) { return ScriptValue(int32_t(p->Read(self).ordinal())); };
    case PropertyKind::Int64:
        // The whole value: a 64-bit property read as Null would lose it.
        return [p](Persistent* self) { return ScriptValue(int64_t(p->Read(self).ordinal())); };
    case PropertyKind::Float:
        return [p](Persistent* self) { return ScriptValue(p->Read(self).floating()); };
    case PropertyKind::String:
        return
            [p](Persistent* self) { return ScriptValue(codec::encode936(p->Read(self).text())); };
    case PropertyKind::Variant:
        return [p](Persistent* self) { return scriptValueFromVariant(p->Read(self).variant()); };
    default: // references and sub-objects
        return [p](Persistent* self) {
            const Persistent* o = p->Read(self).object();
            return ScriptValue::objectHandle(o ? o->Handle() : 0);
        };
    }
}

TktPropertySetter setterOf(const Info& p) {
    if (p->IsReadOnly())
        return {};
    switch (p->Kind) {
    case PropertyKind::Char:
        return [p](Persistent* self, const ScriptValue& v) {
            const QByteArray s = v.toByteString();
            p->Write(self, PropertyValue(s.isEmpty() ? 0 : uchar(s.at(0))));
        };
    case PropertyKind::WideChar:
        return [p](Persistent* self, const ScriptValue& v) {
            const QString s = v.toWideString();
            p->Write(self, PropertyValue(s.isEmpty() ? 0 : s.at(0).unicode()));
        };
    case PropertyKind::Enumeration:
        if (isBooleanType(p->TypeName))
            return [p](Persistent* self, const ScriptValue& v) {
                p->Write(self, PropertyValue(v.toBool() ? 1 : 0));
            };
        [[fallthrough]];
    case PropertyKind::Set:
        return [p](Persistent* self, const ScriptValue& v) {
            p->Write(self, PropertyValue(ordinalInRange(*p, v)));
        };
    case PropertyKind::Integer:
        return [p](Persistent* self, const ScriptValue& v) {
            p->Write(self, PropertyValue(v.toInt()));
        };
    case PropertyKind::Int64:
        return [p](Persistent* self, const ScriptValue& v) {
            p->Write(self, PropertyValue(v.toInt64()));
        };
    case PropertyKind::Float:
        return [p](Persistent* self, const ScriptValue& v) {
            p->Write(self, PropertyValue(v.toDouble()));
        };
    case PropertyKind::String:
        return [p](Persistent* self, const ScriptValue& v) {
            p->Write(self, PropertyValue(v.kind() == ValueKind::OleStr
                                             ? v.toWideString()
                                             : codec::decode936(v.toByteString())));
        };
    case PropertyKind::Variant:
        return [p](Persistent* self, const ScriptValue& v) {
            p->Write(self, PropertyValue(variantFromScriptValue(v)));
        };
    case PropertyKind::Reference: {
        const QByteArray name = codec::encode936(p->Name);
        return [p, name](Persistent* self, const ScriptValue& v) {
            p->Write(self, PropertyValue(objectOrNone(v, name)));
        };
    }
    default:
        return {};
    }
}

// Another host class may carry a registered class's name (a script-made font and a report's
// font are both TFont): the accessors bound to owner's property work only on objects of owner's
// own lineage, and the property of the same name of the object's class serves the others.
const PropertyInfo& propertyFor(const ClassInfo& owner, const PropertyInfo& p,
                                const Persistent* self) {
    const ClassInfo* actual = self->classInfo();
    if (actual == &owner || actual->InheritsFrom(&owner))
        return p;
    const PropertyInfo* same = actual->FindProperty(QStringView(p.Name));
    if (!same || same->Kind != p.Kind)
        throw TktRuntimeError(
            QStringLiteral("Class %1 has no property '%2'").arg(actual->Name, p.Name));
    return *same;
}

TktPropertyGetter forOwnClass(const ClassInfo& owner, const Info& p, TktPropertyGetter getter) {
    return [&owner, p, getter = std::move(getter)](Persistent* self) {
        const PropertyInfo& used = propertyFor(owner, *p, self);
        if (&used == p.get())
            return getter(self);
        return getterOf(std::make_shared<const PropertyInfo>(used))(self);
    };
}

TktPropertySetter forOwnClass(const ClassInfo& owner, const Info& p, TktPropertySetter setter) {
    if (!setter)
        return {};
    return [&owner, p, setter = std::move(setter)](Persistent* self, const ScriptValue& v) {
        const PropertyInfo& used = propertyFor(owner, *p, self);
        if (&used == p.get())
            return setter(self, v);
        if (const TktPropertySetter other = setterOf(std::make_shared<const PropertyInfo>(used)))
            other(self, v);
    };
}

} // namespace

TktClassVariable* registerPublishedClass(TktScript& script, const ClassInfo& info) {
    const QByteArray name = codec::encode936(info.Name);
    if (TktClassVariable* existing = findClassItem(script, name))
        return existing;
    // The ancestors first, so that their registrations are the class's ancestors: a variable
    // of an ancestor class accepts the object, and code completion lists the lineage.
    const TktClassVariable* parent =
        info.Parent ? registerPublishedClass(script, *info.Parent) : nullptr;
    TktClassVariable* cls =
        registerHostClass(script, name, parent ? parent->itemName : QByteArray());
    if (info.Create)
        cls->createInstance = [create = info.Create] { return create(nullptr); };
    for (const PropertyInfo& property : info.Properties) {
        TktVarType type;
        QByteArray typeText;
        if (!scriptType(script, property, type, typeText))
            continue;
        // A sub-object (a font, a frame) is reached through its own class: Memo1.Font.Size.
        if (property.Kind == PropertyKind::SubObject && property.ObjectClass)
            registerPublishedClass(script, *property.ObjectClass);
        auto p = std::make_shared<const PropertyInfo>(property);
        TktPropertyHelper* member = cls->declareProperty(codec::encode936(property.Name), "Variant",
                                                         forOwnClass(info, p, getterOf(p)),
                                                         forOwnClass(info, p, setterOf(p)));
        member->valueType = type;
        member->typeText = typeText;
        member->convertsValue = property.Kind != PropertyKind::Int64;
    }
    return cls;
}

} // namespace bw::script
