#pragma once

#include "script/TktCompileError.h"
#include "script/TktScript.h"
#include "script/TktXMLDocument.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace bw::script {

// Second phase of compiling: walks the syntax tree (the node vocabulary shared by every
// dialect) and fills the script with variables, procedures, statements, expressions and
// designators. What it registers on the script while it builds belongs to the compiled program
// (tktProgramRegistrar).
//
// The work is spread by concern: TktProgramBuilder.cpp (the walk over blocks, and what every
// part shares), TktBuildDeclarations.cpp (procedures, variables, constants, units, types),
// TktBuildStatements.cpp (one builder per statement kind), TktBuildExpressions.cpp and
// TktBuildDesignators.cpp.
class TktProgramBuilder {
public:
    // Whether the dialect wants names declared before use; where it does not, undeclared names
    // become Variant variables of the script.
    enum class Declarations { Optional, Required };

    // dialect: the dialect the tree was made in (a break ends a switch in the C-like ones).
    // unitSources: the text of each included unit by name (expressions in units keep their
    // source text from it).
    TktProgramBuilder(TktScript& script, Declarations declarations,
                      const QString& dialect = QString(),
                      const QHash<QString, QByteArray>* unitSources = nullptr);
    ~TktProgramBuilder();

    // Builds the program from the root element of a syntax tree. A compile error (an undeclared
    // name, incompatible types, an invalid tree, ...) stops the build and comes back, with the
    // place and unit of the node being built; the program built so far stays in the script
    // until it is cleared. A FileError (an unreadable unit) passes through.
    TktCompileError buildProgram(const TktXMLItem& root);

    // Converts a number or string leaf's text to a value.
    static ScriptValue literalValue(const QByteArray& text);

    // Deepest statement nesting built; deeper programs are refused.
    static constexpr int maxNesting = 300;
    // Most elements a declared array may have (each element takes 40 bytes).
    static constexpr int64_t maxArrayElements = 16 * 1024 * 1024;

private:
    // Builds a statement node into list; each kind of node has one builder.
    using StatementBuilder = void (TktProgramBuilder::*)(const TktXMLItem& node, TktScript& target,
                                                         TktStatement& list);

    // Blocks: a program, a unit or a procedure body, with its types table and procedures.
    void blockCompile(const TktXMLItem& node, TktScript& target);

    // Declarations.
    void declareProcedures(const TktXMLItem& node, TktScript& target);
    void declareProcedure(const TktXMLItem& node, TktScript& target);
    void declareParameters(const TktXMLItem& params, TktScript& target, TktProcVariable& proc);
    // What a var group says of the name at identIndex: its type, and its array and initial
    // value nodes.
    struct VarSpec {
        TktVarType type = TktVarType::fvtVariant;
        QByteArray typeText;
        const TktXMLItem* array = nullptr;
        const TktXMLItem* init = nullptr;
    };
    VarSpec varSpec(const TktXMLItem& group, int identIndex, TktScript& target);
    std::pair<TktVarType, QByteArray> engineType(const QByteArray& typeName, TktScript& target);
    ScriptValue initialValue(TktVarType type) const;
    ScriptValue arrayValue(const TktXMLItem& array, TktScript& target);
    // Gives a variable (or parameter) the program declares its name, static type and initial
    // value, the place it is declared at, and the script's value hook.
    void setUpVariable(TktVariable& v, const QByteArray& name, TktVarType type,
                       const QByteArray& typeText, const QByteArray& place);
    // The item a name means; an undeclared name of a dialect without declarations becomes a
    // Variant variable of the script.
    TktCustomVariable* resolveName(const QByteArray& name, TktScript& target);

    // Statements.
    void buildStatement(const TktXMLItem& node, TktScript& target, TktStatement& list);
    static StatementBuilder statementBuilder(const QByteArray& nodeName);
    void buildChildren(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildVar(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildConst(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildProcedureBody(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildUses(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildAssignment(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildCall(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildDelete(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildIf(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildCase(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildFor(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildVbFor(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildCppFor(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildWhile(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildRepeat(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildTry(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildBreak(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildContinue(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildExit(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildReturn(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildWith(const TktXMLItem& node, TktScript& target, TktStatement& list);
    // The parts both for loops have: the checked loop variable, the bounds (start, end and a
    // step where given), and the body's nodes.
    struct ForLoop {
        TktCustomVariable* variable = nullptr;
        std::vector<std::unique_ptr<TktExpression>> bounds;
        bool descending = false;
        std::vector<const TktXMLItem*> body;
    };
    // False when the node lacks its variable or its two bounds.
    bool readForLoop(const TktXMLItem& node, TktScript& target, ForLoop& loop);
    // Adds "variable := the expression node's value" to list, as the statement at node.
    void addAssignment(TktStatement& list, const TktXMLItem& node, TktCustomVariable& variable,
                       const TktXMLItem& expression, TktScript& target);

    // Expressions.
    std::unique_ptr<TktExpression> buildExpression(const TktXMLItem& node, TktScript& target);
    void feedExpression(TktExpression& e, const TktXMLItem& node, TktScript& target);
    std::unique_ptr<TktSetExpression> buildSet(const TktXMLItem& node, TktScript& target);

    // Designators: the path of a name, built in three steps. The head is the first name (a
    // with entry's member, or an item of the script); each step after it indexes, or reaches a
    // member of, what comes before; finishing checks the calls' arguments and sets the
    // designator's type and fast form.
    // Normal mode; constructor mode (after "new": the path must start with a class, whose Create
    // member takes the arguments); delete mode (the path's object gets its Free member).
    enum class DesignatorMode { Normal, Constructor, Delete };
    std::unique_ptr<TktDesignator> buildDesignator(const TktXMLItem& node, TktScript& target,
                                                   DesignatorMode mode = DesignatorMode::Normal);
    void addDesignatorHead(TktDesignator& d, const TktXMLItem& leaf, TktScript& target,
                           DesignatorMode mode);
    // A name after the head adds an item, except the brackets of a further index of an array
    // element and those of an indexed property's arguments.
    void addDesignatorStep(TktDesignator& d, const TktXMLItem& leaf);
    // An argument (or an index) of the last item.
    void addDesignatorArgument(TktDesignator& d, const TktXMLItem& expression, TktScript& target);
    void finishDesignator(TktDesignator& d, DesignatorMode mode);
    // A member of the registered class of prev's type; false when the class has none of that
    // name.
    bool classMemberItem(TktDesignatorItem& item, const TktDesignatorItem& prev,
                         const QByteArray& name);
    // The hidden variable of the innermost with entry whose object has a member of that name,
    // and the member; false when no entry has one.
    bool withMemberItems(TktDesignator& d, const QByteArray& name, TktScript& target);
    // A child component, named name, of the object prev holds while compiling (a form's
    // buttons); false when there is none.
    bool componentItem(TktDesignatorItem& item, const TktDesignatorItem& prev,
                       const QByteArray& name);
    // A member found by name in the class of the running object at every use.
    void lateMemberItem(TktDesignatorItem& item, const QByteArray& name);
    // An index list with another count of indexes than the array has dimensions (or than
    // one, for a string) is a compile error.
    void checkIndexCount(const TktDesignatorItem& item);
    void checkArguments(TktDesignatorItem& item);

    // Shared by every part.
    void checkAssignable(TktVarType target, const QByteArray& targetText, TktVarType source,
                         const QByteArray& sourceText);
    void addStatement(TktStatement& list, std::unique_ptr<TktStatement> statement,
                      const TktXMLItem& node);
    template <class S> std::unique_ptr<S> newStatement(TktScript& target, const TktXMLItem& node) {
        auto s = std::make_unique<S>(&target);
        s->sourcePlace = node.prop("pos");
        s->sourceUnitName = unitName_;
        return s;
    }
    void setPlace(const TktXMLItem& node);
    [[noreturn]] void fail(const QString& text);
    // A node that lacks what its kind needs, or an operator that does not fit: the parser
    // never makes such a tree, but a host's ready tree of a unit may.
    [[noreturn]] void failInvalidTree(const TktXMLItem& node);
    void requireItems(const TktXMLItem& node, int count);

    struct WithEntry {
        TktCustomVariable* variable;
    };

    TktScript& script_;
    Declarations declarations_;
    const QHash<QString, QByteArray>* unitSources_;
    bool breakEndsCase_;
    // The unit being built (empty for the main text) and the place of the node being built:
    // an error is reported there.
    QString unitName_;
    QByteArray place_;
    std::vector<WithEntry> withList_;
    std::vector<const TktXMLItem*> typeTables_;
    int depth_ = 0;
};

} // namespace bw::script
