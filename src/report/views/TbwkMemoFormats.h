#pragma once

#include "core/PropertyRegistry.h"
#include "core/ScriptValue.h"
#include "report/model/TbwkFont.h"

#include <QString>
#include <optional>

namespace bw::report {

enum TbwkFormatKind : int { fkText, fkNumeric, fkDateTime, fkBoolean };

// How a text object turns values into text: plain text, a number (printf-style "%2.2f" or a
// picture "#,##0.00"), a date and time ("yyyy-mm-dd"), or a Boolean ("No,Yes": the text for
// false, a comma, the text for true). Separators of one character replace the locale's.
class TbwkFormat : public Persistent {
    BW_DECLARE_CLASS

public:
    QString DecimalSeparator, FormatStr, ThousandSeparator;
    TbwkFormatKind Kind = fkText;

    void Assign(const TbwkFormat& other);
    // The value as text in this format. Null gives the empty text; a value the format does not
    // fit gives the value's plain text (formatting never fails).
    QString FormatValue(const ScriptValue& value) const;
    // Becomes the format of a " #F" suffix of an expression: F's first letter chooses the kind
    // (B Boolean, D or T date and time, N numeric, others text), the rest is FormatStr; for
    // numbers every ",", "-" or "." becomes "." and the last of them gives DecimalSeparator.
    void SetFromSuffix(const QString& suffix);
};

// A condition under which a text object shows another font and fill colour. Active is the
// result of the last evaluation.
class TbwkHighlight : public Persistent {
    BW_DECLARE_CLASS

public:
    TbwkHighlight();
    bool Active = false;
    int Color = 0x1FFFFFFF; // clTransparent
    QString Condition;
    TbwkFont* Font() const { return font_.get(); }
    void Assign(const TbwkHighlight& other);

private:
    std::unique_ptr<TbwkFont> font_ = std::make_unique<TbwkFont>();
};

} // namespace bw::report
