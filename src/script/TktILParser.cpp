#include "script/TktILParser.h"

#include "core/Error.h"
#include "core/NativeStack.h"
#include "core/TextCodec.h"
#include "script/TktMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace bw::script {

// One line of the output being built: opening or closing tag of a wrapper, a leaf, or an
// included unit. Places are kept as text positions and written as "line:column" only when the
// tree is built, so lines thrown away by backtracking cost little.
struct TktILParser::OutLine {
    enum Kind : uint8_t { Open, Close, Leaf, UsesOpen, Unit };
    OutLine() : kind(Close), name(nullptr) {}
    OutLine(Kind k, const QByteArray* n, int p = 0, int p1 = 0, QByteArray t = {},
            std::shared_ptr<TktXMLItem> u = {})
        : kind(k), name(n), pos(p), pos1(p1), text(std::move(t)), unit(std::move(u)) {}

    Kind kind;
    const QByteArray* name; // element name (owned by the grammar or static)
    int pos = 0;            // Open: start after blanks; Leaf: right after the token
    int pos1 = 0;           // Open "expr": right after the last token
    QByteArray text;        // Leaf: the token or its addtext; UsesOpen: the unit name
    std::shared_ptr<TktXMLItem> unit;
    int sourceStart = 0; // Leaf whose text is a piece of the source: where and how long
    int sourceLength = -1;
    bool isExpr = false; // Open: an "expr" wrapper, which also has pos1
};

namespace {

const QByteArray exprName = QByteArrayLiteral("expr");
const QByteArray dsgnName = QByteArrayLiteral("dsgn");
const QByteArray nodeName = QByteArrayLiteral("node");
const QByteArray stringName = QByteArrayLiteral("string");
const QByteArray usesName = QByteArrayLiteral("uses");

QString invalidLanguageMessage() {
    return message(TktMessage::SInvalidLanguage);
}

bool tokenEquals(QByteArrayView token, const QByteArray& expected, bool caseSensitive) {
    if (token.size() != expected.size())
        return false;
    if (caseSensitive)
        return token == QByteArrayView(expected);
    for (qsizetype i = 0; i < token.size(); ++i) {
        char c = token[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (c != expected[i]) // expected texts are lower-cased by the grammar compiler
            return false;
    }
    return true;
}

// The output buffer of the last parse on this thread, kept so that the next parse reuses its
// memory instead of growing a new one page by page.
thread_local std::vector<TktILParser::OutLineBuffer> spareOutput;

} // namespace

TktILParser::TktILParser(TktCompileContext& context)
    : context_(context), usedUnits_(std::make_shared<QStringList>()) {
    if (!spareOutput.empty()) {
        out_ = std::move(spareOutput.back().lines);
        spareOutput.pop_back();
    }
}

TktILParser::~TktILParser() {
    out_.clear();
    if (spareOutput.empty() && out_.capacity() > 0)
        spareOutput.push_back(OutLineBuffer{std::move(out_)});
}

void TktILParser::loadDialect(const QString& name) {
    scanner_.resetDefaults();
    // resetDefaults keeps these two; a dialect selected after another (a language directive)
    // must not inherit them.
    scanner_.setCaseSensitive(false);
    scanner_.setSetting("commentline2", {});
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

int TktILParser::posAfterBlanks(int pos) {
    const auto restorePos =
        qScopeGuard([this, at = scanner_.scanPos()] { scanner_.setScanPos(at); });
    scanner_.setScanPos(pos);
    scanner_.skipBlanks();
    return scanner_.scanPos();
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

// A wrapper's opening line is reserved when its element starts, so that wrapping never has
// to insert lines; a failing element truncates it with the rest of its output.
void TktILParser::openWrapper(const QByteArray* node, bool isExpr) {
    out_.push_back(OutLine{OutLine::Open, node});
    out_.back().isExpr = isExpr;
}

void TktILParser::closeWrapper(size_t at, int p0) {
    OutLine& open = out_[at];
    open.pos = posAfterBlanks(p0);
    if (open.isExpr)
        open.pos1 = scanner_.scanPos();
    out_.push_back(OutLine{OutLine::Close, open.name});
}

void TktILParser::writeLeaf(const QByteArray* name, QByteArray text) {
    out_.push_back(OutLine{OutLine::Leaf, name, scanner_.scanPos(), 0, std::move(text)});
}

// Words and symbols are written as places in the source, copied only into the finished tree.
void TktILParser::writeSourceLeaf(const QByteArray* name, int start, int length) {
    OutLine line{OutLine::Leaf, name, scanner_.scanPos()};
    line.sourceStart = start;
    line.sourceLength = length;
    out_.push_back(std::move(line));
}

QByteArrayView TktILParser::leafText(const OutLine& line) const {
    if (line.sourceLength >= 0)
        return scanner_.slice(line.sourceStart, line.sourceLength);
    return line.text;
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
    if (grammar_->skippable[size_t(index)]) {
        // The element cannot start with the next byte: it would fail without a trace.
        if (!grammar_->firstBytes[size_t(index)].test(scanner_.byteAt(posAfterBlanks(p0))))
            return false;
    }
    const bool tooComplex = ++steps_ > stepLimit_;
    // The stack is measured every eighth level: the reserve holds far more than eight.
    if (tooComplex || depth_ >= maxRuleDepth || ((depth_ & 7) == 0 && bw::NativeStackLow())) {
        aborted_ = true;
        errorText_ = tooComplex ? QByteArrayLiteral("Program too complex")
                                : QByteArrayLiteral("Program nested too deeply");
        errorPlace_ = placeAfterBlanks(p0);
        errorUnit_.clear();
        errorRecorded_ = true; // this error stands: nothing records or clears another
        termFlag_ = false;
        return false;
    }
    const QScopedValueRollback<int> depth(depth_, depth_ + 1);

    const GrammarElement& e = grammar_->elements[size_t(index)];
    const size_t l0 = out_.size();
    auto fail = [&] {
        if (e.hasError)
            recordError(e.error, p0, e.term);
        scanner_.setScanPos(p0);
        out_.resize(l0);
        return false;
    };

    // Control elements: no wrapper, leaf or children of their own beyond what they run.
    switch (e.kind) {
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
    default:
        break;
    }

    const bool isUses = e.nodeIsUses;
    const bool wraps = !e.node.isEmpty() && !isUses;
    if (wraps)
        openWrapper(&e.node, e.nodeIsExpr);

    bool ok = true;
    QByteArrayView token;
    QByteArray ownedToken;
    auto checkToken = [&] {
        ok = !token.isEmpty() &&
             (e.text.isEmpty() || tokenEquals(token, e.text, scanner_.caseSensitive()));
    };
    switch (e.kind) {
    case GrammarElement::Char: {
        if (!e.noSkip)
            scanner_.skipBlanks();
        const char c = scanner_.readSymbolChar();
        ok = c != 0 && (e.text.isEmpty() || (e.text.size() == 1 && e.text[0] == c));
        if (ok)
            token = scanner_.slice(scanner_.scanPos() - 1, 1);
        break;
    }
    case GrammarElement::Keyword:
        token = scanner_.readWordView();
        checkToken();
        break;
    case GrammarElement::Ident:
        token = scanner_.readIdentifierView();
        checkToken();
        break;
    case GrammarElement::Number:
        ownedToken = scanner_.readNumber();
        token = ownedToken;
        checkToken();
        break;
    case GrammarElement::String:
        ownedToken = scanner_.readString();
        token = ownedToken;
        checkToken();
        break;
    case GrammarElement::FrString: {
        // A report expression becomes a call of the report's Get with the text as argument.
        ownedToken = scanner_.readBracketText();
        ok = !ownedToken.isEmpty();
        if (ok) {
            const int at = scanner_.scanPos();
            out_.push_back(OutLine{OutLine::Open, &dsgnName, at});
            writeLeaf(&nodeName, QByteArrayLiteral("Get"));
            out_.push_back(OutLine{OutLine::Open, &exprName, at, at});
            out_.back().isExpr = true;
            writeLeaf(&stringName, '\'' + ownedToken + '\'');
            out_.push_back(OutLine{OutLine::Close, &exprName});
            out_.push_back(OutLine{OutLine::Close, &dsgnName});
        }
        break;
    }
    case GrammarElement::Eol:
        ok = scanner_.readLineEnd();
        break;
    case GrammarElement::Reference:
        if (e.rule < 0)
            throw Exception(invalidLanguageMessage());
        ok = match(e.rule);
        break;
    default: // sequence, rule definition
        break;
    }

    if (ok) {
        // A non-rule element wraps as soon as it has matched, before its leaf and children.
        if (wraps && e.kind != GrammarElement::Rule)
            closeWrapper(l0, p0);
        if (!e.add.isEmpty()) {
            if (e.hasAddText)
                writeLeaf(&e.add, e.addText);
            else if (!ownedToken.isNull())
                writeLeaf(&e.add, ownedToken);
            else
                writeSourceLeaf(&e.add, scanner_.tokenStart(), int(token.size()));
        }
        ok = matchChildren(e);
        if (ok && wraps && e.kind == GrammarElement::Rule)
            closeWrapper(l0, p0);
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
        // A repetition that read nothing, separator included, would repeat for ever. (An empty
        // statement followed by ";" did read something, so "a;; b" goes on.)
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
    context_.unitSources.insert(unitName, source);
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
        const TktCompileError& error = unit.context_.error;
        errorText_ = error.text().toUtf8();
        errorPlace_ = error.place();
        errorUnit_ = error.unitName().isEmpty() ? unitName : error.unitName();
        termFlag_ = false;
    }
    return nullptr;
}

void TktILParser::includeUnits(size_t l0) {
    QStringList names;
    while (out_.size() > l0) {
        const OutLine& line = out_.back();
        const QByteArrayView text = leafText(line);
        if (line.kind == OutLine::Leaf && text.size() >= 2)
            names.append(codec::decode936(text.sliced(1, text.size() - 2)));
        out_.pop_back();
    }
    for (const QString& name : names) {
        if (usedUnits_->contains(name, Qt::CaseInsensitive))
            continue;
        usedUnits_->append(name);
        bool failed;
        std::unique_ptr<TktXMLItem> program = parseUnit(name, &failed);
        out_.push_back(OutLine{OutLine::UsesOpen, &usesName, 0, 0, codec::encode936(name)});
        if (program)
            out_.push_back(OutLine{OutLine::Unit, &usesName, 0, 0, {}, std::move(program)});
        out_.push_back(OutLine{OutLine::Close, &usesName});
    }
}

// --- The tree ---------------------------------------------------------------------------------

namespace {

// Appends "line:column" of a position without temporary strings.
void appendPlace(QByteArray& out, const TktParser& scanner, int pos) {
    int line, column;
    scanner.lineAndColumn(pos, &line, &column);
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    auto put = [&](int value) {
        do {
            *--p = char('0' + value % 10);
            value /= 10;
        } while (value > 0);
    };
    put(column);
    *--p = ':';
    put(line);
    out.append(p, end - p);
}

} // namespace

void TktILParser::buildTree() {
    TktXMLItem& root = tree_.root();
    root.clear();
    root.name = "program";
    root.setText({});
    // Children per element first, so every child list is allocated once.
    std::vector<int> childCount(out_.size() + 1, 0);
    {
        std::vector<size_t> open{out_.size()}; // the root's count sits at the end
        for (size_t i = 0; i < out_.size(); ++i) {
            switch (out_[i].kind) {
            case OutLine::Open:
            case OutLine::UsesOpen:
                ++childCount[open.back()];
                open.push_back(i);
                break;
            case OutLine::Close:
                if (open.size() > 1)
                    open.pop_back();
                break;
            default:
                ++childCount[open.back()];
            }
        }
    }
    root.reserveItems(childCount.back() + 1);
    std::vector<TktXMLItem*> stack{&root};
    QByteArray text; // scratch for each item's attributes
    text.reserve(256);
    for (size_t i = 0; i < out_.size(); ++i) {
        OutLine& line = out_[i];
        text.resize(0);
        switch (line.kind) {
        case OutLine::Open:
        case OutLine::UsesOpen: {
            TktXMLItem* item = stack.back()->add();
            item->name = *line.name;
            if (line.kind == OutLine::UsesOpen) {
                text.append("unit=\"").append(xmlEscape(line.text)).append('"');
            } else {
                text.append("pos=\"");
                appendPlace(text, scanner_, line.pos);
                text.append('"');
                if (line.isExpr) {
                    text.append(" pos1=\"");
                    appendPlace(text, scanner_, line.pos1);
                    text.append('"');
                }
            }
            item->setText(text);
            item->reserveItems(childCount[i]);
            stack.push_back(item);
            break;
        }
        case OutLine::Close:
            if (stack.size() > 1)
                stack.pop_back();
            break;
        case OutLine::Leaf: {
            TktXMLItem* item = stack.back()->add();
            item->name = *line.name;
            text.append("text=\"");
            xmlEscapeTo(text, leafText(line));
            text.append("\" pos=\"");
            appendPlace(text, scanner_, line.pos);
            text.append('"');
            item->setText(text);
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
        context_.error = TktCompileError();
        out_.clear();
        return true;
    }
    if (!aborted_ && !errorRecorded_) {
        errorText_ = "Syntax error";
        errorPlace_ = scanner_.positionText(1);
    }
    context_.error = TktCompileError(QString::fromUtf8(errorText_), errorPlace_, errorUnit_);
    out_.clear();
    return false;
}

} // namespace bw::script
