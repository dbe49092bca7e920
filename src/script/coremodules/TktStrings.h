#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace bw::script {

// TStrings: an ordered list of text lines (code page 936 bytes, as scripts hold text), each with
// an associated object. Objects are kept as handles, so an object freed meanwhile reads as a
// dead handle that scripts get a clean error for, never as a dangling pointer. Indexes out of
// range raise "List index out of bounds (n)".
class TktStrings : public Persistent {
    BW_DECLARE_CLASS

public:
    qsizetype count() const { return lines_.size(); }
    const QByteArray& at(qsizetype index) const;
    virtual void put(qsizetype index, const QByteArray& line);
    uint32_t objectAt(qsizetype index) const;
    void putObject(qsizetype index, uint32_t handle);

    // Appends (a sorted list inserts in order); the index of the line.
    virtual qsizetype add(const QByteArray& line, uint32_t object = 0);
    virtual void insert(qsizetype index, const QByteArray& line, uint32_t object = 0);
    void remove(qsizetype index);
    void clear();
    void move(qsizetype from, qsizetype to);

    // Lines compare without regard to letter case.
    virtual qsizetype indexOf(const QByteArray& line) const;
    qsizetype indexOfName(const QByteArray& name) const;
    qsizetype indexOfObject(uint32_t handle) const;

    // The name of a name=value line (empty without "="), and the value of a name.
    QByteArray nameAt(qsizetype index) const;
    QByteArray value(const QByteArray& name) const;
    // Sets the value of a name, appending name=value when it is new; an empty value deletes it.
    void setValue(const QByteArray& name, const QByteArray& value);

    // Every line followed by CR LF; set, it splits at CR LF, LF and CR.
    QByteArray text() const;
    void setText(const QByteArray& text);
    // The lines separated by commas, quoted when they hold blanks, commas or quotes.
    QByteArray commaText() const;
    void setCommaText(const QByteArray& text);

    // The lines as Unicode, and replacing them from Unicode lines.
    QStringList unicodeLines() const;
    void setUnicodeLines(const QStringList& lines);
    void assign(const TktStrings& source);

    // Called after every change (controls that show the list refresh themselves).
    std::function<void()> onChange;

    static int compareText(const QByteArray& a, const QByteArray& b);

protected:
    void changed() {
        if (onChange)
            onChange();
    }
    void insertRaw(qsizetype index, const QByteArray& line, uint32_t object);

    QList<QByteArray> lines_;
    QList<uint32_t> objects_;
};

// TStringList: TStrings that can keep itself sorted and refuse or ignore duplicates.
class TktStringList : public TktStrings {
    BW_DECLARE_CLASS

public:
    enum Duplicates { dupIgnore, dupAccept, dupError };

    void put(qsizetype index, const QByteArray& line) override;
    qsizetype add(const QByteArray& line, uint32_t object = 0) override;
    void insert(qsizetype index, const QByteArray& line, uint32_t object = 0) override;
    qsizetype indexOf(const QByteArray& line) const override;

    // Binary search of a sorted list: whether line is there, and where it is or would go.
    bool find(const QByteArray& line, qsizetype& index) const;
    void sort();

    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);
    int duplicates() const { return duplicates_; }
    void setDuplicates(int duplicates) { duplicates_ = Duplicates(duplicates); }

private:
    bool sorted_ = false;
    Duplicates duplicates_ = dupIgnore;
};

} // namespace bw::script
