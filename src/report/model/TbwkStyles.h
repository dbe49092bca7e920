#pragma once

#include "core/PropertyRegistry.h"
#include "report/model/TbwkFont.h"
#include "report/model/TbwkFrame.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;

namespace bw::report {

class TbwkComponent;
class TbwkStyles;

// A named bundle of fill colour, font and frame that text objects refer to by name (their
// Style).
class TbwkStyleItem : public Persistent {
    BW_DECLARE_CLASS

public:
    explicit TbwkStyleItem(TbwkStyles* collection = nullptr) : collection_(collection) {}

    const QString& Name() const { return name_; }
    // Fails with "Duplicate name" when another style of the same set has that name ignoring
    // letter case.
    void SetName(const QString& name);
    // "Style" + the smallest positive number not yet used in the set.
    void CreateUniqueName();
    int32_t Color = 0x1FFFFFFF; // clTransparent
    TbwkFont* Font() const { return font_.get(); }
    TbwkFrame& Frame() { return frame_; }
    const TbwkFrame& Frame() const { return frame_; }
    void Assign(const TbwkStyleItem& other);
    TbwkStyles* Collection() const { return collection_; }

    // The item's attribute text as files and templates carry it, and the reverse.
    QByteArray ToXML(class TbwkXMLSerializer& serializer);
    void FromXML(TbwkXMLSerializer& serializer, const QByteArray& text);

private:
    TbwkStyles* collection_ = nullptr;
    QString name_;
    std::unique_ptr<TbwkFont> font_ = std::make_unique<TbwkFont>();
    TbwkFrame frame_;
};

// A style set: the report's Styles, or one set of a style sheet (without report). Files: root
// "style" with the set's Name, one "item" per style.
class TbwkStyles {
public:
    explicit TbwkStyles(TbwkComponent* report = nullptr) : report_(report) {}
    TbwkStyles(const TbwkStyles&) = delete;
    TbwkStyles& operator=(const TbwkStyles&) = delete;

    QString Name;
    TbwkComponent* Report() const { return report_; }

    TbwkStyleItem* Add();
    TbwkStyleItem* Items(int index) const { return items_.at(size_t(index)).get(); }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }
    void Delete(int index);
    // The first style of that name ignoring letter case, or none.
    TbwkStyleItem* Find(const QString& name) const;
    void GetList(QStringList& list) const;
    // Copies the name and every style.
    void Assign(const TbwkStyles& other);

    // Every text object of the report whose Style names a style of this set takes that style
    // again (colour and font); the others lose their Style.
    void Apply();

    // A document with another root leaves the set empty (no message); one that is no XML throws.
    void LoadFromStream(QIODevice& stream);
    void LoadFromFile(const QString& fileName);
    void SaveToStream(QIODevice& stream) const;
    void SaveToFile(const QString& fileName) const;

private:
    friend class TbwkStyleSheet;
    // Reads a "style" element (its Name and its "item" children).
    void readElement(const class TbwkXMLItem& element, bool legacyEncoding);

    TbwkComponent* report_ = nullptr;
    std::vector<std::unique_ptr<TbwkStyleItem>> items_;
};

// An ordered list of style sets kept in one file: root "stylesheet", one "style" per set.
class TbwkStyleSheet {
public:
    void Clear() { sets_.clear(); }
    void Delete(int index);
    TbwkStyles* Add();
    int Count() const { return int(sets_.size()); }
    TbwkStyles* Items(int index) const { return sets_.at(size_t(index)).get(); }
    TbwkStyles* Find(const QString& name) const;
    void GetList(QStringList& list) const;

    void LoadFromStream(QIODevice& stream);
    void LoadFromFile(const QString& fileName);
    void SaveToStream(QIODevice& stream) const;
    void SaveToFile(const QString& fileName) const;

private:
    std::vector<std::unique_ptr<TbwkStyles>> sets_;
};

// Gives a text object the colour and font of a style (what Apply does for each object).
void ApplyStyleTo(TbwkComponent& object, const TbwkStyleItem& style);

} // namespace bw::report
