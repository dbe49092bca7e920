/*
 * Builds a syntax tree into the script and holds the helpers that every builder part shares.
 * buildProgram runs blockCompile with the program registrar in effect. Any Exception thrown below
 * it, by fail or by a deeper builder, unwinds to buildProgram and comes back as a TktCompileError
 * carrying place_ and unitName_; a FileError is passed on. blockCompile keeps a block's types
 * table on typeTables_ while that block's procedures are declared and its children are built as
 * statements of the target's main statement.
 */
#include "script/TktProgramBuilder.h"

#include "script/TktBuildSupport.h"
#include "script/TktMessages.h"

#include <charconv>

namespace bw::script {

using build::child;
using build::nameText;

// breakEndsCase_ is true only for the two dialect names tested here, compared without regard to
// case; an empty dialect leaves it false.
TktProgramBuilder::TktProgramBuilder(TktScript& script, Declarations declarations,
                                     const QString& dialect,
                                     const QHash<QString, QByteArray>* unitSources)
    : script_(script), declarations_(declarations), unitSources_(unitSources),
      breakEndsCase_(dialect.compare(QLatin1String("V++Evevir"), Qt::CaseInsensitive) == 0 ||
                     dialect.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0) {}

TktProgramBuilder::~TktProgramBuilder() = default;

TktCompileError TktProgramBuilder::buildProgram(const TktXMLItem& root) {
    // Everything registered while building, by the builder or by host code it calls, goes with
    // the compiled program.
    const TktScript::RegistrarScope registering(script_, tktProgramRegistrar);
    try {
        blockCompile(root, script_);
    } catch (const FileError&) {
        throw;
    } catch (const Exception& e) {
        // place_ is the last position setPlace recorded, so a failing node that has no pos is
        // reported at an earlier node's place.
        return TktCompileError(e.message(), place_, unitName_);
    }
    return TktCompileError();
}

// Examples: "'ab'" gives the string ab and a lone "'" gives an empty string; "$FF" gives 255;
// "3000000000" does not fit 32 bits and gives an int64; "1.5" stops the integer parse at the dot,
// so ptr != end and the double parse takes it.
ScriptValue TktProgramBuilder::literalValue(const QByteArray& text) {
    if (text.startsWith('\''))
        return ScriptValue(text.size() >= 2 ? text.mid(1, text.size() - 2) : QByteArray());
    const char* begin = text.constData();
    const char* end = begin + text.size();
    int base = 10;
    if (text.startsWith('$')) {
        ++begin;
        base = 16;
    }
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v, base);
    // The begin != end test makes a lone "$" fall through to the double parse, which rejects it as
    // not a number.
    if (ec == std::errc() && ptr == end && begin != end) {
        if (v > INT32_MAX || v < INT32_MIN)
            return ScriptValue(v);
        return ScriptValue(int32_t(v));
    }
    // The double parse reads the whole text, "$" included, so "$1.5" is rejected. A decimal
    // integer too large for int64 (e.g. "99999999999999999999") fails the first parse and becomes
    // the double 1e20.
    double d = 0;
    const auto [dptr, dec] = std::from_chars(text.constData(), text.constData() + text.size(), d);
    if (dec == std::errc() && dptr == text.constData() + text.size())
        return ScriptValue(d);
    // Only a value outside double's range, such as "1e999", gets the floating point message; any
    // other text gets the generic one.
    if (dec == std::errc::result_out_of_range)
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value")
                               .arg(QString::fromLatin1(text)));
    throw ConvertError(QStringLiteral("'%1' is not a valid number").arg(QString::fromLatin1(text)));
}

void TktProgramBuilder::blockCompile(const TktXMLItem& node, TktScript& target) {
    const TktXMLItem* types = child(node, "types");
    if (types)
        typeTables_.push_back(types);
    declareProcedures(node, target);
    // Procedures are declared before any statement is built, so a statement can call a procedure
    // that is written later in the block.
    for (const TktXMLItem* c : node.items())
        buildStatement(*c, target, target.mainStatement());
    // The pop matches the push above, so a nested block's types table is visible only while that
    // block is being built.
    if (types)
        typeTables_.pop_back();
}

void TktProgramBuilder::checkAssignable(TktVarType target, const QByteArray& targetText,
                                        TktVarType source, const QByteArray& sourceText) {
    if (!assignmentCompatible(target, targetText, source, sourceText, TktTypeCheck::Assignment,
                              &script_))
        fail(message(TktMessage::SIncompatibleTypes) + QStringLiteral(": '") +
             nameText(typeDisplayName(target, targetText)) + QStringLiteral("', '") +
             nameText(typeDisplayName(source, sourceText)) + QLatin1Char('\''));
}

void TktProgramBuilder::addStatement(TktStatement& list, std::unique_ptr<TktStatement> statement,
                                     const TktXMLItem& node) {
    const QByteArray pos = node.prop("pos");
    const qsizetype colon = pos.indexOf(':');
    if (colon > 0)
        script_.addCodeLine(unitName_, pos.left(colon).toInt());
    list.add(std::move(statement));
}

void TktProgramBuilder::setPlace(const TktXMLItem& node) {
    const QByteArray pos = node.prop("pos");
    // An empty pos leaves place_ unchanged, so the nearest enclosing node that has a place is the
    // one reported.
    if (!pos.isEmpty())
        place_ = pos;
}

void TktProgramBuilder::fail(const QString& text) {
    throw TktBuildError(text);
}

void TktProgramBuilder::failInvalidTree(const TktXMLItem& node) {
    fail(QStringLiteral("Invalid syntax tree: '%1'").arg(QString::fromLatin1(node.name)));
}

void TktProgramBuilder::requireItems(const TktXMLItem& node, int count) {
    // count is a minimum; extra items are not checked here.
    if (node.count() < count)
        failInvalidTree(node);
}

} // namespace bw::script
