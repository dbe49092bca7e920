// FormatMaskText: a value laid into an edit mask of the masked-input syntax. The mask is
// "mask[;save[;blank]]": save "0" means the value holds only the characters typed into the
// placeholders (the mask's literals are added), anything else that the value holds the
// literals as well; blank (default "_") fills placeholders the value does not reach.

#include "script/builtins/TktFormatting.h"

namespace bw::script::builtins {
namespace {

enum class CaseMode { Keep, Upper, Lower };

bool isPlaceholder(QChar c) {
    switch (c.unicode()) {
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
    case '0':
    case '9':
    case '#':
        return true;
    default:
        return false;
    }
}

} // namespace

QString formatMaskText(const QString& editMask, const QString& value) {
    // The last two ";" fields are the save flag and the blank character, when present.
    QString mask = editMask;
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');
    const qsizetype last = mask.lastIndexOf(QLatin1Char(';'));
    if (last >= 0 && (last == 0 || mask[last - 1] != QLatin1Char('\\'))) {
        const qsizetype previous = mask.lastIndexOf(QLatin1Char(';'), last - 1);
        if (previous >= 0 && (previous == 0 || mask[previous - 1] != QLatin1Char('\\'))) {
            saveLiterals =
                mask.mid(previous + 1, last - previous - 1).trimmed() != QLatin1String("0");
            if (last + 1 < mask.size())
                blank = mask[last + 1];
            mask.truncate(previous);
        } else {
            saveLiterals = mask.mid(last + 1).trimmed() != QLatin1String("0");
            mask.truncate(last);
        }
    }

    QString out;
    qsizetype v = 0;
    CaseMode mode = CaseMode::Keep;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('!'))
            continue;
        if (c == QLatin1Char('<') && i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
            mode = CaseMode::Keep;
            ++i;
            continue;
        }
        if (c == QLatin1Char('>')) {
            mode = CaseMode::Upper;
            continue;
        }
        if (c == QLatin1Char('<')) {
            mode = CaseMode::Lower;
            continue;
        }
        if (isPlaceholder(c)) {
            QChar ch = v < value.size() ? value[v++] : blank;
            if (mode == CaseMode::Upper)
                ch = ch.toUpper();
            else if (mode == CaseMode::Lower)
                ch = ch.toLower();
            out += ch;
            continue;
        }
        QChar literal = c;
        if (c == QLatin1Char('\\') && i + 1 < mask.size())
            literal = mask[++i];
        else if (c == QLatin1Char(':'))
            literal = fixedLocale().timeSeparator;
        else if (c == QLatin1Char('/'))
            literal = fixedLocale().dateSeparator;
        else if (c == QLatin1Char('_'))
            literal = QLatin1Char(' ');
        out += literal;
        if (saveLiterals && v < value.size())
            ++v; // the value holds the literal at this place
    }
    return out;
}

} // namespace bw::script::builtins
