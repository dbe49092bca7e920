#include "script/TktILParser.h"

#include "core/Error.h"
#include "core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bw::script {

// One line of the output being built: opening or closing tag of a wrapper, a leaf, or the
// syntax tree of an included unit.
struct TktILParser::OutLine {
    enum Kind : uint8_t { Open, Close, Leaf, Unit };
    Kind kind;
    QByteArray name;
    QByteArray attributes; // raw, escaped
    QByteArray leafText;   // a leaf's text, unescaped (used for unit names)
    std::shared_ptr<TktXMLItem> unit;
};

namespace {

QString invalidLanguageMessage() {
    return QStringLiteral("Invalid language definition");
}

bool tokenEquals(const QByteArray& token, const QByteArray& expected, bool caseSensitive) {
    if (caseSensitive)
        return token == expected;
    return token.size() == expected.size() && token.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace

TktILParser::TktILParser(TktCompileContext& context)
    : context_(context), usedUnits_(std::make_shared<QStringList>()) {}

TktILParser::~TktILParser() = default;

void TktILParser::loadDialect(const QString& name) {
    scanner_.resetDefaults();
    dialectName_ = name;
    grammar_ = compiledDialect(name);
    for (const QByteArray& word : grammar_->keywords)
        scanner_.addReservedWord(word);
    for (const auto& [key, value] : grammar_->settings)
        scanner_.setSetting(key, value);
    if (context_.highCharIdentifiers)
        scanner_.allowHighCharIdentifiers();
}

bool TktILParser::declareVars() const {
    return !grammar_ || grammar_->declareVars;
}

QByteArray TktILParser::placeAfterBlanks(int pos) {
    const int saved = scanner_.scanPos();
    scanner_.setScanPos(pos);
    scanner_.skipBlanks();
    const QByteArray text = scanner_.positionText();
    scanner_.setScanPos(saved);
    return text;
}

void TktILParser::recordError(const QByteArray& text, int p0, bool term) {
    if (errorRecorded_)
        return;
    errorRecorded_ = true;
    errorText_ = text;
    errorPlace_ = placeAfterBlanks(p0);
    errorUnit_.clear();
    termFlag_ = term;
}

void TktILParser::wrap(const QByteArray& node, int p0, size_t l0) {
    QByteArray attributes = "pos=\"" + placeAfterBlanks(p0) + '"';
    if (node == "expr")
        attributes += " pos1=\"" + place() + '"';
    out_.insert(out_.begin() + qsizetype(l0), OutLine{OutLine::Open, node, attributes, {}, {}});
    out_.push_back(OutLine{OutLine::Close, node, {}, {}, {}});
}

void TktILParser::writeLeaf(const QByteArray& name, const QByteArray& text) {
    out_.push_back(OutLine{
        OutLine::Leaf, name, "text=\"" + xmlEscape(text) + "\" pos=\"" + place() + '"', text, {}});
}

bool TktILParser::matchChildren(const GrammarElement& e) {
    for (int child : e.children)
        if (!match(child))
            return false;
    return true;
}

bool TktILParser::match(int index) {
    if (aborted_)
        return false;
    const int p0 = scanner_.scanPos();
    if (++steps_ > stepLimit_ || depth_ >= maxRuleDepth) {
        aborted_ = true;
        errorText_ = depth_ >= maxRuleDepth ? QByteArrayLiteral("Program nested too deeply")
                                            : QByteArrayLiteral("Program too complex");
        errorPlace_ = placeAfterBlanks(p0);
        errorUnit_.clear();
        errorRecorded_ = true; // this error stands: nothing records or clears another
        termFlag_ = false;
        return false;
    }
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
    } guard(depth_);

    const GrammarElement& e = grammar_->elements[size_t(index)];
    const size_t l0 = out_.size();
    bool ok = true;
    QByteArray token;
    auto checkToken = [&] {
        ok = !token.isEmpty() &&
             (e.text.isEmpty() || tokenEquals(token, e.text, scanner_.caseSensitive()));
    };
    auto fail = [&] {
        if (e.hasError)
            recordError(e.error, p0, e.term);
        scanner_.setScanPos(p0);
        out_.resize(l0);
        return false;
    };

    switch (e.kind) {
    case GrammarElement::Char:
        if (!e.noSkip)
            scanner_.skipBlanks();
        token = scanner_.readSymbol();
        checkToken();
        break;
    case GrammarElement::Keyword:
        token = scanner_.readWord();
        checkToken();
        break;
    case GrammarElement::Ident:
        token = scanner_.readIdentifier();
        checkToken();
        break;
    case GrammarElement::Number:
        token = scanner_.readNumber();
        checkToken();
        break;
    case GrammarElement::String:
        token = scanner_.readString();
        checkToken();
        break;
    case GrammarElement::FrString: {
        // A report expression becomes a call of the report's Get with the text as argument.
        token = scanner_.readBracketText();
        ok = !token.isEmpty();
        if (ok) {
            const QByteArray at = "pos=\"" + place() + '"';
            out_.push_back(OutLine{OutLine::Open, "dsgn", at, {}, {}});
            writeLeaf("node", "Get");
            out_.push_back(OutLine{OutLine::Open, "expr", at + " pos1=\"" + place() + '"', {}, {}});
            writeLeaf("string", '\'' + token + '\'');
            out_.push_back(OutLine{OutLine::Close, "expr", {}, {}, {}});
            out_.push_back(OutLine{OutLine::Close, "dsgn", {}, {}, {}});
        }
        break;
    }
    case GrammarElement::Eol:
        ok = scanner_.readLineEnd();
        break;
    case GrammarElement::Sequence:
    case GrammarElement::Rule:
        break;
    case GrammarElement::Switch:
    case GrammarElement::OptionalSwitch:
        if (e.children.empty())
            return true;
        for (int child : e.children)
            if (match(child))
                return true;
        if (e.kind == GrammarElement::OptionalSwitch) {
            scanner_.setScanPos(p0);
            out_.resize(l0);
            return true;
        }
        return fail();
    case GrammarElement::Loop:
    case GrammarElement::OptionalLoop:
        return matchLoop(e, p0, l0);
    case GrammarElement::Optional:
        if (!matchChildren(e)) {
            scanner_.setScanPos(p0);
            out_.resize(l0);
        }
        return true;
    case GrammarElement::Reference:
        if (e.rule < 0)
            throw Exception(invalidLanguageMessage());
        ok = match(e.rule);
        break;
    }

    const bool isUses = e.node == "uses";
    if (ok) {
        if (e.kind != GrammarElement::Rule && !e.node.isEmpty() && !isUses)
            wrap(e.node, p0, l0);
        if (!e.add.isEmpty())
            writeLeaf(e.add, e.hasAddText ? e.addText : token);
        ok = matchChildren(e);
        if (ok && e.kind == GrammarElement::Rule && !e.node.isEmpty() && !isUses)
            wrap(e.node, p0, l0);
    }
    if (!ok)
        fail();
    if (isUses)
        includeUnits(l0);
    return ok;
}

bool TktILParser::matchLoop(const GrammarElement& e, int p0, size_t l0) {
    int repetitions = 0;
    for (;;) {
        // A repetition that fails part-way gives back what it read, so the loop ends where the
        // last whole repetition (and its separator) ended.
        const int start = scanner_.scanPos();
        const size_t lines = out_.size();
        if (!matchChildren(e)) {
            scanner_.setScanPos(start);
            out_.resize(lines);
            break;
        }
        ++repetitions;
        if (!e.text.isEmpty()) {
            scanner_.skipBlanks();
            const int before = scanner_.scanPos();
            if (scanner_.readSymbol() != e.text) {
                scanner_.setScanPos(before);
                break;
            }
        }
        if (scanner_.scanPos() == start || aborted_)
            break;
    }
    if (repetitions > 0) {
        if (!aborted_ && (e.clearsError || termFlag_)) {
            errorRecorded_ = false;
            termFlag_ = false;
            errorText_.clear();
            errorPlace_.clear();
            errorUnit_.clear();
        }
        return true;
    }
    if (e.kind == GrammarElement::OptionalLoop) {
        scanner_.setScanPos(p0);
        out_.resize(l0);
        return true;
    }
    if (e.hasError)
        recordError(e.error, p0, e.term);
    return false;
}

// --- Units ------------------------------------------------------------------------------------

QByteArray TktILParser::readUnitSource(const QString& unitName) {
    if (context_.getUnit)
        return context_.getUnit(unitName).value_or(QByteArray());
    QStringList folders = context_.unitSearchPath;
    if (folders.isEmpty())
        folders.append(QString());
    QString path;
    for (const QString& folder : folders) {
        path = folder.isEmpty() ? unitName : QDir(folder).filePath(unitName);
        if (QFileInfo::exists(path))
            break;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open unit file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Unit files may be UTF-8 or GBK; the scanner reads code page 936.
    const QByteArray bytes = file.readAll();
    if (codec::isValidUtf8(bytes))
        return codec::encode936(codec::decodeFile(bytes));
    return bytes;
}

std::unique_ptr<TktXMLItem> TktILParser::parseUnit(const QString& unitName, bool* failed) {
    *failed = false;
    const QByteArray source = readUnitSource(unitName);
    if (source.isEmpty())
        return nullptr;
    TktCompileContext& context = context_;
    TktILParser unit(context);
    unit.loadDialect(dialectName_);
    unit.usedUnits_ = std::make_shared<QStringList>(*usedUnits_);
    if (unit.makeSyntaxTree(source)) {
        *usedUnits_ = *unit.usedUnits_;
        auto program = std::make_unique<TktXMLItem>();
        program->assign(unit.tree_.root());
        return program;
    }
    *failed = true;
    if (!errorRecorded_) {
        errorRecorded_ = true;
        errorText_ = unit.context_.errorText.toUtf8();
        errorPlace_ = unit.context_.errorPlace;
        errorUnit_ = unit.context_.errorUnitName.isEmpty() ? unitName : unit.context_.errorUnitName;
        termFlag_ = false;
    }
    return nullptr;
}

void TktILParser::includeUnits(size_t l0) {
    QStringList names;
    while (out_.size() > l0) {
        const OutLine& line = out_.back();
        if (line.kind == OutLine::Leaf && line.leafText.size() >= 2)
            names.append(codec::decode936(line.leafText.mid(1, line.leafText.size() - 2)));
        out_.pop_back();
    }
    size_t at = l0;
    for (const QString& name : names) {
        if (usedUnits_->contains(name, Qt::CaseInsensitive))
            continue;
        usedUnits_->append(name);
        bool failed;
        std::unique_ptr<TktXMLItem> program = parseUnit(name, &failed);
        std::vector<OutLine> block;
        block.push_back(OutLine{
            OutLine::Open, "uses", "unit=\"" + xmlEscape(codec::encode936(name)) + '"', {}, {}});
        if (program)
            block.push_back(OutLine{OutLine::Unit, {}, {}, {}, std::move(program)});
        block.push_back(OutLine{OutLine::Close, "uses", {}, {}, {}});
        out_.insert(out_.begin() + qsizetype(at), std::make_move_iterator(block.begin()),
                    std::make_move_iterator(block.end()));
        at += block.size();
    }
}

// --- The tree ---------------------------------------------------------------------------------

void TktILParser::buildTree() {
    TktXMLItem& root = tree_.root();
    root.clear();
    root.name = "program";
    root.text.clear();
    std::vector<TktXMLItem*> stack{&root};
    for (OutLine& line : out_) {
        switch (line.kind) {
        case OutLine::Open: {
            TktXMLItem* item = stack.back()->add();
            item->name = line.name;
            item->text = line.attributes;
            stack.push_back(item);
            break;
        }
        case OutLine::Close:
            if (stack.size() > 1)
                stack.pop_back();
            break;
        case OutLine::Leaf: {
            TktXMLItem* item = stack.back()->add();
            item->name = line.name;
            item->text = line.attributes;
            break;
        }
        case OutLine::Unit:
            stack.back()->add()->assign(*line.unit);
            break;
        }
    }
    root.add()->assign(*grammar_->types);
}

bool TktILParser::makeSyntaxTree(const QByteArray& text) {
    out_.clear();
    tree_.root().clear();
    errorRecorded_ = termFlag_ = aborted_ = false;
    errorText_.clear();
    errorPlace_.clear();
    errorUnit_.clear();
    depth_ = 0;
    steps_ = 0;
    stepLimit_ = 4000 * qint64(text.size()) + 1000000;

    // "#language NAME" on the first line selects the dialect; parsing starts on line 2.
    int start = 1;
    if (text.startsWith('#')) {
        qsizetype i = 1;
        while (i < text.size() && QChar::isLetter(uchar(text[i])))
            ++i;
        if (text.mid(1, i - 1).compare("language", Qt::CaseInsensitive) == 0) {
            const qsizetype lineEnd = text.indexOf('\n');
            const QByteArray name =
                text.mid(i, (lineEnd < 0 ? text.size() : lineEnd) - i).trimmed();
            loadDialect(QString::fromLatin1(name));
            start = lineEnd < 0 ? int(text.size()) + 1 : int(lineEnd) + 2;
        }
    }
    // Where line ends are significant, the last line needs no line end of its own.
    if (!scanner_.skipEol() && !text.isEmpty() && !text.endsWith('\n'))
        scanner_.loadText(text + '\n');
    else
        scanner_.loadText(text);
    scanner_.setScanPos(start);
    if (!grammar_)
        throw Exception(langNotFoundMessage(dialectName_));
    if (grammar_->program < 0)
        throw Exception(invalidLanguageMessage());

    bool ok = match(grammar_->program);
    if (ok && !errorRecorded_ && !aborted_ && !grammar_->trailingError.isEmpty()) {
        // Text after the end of the program is an error where the dialect says so.
        do
            scanner_.skipBlanks();
        while (scanner_.readLineEnd());
        if (scanner_.scanPos() <= scanner_.textSize())
            recordError(grammar_->trailingError, scanner_.scanPos(), false);
    }
    if (ok && !aborted_ && !errorRecorded_) {
        buildTree();
        context_.errorText.clear();
        context_.errorPlace.clear();
        context_.errorUnitName.clear();
        out_.clear();
        return true;
    }
    if (!aborted_ && !errorRecorded_) {
        errorText_ = "Syntax error";
        errorPlace_ = scanner_.positionText(1);
    }
    context_.errorText = QString::fromUtf8(errorText_);
    context_.errorPlace = errorPlace_;
    context_.errorUnitName = errorUnit_;
    out_.clear();
    return false;
}

} // namespace bw::script
