/*
 * Implements the property descriptors, property lookup, inheritance tests and the process-wide
 * class table. PropertyInfo routes reads and writes through the getter and setter functions that
 * ClassBuilder stored in it. ClassInfo finds properties by case-insensitive name through a hash
 * index built by IndexProperties, scanning the list instead when no index exists, and tests
 * inheritance by walking the Parent chain. CopyPublishedProperties combines these to copy one
 * object's values onto another of the same class, and ClassRegistry keys classes by lower-case
 * name while keeping registration order.
 */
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

PropertyValue PropertyInfo::Read(const Persistent* object) const {
    // A property without a getter (Method, Other) reads as an empty value.
    return read_ ? read_(object) : PropertyValue();
}

void PropertyInfo::Write(Persistent* object, const PropertyValue& value) const {
    if (!write_)
        throw Exception(QStringLiteral("Property %1 is read-only").arg(Name));
    write_(object, value);
}

void PropertyValue::throwMismatch() {
    throw Exception(invalidPropertyValueMessage());
}

bool PropertyInfo::IsStoredFor(const Persistent* object) const {
    return Stored && (!StoredTest || StoredTest(object));
}

QString PropertyInfo::EnumName(int64_t value) const {
    // With three element names, EnumName(5) gives "5" and EnumName(-1) gives "-1".
    if (value >= 0 && value < ElementNames.size())
        return ElementNames.at(qsizetype(value));
    return QString::number(value);
}

std::optional<int64_t> PropertyInfo::EnumValue(const QString& name) const {
    // The first matching index is returned, so of two names equal apart from case the earlier
    // wins.
    for (qsizetype i = 0; i < ElementNames.size(); ++i)
        if (ElementNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int64_t(i);
    return std::nullopt;
}

namespace {

// FNV-1a over the characters with ASCII letters folded to lower case; property names are ASCII,
// and other characters only need to hash consistently.
template <class View> size_t foldedHash(View name) {
    // The standard 64-bit FNV-1a offset basis; the multiplier below is its prime.
    uint64_t h = 14695981039346656037ull;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = QChar(name.at(i)).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        h = (h ^ c) * 1099511628211ull;
    }
    return size_t(h);
}

} // namespace

template <class View> const PropertyInfo* ClassInfo::findProperty(View name) const {
    // An empty index means IndexProperties was not run or there are no properties; the linear scan
    // below then gives the same first match.
    if (!propertyIndex_.isEmpty()) {
        const PropertyInfo* found = nullptr;
        // Of several candidates the first property in the list wins.
        for (auto it = propertyIndex_.constFind(foldedHash(name));
             it != propertyIndex_.constEnd() && it.key() == foldedHash(name); ++it) {
            const PropertyInfo& p = Properties[*it];
            if (QStringView(p.Name).compare(name, Qt::CaseInsensitive) == 0 &&
                (!found || &p < found))
                found = &p;
        }
        return found;
    }
    for (const PropertyInfo& p : Properties)
        if (QStringView(p.Name).compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const PropertyInfo* ClassInfo::FindProperty(QStringView name) const {
    return findProperty(name);
}

const PropertyInfo* ClassInfo::FindProperty(QLatin1StringView name) const {
    return findProperty(name);
}

void ClassInfo::IndexProperties() {
    // Clearing first makes a repeated call rebuild the index instead of adding duplicate entries;
    // the stored positions hold only while Properties is unchanged.
    propertyIndex_.clear();
    for (size_t i = 0; i < Properties.size(); ++i)
        propertyIndex_.insert(foldedHash(QStringView(Properties[i].Name)), i);
}

void CopyPublishedProperties(const Persistent& from, Persistent& to) {
    // The class check is only an assertion, active in debug builds.
    Q_ASSERT(from.classInfo() == to.classInfo());
    for (const PropertyInfo& p : from.classInfo()->Properties) {
        switch (p.Kind) {
        // Sub-objects have no setter, so their properties are copied into the target's own
        // sub-object; a missing sub-object on either side or a class mismatch is skipped.
        case PropertyKind::SubObject: {
            const Persistent* source = p.Read(&from).object();
            Persistent* target = p.Read(&to).object();
            if (source && target && source->classInfo() == target->classInfo())
                CopyPublishedProperties(*source, *target);
            break;
        }
        case PropertyKind::Reference:
        case PropertyKind::Method:
        case PropertyKind::Other:
            break;
        default:
            // Write goes through the setter, so a refused value throws out of the copy with the
            // earlier properties already copied.
            if (!p.IsReadOnly())
                p.Write(&to, p.Read(&from));
            break;
        }
    }
}

bool ClassInfo::InheritsFrom(const ClassInfo* other) const {
    // The walk starts at this class, so a class counts as inheriting from itself.
    for (const ClassInfo* c = this; c; c = c->Parent)
        if (c == other)
            return true;
    return false;
}

bool ClassInfo::InheritsFrom(QStringView className) const {
    // Exact-case comparison, unlike ClassRegistry::find.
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
    // The same ClassInfo under its key returns unchanged; a different class whose name differs
    // only in case, such as "TFont" and "tfont", throws.
    const ClassInfo* known = byName_.value(key, nullptr);
    if (known == &info)
        return;
    if (known)
        throw Exception(QStringLiteral("Class %1 is already registered").arg(info.Name));
    byName_.insert(key, &info);
    ordered_.append(&info);
}

const ClassInfo* ClassRegistry::find(QStringView name) const {
    // Both the stored keys and the searched name are lower-cased, which makes the lookup ignore
    // case.
    return byName_.value(name.toString().toLower(), nullptr);
}

QList<const ClassInfo*> ClassRegistry::classes() const {
    return ordered_;
}

QString invalidPropertyValueMessage() {
    return QStringLiteral("Invalid property value");
}

} // namespace bw
