#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Number conversions shared by the whole system: the platform's integer parsing with its
// messages, one float formatter and parser, the rounding rule and the length tolerance.
namespace bw::numbers {

// Two lengths are equal when they differ by at most this much.
inline constexpr double lengthTolerance = 0.0001;
inline bool sameLength(double a, double b) {
    return (a > b ? a - b : b - a) <= lengthTolerance;
}

// Report units: pixels at 96 per inch; paper in millimetres.
inline constexpr double bw01cm = 3.77953; // pixels per millimetre
inline constexpr double bw1cm = 37.7953;
inline constexpr double bw01in = 9.6;
inline constexpr double bw1in = 96;
inline constexpr double bw1CharX = 9.6;
inline constexpr double bw1CharY = 17;

// Parses a 32-bit integer as the platform does: optional blanks before, optional sign, decimal
// digits or a "$"/"0x" hexadecimal number, nothing after. Returns nothing when the text is not
// such a number or does not fit.
std::optional<int32_t> tryParseInt(const QString& text);
std::optional<int64_t> tryParseInt64(const QString& text);

// As tryParseInt, throwing ConvertError "'%s' is not a valid integer value" on failure.
int32_t strToInt(const QString& text);
int64_t strToInt64(const QString& text);

// The platform's message for a text that is no integer.
QString invalidIntegerMessage(const QString& text);
// The platform's message for a text that is no floating-point number.
QString invalidFloatMessage(const QString& text);

// Formats with up to 15 significant digits and "." as separator, no exponent for ordinary
// magnitudes, no trailing zeros ("4.5", "302.36220472", "1E20").
QString formatFloat(double value);

// Parses "." or "," as separator, blanks removed; only finite values.
std::optional<double> tryParseFloat(const QString& text);
double strToFloat(const QString& text);

// Rounds halves to even, as the platform's Round does. Values beyond the 64-bit range saturate
// at its ends and NaN gives 0; callers that must refuse such values check them first.
int64_t roundHalfEven(double value);

// Rounds to 8 decimal places, as lengths edited in the designer and paper sizes are kept.
double roundTo8Decimals(double value);

} // namespace bw::numbers
