// Registration of host functions from declaration strings such as
// "function Copy(S: String; Index, Count: Integer): String".

#include "core/TextCodec.h"
#include "script/TktProgramBuilder.h"
#include "script/TktScript.h"

#include <QVarLengthArray>

namespace bw::script {

namespace {

// A small tokenizer with the default dialect's rules: identifiers, numbers, quoted strings
// ('' inside a string is a quote) and single-character symbols. Tokens are views into the text,
// which must outlive them (every program start registers hundreds of declarations).
class DeclarationTokens {
public:
    // Bytes of 128 and above start and continue identifiers only when highChars is set; otherwise
    // each such byte becomes a single-character token.
    DeclarationTokens(QByteArrayView text, bool highChars) : text_(text), high_(highChars) {}

    // Bytes up to space count as blanks, and an empty view means the text is used up. A number may
    // start with '$' and takes letters, digits and dots, so "$FF" or "1.5" is one token. A string
    // token keeps its quotes, and an unclosed string runs to the end of the text.
    QByteArrayView next() {
        while (pos_ < text_.size() && uchar(text_[pos_]) <= ' ')
            ++pos_;
        if (pos_ >= text_.size())
            return {};
        const qsizetype start = pos_;
        const uchar c = uchar(text_[pos_]);
        if (isIdentStart(c)) {
            while (pos_ < text_.size() &&
                   (isIdentStart(uchar(text_[pos_])) || (text_[pos_] >= '0' && text_[pos_] <= '9')))
                ++pos_;
        } else if ((c >= '0' && c <= '9') || c == '$') {
            ++pos_;
            while (pos_ < text_.size() && (std::isalnum(uchar(text_[pos_])) || text_[pos_] == '.'))
                ++pos_;
        } else if (c == '\'') {
            ++pos_;
            while (pos_ < text_.size()) {
                if (text_[pos_] == '\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                ++pos_;
            }
        } else {
            ++pos_;
        }
        return text_.sliced(start, pos_ - start);
    }

    // Reads the next token, then restores the position, so the following next() returns the same
    // token.
    QByteArrayView peek() {
        const qsizetype saved = pos_;
        const QByteArrayView t = next();
        pos_ = saved;
        return t;
    }

private:
    bool isIdentStart(uchar c) const { return std::isalpha(c) || c == '_' || (high_ && c >= 128); }
    QByteArrayView text_;
    bool high_;
    qsizetype pos_ = 0;
};

// The comparison ignores case, so "Procedure" and "PROCEDURE" both match "procedure".
bool isWord(QByteArrayView token, QByteArrayView lowerWord) {
    return token.compare(lowerWord, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void badDeclaration(const QByteArray& declaration) {
    throw Exception(QStringLiteral("Invalid declaration: %1").arg(codec::decode936(declaration)));
}

} // namespace

TktMethodHelper* TktScript::registerFunction(const QByteArray& declaration,
                                             TktFunctionCallback callback, const QString& category,
                                             const QString& description) {
    std::unique_ptr<TktMethodHelper> method =
        readFunctionDeclaration(declaration, std::move(callback), category, description);
    // The name is copied first because method is moved into addNamedItem in the same call.
    const QByteArray name = method->itemName;
    return addNamedItem(name, std::move(method));
}

std::unique_ptr<TktMethodHelper>
TktScript::readFunctionDeclaration(const QByteArray& declaration, TktFunctionCallback callback,
                                   const QString& category, const QString& description) const {
    DeclarationTokens tokens(declaration, highCharIdentifiers);
    QByteArrayView kind = tokens.next();
    auto method = std::make_unique<TktMethodHelper>();
    // A prefix such as "macrofunction" marks a macro call, and the rest of the word must still be
    // "function" or "procedure". "macro" on its own is not stripped, so it is rejected.
    if (kind.size() > 5 && isWord(kind.first(5), "macro")) {
        method->macroCall = true;
        kind = kind.sliced(5);
    }
    const bool isFunction = isWord(kind, "function");
    if (!isFunction && !isWord(kind, "procedure"))
        badDeclaration(declaration);
    const QByteArray name = tokens.next().toByteArray();
    if (name.isEmpty() ||
        !(std::isalpha(uchar(name[0])) || name[0] == '_' || uchar(name[0]) >= 128))
        badDeclaration(declaration);
    method->setName(name);
    method->declaration = declaration;
    method->category = category;
    // Without a description, the name decoded from code page 936 serves as one.
    method->description = description.isEmpty() ? codec::decode936(name) : description;
    method->readOnly = true;
    method->callback = std::move(callback);

    // Returns the registered type, or for an unknown name the class kind with that name as its
    // type text.
    auto typeOf = [this](QByteArrayView typeName) {
        if (const auto t = lookupType(typeName))
            return *t;
        // Names that are not registered types count as class names.
        return std::make_pair(TktVarType::fvtClass, typeName.toByteArray());
    };

    // Parameters come in groups separated by ';' up to ')', and one type covers a whole group:
    // "Index, Count: Integer" gives two Integer parameters.
    if (tokens.peek() == "(") {
        tokens.next();
        while (true) {
            QVarLengthArray<QByteArrayView, 4> names;
            bool byRef = false;
            QByteArrayView t;
            // The loop ends at ':', ')', ';' or the end of the text. A "var" anywhere in the group
            // makes every name of the group by-reference; "const" and commas are skipped.
            for (t = tokens.next(); !t.isEmpty() && t != ":" && t != ")" && t != ";";
                 t = tokens.next()) {
                if (isWord(t, "var"))
                    byRef = true;
                else if (isWord(t, "const") || t == ",")
                    continue;
                else
                    names.append(t);
            }
            // The text ended before ')', so the declaration is rejected.
            if (t.isEmpty())
                badDeclaration(declaration);
            // A group with no ':' has Variant parameters.
            QByteArrayView typeName = "Variant";
            ScriptValue defaultValue;
            bool hasDefault = false;
            if (t == ":") {
                typeName = tokens.next();
                t = tokens.next();
                if (t == "=") {
                    QByteArray value = tokens.next().toByteArray();
                    // The tokenizer returns '-' as its own symbol, so it is joined with the next
                    // token: "= -5" gives "-5".
                    if (value == "-")
                        value = "-" + tokens.next().toByteArray();
                    // The outer quotes are cut off and doubled quotes are undone: "'it''s'" gives
                    // "it's".
                    if (value.startsWith('\'')) {
                        QByteArray inner = value.mid(1, value.size() - 2);
                        defaultValue = ScriptValue(inner.replace("''", "'"));
                    } else if (!value.isEmpty() &&
                               (std::isdigit(uchar(value[value.startsWith('-') ? 1 : 0])) ||
                                value.startsWith('$'))) {
                        // A value starting with a digit (after an optional '-') or with '$' is
                        // read as a numeric literal. Any other value must be the name of a known
                        // item, whose stored value is used.
                        defaultValue = TktProgramBuilder::literalValue(value);
                    } else if (TktCustomVariable* constant = findName(value)) {
                        defaultValue = constant->storedValue;
                    } else {
                        badDeclaration(declaration);
                    }
                    hasDefault = true;
                    t = tokens.next();
                }
            }
            const auto [type, typeText] = typeOf(typeName);
            for (qsizetype i = 0; i < names.size(); ++i) {
                auto p = std::make_unique<TktParamItem>();
                p->setName(names[i].toByteArray());
                p->valueType = type;
                p->typeText = typeText;
                p->isByRef = byRef;
                // Only the last name of a group takes the default: "A, B: Integer = 0" gives B a
                // default of 0 and A none.
                if (hasDefault && i == names.size() - 1) {
                    p->hasDefault = true;
                    p->defaultValue = defaultValue;
                }
                method->params.push_back(std::move(p));
            }
            if (t == ")")
                break;
            // After a group only ')' or ';' may follow.
            if (t != ";")
                badDeclaration(declaration);
        }
    }
    if (isFunction) {
        // The result type is the first token after the last ':' of the whole text. For "function
        // Copy(S: String; Index, Count: Integer): String" it is String. With nothing after that
        // ':' the result stays Variant. A procedure keeps the value type the helper was created
        // with.
        const qsizetype colon = declaration.lastIndexOf(':');
        QByteArrayView resultType = "Variant";
        if (colon >= 0) {
            DeclarationTokens rest(QByteArrayView(declaration).sliced(colon + 1),
                                   highCharIdentifiers);
            const QByteArrayView t = rest.next();
            if (!t.isEmpty())
                resultType = t;
        }
        const auto [type, typeText] = typeOf(resultType);
        method->valueType = type;
        method->typeText = typeText;
    }
    return method;
}

} // namespace bw::script
