#pragma once

#include "report/engine/TbwkAggregateItem.h"

#include <QString>
#include <QStringList>

namespace bw::report {

class TbwkReport;

// One aggregate call as written: SUM, AVG, MIN or MAX with (Expr, Band, Flags), or COUNT with
// (Band, Flags). Missing or blank arguments are empty (flags 0).
struct TbwkAggregateCall {
    TbwkAggregateKind Kind = TbwkAggregateKind::Count;
    QString Expression; // trimmed; empty for COUNT
    QString BandName;   // trimmed
    int Flags = 0;
};

// Reads the text of one call, from its function name to its closing parenthesis. A name other
// than SUM, AVG, MIN or MAX reads as COUNT. Flags must be an integer literal: anything else
// throws bw::ConvertError "'x' is not a valid integer value".
TbwkAggregateCall ParseAggregateCall(const QString& callText);

// Finds the aggregate calls in the expressions of a report's memos without compiling them.
//
// A word SUM, AVG, MIN, MAX or COUNT (any letter case) directly followed by "(" starts a call;
// with a blank before the parenthesis it does not. The arguments of a call are not searched
// (an aggregate inside another one's arguments is no call of its own). Names of report
// variables are followed into the variables' values, so an aggregate kept in a variable is
// found where the variable is used; a data field reference (Alias."Field") is not searched.
class TbwkAggregateCallScanner {
public:
    explicit TbwkAggregateCallScanner(TbwkReport& report) : report_(report) {}

    // Nesting (parentheses, angle brackets and variables inside variables) deeper than this is
    // not searched: no expression nested so deep compiles.
    static constexpr int kMaxDepth = 500;

    // The whole text of every call in the expression, in the order found.
    QStringList Calls(const QString& expression);

private:
    enum class NameKind { Variable, DataField, Other };
    void scanExpression(const QString& text, int depth);
    // A variable's value is searched as an expression; a variable already being followed is
    // not followed again (one that names itself would never end).
    NameKind followName(const QString& name, int depth);

    TbwkReport& report_;
    QStringList calls_;
    QStringList followedVariables_;
};

} // namespace bw::report
