/*
 * Finds aggregate calls in expression text by scanning rather than compiling, and reads one found
 * call into its parts. The scanner walks the text character by character, skipping separators and
 * quoted strings and descending into parentheses and angle brackets. It takes each word either as
 * the start of an aggregate call, whose whole text it records, or as a name to follow into a
 * report variable's value. followedVariables_ holds the chain of variables being followed, so a
 * variable that leads back to itself ends the search, and the depth limit stops runaway nesting.
 */
#include "report/engine/TbwkAggregateCalls.h"

#include "core/Numbers.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkVariables.h"
#include "report/views/ExpressionText.h"

#include <QScopeGuard>

namespace bw::report {

namespace {

// Codes 1 to 32, the control characters and the space; code 0 is not included.
bool isControlOrBlank(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Characters skipped between the words of an expression: blanks, operators and digits.
bool isSeparator(QChar c) {
    // Digits are skipped one at a time here, so a number never starts a word; digits after a
    // letter stay in the word because endsWord does not stop on them.
    return isControlOrBlank(c) || (c >= u'0' && c <= u'9') ||
           QStringView(u"!#$%&*+,-./=[]^|").contains(c);
}

// Characters that end a word: blanks and operators; digits, quotes and characters above 127
// belong to words.
bool endsWord(QChar c) {
    // Unlike isSeparator, "(" ends a word, so "SUM(x)" yields the word SUM with the parenthesis
    // right after it.
    return isControlOrBlank(c) || QStringView(u"!#$%&(*+,-./=[]^|").contains(c);
}

bool isAggregateName(const QString& word) {
    static const QStringList names = {"SUM", "MIN", "MAX", "AVG", "COUNT"};
    return names.contains(word, Qt::CaseInsensitive);
}

} // namespace

TbwkAggregateCall ParseAggregateCall(const QString& callText) {
    TbwkAggregateCall call;
    const qsizetype open = callText.indexOf(u'(');
    Q_ASSERT(open >= 0);
    // The text before the first parenthesis names the kind; AggregateKindOf trims it, and any
    // unknown name becomes COUNT.
    call.Kind = AggregateKindOf(callText.left(open));
    QStringList arguments = SplitCallArguments(callText, open).arguments;
    for (QString& argument : arguments)
        argument = argument.trimmed();
    // COUNT has no expression: its first argument is the band.
    if (call.Kind != TbwkAggregateKind::Count)
        call.Expression = arguments.value(0);
    else
        arguments.prepend(QString());
    // For COUNT the empty first argument shifts (Band, Flags) into the same places as for the
    // others, so index 1 is always the band and 2 the flags: COUNT(MasterData1, 1) reads band
    // MasterData1 and flags 1.
    call.BandName = arguments.value(1);
    const QString flags = arguments.value(2);
    // Missing or blank flags give 0; any other text goes through strToInt, which throws if it is
    // not an integer.
    call.Flags = flags.isEmpty() ? 0 : bw::numbers::strToInt(flags);
    return call;
}

QStringList TbwkAggregateCallScanner::Calls(const QString& expression) {
    // Both lists are member state reset on each call, so one scanner serves many expressions in
    // turn.
    calls_.clear();
    followedVariables_.clear();
    scanExpression(expression, 0);
    return calls_;
}

void TbwkAggregateCallScanner::scanExpression(const QString& text, int depth) {
    // The whole text is first tried as a name: an expression that is just a variable is searched
    // through the variable's value, and one naming a variable or a data field is not scanned
    // further as words.
    if (depth > kMaxDepth || followName(text, depth) != NameKind::Other)
        return;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (isSeparator(c)) {
            ++i;
        } else if (c == u'"' || c == u'\'') {
            const qsizetype close = text.indexOf(c, i + 1);
            // An unclosed quote swallows the rest of the text.
            i = close < 0 ? text.size() : close + 1;
        } else if (c == u'(' || c == u'<') {
            const QString closing = c == u'(' ? QStringLiteral(")") : QStringLiteral(">");
            const qsizetype close = MatchingDelimiter(text, i, QString(c), closing);
            // An unmatched bracket is stepped over as one character and scanning goes on after it.
            if (close < 0) {
                ++i;
                continue;
            }
            scanExpression(text.mid(i + 1, close - i - 1), depth + 1);
            // The word started at the bracket runs on to the next word ending, so text directly
            // after it joins that word, e.g. ")b" from "(a)b"; such a word names nothing and is
            // passed over.
            i = close; // the closing bracket reads as a word of its own
        } else {
            qsizetype end = i + 1;
            while (end < text.size() && !endsWord(text.at(end)))
                ++end;
            const QString word = text.mid(i, end - i);
            // end + 1 < size demands at least one character after "(", so a text ending in "SUM("
            // records no call.
            const bool callFollows =
                end + 1 < text.size() && text.at(end) == u'(' && isAggregateName(word);
            if (callFollows) {
                // SplitCallArguments gives the position just after the closing parenthesis; the
                // arguments themselves are not scanned again.
                end = SplitCallArguments(text, end).end;
                calls_ << text.mid(i, end - i);
            } else {
                // Any other word is followed in case it names a variable; the kind returned is not
                // needed here.
                followName(word, depth);
            }
            i = end;
        }
    }
}

TbwkAggregateCallScanner::NameKind TbwkAggregateCallScanner::followName(const QString& name,
                                                                        int depth) {
    TbwkVariables& variables = report_.Variables();
    const int index = variables.IndexOf(name);
    // Category entries are not followed as variables and go on to the data-field check.
    if (index >= 0 && !variables.Items(index)->IsCategory()) {
        const TbwkVariable* variable = variables.Items(index);
        // The check ignores letter case, so "total" is not followed again while "Total" is.
        if (!followedVariables_.contains(variable->Name, Qt::CaseInsensitive)) {
            followedVariables_ << variable->Name;
            // The guard pops the name on leaving this scope, even when scanning throws, so the
            // list holds only the current chain and the same variable can be followed again from a
            // later use.
            const auto unfollow = qScopeGuard([this] { followedVariables_.removeLast(); });
            // A Null value reads as the empty text.
            scanExpression(variable->Value.toString(), depth + 1);
        }
        return NameKind::Variable;
    }
    TbwkComponent* dataset = nullptr;
    QString field;
    // dataset and field are out-parameters that only this test needs.
    if (report_.GetDatasetAndField(name, dataset, field))
        return NameKind::DataField;
    return NameKind::Other;
}

} // namespace bw::report
