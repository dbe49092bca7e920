/*
 * Ownership and naming for the object model. Each owner keeps a list of the components it owns
 * plus an index from ASCII-folded name to component; InsertComponent, RemoveComponent and
 * applyName each update both, so the index always matches the owned components' names. Names are
 * checked for identifier form and for uniqueness within the owner before anything changes, so a
 * failing call leaves the state as it was. An owner frees the components it owns, last first, when
 * it is destroyed.
 */
#include "core/Component.h"

#include "core/Error.h"

namespace bw {

const ClassInfo& Component::staticClassInfo() {
    // Name is published but not stored: the serializer writes it itself, first, on every
    // element but the root.
    static const ClassInfo info =
        ClassBuilder<Component>("TComponent", &Persistent::staticClassInfo())
            .string("Name", &Component::Name, &Component::SetName, "TComponentName")
            .notStored()
            .integer("Tag", &Component::Tag, &Component::SetTag, "Longint")
            .defaultValue(0)
            .build();
    return info;
}

Component::Component(Component* owner) {
    if (owner)
        owner->InsertComponent(this);
}

Component::~Component() {
    state_ |= csDestroying;
    releaseReferences();
    // Children are deleted next, and their names must not be looked up in this owner while it is
    // being torn down.
    byName_.clear();
    while (!components_.isEmpty()) {
        Component* last = components_.takeLast();
        // Cleared so that the child's destructor does not call RemoveComponent on this owner,
        // which has already taken it off the list.
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_)
        owner_->RemoveComponent(this);
}

bool Component::SameName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        // Only ASCII a-z are folded: "abc" equals "ABC", but letters beyond ASCII must match
        // exactly.
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

QString Component::FoldName(const QString& name) {
    QString folded = name;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return folded;
}

bool Component::IsValidIdent(const QString& name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // ASCII characters: a letter anywhere and a digit anywhere but first ("_1" passes, "1a"
        // fails); characters beyond ASCII may be any letter, number or mark, even first.
        const bool ok = c == u'_' || (c.unicode() < 128 ? (c.isLetter() || (i > 0 && c.isDigit()))
                                                        : (c.isLetterOrNumber() || c.isMark()));
        if (!ok)
            return false;
    }
    return true;
}

Component* Component::FindComponent(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    return byName_.value(FoldName(name), nullptr);
}

void Component::InsertComponent(Component* component) {
    if (component->owner_ == this)
        return;
    // Checked before leaving the old owner, so a clash changes nothing.
    if (!component->name_.isEmpty() && FindComponent(component->name_))
        throw Exception(
            QStringLiteral("A component named %1 already exists").arg(component->name_));
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    components_.append(component);
    if (!component->name_.isEmpty())
        byName_.insert(FoldName(component->name_), component);
    component->owner_ = this;
}

void Component::RemoveComponent(Component* component) {
    if (component->owner_ != this)
        return;
    // From the back: owned components are freed last first (the owner's destructor, a tree
    // freeing its children), so this stays O(1) when a large report goes.
    const qsizetype at = components_.lastIndexOf(component);
    Q_ASSERT(at >= 0);
    components_.removeAt(at);
    if (!component->name_.isEmpty()) {
        const QString key = FoldName(component->name_);
        // Removes the index entry only if it points at this component.
        if (byName_.value(key) == component)
            byName_.remove(key);
    }
    component->owner_ = nullptr;
}

void Component::SetState(StateFlag flag, bool on) {
    state_ = on ? state_ | flag : state_ & ~uint32_t(flag);
}

void Component::Loaded() {
    SetState(csLoading, false);
}

void Component::SetName(const QString& name) {
    applyName(name);
}

void Component::applyName(const QString& name) {
    if (name == name_)
        return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw Exception(QStringLiteral("''%1'' is not a valid component name").arg(name));
    if (owner_ && !name.isEmpty()) {
        Component* other = owner_->FindComponent(name);
        // A rename that only changes case, such as "btn" to "Btn", finds this same component and
        // is allowed.
        if (other && other != this)
            throw Exception(QStringLiteral("A component named %1 already exists").arg(name));
    }
    if (owner_) {
        // The old key goes before the new one is added, so a case-only rename keeps exactly one
        // entry.
        if (!name_.isEmpty())
            owner_->byName_.remove(FoldName(name_));
        if (!name.isEmpty())
            owner_->byName_.insert(FoldName(name), this);
    }
    name_ = name;
}

} // namespace bw
