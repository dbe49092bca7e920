/*
 * Converts lengths between millimetres and the designer's display units, formats and parses the
 * numbers shown in dialogs, and runs a dialog's OK checks. ReadDialogNumber throws on bad input;
 * DialogChecksPass turns any thrown check into false plus focus on the field. DialogNumbersValid
 * combines the two over a list of fields.
 */
#include "designer/dialogs/DialogValues.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "report/model/ReportConstants.h"
#include "report/persist/Resources.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <cmath>

namespace bw::designer {

namespace {

constexpr double kMmPerInch = 25.4;
// Pixels are counted at 96 per inch. A character cell is 9.6 pixels wide and 17 pixels high.
constexpr double kPixelsPerInch = 96;
constexpr double kCharWidth = 9.6, kCharHeight = 17;

double cell(TbwkAxis axis) {
    return axis == TbwkAxis::Horizontal ? kCharWidth : kCharHeight;
}

} // namespace

double MillimetresToUnits(double mm, TbwkDesignerUnits units, TbwkAxis axis) {
    switch (units) {
    case TbwkDesignerUnits::Centimetres:
        return mm / 10;
    case TbwkDesignerUnits::Inches:
        return mm / kMmPerInch;
    case TbwkDesignerUnits::Pixels:
        return mm * kPixelsPerInch / kMmPerInch;
    case TbwkDesignerUnits::Characters:
        // Gives a whole number of cells, rounded half to even and returned as a double.
        return double(bw::numbers::roundHalfEven(mm * report::bw01cm / cell(axis)));
    }
    Q_UNREACHABLE();
}

double UnitsToMillimetres(double value, TbwkDesignerUnits units, TbwkAxis axis) {
    switch (units) {
    case TbwkDesignerUnits::Centimetres:
        return value * 10;
    case TbwkDesignerUnits::Inches:
        return value * kMmPerInch;
    case TbwkDesignerUnits::Pixels:
        // For example, 96 pixels gives 96 / 96 × 25.4 = 25.4 mm.
        return value / kPixelsPerInch * kMmPerInch;
    case TbwkDesignerUnits::Characters:
        // The value is rounded to whole cells before converting, so 2.6 characters counts as 3
        // cells.
        return double(bw::numbers::roundHalfEven(value)) * cell(axis) / report::bw01cm;
    }
    Q_UNREACHABLE();
}

QString UnitLabel(TbwkDesignerUnits units) {
    // The array is indexed by the enum's value, so its order must match the order of
    // TbwkDesignerUnits.
    static const char* const names[] = {"uCm", "uInch", "uPix", "uChar"};
    return report::Resources().Get(QString::fromLatin1(names[int(units)]));
}

QString DialogNumberText(double value) {
    // Conversions leave noise in the last bits (25.4 mm is 96.00000000000001 pixels).
    value = bw::numbers::roundTo8Decimals(value);
    // For example, 29.7 shows as "29.70" and 21.0 as "21".
    if (value != std::floor(value))
        return QString::number(value, 'f', 2);
    return bw::numbers::formatFloat(value);
}

QToolButton* AddToolButton(QWidget& dialog, QBoxLayout& row, const char* resource) {
    auto* button = new QToolButton(&dialog);
    const QString text = report::Resources().Get(QString::fromLatin1(resource));
    button->setText(text);
    button->setToolTip(text);
    row.addWidget(button);
    return button;
}

double ReadDialogNumber(const QString& text) {
    QString plain = text;
    // For example, "1 234,5" becomes "1234.5" before parsing.
    plain.remove(u' ');
    plain.replace(u',', u'.');
    const std::optional<double> value = bw::numbers::tryParseFloat(plain);
    if (!value)
        throw ConvertError(bw::numbers::invalidFloatMessage(text));
    return *value;
}

bool DialogNumbersValid(const QList<QLineEdit*>& fields) {
    for (QLineEdit* field : fields)
        if (!DialogChecksPass(field, [field] { ReadDialogNumber(field->text()); }))
            return false;
    return true;
}

bool DialogChecksPass(QWidget* field, const std::function<void()>& checks) {
    // Guarded returning true means the checks ran without failing. On failure the field, if one is
    // given, gets the focus.
    if (platform::Guarded(checks))
        return true;
    if (field)
        field->setFocus();
    return false;
}

} // namespace bw::designer
