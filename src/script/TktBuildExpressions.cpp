// The program builder's expressions: the flat operand and operator sequence of an expression
// node fed to a TktExpression, and sets.

#include "script/TktBuildSupport.h"
#include "script/TktMessages.h"
#include "script/TktProgramBuilder.h"

namespace bw::script {

using build::child;

namespace {

// Byte offset of a 1-based "line:column" place in text, or -1.
qsizetype offsetOf(const QByteArray& text, const QByteArray& place) {
    const qsizetype colon = place.indexOf(':');
    if (colon < 0)
        return -1;
    const int line = place.left(colon).toInt();
    const int column = place.mid(colon + 1).toInt();
    if (line < 1 || column < 1)
        return -1;
    qsizetype pos = 0;
    // Walks to the start of the line by counting newlines, then adds the column. For "3:5" it
    // skips two newlines and adds 4; a line past the last newline gives -1. An offset equal to the
    // text size is accepted, so an end place may point just past the last byte.
    for (int l = 1; l < line; ++l) {
        pos = text.indexOf('\n', pos);
        if (pos < 0)
            return -1;
        ++pos;
    }
    pos += column - 1;
    return pos <= text.size() ? pos : -1;
}

} // namespace

// Builds one expression: it copies the source text from pos to pos1, feeds the children and
// completes the operator tree. It fails on nesting that is too deep, or when completeTree reports
// a place.
std::unique_ptr<TktExpression> TktProgramBuilder::buildExpression(const TktXMLItem& node,
                                                                  TktScript& target) {
    setPlace(node);
    auto e = std::make_unique<TktExpression>();
    e->sourcePlace = node.prop("pos");
    const QByteArray* source = &script_.text;
    // Inside a unit the text comes from the unit's source instead of the script; if that source is
    // not found, the expression gets no source text.
    if (!unitName_.isEmpty()) {
        source = nullptr;
        if (unitSources_) {
            const auto it = unitSources_->constFind(unitName_);
            if (it != unitSources_->constEnd())
                source = &*it;
        }
    }
    if (source) {
        const qsizetype from = offsetOf(*source, node.prop("pos"));
        const qsizetype to = offsetOf(*source, node.prop("pos1"));
        if (from >= 0 && to >= from)
            e->sourceText = source->mid(from, to - from);
    }
    feedExpression(*e, node, target);
    // feedExpression moves sourcePlace to each child in turn, so it is reset to the node's own
    // place here.
    e->sourcePlace = node.prop("pos");
    const QByteArray errorPlace = e->completeTree(&script_);
    if (e->tooDeep) {
        place_ = errorPlace;
        fail(QStringLiteral("Expression nested too deeply"));
    }
    if (!errorPlace.isEmpty()) {
        place_ = errorPlace;
        fail(message(TktMessage::SIncompatibleTypes));
    }
    return e;
}

// Feeds the node's children to e as one flat sequence. Nested expr nodes are fed into the same
// expression rather than built apart, so their operators join the single tree that completeTree
// builds.
void TktProgramBuilder::feedExpression(TktExpression& e, const TktXMLItem& node,
                                       TktScript& target) {
    const int count = node.count();
    for (int i = 0; i < count; ++i) {
        const TktXMLItem& c = *node.item(i);
        setPlace(c);
        e.sourcePlace = c.prop("pos");
        if (c.name == "op") {
            // Operators are lower-cased, so AND and and are the same operator.
            const QByteArray op = c.prop("text").toLower();
            // A trailing operator that is not a closing parenthesis is not fed.
            if (i == count - 1 && op != ")")
                continue;
            if (!e.feedOperator(op))
                failInvalidTree(c);
        } else if (c.name == "number" || c.name == "string") {
            e.feedConstant(literalValue(c.prop("text")));
        } else if (c.name == "dsgn") {
            e.feedDesignator(buildDesignator(c, target));
        } else if (c.name == "set") {
            e.feedSet(buildSet(c, target));
        } else if (c.name == "new") {
            const TktXMLItem* d = child(c, "dsgn");
            if (!d)
                fail(message(TktMessage::SClassRequired));
            e.feedDesignator(buildDesignator(*d, target, DesignatorMode::Constructor));
        } else if (c.name == "expr") {
            feedExpression(e, c, target);
        }
    }
}

// Each expr child becomes a member of the set; a range child adds a null entry at its position
// among the members.
std::unique_ptr<TktSetExpression> TktProgramBuilder::buildSet(const TktXMLItem& node,
                                                              TktScript& target) {
    auto set = std::make_unique<TktSetExpression>();
    for (const TktXMLItem* c : node.items()) {
        if (c->name == "expr")
            set->members.push_back(buildExpression(*c, target));
        else if (c->name == "range")
            set->members.push_back(nullptr);
    }
    return set;
}

} // namespace bw::script
