/*
 * Turns a text object's printed text back into the number or date its display format produced,
 * together with a spreadsheet number format that shows it the same way. dateFormatsOf translates a
 * platform-style date pattern token by token into both a Qt parsing pattern and a spreadsheet
 * pattern. serialOf computes the day count that spreadsheets store. SpreadsheetNumberFormat maps
 * numeric pictures and printf-style formats. Text that does not parse in its format comes back as
 * a plain Text value.
 */
#include "report/output/ExportCellValue.h"

#include "report/views/TbwkMemoFormats.h"

#include <QDateTime>
#include <QRegularExpression>

namespace bw::report {

namespace {

// A date and time format of the platform's kind ("yyyy-mm-dd hh:nn") as the format Qt parses
// with and the spreadsheet's; empty when it holds a part neither can take back (month and day
// names, am/pm).
struct DateFormats {
    QString Parse, Spreadsheet;
    // Set once a year, month or day token appears; without it the text is parsed as a time alone.
    bool HasDate = false;
};

DateFormats dateFormatsOf(const QString& format) {
    DateFormats out;
    const QString f = format.toLower();
    bool afterHour = false;
    // A literal is single-quoted for Qt with its inner single quotes doubled, and double-quoted
    // for the spreadsheet; an empty literal adds nothing.
    auto literal = [&](const QString& text) {
        if (text.isEmpty())
            return;
        QString quoted = text;
        out.Parse += QLatin1Char('\'') + quoted.replace(QLatin1String("'"), QLatin1String("''")) +
                     QLatin1Char('\'');
        out.Spreadsheet += QLatin1Char('"') + text + QLatin1Char('"');
    };
    // Scans runs of one repeated character, so yyyy is seen as a single token of length 4. Tokens
    // are matched on the lowercased copy, while literals are copied from the original text.
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        // A quoted part up to the matching quote is copied as a literal; an unclosed quote makes
        // the whole format unusable.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = f.indexOf(c, i + 1);
            if (end < 0)
                return {};
            literal(format.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == u'y') {
            if (run != 2 && run != 4)
                return {};
            out.Parse += run == 4 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            out.Spreadsheet += run == 4 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            out.HasDate = true;
        } else if (c == u'm' && afterHour && run <= 2) {
            // Right after the hour m means minutes.
            out.Parse += QString(run, u'm');
            out.Spreadsheet += QString(run, u'm');
        } else if (c == u'm' || c == u'd') {
            if (run > 2)
                return {}; // names of months and days
            out.Parse += QString(run, c == u'm' ? u'M' : u'd');
            out.Spreadsheet += QString(run, c);
            out.HasDate = true;
        } else if (c == u'h') {
            if (run > 2)
                return {};
            // Qt's H is the 24-hour hour, and am/pm tokens are rejected below, so h here always
            // means 0 to 23.
            out.Parse += QString(run, u'H');
            out.Spreadsheet += QString(run, u'h');
        } else if (c == u'n' || c == u's') {
            if (run > 2)
                return {};
            out.Parse += QString(run, c == u'n' ? u'm' : u's');
            out.Spreadsheet += QString(run, c == u'n' ? u'm' : u's');
        } else if (c.isLetter()) {
            return {}; // am/pm, z, c, t and the like
        } else {
            literal(format.mid(i, run));
        }
        // Spaces and punctuation leave afterHour as it was, so in hh:nn or hh mm the m run still
        // counts as minutes; any other token resets it. For example, yyyy-mm-dd hh:nn gives the Qt
        // pattern yyyy'-'MM'-'dd' 'HH':'mm.
        if (c != u' ' && !(c.isPunct() && c != u'"'))
            afterHour = c == u'h';
        i += run;
    }
    return out;
}

double serialOf(const QDateTime& moment) {
    static const QDate epoch(1899, 12, 30);
    // Whole days from 1899-12-30 plus the time of day as a fraction: 1900-01-01 12:00 gives 2 +
    // 0.5 = 2.5.
    return double(epoch.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

QString separatorOr(const QString& chosen, QChar system) {
    // Only a one-character choice is used; an empty or longer string falls back to the default
    // given.
    return chosen.size() == 1 ? chosen : QString(system);
}

} // namespace

QString SpreadsheetNumberFormat(const TbwkFormat& format) {
    if (format.Kind == fkDateTime)
        return dateFormatsOf(format.FormatStr).Spreadsheet;
    if (format.Kind != fkNumeric)
        return {};
    const QString& f = format.FormatStr;
    // A picture containing # is already in spreadsheet syntax and passes through unchanged.
    if (f.contains(u'#'))
        return f;
    // Captures the precision (group 1) and the conversion letter (group 2) of the first
    // printf-style specifier; flags and width are accepted and ignored.
    static const QRegularExpression printf(
        QStringLiteral("%[-+ 0#]*\\d*(?:\\.(\\d+))?([dufgenmx])"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = printf.match(f);
    if (!m.hasMatch())
        return {};
    const QChar kind = m.captured(2).at(0).toLower();
    // A missing precision means two decimals, and larger precisions are capped at 30.
    const int decimals = m.captured(1).isEmpty() ? 2 : std::min(m.captured(1).toInt(), 30);
    const QString fraction = decimals > 0 ? QLatin1Char('.') + QString(decimals, u'0') : QString();
    // For example, %2.2f gives 0.00, %.0n gives #,##0 and %d gives 0 whatever its precision; g and
    // x match the pattern but fall through to an empty result.
    if (kind == u'd' || kind == u'u')
        return QStringLiteral("0");
    if (kind == u'f')
        return QLatin1Char('0') + fraction;
    if (kind == u'n' || kind == u'm')
        return QStringLiteral("#,##0") + fraction;
    if (kind == u'e')
        return QLatin1Char('0') + fraction + QStringLiteral("E+00");
    return {};
}

TbwkCellValue CellValueOf(const QString& text, const TbwkFormat& format) {
    TbwkCellValue value;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return value;
    if (format.Kind == fkNumeric) {
        QString number = trimmed;
        // The thousands separator is removed everywhere, then only the last decimal separator
        // becomes a dot. With . for thousands and , for decimals, 1.234,5 becomes 1234.5.
        number.remove(separatorOr(format.ThousandSeparator, u','));
        const QString decimal = separatorOr(format.DecimalSeparator, u'.');
        const qsizetype at = number.lastIndexOf(decimal);
        if (at >= 0)
            number.replace(at, decimal.size(), QStringLiteral("."));
        bool ok = false;
        const double parsed = number.toDouble(&ok);
        // Unparsable text, and infinite or NaN results, stay Text.
        if (!ok || !std::isfinite(parsed))
            return value;
        value.Type = TbwkCellValue::Numeric;
        value.Number = parsed;
        value.NumberFormat = SpreadsheetNumberFormat(format);
        return value;
    }
    if (format.Kind == fkDateTime) {
        const DateFormats formats = dateFormatsOf(format.FormatStr);
        if (formats.Parse.isEmpty())
            return value;
        QDateTime moment;
        // Time-only formats parse as a QTime anchored at the epoch date, so their serial is just
        // the day fraction; 06:00 gives 0.25.
        if (formats.HasDate) {
            moment = QDateTime::fromString(trimmed, formats.Parse);
        } else {
            const QTime time = QTime::fromString(trimmed, formats.Parse);
            if (time.isValid())
                moment = QDateTime(QDate(1899, 12, 30), time);
        }
        if (!moment.isValid())
            return value;
        value.Type = TbwkCellValue::DateTime;
        value.Number = serialOf(moment);
        value.NumberFormat = formats.Spreadsheet;
    }
    return value;
}

} // namespace bw::report
