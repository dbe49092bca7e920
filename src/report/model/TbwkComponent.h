#pragma once

#include "core/Component.h"
#include "core/PropertyRegistry.h"
#include "core/Ref.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/SaveOptions.h"
#include "report/model/TbwkFont.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>
#include <memory>

class QIODevice;
class QRecursiveMutex;

namespace bw::report {

class TbwkNameIndex;
class TbwkXMLSerializer;

// Designer restrictions (a set: bit n is the n-th flag).
enum TbwkRestriction : int {
    rfDontModify = 1,
    rfDontSize = 2,
    rfDontMove = 4,
    rfDontDelete = 8,
    rfDontEdit = 16,
};

// Class behaviour flags.
enum TbwkBehaviourFlag : int {
    csoContainer = 1,      // holds other objects inside its own area (designer)
    csoPreviewVisible = 2, // copied into prepared pages
    csoDefaultDiff = 4,    // prepared pages store all its properties plus the base difference list
};

// How a view is placed by its parent's AlignChildren.
enum TbwkAlign : int { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };

// Bounds kept around printing.
struct TbwkBounds {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

// Base of every report object: the report, pages, bands, views, data sources, dialog controls.
//
// Two relations hold the objects together. The owner (Component) frees an object: it is the
// report the object belongs to. The parent is the tree: ordered children in Objects, which is
// the drawing, processing and template order. A parent frees its children when it is freed or
// cleared, so a tree without a report is freed from its top.
//
// Geometry is in pixels at 96 per inch (Numbers.h has the unit constants and the 0.0001
// tolerance). Copies (Assign, AssignAll) go through the template serializer, so a copy carries
// exactly what a saved template carries.
class TbwkComponent : public bw::Component {
    BW_DECLARE_CLASS

public:
    // With a report object as AOwner, the new object's owner is the report AOwner belongs to
    // (none without a report) and its parent is AOwner; otherwise AOwner is the owner and the
    // object has no parent.
    explicit TbwkComponent(bw::Component* AOwner = nullptr);
    // Leaves the parent and frees every child (ancestor children too), then the owner's part.
    ~TbwkComponent() override;

    // Makes an object of a class as the designer does: InDesigner is set before the class's
    // DesignCreated step receives the flags (line and shape views choose their variant there).
    static TbwkComponent* DesignCreate(const ClassInfo& cls, bw::Component* AOwner, int flags);

    // ---- tree
    TbwkComponent* Parent() const { return parent_; }
    // Moves the object to the end of P's children. Refuses (bw::Exception) the object itself or
    // one of its descendants, which would cut the subtree off into a cycle.
    virtual void SetParent(TbwkComponent* P);
    const QList<TbwkComponent*>& Objects() const { return objects_; }
    // The children that hold other objects inside their own area; Objects here.
    virtual const QList<TbwkComponent*>& ContainerObjects() const { return objects_; }
    // Every descendant, depth first, each before its children; not the object itself.
    QList<TbwkComponent*> AllObjects() const;
    // The first descendant whose name equals name ignoring ASCII case; never the object itself.
    // A report answers from its name index unless several of its objects share the name.
    TbwkComponent* FindObject(const QString& name) const;
    // The nearest page / report document from this object upwards (itself included).
    TbwkComponent* Page() const;
    TbwkComponent* Report() const;
    // Moves a child to another position among its siblings (designer ordering, data page first).
    void MoveChild(TbwkComponent* child, int index);

    // ---- names
    // A change of letter case alone is ignored; a name used by another object of the report
    // fails with the resource text prDupl; an ancestor object cannot be renamed.
    void SetName(const QString& name) override;
    // NameStem + the smallest free positive number among the report's names (the report's own
    // name included); the parent's subtree stands in for the report when there is none.
    void CreateUniqueName();
    // The class name without its first "Tbwk" and then its first "View" (and for dialog
    // controls their first "Control") unless a class set its own (report pages: "Page").
    QString NameStem() const;
    void SetNameStem(const QString& stem) { nameStem_ = stem; }

    // ---- geometry
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    // Ignored in the designer when Restrictions holds rfDontMove (left, top) or rfDontSize.
    virtual void SetLeft(double value);
    virtual void SetTop(double value);
    virtual void SetWidth(double value);
    virtual void SetHeight(double value);
    void SetBounds(double left, double top, double width, double height);
    // Sums up the parents' positions; stops below an object without parent or on a dialog page.
    double AbsLeft() const;
    double AbsTop() const;

    // ---- font
    TbwkFont* Font() const { return font_.get(); }
    // Copies the attributes and clears ParentFont.
    virtual void SetFont(const TbwkFont& font);
    bool ParentFont() const { return parentFont_; }
    virtual void SetParentFont(bool value);
    // Runs on every font change: ParentFont is cleared and children following this font get it.
    virtual void FontChanged();

    // ---- plain state
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value) { visible_ = value; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    int Restrictions() const { return restrictions_; }
    void SetRestrictions(int value) { restrictions_ = value; }
    int BehaviourFlags() const { return behaviourFlags_; }
    void SetBehaviourFlags(int value) { behaviourFlags_ = value; }
    const QString& Description() const { return description_; }
    void SetDescription(const QString& value) { description_ = value; }
    const QString& AliasName() const { return aliasName_; }
    void SetAliasName(const QString& value) { aliasName_ = value; }
    TbwkComponent* SourceComponent() const { return sourceComponent_; }
    void SetSourceComponent(TbwkComponent* source) { sourceComponent_ = source; }

    bool InDesigner = false;
    bool BeingLoaded = false;
    bool BeingPrinted = false;
    bool BeingWritten = false;
    // Introduced by the ancestor report of an inherited report.
    bool Ancestor = false;
    TbwkBounds SavedBounds;

    // Loading in progress: BeingLoaded or the component's loading state.
    bool IsLoading() const { return BeingLoaded || HasState(csLoading); }
    // Marked as coming from an ancestor report in either way.
    bool IsAncestorObject() const { return Ancestor || HasState(csAncestor); }

    // The text of a text object (class flag kClassTextObject), which templates carry in the
    // Text attribute; other objects have none.
    virtual QString ObjectText() const { return QString(); }
    virtual void SetObjectText(const QString& text) {}

    // How the parent's AlignChildren places this object; views override it.
    virtual TbwkAlign GetAlign() const { return baNone; }

    // ---- operations
    // The class name; the report document returns its resource text.
    virtual QString GetDescription() const;
    // Places the view children by their Align (see the .cpp for the passes).
    virtual void AlignChildren();
    // Frees every child, the last first; a child from an ancestor report stays and is cleared
    // instead.
    virtual void Clear();
    // The object (with children: the subtree) as a template document.
    virtual void SaveToStream(QIODevice& stream,
                              TbwkSaveOptions options = TbwkSaveOption::Children);
    // Clear, then read a template document into this object. Errors are collected, never
    // thrown (a broken document is one error line); see LastLoadErrors.
    virtual void LoadFromStream(QIODevice& stream);
    // Copies the source's own properties through a template (children of this object go, as
    // with every load). Sources that are no report objects are ignored.
    virtual void Assign(const bw::Persistent* source);
    // The same with the whole subtree.
    void AssignAll(const TbwkComponent* source, TbwkSaveOptions options = {});
    // The attribute text a prepared page stores for this object against reference, the object
    // it was copied from (none: every attribute, as against nothing): what differs of the
    // bounds, Visible, the font (when it is the object's own), ParentFont and Tag. Subclasses
    // append their own attributes; read back by the template serializer after the reference's
    // complete property text, the list rebuilds this object. Text objects move their
    // paragraph-break flag on to the next part of a split text while writing it, so the call
    // is not const.
    virtual QByteArray GetDiff(const TbwkComponent* reference);

    // The errors of this object's last LoadFromStream.
    const QStringList& LastLoadErrors() const { return lastLoadErrors_; }

    // ---- hooks of the report document (TbwkReport overrides them)
    // Takes the errors a load collected (the report keeps its Errors list).
    virtual void AppendErrors(const QStringList& errors) {}
    // The serializer reading into the report, or none once it finished: readers of the report's
    // extra properties reuse it and its encoding.
    virtual void SetLoadingSerializer(TbwkXMLSerializer* serializer) {}
    virtual TbwkXMLSerializer* LoadingSerializer() const { return nullptr; }
    // Template loads of this report hold the process-wide load lock.
    virtual bool ThreadSafeLoads() const { return false; }
    // For an inherited report: the object of the ancestor report with that name, or none.
    using AncestorLookupFn = std::function<TbwkComponent*(const QString&)>;
    virtual AncestorLookupFn AncestorLookup() const { return {}; }

    // Published as "Font" by classes that show a font: written only when ParentFont is false.
    template <class T> static void PublishFont(ClassBuilder<T>& builder) {
        builder.subObject("Font", &TbwkComponent::Font, &TbwkFont::staticClassInfo())
            .storedWhen([](const T& o) { return !o.ParentFont(); });
    }
    // Published as "ParentFont" (declared default true) by the same classes.
    template <class T> static void PublishParentFont(ClassBuilder<T>& builder) {
        builder.boolean("ParentFont", &TbwkComponent::ParentFont, &TbwkComponent::SetParentFont)
            .defaultValue(1);
    }

protected:
    // After DesignCreate made the object; the base ignores the flags.
    virtual void DesignCreated(int flags) {}
    // GetDiff leaves the width out (a text object that sizes itself).
    virtual bool DiffOmitsWidth() const { return false; }

private:
    using NameIndexes = QVarLengthArray<TbwkNameIndex*, 2>;
    // The name index of a report (made on first use from its subtree); none for other objects.
    TbwkNameIndex* nameIndex() const;
    // The name indexes that hold the objects below from: those of the reports from "from" up.
    static NameIndexes nameIndexesFrom(const TbwkComponent* from);

    TbwkComponent* parent_ = nullptr;
    QList<TbwkComponent*> objects_;
    std::unique_ptr<TbwkFont> font_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool parentFont_ = false;
    bool visible_ = true;
    int groupIndex_ = 0;
    int restrictions_ = 0;
    int behaviourFlags_ = csoPreviewVisible;
    QString description_;
    QString aliasName_;
    QString nameStem_;
    Ref<TbwkComponent> sourceComponent_;
    QStringList lastLoadErrors_;
    // Reports only: the names of every object below, kept in step by SetParent and SetName.
    mutable std::unique_ptr<TbwkNameIndex> nameIndex_;
};

// The lock every thread-safe template load holds for the duration of the read (and dialog pages
// while they are freed).
QRecursiveMutex& TemplateLoadLock();

} // namespace bw::report
