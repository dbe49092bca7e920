#include "core/PropertyRegistry.h"

namespace bw {

bool PropertyInfo::IsOrdinal() const {
    switch (Kind) {
    case PropertyKind::Integer:
    case PropertyKind::Int64:
    case PropertyKind::Char:
    case PropertyKind::WideChar:
    case PropertyKind::Enumeration:
    case PropertyKind::Set:
        return true;
    default:
        return false;
    }
}

bool PropertyInfo::IsReadOnly() const {
    switch (Kind) {
    case PropertyKind::Float:
        return !SetFloat;
    case PropertyKind::String:
    case PropertyKind::Method:
        return !SetString;
    case PropertyKind::Variant:
        return !SetVariant;
    case PropertyKind::Reference:
    case PropertyKind::SubObject:
        return !SetObject;
    case PropertyKind::StringList:
    case PropertyKind::WideStringList:
        return !SetLines;
    case PropertyKind::Other:
        return true;
    default:
        return !SetOrdinal;
    }
}

bool PropertyInfo::IsStoredFor(const Persistent* object) const {
    return Stored && (!StoredTest || StoredTest(object));
}

QString PropertyInfo::EnumName(int64_t value) const {
    if (value >= 0 && value < ElementNames.size())
        return ElementNames.at(qsizetype(value));
    return QString::number(value);
}

std::optional<int64_t> PropertyInfo::EnumValue(const QString& name) const {
    for (qsizetype i = 0; i < ElementNames.size(); ++i)
        if (ElementNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int64_t(i);
    return std::nullopt;
}

const PropertyInfo* ClassInfo::FindProperty(QStringView name) const {
    if (!propertyIndex_.isEmpty()) {
        const auto at = propertyIndex_.constFind(name.toString().toCaseFolded());
        return at == propertyIndex_.constEnd() ? nullptr : &Properties[*at];
    }
    for (const PropertyInfo& p : Properties)
        if (name.compare(p.Name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void ClassInfo::IndexProperties() {
    propertyIndex_.clear();
    // From the back, so that of two names equal but for letter case the first one wins.
    for (size_t i = Properties.size(); i-- > 0;)
        propertyIndex_.insert(Properties[i].Name.toCaseFolded(), i);
}

bool ClassInfo::InheritsFrom(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->Parent)
        if (c == other)
            return true;
    return false;
}

bool ClassInfo::InheritsFrom(QStringView className) const {
    for (const ClassInfo* c = this; c; c = c->Parent)
        if (c->Name == className)
            return true;
    return false;
}

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::add(const ClassInfo& info) {
    const QString key = info.Name.toLower();
    const ClassInfo* known = byName_.value(key, nullptr);
    if (known == &info)
        return;
    if (known)
        throw Exception(QStringLiteral("Class %1 is already registered").arg(info.Name));
    byName_.insert(key, &info);
    ordered_.append(&info);
}

const ClassInfo* ClassRegistry::find(QStringView name) const {
    return byName_.value(name.toString().toLower(), nullptr);
}

QList<const ClassInfo*> ClassRegistry::classes() const {
    return ordered_;
}

QString invalidPropertyValueMessage() {
    return QStringLiteral("Invalid property value");
}

} // namespace bw
