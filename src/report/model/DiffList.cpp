/*
 * Builds a prepared page's attribute text by appending one XMLAttribute per call to out_. Each
 * typed adder first asks write() whether its value must go out. Add itself appends without any
 * check.
 */
#include "report/model/DiffList.h"

#include "core/Numbers.h"
#include "report/persist/XMLEscape.h"

#include <QVariant>

namespace bw::report {

bool TbwkDiffList::write(bool differs, TbwkDiffAgainst against) const {
    // Against the reference, a value is also written when there is no reference. A GivenValue
    // comparison writes only on a difference. Example: with hasReference_ false, Integer("Left",
    // 0, 0) still writes Left="0", while the same call with GivenValue writes nothing.
    return differs || (against == TbwkDiffAgainst::ReferenceObject && !hasReference_);
}

QByteArray TbwkDiffList::NumberText(double value) {
    return bw::numbers::formatFloat(value).toLatin1();
}

void TbwkDiffList::Add(const char* name, const QByteArray& xmlValue) {
    out_ += XMLAttribute(name, xmlValue);
}

bool TbwkDiffList::Number(const char* name, double value, double other, TbwkDiffAgainst against) {
    // sameLength decides whether the values differ, so values within the length tolerance count as
    // equal and the attribute is skipped.
    if (!write(!bw::numbers::sameLength(value, other), against))
        return false;
    Add(name, NumberText(value));
    return true;
}

bool TbwkDiffList::Integer(const char* name, qint64 value, qint64 other, TbwkDiffAgainst against) {
    if (!write(value != other, against))
        return false;
    Add(name, QByteArray::number(value));
    return true;
}

bool TbwkDiffList::Boolean(const char* name, bool value, bool other) {
    if (!write(value != other, TbwkDiffAgainst::ReferenceObject))
        return false;
    Add(name, ValueToXML(QVariant(value)));
    return true;
}

bool TbwkDiffList::Text(const char* name, const QString& value, const QString& other) {
    if (!write(value != other, TbwkDiffAgainst::ReferenceObject))
        return false;
    Add(name, ValueToXML(QVariant(value)));
    return true;
}

} // namespace bw::report
