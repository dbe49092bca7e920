#pragma once

#include <QString>

namespace bw::report {

class TbwkFormat;

// What a text object holds for a spreadsheet: its text, or the number or date its display
// format made that text from, with the spreadsheet number format that shows it the same way.
struct TbwkCellValue {
    enum Kind { Text, Numeric, DateTime };
    Kind Type = Text;
    double Number = 0; // dates: days since 1899-12-30, the time as the fraction
    QString NumberFormat;
};

// Reads the number or date back from a text its display format produced; Text when the format
// is not numeric or date and time, or the text does not parse in that format.
TbwkCellValue CellValueOf(const QString& text, const TbwkFormat& format);

// The spreadsheet number format of a numeric display format (a picture such as "#,##0.00" as
// it stands, a printf-style "%2.2f" as "0.00"), or of a date and time format ("yyyy-mm-dd");
// empty when there is none.
QString SpreadsheetNumberFormat(const TbwkFormat& format);

} // namespace bw::report
