/*
 * Keeps report objects in a tree: each object lists its children and points at its parent, and
 * report-class objects keep a name index over their subtree, built on first use. SetParent and
 * SetName keep every index on the ancestor chain in step with moves and renames, and destruction
 * frees children from the back of their list. Fonts flow down to children that keep ParentFont,
 * and positions are stored relative to the parent and summed upward. Objects are saved and loaded
 * through the XML serializer, which Assign and AssignAll reuse to copy them. GetDiff writes the
 * attributes that differ from a reference object.
 */
#include "report/model/TbwkComponent.h"

#include "core/ClassCast.h"
#include "core/Error.h"
#include "core/Numbers.h"
#include "report/model/DiffList.h"
#include "report/model/NameIndex.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/Resources.h"

#include <QBuffer>
#include <QRecursiveMutex>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

namespace bw::report {

namespace {

// The owner of a new object: the report of a report-object AOwner, else AOwner itself.
bw::Component* ownerFor(bw::Component* AOwner) {
    if (auto* parent = ClassCast<TbwkComponent>(AOwner))
        return parent->Report();
    return AOwner;
}

} // namespace

// Built once, on the first call.
const ClassInfo& TbwkComponent::staticClassInfo() {
    // The base publishes only Name and Tag; each subclass publishes the bounds, font and flags
    // it shows, in its own order.
    static const ClassInfo info =
        ClassBuilder<TbwkComponent>("TbwkComponent", &bw::Component::staticClassInfo())
            .creatable<bw::Component>()
            .build();
    return info;
}

// One process-wide lock for loads of reports that ask for thread-safe loads. It is recursive, so a
// load started inside another on the same thread does not block itself.
QRecursiveMutex& TemplateLoadLock() {
    static QRecursiveMutex lock;
    return lock;
}

TbwkComponent::TbwkComponent(bw::Component* AOwner) : bw::Component(ownerFor(AOwner)) {
    font_ = std::make_unique<TbwkFont>();
    // A change of this font ends inheritance and passes the font on to the children that inherit.
    font_->OnChange = [this] { FontChanged(); };
    // There is no parent yet, so this only sets the flag.
    SetParentFont(true);
    // Last, after the font exists, so the new child takes its parent's font at once.
    if (auto* parent = ClassCast<TbwkComponent>(AOwner))
        SetParent(parent);
}

TbwkComponent::~TbwkComponent() {
    // The destroying state is set before anything is taken apart.
    SetState(csDestroying, true);
    releaseReferences();
    // Leaving the parent also removes this subtree from the name indexes above.
    SetParent(nullptr);
    // All children go, ancestor ones too: nothing may keep pointing at a freed parent.
    while (!objects_.isEmpty())
        delete objects_.last(); // the child's destructor takes it out of objects_
    // Stops font changes during the rest of destruction from calling back into this object.
    font_->OnChange = nullptr;
}

TbwkComponent* TbwkComponent::DesignCreate(const ClassInfo& cls, bw::Component* AOwner, int flags) {
    // Returns null when the class has no factory or makes something other than a TbwkComponent; in
    // that case the unique_ptr frees the object.
    if (!cls.Create)
        return nullptr;
    std::unique_ptr<Persistent> made(cls.Create(AOwner));
    auto* object = dynamic_cast<TbwkComponent*>(made.get());
    if (!object)
        return nullptr;
    made.release();
    // The object is marked as in the designer before DesignCreated runs.
    object->InDesigner = true;
    object->DesignCreated(flags);
    return object;
}

// ---- tree ------------------------------------------------------------------------------------

void TbwkComponent::SetParent(TbwkComponent* P) {
    if (P != parent_) {
        // Walking up from P, meeting this object means P lies in its own subtree, for example its
        // grandchild. The move is refused before anything changes.
        for (const TbwkComponent* up = P; up; up = up->parent_)
            if (up == this)
                throw bw::Exception(QStringLiteral("Circular parent reference is not allowed"));
        // Taken before the move: an index made now from its report's subtree must not see the
        // moved objects already.
        const NameIndexes before = nameIndexesFrom(parent_);
        const NameIndexes after = nameIndexesFrom(P);
        if (parent_) {
            // From the back: children are freed last first, so this is O(1) on teardown.
            QList<TbwkComponent*>& siblings = parent_->objects_;
            const qsizetype at = siblings.lastIndexOf(this);
            Q_ASSERT(at >= 0);
            siblings.removeAt(at);
        }
        if (P)
            P->objects_.append(this);
        parent_ = P;
        // An index found on both the old and the new chain, such as the report's when an object
        // moves between two of its bands, keeps the subtree. Only indexes left behind lose it, and
        // only new ones gain it.
        for (TbwkNameIndex* index : before)
            if (!after.contains(index))
                index->RemoveTree(this);
        for (TbwkNameIndex* index : after)
            if (!before.contains(index))
                index->AddTree(this);
    }
    // Runs even when the parent is unchanged: an object that keeps ParentFont takes its parent's
    // current font again.
    if (P)
        SetParentFont(parentFont_);
}

TbwkNameIndex* TbwkComponent::nameIndex() const {
    // Only classes flagged as reports have an index.
    if (!classInfo()->HasFlag(kClassReport))
        return nullptr;
    if (!nameIndex_) {
        // Built on first request from the current subtree; after that, SetParent and SetName keep
        // it current.
        nameIndex_ = std::make_unique<TbwkNameIndex>();
        for (TbwkComponent* child : objects_)
            nameIndex_->AddTree(child);
    }
    return nameIndex_.get();
}

TbwkComponent::NameIndexes TbwkComponent::nameIndexesFrom(const TbwkComponent* from) {
    NameIndexes indexes;
    // Starts with from itself and walks to the root, so the nearest index comes first.
    for (const TbwkComponent* c = from; c; c = c->parent_)
        if (TbwkNameIndex* index = c->nameIndex())
            indexes.append(index);
    return indexes;
}

// Depth-first, each child before its own children and siblings in list order. A report holding
// Page1, which holds Band1 (with Memo1) and Band2, gives Page1, Band1, Memo1, Band2; the object
// itself is not included.
QList<TbwkComponent*> TbwkComponent::AllObjects() const {
    QList<TbwkComponent*> all;
    // Explicit stack instead of recursion: deep trees from hostile files cannot overflow it.
    QList<const QList<TbwkComponent*>*> lists{&objects_};
    QList<qsizetype> positions{0};
    while (!lists.isEmpty()) {
        qsizetype& at = positions.last();
        const QList<TbwkComponent*>& list = *lists.last();
        if (at >= list.size()) {
            lists.removeLast();
            positions.removeLast();
            continue;
        }
        TbwkComponent* child = list.at(at++);
        all.append(child);
        if (!child->objects_.isEmpty()) {
            lists.append(&child->objects_);
            positions.append(0);
        }
    }
    return all;
}

TbwkComponent* TbwkComponent::FindObject(const QString& name) const {
    if (const TbwkNameIndex* index = name.isEmpty() ? nullptr : nameIndex()) {
        const qsizetype holders = index->Count(name);
        // With at most one holder, the index gives the answer directly. Objects without an index,
        // and empty names, use the walk below.
        if (holders <= 1)
            return index->Any(name);
        // Several objects share the name: the first in tree order is the answer.
    }
    // The same depth-first order as AllObjects, without building the list.
    QVarLengthArray<std::pair<const QList<TbwkComponent*>*, qsizetype>, 16> stack;
    stack.append({&objects_, 0});
    while (!stack.isEmpty()) {
        auto& [list, at] = stack.last();
        if (at >= list->size()) {
            stack.removeLast();
            continue;
        }
        TbwkComponent* child = list->at(at++);
        // For a shared name, the walk returns the first match in tree order, whatever object the
        // index would give.
        if (SameName(child->Name(), name))
            return child;
        if (!child->objects_.isEmpty())
            stack.append({&child->objects_, 0});
    }
    return nullptr;
}

TbwkComponent* TbwkComponent::Page() const {
    // The nearest object at or above this one whose class is flagged as a page.
    for (const TbwkComponent* c = this; c; c = c->parent_)
        if (c->classInfo()->HasFlag(kClassPage))
            return const_cast<TbwkComponent*>(c);
    return nullptr;
}

TbwkComponent* TbwkComponent::Report() const {
    // The nearest report at or above this one, or null for an object outside any report.
    for (const TbwkComponent* c = this; c; c = c->parent_)
        if (c->classInfo()->HasFlag(kClassReport))
            return const_cast<TbwkComponent*>(c);
    return nullptr;
}

void TbwkComponent::MoveChild(TbwkComponent* child, int index) {
    const qsizetype from = objects_.indexOf(child);
    if (from < 0)
        return;
    // The target index is clamped: with 5 children, 9 becomes 4 and -1 becomes 0.
    objects_.move(from, std::clamp<qsizetype>(index, 0, objects_.size() - 1));
}

// ---- names -----------------------------------------------------------------------------------

void TbwkComponent::SetName(const QString& name) {
    if (SameName(name, Name()))
        return; // a change of letter case alone is not applied
    // An empty name skips both checks.
    if (!name.isEmpty()) {
        // Duplicates and ancestor objects are checked only inside a report. Only another object
        // holding the name counts as a duplicate.
        if (const TbwkComponent* report = Report()) {
            const TbwkNameIndex* index = report->nameIndex();
            Q_ASSERT(index);
            if (index->HeldByOther(name, this))
                throw bw::Exception(Resources().Get(QStringLiteral("prDupl")));
            if (IsAncestorObject())
                throw bw::Exception(QStringLiteral("Could not rename %1, it was introduced in "
                                                   "the ancestor report")
                                        .arg(Name()));
        }
    }
    // Indexes from the parent up are collected before the change, then told the old name so they
    // can move the entry.
    const NameIndexes holders = nameIndexesFrom(parent_);
    const QString oldName = Name();
    applyName(name);
    for (TbwkNameIndex* index : holders)
        index->Rename(this, oldName);
}

QString TbwkComponent::NameStem() const {
    if (!nameStem_.isEmpty())
        return nameStem_;
    // Removes the first "Tbwk" and the first "View", and for dialog controls the first "Control":
    // "TbwkMemoView" becomes "Memo".
    QString stem = classInfo()->Name;
    const qsizetype prefix = stem.indexOf(QLatin1String("Tbwk"));
    if (prefix >= 0)
        stem.remove(prefix, 4);
    const qsizetype view = stem.indexOf(QLatin1String("View"));
    if (view >= 0)
        stem.remove(view, 4);
    if (classInfo()->HasFlag(kClassDialogControl)) {
        const qsizetype control = stem.indexOf(QLatin1String("Control"));
        if (control >= 0)
            stem.remove(control, 7);
    }
    return stem;
}

void TbwkComponent::CreateUniqueName() {
    const QString stem = NameStem();
    const TbwkComponent* report = Report();
    // A report naming itself, or an object outside a report, has no index to ask.
    TbwkNameIndex* index = report && report != this ? report->nameIndex() : nullptr;
    if (!index) {
        // No report: the parent's subtree is the scope, walked once.
        QSet<QString> taken; // folded, as names compare
        // The scope is the report, or else the parent. With neither, nothing is taken and the name
        // becomes the stem followed by 1.
        if (const TbwkComponent* scope = report ? report : parent_) {
            taken.insert(FoldName(scope->Name()));
            for (const TbwkComponent* object : scope->AllObjects())
                if (object != this)
                    taken.insert(FoldName(object->Name()));
        }
        // The first free number from 1: with Memo1 and Memo2 taken, Memo3.
        for (int n = 1;; ++n) {
            const QString candidate = stem + QString::number(n);
            if (!taken.contains(FoldName(candidate))) {
                SetName(candidate);
                return;
            }
        }
    }

    // Numbers below the index's first candidate are all taken by other objects, unless this
    // object holds one of them itself: an unnamed object (every load, every new object) may
    // start there, so naming N objects of one stem stays linear.
    const bool unnamed = Name().isEmpty();
    // An object that already has a name starts at 1, because it may hold a lower number itself.
    int n = unnamed ? index->FirstCandidate(stem) : 1;
    int firstNotIndexed = 0; // a number skipped only because the report itself has that name
    for (;; ++n) {
        const QString candidate = stem + QString::number(n);
        if (index->HeldByOther(candidate, this))
            continue;
        // The report's own name is not in its index, so it is compared separately.
        if (SameName(candidate, report->Name())) {
            if (!firstNotIndexed)
                firstNotIndexed = n;
            continue;
        }
        SetName(candidate);
        if (unnamed)
            index->SetFirstCandidate(stem, firstNotIndexed ? firstNotIndexed : n + 1);
        return;
    }
}

// ---- geometry --------------------------------------------------------------------------------

void TbwkComponent::SetLeft(double value) {
    // Restrictions apply only in the designer; elsewhere every change of position goes through.
    if (InDesigner && (restrictions_ & rfDontMove))
        return;
    left_ = value;
}

void TbwkComponent::SetTop(double value) {
    if (InDesigner && (restrictions_ & rfDontMove))
        return;
    top_ = value;
}

void TbwkComponent::SetWidth(double value) {
    if (InDesigner && (restrictions_ & rfDontSize))
        return;
    width_ = value;
}

void TbwkComponent::SetHeight(double value) {
    if (InDesigner && (restrictions_ & rfDontSize))
        return;
    height_ = value;
}

void TbwkComponent::SetBounds(double left, double top, double width, double height) {
    // Goes through the four setters, so each part follows its own restriction.
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

double TbwkComponent::AbsLeft() const {
    // Sums the lefts up the chain and stops below a dialog page. A view at 10 inside a panel at 20
    // on a dialog page gives 30; the page's own left is not added.
    double sum = 0;
    for (const TbwkComponent* c = this; c; c = c->parent_) {
        sum += c->left_;
        if (c->parent_ && c->parent_->classInfo()->HasFlag(kClassDialogPage))
            break;
    }
    return sum;
}

double TbwkComponent::AbsTop() const {
    double sum = 0;
    for (const TbwkComponent* c = this; c; c = c->parent_) {
        sum += c->top_;
        if (c->parent_ && c->parent_->classInfo()->HasFlag(kClassDialogPage))
            break;
    }
    return sum;
}

// ---- font ------------------------------------------------------------------------------------

void TbwkComponent::SetFont(const TbwkFont& font) {
    font_->Assign(font);
    // A font set directly ends inheritance from the parent.
    parentFont_ = false;
}

void TbwkComponent::SetParentFont(bool value) {
    // Without a parent, only the flag changes. The flag is set after SetFont, which clears it.
    if (value && parent_)
        SetFont(*parent_->font_);
    parentFont_ = value;
}

void TbwkComponent::FontChanged() {
    // This object's own font has changed, so it no longer inherits, and each inheriting child
    // copies it again.
    parentFont_ = false;
    for (TbwkComponent* child : objects_)
        if (child->parentFont_)
            child->SetParentFont(true);
}

// ---- operations ------------------------------------------------------------------------------

QString TbwkComponent::GetDescription() const {
    return classInfo()->Name;
}

void TbwkComponent::Clear() {
    // References, not pointers: freeing one child may free others through their callbacks.
    // The last goes first, as in the destructor: objects leave their owner's list from its end
    // then, which keeps clearing a large report linear.
    QList<Ref<TbwkComponent>> children;
    children.reserve(objects_.size());
    for (auto child = objects_.crbegin(); child != objects_.crend(); ++child)
        children.append(Ref<TbwkComponent>(*child));
    for (const Ref<TbwkComponent>& child : children) {
        // A child freed by an earlier deletion in this loop has an empty reference.
        if (!child)
            continue;
        // Children brought in by an ancestor report are kept, and only their own children are
        // cleared.
        if (child->HasState(csAncestor))
            child->Clear();
        else
            delete child.get();
    }
}

namespace {

// The neighbour of child c at index i of the ordered list in direction d (+1: towards smaller
// positions, -1: towards larger ones); none when no entry overlaps c vertically.
TbwkComponent* neighbour(const QList<TbwkComponent*>& list, qsizetype i, int d) {
    const TbwkComponent* c = list.at(i);
    // Walks from i in direction d and returns the first other entry whose vertical span overlaps
    // c's by more than the tolerance.
    for (qsizetype k = i; k >= 0 && k < list.size(); k -= d) {
        TbwkComponent* q = list.at(k);
        if (q == c)
            continue;
        const double tol = bw::numbers::lengthTolerance;
        if (q->AbsTop() >= c->AbsTop() + c->Height() - tol) // wholly below
            continue;
        if (c->AbsTop() >= q->AbsTop() + q->Height() - tol) // wholly above
            continue;
        // For a width-aligned c, an entry on the wrong side of it is passed over.
        if (c->GetAlign() == baWidth) {
            if (d == 1 && q->Left() > c->Left())
                continue;
            if (d == -1 && c->Left() + c->Width() > q->Left() + q->Width())
                continue;
        }
        return q;
    }
    return nullptr;
}

} // namespace

void TbwkComponent::AlignChildren() {
    // Most containers align none of their views: nothing moves, and nothing need be sorted.
    if (std::none_of(objects_.begin(), objects_.end(), [](const TbwkComponent* child) {
            return child->classInfo()->HasFlag(kClassView) && child->GetAlign() != baNone;
        }))
        return;
    // The views in order of their position. Positions count to the hundredth (what the
    // designer shows), and of two equal positions the later child comes first.
    QList<TbwkComponent*> list;
    // Collected with prepend, so the list is in reverse child order before the stable sort.
    for (TbwkComponent* child : objects_)
        if (child->classInfo()->HasFlag(kClassView))
            list.prepend(child);
    std::stable_sort(list.begin(), list.end(), [](const TbwkComponent* a, const TbwkComponent* b) {
        // Rounded to hundredths, lefts of 10.004 and 10.001 are both 1000, so the later child
        // stays first.
        return std::llround(a->Left() * 100) < std::llround(b->Left() * 100);
    });

    const double W = width_, H = height_;
    for (qsizetype i = 0; i < list.size(); ++i) {
        TbwkComponent* c = list.at(i);
        const TbwkAlign align = c->GetAlign();
        // Left to right: each left- or width-aligned view moves to the right edge of the nearest
        // overlapping view on its left, or to 0.
        if (align == baLeft || align == baWidth) {
            const TbwkComponent* n = neighbour(list, i, 1);
            c->SetLeft(n ? n->Left() + n->Width() : 0);
        }
    }
    // Right to left, against the nearest overlapping view on the right or the container width W.
    // With W 100, a right-aligned view of width 30 with nothing beside it goes to 70, and a
    // width-aligned view at 20 next to it gets width 50.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        TbwkComponent* c = list.at(i);
        const TbwkAlign align = c->GetAlign();
        if (align != baRight && align != baWidth)
            continue;
        const TbwkComponent* n = neighbour(list, i, -1);
        const double edge = n ? n->Left() : W;
        if (align == baRight)
            c->SetLeft(edge - c->Width());
        else
            c->SetWidth(edge - c->Left());
    }
    // Then, in child order, centre, bottom and client views are placed against the whole
    // container, ignoring the other views.
    for (TbwkComponent* c : list.isEmpty() ? QList<TbwkComponent*>() : objects_) {
        if (!c->classInfo()->HasFlag(kClassView))
            continue;
        switch (c->GetAlign()) {
        case baCenter:
            c->SetLeft((W - c->Width()) / 2);
            break;
        case baBottom:
            c->SetTop(H - c->Height());
            break;
        case baClient:
            c->SetLeft(0);
            c->SetTop(0);
            c->SetWidth(W);
            c->SetHeight(H);
            break;
        default:
            break;
        }
    }
}

void TbwkComponent::SaveToStream(QIODevice& stream, TbwkSaveOptions options) {
    TbwkXMLSerializer serializer(stream);
    serializer.Owner = Report();
    serializer.WriteDefaults = options.testFlag(TbwkSaveOption::DefaultValues);
    if (classInfo()->HasFlag(kClassReport))
        serializer.AncestorLookup = AncestorLookup();
    serializer.WriteRootComponent(this, options);
}

void TbwkComponent::LoadFromStream(QIODevice& stream) {
    // The existing children are removed first; children from an ancestor report are only cleared.
    Clear();
    TbwkComponent* report = Report();
    std::unique_lock<QRecursiveMutex> lock(TemplateLoadLock(), std::defer_lock);
    // The shared lock is taken only for reports that ask for thread-safe loads.
    if (report && report->ThreadSafeLoads())
        lock.lock();

    TbwkXMLSerializer serializer(stream);
    serializer.Owner = report;
    // The report can reach the serializer while the load runs, and is released from it afterwards.
    if (report)
        report->SetLoadingSerializer(&serializer);
    // Failures are collected as load errors and not raised; whatever was read before the failure
    // stays.
    try {
        serializer.ReadRootComponent(this);
    } catch (const bw::Exception& e) {
        serializer.AddError(e.message());
    } catch (const std::bad_alloc&) {
        serializer.AddError(bw::OutOfMemoryText());
    } catch (const std::exception& e) {
        serializer.AddError(QString::fromUtf8(e.what()));
    }
    lastLoadErrors_ = serializer.Errors();
    if (report) {
        report->SetLoadingSerializer(nullptr);
        // The errors are also appended to the report's own error list.
        report->AppendErrors(lastLoadErrors_);
    }
}

void TbwkComponent::Assign(const bw::Persistent* source) {
    // A source that is not a TbwkComponent leaves this object unchanged.
    auto* from = dynamic_cast<const TbwkComponent*>(source);
    if (!from)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Copies by saving the source with default values and loading the result.
    const_cast<TbwkComponent*>(from)->SaveToStream(buffer, TbwkSaveOption::DefaultValues);
    buffer.seek(0);
    LoadFromStream(buffer);
}

void TbwkComponent::AssignAll(const TbwkComponent* source, TbwkSaveOptions options) {
    if (!source)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const_cast<TbwkComponent*>(source)->SaveToStream(
        buffer, (options & TbwkSaveOption::ClassNames) | TbwkSaveOption::Children);
    buffer.seek(0);
    LoadFromStream(buffer);
}

QByteArray TbwkComponent::GetDiff(const TbwkComponent* reference) {
    const TbwkComponent* r = reference;
    // Without a reference, values are compared against 0, true for Visible, empty names and false
    // for ParentFont.
    TbwkDiffList diff(r != nullptr);
    diff.Number("l", left_, r ? r->left_ : 0);
    if (classInfo()->HasFlag(kClassBand))
        diff.Add("t", TbwkDiffList::NumberText(top_));
    else
        diff.Number("t", top_, r ? r->top_ : 0);
    if (!DiffOmitsWidth())
        diff.Number("w", width_, r ? r->width_ : 0);
    diff.Number("h", height_, r ? r->height_ : 0);
    diff.Boolean("Visible", visible_, r ? r->visible_ : true);
    // Font attributes are written only for an object that does not inherit its font.
    if (!parentFont_) {
        const TbwkFont& f = *font_;
        const TbwkFont* rf = r ? r->font_.get() : nullptr;
        diff.Text("Font.Name", f.Name(), rf ? rf->Name() : QString());
        diff.Integer("Font.Size", f.Size(), rf ? rf->Size() : 0);
        diff.Integer("Font.Color", f.Color(), rf ? rf->Color() : 0);
        diff.Integer("Font.Style", f.Style(), rf ? rf->Style() : 0);
        diff.Integer("Font.Charset", f.Charset(), rf ? rf->Charset() : 0);
    }
    diff.Boolean("ParentFont", parentFont_, r ? r->parentFont_ : false);
    diff.Integer("Tag", Tag(), r ? r->Tag() : 0);
    return diff.Attributes();
}

} // namespace bw::report
