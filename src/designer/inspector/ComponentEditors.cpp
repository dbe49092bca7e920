/*
 * Builds the designer's context-menu editors for report components: a table-driven switching
 * editor that toggles ordinal properties, a few subclasses that add commands or dialogs, and the
 * registration that maps class families to editor factories. Each TbwkSwitchingEditor holds a list
 * of TbwkMenuSwitch rows. addMenuItems turns the rows the component actually has into checked menu
 * items, and RunMenuItem writes the row's on or off value to every object Targets returns. A row
 * reads and writes either through the class's published property or through its own get/set
 * callbacks. Factories build an editor per component, so a band's item list can depend on the
 * band's own kind and orientation.
 */
#include "designer/inspector/ComponentEditors.h"

#include "core/PropertyRegistry.h"
#include "designer/DesignerContext.h"
#include "designer/DesignerRegistry.h"
#include "designer/dialogs/TbwkBandEditorForms.h"
#include "designer/dialogs/TbwkBarCodeEditorForm.h"
#include "designer/dialogs/TbwkFormatEditorForm.h"
#include "designer/dialogs/TbwkMemoEditorForm.h"
#include "designer/dialogs/TbwkPageEditorForm.h"
#include "designer/dialogs/TbwkPictureEditorForm.h"
#include "designer/dialogs/TbwkSysMemoEditorForm.h"
#include "designer/inspector/TbwkEventEditor.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkPage.h"
#include "report/persist/ReportClasses.h"
#include "report/views/TbwkBarCodeView.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"
#include "report/views/TbwkStretcheable.h"
#include "report/views/TbwkSubreport.h"

namespace bw::designer {

using report::TbwkComponent;

// ---- the table-driven editor

TbwkSwitchingEditor::TbwkSwitchingEditor(DesignerContext& designer, TbwkComponent& component,
                                         const ClassInfo& kind, TbwkSwitchScope scope,
                                         QList<TbwkMenuSwitch> switches)
    : TbwkComponentEditor(designer, component), kind_(kind), scope_(scope),
      switches_(std::move(switches)) {}

// A row with a getter always counts as present; otherwise the property must be published, ordinal
// and writable, and a name the class lacks gives false.
bool TbwkSwitchingEditor::Has(const TbwkMenuSwitch& item, TbwkComponent& object) {
    if (item.get)
        return true;
    const PropertyInfo* p = object.classInfo()->FindProperty(item.property);
    return p && p->IsOrdinal() && !p->IsReadOnly();
}

// Precondition: Has returned true for this object; without a getter it reads the published
// property directly and does not check the lookup.
int64_t TbwkSwitchingEditor::Value(const TbwkMenuSwitch& item, TbwkComponent& object) {
    if (item.get)
        return item.get(object);
    return object.classInfo()->FindProperty(item.property)->Read(&object).ordinal();
}

// Prefers the row's setter; without one it writes the published property as an ordinal
// PropertyValue.
void TbwkSwitchingEditor::SetValue(const TbwkMenuSwitch& item, TbwkComponent& object,
                                   int64_t value) {
    if (item.set)
        item.set(object, value);
    else
        object.classInfo()->FindProperty(item.property)->Write(&object, PropertyValue(value));
}

void TbwkSwitchingEditor::addMenuItems() {
    // FirstOnly editors add nothing unless exactly one object is selected.
    if (scope_ == TbwkSwitchScope::FirstOnly && Designer().Workspace().Selection().size() != 1)
        return;
    // A "-" row only marks a separator as pending, and only once an item has been shown; it is
    // drawn just before the next shown item. This gives no leading or trailing separators and
    // collapses runs of them: rows [mvFormat, -, AutoWidth (absent), WordWrap] give mvFormat,
    // separator, WordWrap, while a separator followed only by absent rows never appears.
    bool pendingSeparator = false;
    bool any = false;
    for (const TbwkMenuSwitch& item : switches_) {
        if (item.caption == QLatin1String("-")) {
            pendingSeparator = any;
            continue;
        }
        // Rows with neither property nor getter are plain commands (such as mvFormat) and are
        // always shown; switch rows are shown only if the editor's own component has the value.
        if (!item.property.isEmpty() || item.get) {
            if (!Has(item, Component()))
                continue;
        }
        if (pendingSeparator)
            AddMenuItem(QStringLiteral("-"), 0, false);
        pendingSeparator = false;
        // Commands are never checked. A switch is checked by the editor's component alone, even
        // when several selected objects will change.
        const bool checked =
            (item.property.isEmpty() && !item.get) ? false : Value(item, Component()) == item.on;
        AddMenuItem(item.caption, item.tag, checked);
        any = true;
    }
}

QList<TbwkComponent*> TbwkSwitchingEditor::Targets() const {
    QList<TbwkComponent*> targets;
    // Objects restricted with rfDontModify are excluded in both scopes.
    const auto modifiable = [](TbwkComponent* c) {
        return !(c->Restrictions() & report::rfDontModify);
    };
    // FirstOnly returns just the editor's component, without testing it against kind_.
    if (scope_ == TbwkSwitchScope::FirstOnly) {
        if (modifiable(&Component()))
            targets.append(&Component());
        return targets;
    }
    // SelectedOfKind takes every selected object inheriting from kind_, so in a mixed selection
    // only the matching objects change.
    for (TbwkComponent* c : Designer().Workspace().Selection())
        if (c->classInfo() && c->classInfo()->InheritsFrom(&kind_) && modifiable(c))
            targets.append(c);
    return targets;
}

bool TbwkSwitchingEditor::OpenEditor() {
    return open_ && open_(Designer(), Component());
}

// The first switch row with the tag handles it; separators and commands are skipped, so for a
// command tag this returns false. Example: mvShift (tag 50, on 1) checked sets ShiftMode to 1 on
// each target; unchecking mvShiftOver (on 2) sets ShiftMode to 0. It returns true only if some
// target's value actually differed, and targets without the value are skipped.
bool TbwkSwitchingEditor::RunMenuItem(int tag, bool checked) {
    for (const TbwkMenuSwitch& item : switches_) {
        if (item.tag != tag || item.caption == QLatin1String("-") ||
            (item.property.isEmpty() && !item.get))
            continue;
        bool changed = false;
        for (TbwkComponent* target : Targets()) {
            if (!Has(item, *target))
                continue;
            const int64_t value = checked ? item.on : item.off;
            if (Value(item, *target) != value) {
                SetValue(item, *target, value);
                changed = true;
            }
        }
        return changed;
    }
    return false;
}

namespace {

// ---- the item tables

TbwkMenuSwitch sw(const char* caption, int tag, const char* property, int64_t on = 1) {
    // A property row with off 0 and no callbacks.
    return {QString::fromLatin1(caption), tag, QString::fromLatin1(property), on, 0, {}, {}};
}

TbwkMenuSwitch separator() {
    return {QStringLiteral("-"), 0, {}, 1, 0, {}, {}};
}

// Both shift rows share ShiftMode with different on values, so at most one of them is checked.
QList<TbwkMenuSwitch> viewSwitches() {
    return {sw("mvShift", 50, "ShiftMode", 1), sw("mvShiftOver", 51, "ShiftMode", 2),
            sw("mvVisible", 52, "Visible"), sw("mvPrintable", 53, "Printable")};
}

// Matches by class name through inheritance, so subclasses of the named class also match.
bool isA(const TbwkComponent& c, const char* className) {
    return c.classInfo() && c.classInfo()->InheritsFrom(QString::fromLatin1(className));
}

bool isAnyOf(const TbwkComponent& c, std::initializer_list<const char*> classNames) {
    for (const char* name : classNames)
        if (isA(c, name))
            return true;
    return false;
}

QList<TbwkMenuSwitch> bandSwitches(const TbwkComponent& band) {
    QList<TbwkMenuSwitch> items;
    // Components that are not a TbwkBand, and vertical bands, skip the stretch, split and
    // keep-child rows.
    const auto* b = dynamic_cast<const report::TbwkBand*>(&band);
    if (b && !b->Vertical) {
        items << sw("mvStretch", 10, "Stretched");
        if (!isAnyOf(band,
                     {"TbwkPageHeader", "TbwkPageFooter", "TbwkColumnHeader", "TbwkColumnFooter"}))
            items << sw("bvSplit", 11, "AllowSplit");
        if (!isAnyOf(band, {"TbwkPageHeader", "TbwkColumnHeader"}))
            items << sw("bvKeepChild", 12, "KeepChild");
    }
    items << sw("bvPrintChild", 13, "PrintChildIfInvisible");
    if (!isAnyOf(band, {"TbwkPageHeader", "TbwkPageFooter", "TbwkFooter", "TbwkGroupFooter",
                        "TbwkColumnHeader", "TbwkColumnFooter"}))
        items << sw("bvStartPage", 14, "StartNewPage");
    return items;
}

// A library class an editor is registered for; the registration skips classes this program
// lacks, so an editor never meets a missing one.
const ClassInfo& classNamed(const char* name) {
    // Looks the class family up by name; a name that is not found asserts.
    const ClassInfo* cls = report::FindReportClassFamily(QString::fromLatin1(name));
    Q_ASSERT_X(cls, "classNamed", name);
    return *cls;
}

// ---- editors that are more than a table

// Text objects: the memo dialog, the display format and clearing besides their switches.
class TbwkMemoComponentEditor : public TbwkSwitchingEditor {
public:
    TbwkMemoComponentEditor(DesignerContext& designer, TbwkComponent& component)
        : TbwkSwitchingEditor(designer, component, classNamed("TbwkCustomMemoView"),
                              TbwkSwitchScope::SelectedOfKind, items()) {
        // A confirmed text edit clears DataField and reports a change; a cancelled dialog returns
        // false and leaves the object as it was.
        SetOpener([](DesignerContext& d, TbwkComponent& c) {
            auto& memo = static_cast<report::TbwkCustomMemoView&>(c);
            if (!EditMemoText(d, memo))
                return false;
            memo.DataField.clear();
            return true;
        });
    }

    bool RunMenuItem(int tag, bool checked) override {
        // The format is copied from the editor's component, edited once, then assigned to every
        // target; it reports a change after OK even if nothing was altered.
        if (tag == 1) { // mvFormat: the first one's format, edited, for all
            report::TbwkFormat format;
            format.Assign(static_cast<report::TbwkCustomMemoView&>(Component()).DisplayFormat());
            if (!EditDisplayFormat(Designer(), format))
                return false;
            for (TbwkComponent* target : Targets())
                static_cast<report::TbwkCustomMemoView*>(target)->DisplayFormat().Assign(format);
            return true;
        }
        if (tag == 2) { // mvClear
            bool changed = false;
            for (TbwkComponent* target : Targets()) {
                // Targets are all memo-kind objects; changed becomes true only if some target had
                // text before clearing.
                if (auto* memo = dynamic_cast<report::TbwkCustomMemoView*>(target)) {
                    changed = changed || !memo->Memo.isEmpty();
                    memo->Memo.clear();
                }
            }
            return changed;
        }
        return TbwkSwitchingEditor::RunMenuItem(tag, checked);
    }

private:
    // Tags 1 and 2 are commands with no property, handled by RunMenuItem above; the stretch tags
    // 40 and 41 and the view tags 50 to 53 do not collide with them.
    static QList<TbwkMenuSwitch> items() {
        QList<TbwkMenuSwitch> list = {
            {QStringLiteral("mvFormat"), 1, {}, 1, 0, {}, {}},
            {QStringLiteral("mvClear"), 2, {}, 1, 0, {}, {}},
            separator(),
            sw("mvAutoWidth", 3, "AutoWidth"),
            sw("mvWWrap", 4, "WordWrap"),
            sw("mvSuppress", 5, "SuppressRepeated"),
            sw("mvHideZ", 6, "HideZeros"),
            sw("mvExpr", 7, "AllowExpressions"),
            sw("mvHTML", 8, "AllowHTMLTags"),
            separator(),
            sw("mvStretch", 40, "StretchMode", 1),
            sw("mvStretchToMax", 41, "StretchMode", 2),
        };
        return list + viewSwitches();
    }
};

TbwkMenuSwitch lineStretch() {
    // StretchMode is reached through TbwkStretcheable rather than a published property. Checked
    // means StretchMode 2, unchecked writes 0, and an object that is not stretcheable reads 0 and
    // ignores writes. Because the row has a getter, it is always shown.
    TbwkMenuSwitch item{QStringLiteral("mvStretch"), 1, {}, 2, 0, {}, {}};
    item.get = [](TbwkComponent& c) -> int64_t {
        auto* s = dynamic_cast<report::TbwkStretcheable*>(&c);
        return s ? int64_t(s->StretchMode) : 0;
    };
    item.set = [](TbwkComponent& c, int64_t value) {
        if (auto* s = dynamic_cast<report::TbwkStretcheable*>(&c))
            s->StretchMode = report::TbwkStretchMode(value);
    };
    return item;
}

// Group headers: switching page numbers to restart also starts a new page.
class TbwkGroupHeaderComponentEditor : public TbwkSwitchingEditor {
public:
    TbwkGroupHeaderComponentEditor(DesignerContext& designer, TbwkComponent& component)
        : TbwkSwitchingEditor(
              designer, component, classNamed("TbwkBand"), TbwkSwitchScope::FirstOnly,
              bandSwitches(component) +
                  QList<TbwkMenuSwitch>{sw("bvKeepGroup", 0, "KeepTogether"),
                                        sw("bvReprint", 1, "ReprintOnNewPage"),
                                        sw("bvDrillDown", 2, "DrillDown"),
                                        sw("bvResetPageNo", 3, "ResetPageNumbers")}) {}

    bool RunMenuItem(int tag, bool checked) override {
        // The base call runs first, and the second call is written before "|| changed" so it
        // always runs. Switching ResetPageNumbers on also switches StartNewPage (tag 14) on, while
        // switching it off leaves StartNewPage alone.
        bool changed = TbwkSwitchingEditor::RunMenuItem(tag, checked);
        if (tag == 3 && checked)
            changed = TbwkSwitchingEditor::RunMenuItem(14, true) || changed;
        return changed;
    }
};

// Subreports open their page in the designer.
class TbwkSubreportComponentEditor : public TbwkSwitchingEditor {
public:
    TbwkSubreportComponentEditor(DesignerContext& designer, TbwkComponent& component)
        : TbwkSwitchingEditor(designer, component, classNamed("TbwkSubreport"),
                              TbwkSwitchScope::SelectedOfKind,
                              {sw("srParent", 0, "PrintOnParent")}) {}
    bool HasEditor() const override { return true; }
    // Switches the designer to the subreport's page, if it has one, and returns false because the
    // component itself was not changed.
    bool OpenEditor() override {
        auto& subreport = static_cast<report::TbwkSubreport&>(Component());
        if (subreport.Page())
            Designer().SetCurrentPage(subreport.Page());
        return false;
    }
};

// Dialog controls jump to their click handler, writing it first when there is none.
class TbwkDialogControlComponentEditor : public TbwkComponentEditor {
public:
    using TbwkComponentEditor::TbwkComponentEditor;
    // The editor is offered only when the class publishes OnClick as a string property.
    bool HasEditor() const override { return onClick() != nullptr; }
    bool OpenEditor() override {
        const PropertyInfo* event = onClick();
        return event && OpenEventHandler(Designer(), Component(), *event);
    }

private:
    const PropertyInfo* onClick() const {
        // OnClick is looked up on the editor's own component each time HasEditor or OpenEditor
        // runs.
        const PropertyInfo* p = Component().classInfo()->FindProperty(u"OnClick");
        return p && p->Kind == PropertyKind::String ? p : nullptr;
    }
};

template <class Editor> TbwkComponentEditorFactory editorOf() {
    // Each call builds a fresh editor of the given type for the component.
    return [](DesignerContext& d, TbwkComponent& c) -> std::unique_ptr<TbwkComponentEditor> {
        return std::make_unique<Editor>(d, c);
    };
}

TbwkComponentEditorFactory
switchingEditor(const char* kind, TbwkSwitchScope scope,
                std::function<QList<TbwkMenuSwitch>(TbwkComponent&)> items,
                TbwkSwitchingEditor::Opener open = {}) {
    // The item list and the kind are computed each time an editor is built, not at registration,
    // so the band rows reflect the component at that moment.
    return [kind, scope, items, open](DesignerContext& d,
                                      TbwkComponent& c) -> std::unique_ptr<TbwkComponentEditor> {
        auto editor =
            std::make_unique<TbwkSwitchingEditor>(d, c, classNamed(kind), scope, items(c));
        editor->SetOpener(open);
        return editor;
    };
}

QList<TbwkMenuSwitch> none(TbwkComponent&) {
    return {};
}

QList<TbwkMenuSwitch> bandAnd(TbwkComponent& band, QList<TbwkMenuSwitch> own) {
    // The shared band rows come before the band's own rows in the menu.
    return bandSwitches(band) + own;
}

} // namespace

void RegisterStandardComponentEditors(TbwkDesignerRegistry& r) {
    // Class names that FindReportClassFamily cannot find are skipped, so each registered factory's
    // classNamed lookup succeeds.
    const auto reg = [&](const char* name, TbwkComponentEditorFactory editor) {
        if (const ClassInfo* cls = report::FindReportClassFamily(QString::fromLatin1(name)))
            r.RegisterComponentEditor(*cls, std::move(editor));
    };
    const auto first = TbwkSwitchScope::FirstOnly;
    const auto ofKind = TbwkSwitchScope::SelectedOfKind;
    // Views switch the shift, visibility and printing properties of every selected view.
    reg("TbwkView",
        switchingEditor("TbwkView", ofKind, [](TbwkComponent&) { return viewSwitches(); }));
    reg("TbwkCustomMemoView", editorOf<TbwkMemoComponentEditor>());
    reg("TbwkSysMemoView",
        switchingEditor("TbwkSysMemoView", ofKind, none, [](DesignerContext& d, TbwkComponent& c) {
            // System text has no switches of its own and opens only its dialog.
            return EditSystemText(d, static_cast<report::TbwkSysMemoView&>(c));
        }));
    reg("TbwkCustomLineView", switchingEditor("TbwkCustomLineView", ofKind, [](TbwkComponent&) {
            return QList<TbwkMenuSwitch>{sw("lvDiagonal", 0, "Diagonal"), lineStretch()} +
                   viewSwitches();
        }));
    reg("TbwkPictureView",
        switchingEditor(
            "TbwkPictureView", ofKind,
            [](TbwkComponent&) {
                return QList<TbwkMenuSwitch>{sw("pvAutoSize", 0, "AutoSize"),
                                             sw("mvStretch", 1, "Stretched"),
                                             sw("pvCenter", 2, "Center"),
                                             sw("pvAspect", 3, "KeepAspectRatio"), separator()} +
                       viewSwitches();
            },
            [](DesignerContext& d, TbwkComponent& c) {
                auto& view = static_cast<report::TbwkPictureView&>(c);
                // Only a confirmed picture edit is remembered in the designer context.
                if (!EditPicture(d, view.Picture()))
                    return false;
                d.RememberPicture(view);
                return true;
            }));
    reg("TbwkBarCodeView",
        switchingEditor(
            "TbwkBarCodeView", ofKind,
            [](TbwkComponent&) {
                return QList<TbwkMenuSwitch>{sw("bcCalcChecksum", 0, "CalcCheckSum"),
                                             sw("bcShowText", 1, "ShowText"), separator()} +
                       viewSwitches();
            },
            [](DesignerContext& d, TbwkComponent& c) {
                return EditBarCode(d, static_cast<report::TbwkBarCodeView&>(c));
            }));
    // Band editors use FirstOnly, so the "TbwkBand" kind given here and below never filters the
    // targets.
    reg("TbwkBand", switchingEditor("TbwkBand", first, bandSwitches));
    reg("TbwkDataBand",
        switchingEditor(
            "TbwkBand", first,
            [](TbwkComponent& c) {
                // Data bands add the keep rows only when horizontal, then the shared band rows are
                // placed first.
                QList<TbwkMenuSwitch> own = {sw("bvPrintIfEmpty", 0, "PrintIfDetailEmpty"),
                                             sw("bvFooterAfterEach", 1, "FooterAfterEach")};
                const auto* band = dynamic_cast<report::TbwkBand*>(&c);
                if (band && !band->Vertical)
                    own << sw("bvKeepDetail", 2, "KeepTogether")
                        << sw("bvKeepFooter", 3, "KeepFooter")
                        << sw("bvKeepHeader", 4, "KeepHeader");
                return bandAnd(c, own);
            },
            [](DesignerContext& d, TbwkComponent& c) {
                return EditDataBand(d, static_cast<report::TbwkDataBand&>(c));
            }));
    reg("TbwkHeader", switchingEditor("TbwkBand", first, [](TbwkComponent& c) {
            return bandAnd(c, {sw("bvReprint", 0, "ReprintOnNewPage")});
        }));
    reg("TbwkPageHeader", switchingEditor("TbwkBand", first, [](TbwkComponent& c) {
            return bandAnd(c, {sw("bvOnFirst", 0, "PrintOnFirstPage")});
        }));
    // The page footer lists only its two print rows, without the shared band rows.
    reg("TbwkPageFooter", switchingEditor("TbwkBand", first, [](TbwkComponent&) {
            return QList<TbwkMenuSwitch>{sw("bvOnFirst", 0, "PrintOnFirstPage"),
                                         sw("bvOnLast", 1, "PrintOnLastPage")};
        }));
    reg("TbwkGroupHeader", editorOf<TbwkGroupHeaderComponentEditor>());
    // Column headers get only the stretch row, reusing tag 10 from the band rows.
    reg("TbwkColumnHeader", switchingEditor("TbwkBand", first, [](TbwkComponent&) {
            return QList<TbwkMenuSwitch>{sw("mvStretch", 10, "Stretched")};
        }));
    // Column footers and overlays get a plain TbwkComponentEditor with no switching items.
    for (const char* none : {"TbwkColumnFooter", "TbwkOverlay"})
        reg(none, [](DesignerContext& d, TbwkComponent& c) {
            return std::make_unique<TbwkComponentEditor>(d, c);
        });
    reg("TbwkSubreport", editorOf<TbwkSubreportComponentEditor>());
    reg("TbwkReportPage",
        switchingEditor("TbwkReportPage", first, none, [](DesignerContext& d, TbwkComponent& c) {
            auto& page = static_cast<report::TbwkReportPage&>(c);
            // A page belonging to a subreport never opens the page options dialog and reports no
            // change.
            return !page.Subreport() && EditPageOptions(d, page);
        }));
    // Dialog controls open their click handler instead of a menu of switches.
    reg("TbwkDialogControl", editorOf<TbwkDialogControlComponentEditor>());
}

} // namespace bw::designer
