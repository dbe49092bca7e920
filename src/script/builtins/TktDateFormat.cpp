// Dates of the built-in functions: encoding and splitting day counts, the locale's date and
// time texts, parsing them back, and FormatDateTime.

#include "script/builtins/TktFormatting.h"

#include "core/Error.h"

#include <cmath>

namespace bw::script::builtins {
namespace {

// Day 0 of every day count. The whole part of a value counts days from here and the fraction is
// the time of day, so 1900-01-01 is day 2.
const QDate dateOrigin(1899, 12, 30);
constexpr qint64 msPerDay = 86400000;
// 0001-01-01 and 9999-12-31 as day counts.
constexpr double minDays = -693593;
constexpr double maxDays = 2958466;

// Reads the first count UTF-8 strings of names; count must not exceed the array's length.
QStringList numberedNames(const char* const* names, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromUtf8(names[i]));
    return list;
}

// The month list serves as both the short and the long month names. The formats, separators and
// am/pm texts keep the values TktLocale starts with.
TktLocale makeLocale() {
    static const char* const months[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
    static const char* const shortDays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    static const char* const longDays[] = {"星期日", "星期一", "星期二", "星期三",
                                           "星期四", "星期五", "星期六"};
    TktLocale l;
    l.shortMonthNames = numberedNames(months, 12);
    l.longMonthNames = l.shortMonthNames;
    l.shortDayNames = numberedNames(shortDays, 7);
    l.longDayNames = numberedNames(longDays, 7);
    return l;
}

// Pads with a leading zero but never cuts: 7 gives "07" and 123 gives "123".
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Index into the locale's day-name lists (Sunday = 0).
int dayIndex(const QDate& d) {
    // QDate numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves the other days
    // unchanged.
    return d.dayOfWeek() % 7;
}

// Whether an am/pm marker follows position from in the format (then h is 12-hour).
bool hasAmPmAfter(const QString& f, qsizetype from) {
    // Quoted text is skipped, so a marker inside quotes does not count. A marker anywhere later in
    // the format counts, not only one right after the hours: "h:nn am/pm" gives 12-hour hours. An
    // unclosed quote hides the rest of the format.
    for (qsizetype i = from; i < f.size(); ++i) {
        if (f[i] == QLatin1Char('\'') || f[i] == QLatin1Char('"')) {
            const QChar q = f[i];
            for (++i; i < f.size() && f[i] != q; ++i) {
            }
            continue;
        }
        const QString rest = f.mid(i, 5).toLower();
        if (rest.startsWith(QLatin1String("am/pm")) || rest.startsWith(QLatin1String("a/p")) ||
            rest.startsWith(QLatin1String("ampm")))
            return true;
    }
    return false;
}

// Keeps references to the parts and to the static fixed locale, so the parts must outlive the
// formatter. Nested appends for c, t and ddddd write into the same out_ buffer.
class DateTimeFormatter {
public:
    DateTimeFormatter(const DateParts& parts) : p_(parts), l_(fixedLocale()) {}

    // depth stops recursion. Locale formats expanded by c, t, ddddd or dddddd are appended at
    // depth 1, where those letters produce nothing, so a locale format that contains them cannot
    // loop.
    void append(const QString& f, int depth = 0) {
        bool lastWasHour = false;
        qsizetype i = 0;
        while (i < f.size()) {
            const QChar c = f[i];
            const QChar lc = c.toLower();
            // Counts the same letter regardless of case, so "YyYy" is one run of 4.
            auto run = [&] {
                qsizetype n = 1;
                while (i + n < f.size() && f[i + n].toLower() == lc)
                    ++n;
                return n;
            };
            // Quoted text is copied without its quotes. An unclosed quote copies the rest of the
            // format, and i then passes the end, which stops the loop.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                qsizetype end = f.indexOf(c, i + 1);
                if (end < 0)
                    end = f.size();
                out_ += f.mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            // Markers are tested before letter runs, so the a and m of "am/pm" never reach the 'm'
            // month case.
            const QString ahead = f.mid(i, 5).toLower();
            if (ahead.startsWith(QLatin1String("am/pm"))) {
                const bool pm = p_.hour >= 12;
                // Keeps the format's own letter case. At 15:00, "AM/PM" gives "PM" and "am/pm"
                // gives "pm".
                const QString marker =
                    f.mid(i, 5).section(QLatin1Char('/'), pm ? 1 : 0, pm ? 1 : 0);
                out_ += marker;
                i += 5;
                continue;
            }
            if (ahead.startsWith(QLatin1String("a/p"))) {
                const bool pm = p_.hour >= 12;
                // Copies the format's letter before or after the slash. At 9:00, "A/P" gives "A".
                out_ += f[i + (pm ? 2 : 0)];
                i += 3;
                continue;
            }
            if (ahead.startsWith(QLatin1String("ampm"))) {
                out_ += p_.hour >= 12 ? l_.timePMString : l_.timeAMString;
                i += 4;
                continue;
            }
            const qsizetype n = run();
            bool hour = false;
            switch (lc.unicode()) {
            case 'y':
                // One or two y's give the year modulo 100 as two digits; three or more give four
                // padded digits. For 2024 these are "24" and "2024".
                out_ += n <= 2 ? twoDigits(p_.date.year() % 100)
                               : QStringLiteral("%1").arg(p_.date.year(), 4, 10, QLatin1Char('0'));
                break;
            case 'm':
                // Only m or mm is read as minutes after an hour; mmm and mmmm stay month names. So
                // "hh:mm" shows minutes and "yyyy/mm" shows the month.
                if (lastWasHour && n <= 2) {
                    out_ += n == 1 ? QString::number(p_.minute) : twoDigits(p_.minute);
                } else if (n == 1) {
                    out_ += QString::number(p_.date.month());
                } else if (n == 2) {
                    out_ += twoDigits(p_.date.month());
                } else if (n == 3) {
                    out_ += l_.shortMonthNames[p_.date.month() - 1];
                } else {
                    out_ += l_.longMonthNames[p_.date.month() - 1];
                }
                break;
            case 'd':
                if (n == 1)
                    out_ += QString::number(p_.date.day());
                else if (n == 2)
                    out_ += twoDigits(p_.date.day());
                else if (n == 3)
                    out_ += l_.shortDayNames[dayIndex(p_.date)];
                else if (n == 4)
                    out_ += l_.longDayNames[dayIndex(p_.date)];
                else if (depth == 0)
                    append(n == 5 ? l_.shortDateFormat : l_.longDateFormat, depth + 1);
                break;
            case 'h': {
                int h = p_.hour;
                // With a marker later in the format, hour 0 shows as 12, 13 as 1, and 12 stays 12.
                if (hasAmPmAfter(f, i + n)) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                out_ += n == 1 ? QString::number(h) : twoDigits(h);
                hour = true;
                break;
            }
            case 'n':
                out_ += n == 1 ? QString::number(p_.minute) : twoDigits(p_.minute);
                break;
            case 's':
                out_ += n == 1 ? QString::number(p_.second) : twoDigits(p_.second);
                break;
            case 'z':
                // z and zz give the milliseconds unpadded; three or more z's pad to three digits:
                // 7 gives "7" or "007".
                out_ += n < 3 ? QString::number(p_.msec)
                              : QStringLiteral("%1").arg(p_.msec, 3, 10, QLatin1Char('0'));
                break;
            case 't':
                if (depth == 0)
                    append(n == 1 ? l_.shortTimeFormat : l_.longTimeFormat, depth + 1);
                break;
            case 'c':
                // The time part is added only when the value is not exactly midnight, so a pure
                // date prints as the date alone.
                if (depth == 0) {
                    append(l_.shortDateFormat, depth + 1);
                    if (p_.msOfDay() != 0) {
                        out_ += QLatin1Char(' ');
                        append(l_.longTimeFormat, depth + 1);
                    }
                }
                break;
            case '/':
                // A run of separators repeats the locale's separator once per character.
                out_ += QString(n, l_.dateSeparator);
                break;
            case ':':
                out_ += QString(n, l_.timeSeparator);
                break;
            default:
                // Any other character, unknown letters included, is copied with its whole run.
                out_ += f.mid(i, n);
                break;
            }
            // An m right after an hour (blanks and separators between are allowed) is minutes.
            if (hour)
                lastWasHour = true;
            else if (lc.isLetter())
                lastWasHour = false;
            i += n;
        }
    }

    QString text() const { return out_; }

private:
    const DateParts& p_;
    const TktLocale& l_;
    QString out_;
};

// Reads a text by position. Each reading method first skips whitespace, so a failed take or
// takeText still leaves pos past those blanks. s is a reference, so the text must outlive the
// scanner.
struct Scanner {
    const QString& s;
    qsizetype pos = 0;

    void skipBlanks() {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
    }
    bool atEnd() {
        skipBlanks();
        return pos >= s.size();
    }
    // Up to maxDigits decimal digits; -1 when there are none.
    int number(int* digitCount = nullptr, int maxDigits = 9) {
        skipBlanks();
        int value = 0, n = 0;
        // Accepts ASCII digits only and stops at maxDigits: "12345" read with a limit of 4 gives
        // 1234 and leaves "5". At most nine digits always fit in an int.
        while (pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128 && n < maxDigits) {
            value = value * 10 + (s[pos].unicode() - '0');
            ++pos;
            ++n;
        }
        if (digitCount)
            *digitCount = n;
        return n ? value : -1;
    }
    bool take(QChar c) {
        skipBlanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool takeText(const QString& t) {
        skipBlanks();
        if (s.mid(pos, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
            pos += t.size();
            return true;
        }
        return false;
    }
};

// Reads up to three numbers joined by one kind of separator and stores the day count in result.
// "2024-01-02" gives year, month and day. Two numbers such as "1-2" take currentYear. Mixed
// separators such as "2024-01.02" fail.
bool scanDate(Scanner& sc, int currentYear, double& result) {
    // The fixed locale's order is year, month, day; "-" and "." are read as the separator too,
    // so ISO dates from data sources parse.
    int numbers[3];
    int digits[3];
    int count = 0;
    QChar separator;
    while (count < 3) {
        numbers[count] = sc.number(&digits[count]);
        if (numbers[count] < 0)
            return false;
        ++count;
        if (count == 3)
            break;
        sc.skipBlanks();
        // Reading stops at the end of the text or at any character that is no separator, so a
        // following time is left for the caller.
        if (sc.pos >= sc.s.size())
            break;
        const QChar c = sc.s[sc.pos];
        // The long date form: "2024年1月2日".
        const QChar chinese = count == 1 ? QChar(0x5E74) : QChar(0x6708); // 年, 月
        // 年 is accepted only after the first number with no separator yet, and 月 only after the
        // second number when the first separator was 年. In "2024-1月2", the 月 therefore ends the
        // reading.
        if (c == chinese && (count == 1 ? separator.isNull() : separator == QChar(0x5E74))) {
            separator = c;
            ++sc.pos;
            continue;
        }
        if (c != fixedLocale().dateSeparator && c != QLatin1Char('-') && c != QLatin1Char('.'))
            break;
        if (!separator.isNull() && c != separator)
            return false;
        separator = c;
        ++sc.pos;
    }
    // The long form needs all three numbers; the closing 日 is optional.
    if (separator == QChar(0x6708)) {
        if (count != 3)
            return false;
        sc.take(QChar(0x65E5)); // 日
    }
    int year, month, day;
    bool twoDigitYear = false;
    if (count == 3) {
        year = numbers[0];
        month = numbers[1];
        day = numbers[2];
        // The digit count decides, not the value: "24-1-2" is a two-digit year, while "0024-1-2"
        // means the year 24.
        twoDigitYear = digits[0] <= 2;
    } else if (count == 2) {
        year = currentYear;
        month = numbers[0];
        day = numbers[1];
    } else {
        return false;
    }
    // Puts the year within currentYear - 50 to currentYear + 49. For a current year of 2024 the
    // base is 1974: "30" becomes 1930, which is below the base, so 2030; "80" becomes 1980.
    if (twoDigitYear) {
        const int base = currentYear - 50;
        year += base / 100 * 100;
        if (year < base)
            year += 100;
    }
    // QDate rejects impossible days such as February 30; the year limits match encodeDate.
    if (!QDate::isValid(year, month, day) || year < 1 || year > 9999)
        return false;
    result = double(dateOrigin.daysTo(QDate(year, month, day)));
    return true;
}

// A marker may come before the numbers ("PM 5:30") or after them ("5:30 PM"). Hours, minutes and
// seconds read up to four digits, so oversized values are read in full and then rejected instead
// of being left in the text.
bool scanTime(Scanner& sc, double& result) {
    const TktLocale& l = fixedLocale();
    int ampm = -1; // -1 none, 0 am, 1 pm
    auto takeMarker = [&] {
        if (sc.takeText(l.timeAMString) || sc.takeText(QStringLiteral("AM")))
            ampm = 0;
        else if (sc.takeText(l.timePMString) || sc.takeText(QStringLiteral("PM")))
            ampm = 1;
    };
    takeMarker();
    const int hour = sc.number(nullptr, 4);
    if (hour < 0)
        return false;
    int minute = 0, second = 0, msec = 0;
    // Minutes come only after a separator, seconds only after a second separator, and milliseconds
    // only after the seconds.
    if (sc.take(l.timeSeparator)) {
        minute = sc.number(nullptr, 4);
        if (minute < 0)
            return false;
        if (sc.take(l.timeSeparator)) {
            second = sc.number(nullptr, 4);
            if (second < 0)
                return false;
            if (sc.take(QLatin1Char('.'))) {
                msec = sc.number(nullptr, 3);
                if (msec < 0)
                    return false;
            }
        }
    } else if (ampm < 0) {
        // A bare number is no time unless a marker follows it ("5 PM").
        const qsizetype before = sc.pos;
        takeMarker();
        if (ampm < 0) {
            sc.pos = before;
            return false;
        }
    }
    if (ampm < 0)
        takeMarker();
    int h = hour;
    // With a marker the hour must be 1 to 12: 12 AM gives 0, 12 PM gives 12 and 5 PM gives 17.
    if (ampm >= 0) {
        if (h == 0 || h > 12)
            return false;
        h = h % 12 + (ampm == 1 ? 12 : 0);
    }
    // Together with the three-digit limit on milliseconds, these checks keep encodeTime from
    // throwing.
    if (h > 23 || minute > 59 || second > 59)
        return false;
    result = encodeTime(h, minute, second, msec);
    return true;
}

} // namespace

// Built once on the first call. Every caller gets the same object, which is why DateTimeFormatter
// can hold a reference to it.
const TktLocale& fixedLocale() {
    static const TktLocale locale = makeLocale();
    return locale;
}

// The whole part is the day, and the fraction is read as a positive time even for negative values:
// -1.25 is 1899-12-29 at 6:00. When rounding reaches a full day, as with a fraction just below 1,
// the excess is carried into the next day away from zero.
DateParts splitDate(double days) {
    if (!std::isfinite(days) || days < minDays || days >= maxDays)
        throw ConvertError(QStringLiteral("Invalid date value: %1").arg(days));
    double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * double(msPerDay));
    if (ms >= msPerDay) {
        ms -= msPerDay;
        whole += days < 0 ? -1 : 1;
    }
    DateParts p;
    p.date = dateOrigin.addDays(qint64(whole));
    p.msec = int(ms % 1000);
    p.second = int(ms / 1000 % 60);
    p.minute = int(ms / 60000 % 60);
    p.hour = int(ms / 3600000);
    return p;
}

// Gregorian rule: 1900 is no leap year, but 2000 is.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// An invalid month yields 0, so any day fails encodeDate's check.
int daysInMonth(int year, int month) {
    static const int table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return table[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

double encodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        throw ConvertError(QStringLiteral("Invalid argument to date encode"));
    // For example, encodeDate(1900, 1, 1) returns 2.
    return double(dateOrigin.daysTo(QDate(year, month, day)));
}

double encodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        throw ConvertError(QStringLiteral("Invalid argument to time encode"));
    // The time as a fraction of a day: 12:00:00.000 is 43200000 / 86400000 = 0.5. The largest
    // count, 86399999, fits an int.
    return double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(msPerDay);
}

QString formatDateTime(const QString& format, double days) {
    const DateParts parts = splitDate(days);
    DateTimeFormatter f(parts);
    f.append(format.isEmpty() ? QStringLiteral("c") : format);
    return f.text();
}

QString dateToStr(double days) {
    return formatDateTime(fixedLocale().shortDateFormat, days);
}

QString timeToStr(double days) {
    return formatDateTime(fixedLocale().longTimeFormat, days);
}

QString dateTimeToStr(double days) {
    return formatDateTime(QStringLiteral("c"), days);
}

std::optional<double> parseDate(const QString& text, int currentYear) {
    // The whole text must be a date; only trailing blanks may follow it.
    Scanner sc{text};
    double d = 0;
    if (!scanDate(sc, currentYear, d) || !sc.atEnd())
        return std::nullopt;
    return d;
}

std::optional<double> parseTime(const QString& text) {
    Scanner sc{text};
    double t = 0;
    if (!scanTime(sc, t) || !sc.atEnd())
        return std::nullopt;
    return t;
}

std::optional<double> parseDateTime(const QString& text, int currentYear) {
    Scanner sc{text};
    double d = 0, t = 0;
    const qsizetype start = sc.pos;
    // A failed date scan may have moved pos, so it is reset before trying a time. For example,
    // "5:30" stops at ':' after one number and is then read as a time.
    if (!scanDate(sc, currentYear, d)) {
        // A time alone is a time on day 0.
        sc.pos = start;
        if (!scanTime(sc, t) || !sc.atEnd())
            return std::nullopt;
        return t;
    }
    if (sc.atEnd())
        return d;
    if (!scanTime(sc, t) || !sc.atEnd())
        return std::nullopt;
    // For negative days the time is subtracted, so the fraction still reads as the time in
    // splitDate: day -1 at 6:00 gives -1.25.
    return d < 0 ? d - t : d + t;
}

} // namespace bw::script::builtins
