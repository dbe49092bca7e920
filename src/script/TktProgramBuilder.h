#pragma once

#include "script/TktScript.h"
#include "script/TktXMLDocument.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace bw::script {

// Second phase of compiling: walks the syntax tree (the node vocabulary shared by every
// dialect) and fills the script with variables, procedures, statements, expressions and
// designators. Errors are stored in the script (text, place and unit name), never raised.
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

    // Builds the program from the root element of a syntax tree; gives the first error, empty
    // when the program was built.
    TktCompileError buildProgram(const TktXMLItem& root);

    // Converts a number or string leaf's text to a value.
    static ScriptValue literalValue(const QByteArray& text);

    // Deepest statement nesting built; deeper programs are refused.
    static constexpr int maxNesting = 300;
    // Most elements a declared array may have (each element takes 40 bytes).
    static constexpr int64_t maxArrayElements = 16 * 1024 * 1024;

private:
    struct WithEntry {
        TktCustomVariable* variable;
    };

    void blockCompile(const TktXMLItem& node, TktScript& target);
    void declareProcedures(const TktXMLItem& node, TktScript& target);
    void declareProcedure(const TktXMLItem& node, TktScript& target);
    void buildStatement(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildChildren(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildVar(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildConst(const TktXMLItem& node, TktScript& target);
    void buildUses(const TktXMLItem& node, TktScript& target);
    void buildAssignment(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildCall(const TktXMLItem& node, TktScript& target, TktStatement& list);
    void buildFor(const TktXMLItem& node, TktScript& target, TktStatement& list, bool vb);
    void buildWith(const TktXMLItem& node, TktScript& target, TktStatement& list);

    // Creates a variable (or parameter) for name in a var group.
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

    std::unique_ptr<TktExpression> buildExpression(const TktXMLItem& node, TktScript& target);
    void feedExpression(TktExpression& e, const TktXMLItem& node, TktScript& target);
    std::unique_ptr<TktSetExpression> buildSet(const TktXMLItem& node, TktScript& target);
    // Normal mode; constructor mode (after "new": the path must start with a class, whose Create
    // member takes the arguments); delete mode (the path's object gets its Free member).
    enum class DesignatorMode { Normal, Constructor, Delete };
    std::unique_ptr<TktDesignator> buildDesignator(const TktXMLItem& node, TktScript& target,
                                                   DesignatorMode mode = DesignatorMode::Normal);
    TktCustomVariable* resolveName(const QByteArray& name, TktScript& target);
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
    void checkArguments(TktDesignatorItem& item, TktScript& target);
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

    TktScript& script_;
    Declarations declarations_;
    const QHash<QString, QByteArray>* unitSources_;
    bool breakEndsCase_;
    QString unitName_;
    QByteArray place_;
    std::vector<WithEntry> withList_;
    std::vector<const TktXMLItem*> typeTables_;
    int depth_ = 0;
};

} // namespace bw::script
