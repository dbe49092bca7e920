/*
 * Resolves field names through fieldIndex for name-based value access, throwing when a name is
 * absent, and formats a field's value with its definition for display.
 */
#include "platform/Dataset.h"

#include "core/Error.h"

namespace bw::platform {

namespace {
// Throws bw::Exception naming the field when fieldIndex gives -1.
int requireField(const Dataset& ds, const QString& name) {
    const int index = ds.fieldIndex(name);
    if (index < 0)
        throw Exception(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}
} // namespace

QString Dataset::displayText(int field) const {
    return platform::displayText(fieldDefs().at(field), value(field));
}

QVariant Dataset::value(const QString& field) const {
    return value(requireField(*this, field));
}

void Dataset::setValue(const QString& field, const QVariant& v) {
    setValue(requireField(*this, field), v);
}

} // namespace bw::platform
