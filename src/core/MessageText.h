#pragma once

#include <QString>
#include <initializer_list>

namespace bw {

// Message texts from resources carry printf-style marks for the values they name ("%s", or "%d"
// for a number). The text with its marks replaced by values in order, each value taking the
// next mark after the previous one's replacement; marks left over stay, values left over are
// dropped.
QString FillMessage(QString text, std::initializer_list<QString> values);
inline QString FillMessage(QString text, const QString& value) {
    return FillMessage(std::move(text), {value});
}

} // namespace bw
