#include "GuiModuleStandIns.h"

#include "script/TktScript.h"
#include "script/coremodules/TktRTTIModule.h"

#include <QByteArray>
#include <memory>

namespace bw::cli {

namespace {

using bw::script::TktModuleSlot;
using bw::script::TktVarType;

// Types (classes, enumerations) are found as types by their item's class; every other item
// (function, constant, object, enumeration value) only by its name and type.
enum class StandInKind { Type, Item };

struct StandIn {
    TktModuleSlot slot;
    StandInKind kind;
    TktVarType valueType;
    const char* name;
    const char* upperName;
    const char* typeText;
};

constexpr StandIn standIns[] = {
#include "GuiScriptNames.inc"
};

class TktStandInModule : public bw::script::TktRTTIModule {
public:
    TktStandInModule(bw::script::TktScript& script, TktModuleSlot slot) : TktRTTIModule(script) {
        for (const StandIn& s : standIns) {
            if (s.slot != slot)
                continue;
            std::unique_ptr<bw::script::TktCustomVariable> item;
            if (s.kind == StandInKind::Type)
                item = std::make_unique<bw::script::TktTypeVariable>();
            else
                item = std::make_unique<bw::script::TktVariable>();
            // The table's texts live as long as the program: the items need no copies.
            const QByteArray name = QByteArray::fromRawData(s.name, qstrlen(s.name));
            item->itemName = name;
            item->itemUpperName = QByteArray::fromRawData(s.upperName, qstrlen(s.upperName));
            item->valueType = s.valueType;
            item->typeText = QByteArray::fromRawData(s.typeText, qstrlen(s.typeText));
            item->readOnly = true;
            script.addNamedItem(name, std::move(item));
        }
    }
};

} // namespace

void RegisterGuiModuleStandIns() {
    for (const TktModuleSlot slot :
         {TktModuleSlot::Graphics, TktModuleSlot::FormsAndControls, TktModuleSlot::ReportClasses,
          TktModuleSlot::Dialogs, TktModuleSlot::RichText})
        bw::script::registerStandardModule(
            slot, [slot](const bw::script::TktModuleContext& context) {
                return std::make_unique<TktStandInModule>(context.script, slot);
            });
}

} // namespace bw::cli
