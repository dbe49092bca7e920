#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

namespace bw {

// The component base of the object model: a name that is an identifier and unique among the
// components of the same owner (ignoring ASCII letter case), a Tag, an owner that frees what it
// owns, the component state flags and the end-of-loading step.
//
// Ownership is separate from any tree structure built on top (the report's parent/children):
// the owner only decides who frees an object and where names must be unique.
class Component : public Persistent {
    BW_DECLARE_CLASS

public:
    // State flags, as the serializer and the designer set them.
    enum StateFlag : uint32_t {
        csLoading = 1,     // being read; cleared by Loaded()
        csReading = 2,     // its properties are being read
        csDesigning = 4,   // lives in a designer
        csAncestor = 8,    // introduced by an ancestor (inherited templates)
        csDestroying = 16, // being freed
    };

    explicit Component(Component* owner = nullptr);
    // Frees every owned component (last first), then leaves the owner.
    ~Component() override;

    const QString& Name() const { return name_; }
    // Fails with "''X'' is not a valid component name" for a non-empty text that is not an
    // identifier, and with "A component named X already exists" when another component of the
    // owner has that name (ignoring ASCII case).
    virtual void SetName(const QString& name);
    int32_t Tag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }

    Component* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    Component* Components(int index) const { return components_.at(index); }
    // The owned component with that name ignoring ASCII case; none for an empty name.
    Component* FindComponent(const QString& name) const;
    // Takes ownership (removing the component from its previous owner). Fails, changing
    // nothing, when another owned component has the same name.
    void InsertComponent(Component* component);
    void RemoveComponent(Component* component);

    uint32_t ComponentState() const { return state_; }
    bool HasState(StateFlag flag) const { return (state_ & flag) != 0; }
    void SetState(StateFlag flag, bool on);
    // The end of loading: clears csLoading. Subclasses finish their set-up here.
    virtual void Loaded();

    // An identifier: a letter or "_" first, then letters, digits and "_". Letters beyond ASCII
    // are accepted, so names of templates written with Chinese identifiers keep loading.
    static bool IsValidIdent(const QString& name);
    // Equality ignoring ASCII letter case only, as component names compare.
    static bool SameName(const QString& a, const QString& b);
    // The name folded as SameName compares it.
    static QString FoldName(const QString& name);

protected:
    // The owner's checks and the assignment, without any subclass rule.
    void applyName(const QString& name);

private:
    QString name_;
    int32_t tag_ = 0;
    Component* owner_ = nullptr;
    QList<Component*> components_;
    // Owned components by ASCII-lower-case name, so name lookups stay fast in large reports
    // (names are unique per owner; unnamed components are not indexed).
    QHash<QString, Component*> byName_;
    uint32_t state_ = 0;
};

} // namespace bw
