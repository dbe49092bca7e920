#pragma once

namespace bw::script {

class TktScript;
class TktXMLItem;

// Describes what a script knows (its registered functions, classes, enumerations, variables
// and constants) as XML elements under root, for the designer's function and class trees.
//
// root gets the five sections "Functions", "Classes", "Types", "Variables" and "Constants" in
// this order (sections root already has are reused). Every entry is an element "item" whose
// attribute text is what the tree shows:
// - Functions: one group per category (element and text named by the category), holding the
//   functions' declarations, each with its description;
// - Classes: "TName = class(TAncestor)" with one child per member ("property Count: Integer",
//   a method's declaration, "index property Strings(p0: Integer): String", "event OnClick");
// - Types: one entry per enumeration listing its values, "TAlign: (alNone,alTop,...)";
// - Variables and Constants: "Name: Type", a constant followed by " = " and its value.
// The script's table is walked in order; TktContents::Functions lists the functions alone.
enum class TktContents { Everything, Functions };
void contentsTree(const TktScript& script, TktXMLItem& root, TktContents contents);

} // namespace bw::script
