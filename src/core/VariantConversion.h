#pragma once

#include "core/ScriptValue.h"

#include <QDateTime>
#include <QVariant>

namespace bw {

// Days since 30 December 1899 with the time of day as the fraction: the date form of script
// values.
double toDateDays(const QDateTime& dateTime);
double toDateDays(const QDate& date);
QDateTime fromDateDays(double days);

// A database or Qt value as a script value: text becomes a wide string, integers keep their
// width, dates become dates, byte arrays byte strings; an invalid or null value is Null.
ScriptValue scriptValueFromVariant(const QVariant& value);

// A script value as the report's variables keep values: Empty and Null as an invalid variant,
// Booleans, dates, strings (and arrays as their text), integers as 64-bit integers, other
// numbers as doubles.
QVariant variantFromScriptValue(const ScriptValue& value);

} // namespace bw
