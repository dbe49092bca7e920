#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "core/Ref.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkVariables.h"
#include "script/coremodules/TktLists.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

namespace bw::script {
class TktScript;
}

// The objects scripts see for parts of the report that are no objects of their own: a memo's
// lines, a report's variables and styles. Each keeps a reference to the report object it shows,
// so a script that holds one after the object was freed gets an error, never freed memory.
namespace bw::report {

class TbwkStyles;

// "TWideStrings": the lines of a report object (a memo's text), or lines of its own when a
// script makes one.
class TbwkScriptWideStrings : public Persistent {
    BW_DECLARE_CLASS

public:
    using Access = std::function<QStringList&(TbwkComponent&)>;
    TbwkScriptWideStrings() = default;
    TbwkScriptWideStrings(TbwkComponent* owner, Access access);

    // Raises when the object whose lines these are was freed.
    QStringList& lines();
    // The associated objects, as handles, kept beside the lines.
    QHash<qsizetype, uint32_t> objects;

private:
    QStringList own_;
    Ref<TbwkComponent> owner_;
    Access access_;
};

// "TbwkVariables": a report's variables, the global ones, or a collection of its own.
class TbwkScriptVariables : public bw::script::TktCollection {
    BW_DECLARE_CLASS

public:
    TbwkScriptVariables();
    // The variables of the report, as long as it lives.
    explicit TbwkScriptVariables(TbwkComponent* report);
    // The process-wide global variables.
    static std::unique_ptr<TbwkScriptVariables> global();

    TbwkVariables& variables();
    int count() const override;
    Persistent* item(int index) const override;
    void clear() override { variables().Clear(); }

protected:
    explicit TbwkScriptVariables(std::unique_ptr<TbwkVariables> own);

private:
    std::unique_ptr<TbwkVariables> own_;
    Ref<TbwkComponent> report_;
    bool global_ = false;
};

// "TbwkArray": variables keyed by any value.
class TbwkScriptArray : public TbwkScriptVariables {
    BW_DECLARE_CLASS

public:
    TbwkScriptArray();
    TbwkArray& array() { return static_cast<TbwkArray&>(variables()); }
};

// "TbwkStyles": a report's styles, or styles of their own.
class TbwkScriptStyles : public bw::script::TktCollection {
    BW_DECLARE_CLASS

public:
    TbwkScriptStyles();
    explicit TbwkScriptStyles(TbwkComponent* report);
    ~TbwkScriptStyles() override;

    TbwkStyles& styles();
    int count() const override;
    Persistent* item(int index) const override;
    void clear() override;

private:
    std::unique_ptr<TbwkStyles> own_;
    Ref<TbwkComponent> report_;
};

// The script's view objects, one per report object and kind, made on first use and kept with
// the standard modules of the script (or of the script up its scope chain that has them).
enum class ScriptObjectKind { Lines, Objects, AllObjects, Variables, Styles };
Persistent* ScriptObjectFor(bw::script::TktScript& script, const Persistent* owner,
                            ScriptObjectKind kind,
                            const std::function<std::unique_ptr<Persistent>()>& make);

} // namespace bw::report
