#pragma once

#include "core/ScriptValue.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// Number and date formatting and parsing of the built-in functions, on one fixed record of the
// Chinese locale (never the environment's), so scripts format the same on every machine.
namespace bw::script::builtins {

struct TktLocale {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("yyyy/M/d");
    QString longDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    QString shortTimeFormat = QStringLiteral("H:mm");
    QString longTimeFormat = QStringLiteral("H:mm:ss");
    QString timeAMString = QStringLiteral("上午");
    QString timePMString = QStringLiteral("下午");
    QStringList shortMonthNames;
    QStringList longMonthNames;
    QStringList shortDayNames; // Sunday first
    QStringList longDayNames;
    QString currencyString = QStringLiteral("¥");
    int currencyDecimals = 2;
    // Money is "¥1.5" and, negative, "¥-1.5" (the currency sign before the minus sign).
};
const TktLocale& fixedLocale();

// A date value split into its parts. Throws ConvertError for values outside the years
// 1..9999 (and for NaN or infinity).
struct DateParts {
    QDate date;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int msOfDay() const { return ((hour * 60 + minute) * 60 + second) * 1000 + msec; }
};
DateParts splitDate(double days);
// Throw ConvertError "Invalid argument to date encode" / "... time encode".
double encodeDate(int year, int month, int day);
double encodeTime(int hour, int minute, int second, int msec);
bool isLeapYear(int year);
int daysInMonth(int year, int month); // 0 for a month outside 1..12

// DateToStr, TimeToStr, DateTimeToStr.
QString dateToStr(double days);
QString timeToStr(double days);
QString dateTimeToStr(double days);
// StrToDate, StrToTime, StrToDateTime ("2024/1/2", "2024-1-2", "2024年1月2日", "1/2" in the
// current year; times "H:mm[:ss[.zzz]]" with an optional am/pm marker); two-digit years fall
// in the 100 years around currentYear. Nothing when the text does not parse.
std::optional<double> parseDate(const QString& text, int currentYear);
std::optional<double> parseTime(const QString& text);
std::optional<double> parseDateTime(const QString& text, int currentYear);

// FormatDateTime's pattern language.
QString formatDateTime(const QString& format, double days);
// FormatFloat's pattern language ("#,##0.00;(#,##0.00);zero").
QString formatFloat(const QString& format, double value);
// Format: printf-like specifiers over the elements of args (an array, or a single value).
// Throws ConvertError for a specifier that does not fit its argument.
QByteArray format(const QByteArray& format, const ScriptValue& args);
// FormatMaskText: the value laid into an edit mask.
QString formatMaskText(const QString& editMask, const QString& value);

} // namespace bw::script::builtins
