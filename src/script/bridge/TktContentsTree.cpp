#include "script/bridge/TktContentsTree.h"

#include "core/TextCodec.h"
#include "script/TktScript.h"
#include "script/TktXMLDocument.h"
#include "script/bridge/TktClassBridge.h"

#include <QHash>

namespace bw::script {

namespace {

TktXMLItem* addEntry(TktXMLItem& parent, const QByteArray& text) {
    TktXMLItem* item = parent.add();
    item->name = "item";
    item->setProp("text", text);
    return item;
}

// Functions registered on the script itself; members of classes are kept by their class.
bool isGlobalFunction(const TktCustomVariable& item) {
    return dynamic_cast<const TktMethodHelper*>(&item) &&
           !dynamic_cast<const TktMemberHelper*>(&item);
}

// The value constants of an enumeration or flag set, as registerEnumeration and
// registerFlagSet add them. Constants and variables of an enumeration type that a compiled
// program declares are ordinary entries.
bool isEnumerationValue(const TktCustomVariable& item) {
    return item.valueType == TktVarType::fvtEnum && item.readOnly && !item.typeText.isEmpty() &&
           item.registrar != tktProgramRegistrar;
}

// Items the compiler keeps under names no script can write (a child component reached through
// its owner) are not shown.
bool isHiddenName(const QByteArray& name) {
    return name.isEmpty() || name.contains(' ');
}

QByteArray constantValueText(const ScriptValue& value) {
    try {
        return value.toByteString();
    } catch (const Exception&) {
        return QByteArray(); // an array has no string form
    }
}

void addFunction(TktXMLItem& functions, const TktMethodHelper& function) {
    TktXMLItem* group = &functions;
    if (!function.category.isEmpty()) {
        const QByteArray category = codec::encode936(function.category);
        group = functions.findItem(category);
        group->setProp("text", category);
    }
    TktXMLItem* item = addEntry(*group, function.declaration);
    item->setProp("description", codec::encode936(function.description));
}

void addClass(TktXMLItem& classes, const TktClassVariable& cls) {
    TktXMLItem* item = addEntry(classes, cls.itemName + " = class(" + cls.ancestorName + ")");
    for (const auto& member : cls.members())
        addEntry(*item, memberDisplayText(*member));
}

} // namespace

void contentsTree(const TktScript& script, TktXMLItem& root, TktContents contents) {
    TktXMLItem& functions = *root.findItem("Functions");
    TktXMLItem& classes = *root.findItem("Classes");
    TktXMLItem& types = *root.findItem("Types");
    TktXMLItem& variables = *root.findItem("Variables");
    TktXMLItem& constants = *root.findItem("Constants");

    // The value names collected per enumeration group of "Types", joined into the group's
    // text once every item was seen.
    QHash<const TktXMLItem*, QByteArray> enumValues;

    for (int i = 0; i < script.itemCount(); ++i) {
        const TktCustomVariable& item = *script.itemAt(i);
        if (isHiddenName(item.itemName))
            continue;
        if (isGlobalFunction(item)) {
            addFunction(functions, static_cast<const TktMethodHelper&>(item));
            continue;
        }
        if (contents == TktContents::Functions)
            continue;
        if (auto* cls = dynamic_cast<const TktClassVariable*>(&item)) {
            addClass(classes, *cls);
        } else if (dynamic_cast<const TktTypeVariable*>(&item)) {
            // An enumeration's own type name opens its group (so an enumeration without values
            // still shows); other type names are not listed.
            if (item.valueType == TktVarType::fvtEnum && !item.typeText.isEmpty())
                types.findItem(item.typeText);
        } else if (item.isCallable()) {
            // Procedures and functions of the compiled program are not listed.
        } else if (isEnumerationValue(item)) {
            const TktXMLItem* group = types.findItem(item.typeText);
            if (upperName(item.itemName) == upperName(item.typeText))
                continue;
            QByteArray& names = enumValues[group];
            if (!names.isEmpty())
                names += ',';
            names += item.itemName;
        } else {
            QByteArray text = item.itemName + ": " + typeDisplayName(item.valueType, item.typeText);
            if (item.readOnly)
                text += " = " + constantValueText(item.storedValue);
            addEntry(item.readOnly ? constants : variables, text);
        }
    }

    for (TktXMLItem* group : types.items()) {
        if (group->name == "item")
            continue;
        group->setProp("text", group->name + ": (" + enumValues.value(group) + ")");
        group->name = "item";
    }
}

} // namespace bw::script
