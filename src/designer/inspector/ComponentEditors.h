#pragma once

#include "designer/inspector/TbwkComponentEditor.h"

#include <QList>
#include <functional>

namespace bw {
class ClassInfo;
}

namespace bw::designer {

class TbwkDesignerRegistry;

// A context-menu item that switches a property of the objects between two values: checked
// while the first object holds the "on" value.
struct TbwkMenuSwitch {
    QString caption; // resource name; "-" for a separator
    int tag = 0;
    QString property;
    int64_t on = 1, off = 0;
    // For values the class does not publish: read and write the object directly.
    std::function<int64_t(report::TbwkComponent&)> get;
    std::function<void(report::TbwkComponent&, int64_t)> set;
};

// Which objects an item changes: every selected object of the editor's kind (views, text,
// lines, pictures), or the first selected object alone (bands, which add their items only while
// one object is selected). Objects with rfDontModify are never changed.
enum class TbwkSwitchScope { SelectedOfKind, FirstOnly };

// A component editor whose items switch properties, from a table.
class TbwkSwitchingEditor : public TbwkComponentEditor {
public:
    TbwkSwitchingEditor(DesignerContext& designer, report::TbwkComponent& component,
                        const ClassInfo& kind, TbwkSwitchScope scope,
                        QList<TbwkMenuSwitch> switches);
    bool RunMenuItem(int tag, bool checked) override;
    // What opening the object's editor does (none: the editor has no dialog).
    using Opener = std::function<bool(DesignerContext&, report::TbwkComponent&)>;
    void SetOpener(Opener open) { open_ = std::move(open); }
    bool HasEditor() const override { return bool(open_); }
    bool OpenEditor() override;

protected:
    void addMenuItems() override;
    // The objects an item changes.
    QList<report::TbwkComponent*> Targets() const;
    // Whether the object has the switch's value at all.
    static bool Has(const TbwkMenuSwitch& item, report::TbwkComponent& object);
    static int64_t Value(const TbwkMenuSwitch& item, report::TbwkComponent& object);
    static void SetValue(const TbwkMenuSwitch& item, report::TbwkComponent& object, int64_t value);

private:
    const ClassInfo& kind_;
    TbwkSwitchScope scope_;
    QList<TbwkMenuSwitch> switches_;
    Opener open_;
};

// Registers the library's component editors.
void RegisterStandardComponentEditors(TbwkDesignerRegistry& registry);

} // namespace bw::designer
