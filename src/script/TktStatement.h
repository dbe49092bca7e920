#pragma once

#include "script/TktDesignator.h"
#include "script/TktExpression.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace bw::script {

class TktScript;

// A statement; also a statement list (its items run in order).
class TktStatement {
public:
    explicit TktStatement(TktScript* script) : script(script) {}
    virtual ~TktStatement();
    TktStatement(const TktStatement&) = delete;
    TktStatement& operator=(const TktStatement&) = delete;

    // Runs this statement (for the plain list: its items).
    virtual void run() { runItems(); }
    // Runs the items in order, stopping when a stop, break, continue or exit is requested.
    void runItems();
    // Runs a loop's body or a branch as runItems does. A body of one statement runs without the
    // list around it: the statement around it checks the requests that would end the list after
    // it.
    void runBody();
    void add(std::unique_ptr<TktStatement> statement) { items.push_back(std::move(statement)); }

    TktScript* script;
    QByteArray sourcePlace;
    QString sourceUnitName;
    std::vector<std::unique_ptr<TktStatement>> items;

protected:
    // Reports the line to the run-line hook; false when a stop is requested.
    bool reportLine();
    // The end of one pass of a loop: reports the loop's line; false when a stop is requested.
    bool passDone();
};

// target := source, with the fast forms resolved at build time.
class TktAssignmentStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    // Prepares the fast paths; call once after designator and expression are set.
    void resolve();

    std::unique_ptr<TktDesignator> designator;
    std::unique_ptr<TktExpression> expression;
    char modificator = 0; // 0, '+', '-', '*', '/'

protected:
    TktVariable* targetVariable_ = nullptr; // plain-variable target
    TktVariable* sourceVariable_ = nullptr; // plain-variable source
    const ScriptValue* sourceConstant_ = nullptr;
    const TktNumericCode* sourceCode_ = nullptr; // a numeric source's register code
    ScriptValue source() const;
};

class TktCallStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    // As run, inlined where it is called: the C-like for runs its x++ step through it.
    void runInline();
    // Prepares the fast path of x++ and x--; call once after designator and modificator are set.
    void resolve();
    std::unique_ptr<TktDesignator> designator;
    char modificator = 0; // '+', '-' or 0

private:
    // The step of x++ or x-- on a plain Integer variable that no host handler answers for,
    // staying in the 32-bit range, done in place; false when runGeneral must do the statement.
    bool stepInPlace();
    // The call, or the step of anything but a plain Integer in range.
    [[gnu::noinline]] void runGeneral();
    TktVariable* stepVariable_ = nullptr; // x++ / x-- on a plain variable
    int32_t stepDelta_ = 0;               // +1 or -1 for stepVariable_
};

class TktIfStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    std::unique_ptr<TktExpression> condition;
    std::unique_ptr<TktStatement> elseList;
};

class TktCaseSelector : public TktStatement {
public:
    using TktStatement::TktStatement;
    std::unique_ptr<TktSetExpression> set;
};

class TktCaseStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    std::unique_ptr<TktExpression> condition;
    std::vector<std::unique_ptr<TktCaseSelector>> selectors;
    std::unique_ptr<TktStatement> elseList;
    // In the C-like dialects a break ends the switch, not the enclosing loop (or the whole
    // program when there is none).
    bool breakEndsCase = false;
};

class TktRepeatStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    std::unique_ptr<TktExpression> condition;
    bool inverse = false;
};

class TktWhileStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    std::unique_ptr<TktExpression> condition;
};

class TktForStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    TktCustomVariable* variable = nullptr;
    std::unique_ptr<TktExpression> start, end;
    bool descending = false;
};

class TktVbForStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    TktCustomVariable* variable = nullptr;
    std::unique_ptr<TktExpression> start, end, step;
};

class TktCppForStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    std::unique_ptr<TktStatement> init, stepping;
    std::unique_ptr<TktExpression> condition; // none: loop until break
};

class TktTryStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    std::unique_ptr<TktStatement> handler;
    bool isExcept = true;
};

class TktBreakStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
};

class TktContinueStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
};

class TktExitStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
};

// Stores the designator's value in the hidden variable that the with body's names go through.
class TktWithStmt : public TktStatement {
public:
    using TktStatement::TktStatement;
    void run() override;
    std::unique_ptr<TktDesignator> designator;
    TktCustomVariable* hiddenVariable = nullptr;
};

} // namespace bw::script
