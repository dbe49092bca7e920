#pragma once

#include <QByteArray>
#include <QString>

namespace bw::report {

// What an attribute of a difference list is compared with.
enum class TbwkDiffAgainst {
    ReferenceObject, // the reference object's value; always written when there is none
    GivenValue,      // the value given, whether there is a reference object or not
};

// The attribute text a prepared page stores for an object against the object it was copied
// from (GetDiff): attributes are added in the order of the calls, each only when the object's
// value differs from what it is compared with. Without a reference object every attribute
// compared with the reference is written, so the list alone rebuilds the object from defaults.
//
// Attributes read back through the template serializer: a blank, the name, "=" and the value in
// XML text form between double quotes; numbers in the shortest decimal form, whole numbers,
// enumerations, colours and sets in decimal, booleans as 1 or 0, texts in the system code page
// and escaped, as templates store strings.
class TbwkDiffList {
public:
    explicit TbwkDiffList(bool hasReference) : hasReference_(hasReference) {}

    // Each returns whether it wrote the attribute. Floating-point values differ by more than
    // the 0.0001 length tolerance.
    bool Number(const char* name, double value, double other,
                TbwkDiffAgainst against = TbwkDiffAgainst::ReferenceObject);
    bool Integer(const char* name, qint64 value, qint64 other,
                 TbwkDiffAgainst against = TbwkDiffAgainst::ReferenceObject);
    bool Boolean(const char* name, bool value, bool other);
    bool Text(const char* name, const QString& value, const QString& other);
    // Written whatever the reference holds; the value is in XML text form already.
    void Add(const char* name, const QByteArray& xmlValue);

    // A floating-point value in the form Number writes it.
    static QByteArray NumberText(double value);

    const QByteArray& Attributes() const { return out_; }

private:
    bool write(bool differs, TbwkDiffAgainst against) const;

    bool hasReference_;
    QByteArray out_;
};

} // namespace bw::report
