#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace bw::platform {

// Field types as a database declares them. Text is always Unicode.
enum class FieldType {
    Unknown,
    String, // text with a declared length (VARCHAR(n), CHAR(n)) or plain TEXT
    Memo,   // long text (CLOB, MEMO, LONGTEXT)
    SmallInt,
    Integer,
    LargeInt, // 64-bit integers (BIGINT)
    Float,
    Currency, // MONEY
    Bcd,      // DECIMAL and NUMERIC
    Boolean,
    Date,
    Time,
    DateTime, // DATETIME and TIMESTAMP
    Blob,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;         // characters of a text field, scale of a BCD field; 0 when not fixed
    int precision = 0;    // digits of a BCD field
    int displayWidth = 0; // characters a grid shows
    QString declaredType; // the database's own name of the type
};

// The type and sizes a declared column type stands for ("varchar(50)", "DECIMAL(10,2)",
// "timestamp", ...). An empty or unknown declaration gives Unknown.
FieldDef fieldDefFromDeclaration(const QString& name, const QString& declaredType);

// The width a grid gives a field of this definition when none is declared.
int defaultDisplayWidth(const FieldDef& def);

// A value as a field of the given type holds it: dates parsed from their ISO text, decimals
// and money from text, Booleans from numbers. Values that do not convert stay as they are.
QVariant valueForField(FieldType type, const QVariant& raw);

// The text a grid shows for a value of a field: dates and times in the system's formats, numbers
// with up to 15 significant digits, Booleans as True/False, null as nothing.
QString displayText(const FieldDef& def, const QVariant& value);

// Editing state of the current record.
enum class DatasetState { Inactive, Browse, Insert, Edit };

// A navigable set of records with field access by name: what the report's data sources and the
// voucher tool need of a database. Record numbers are 1-based; an empty set is at both Bof and
// Eof. Errors throw bw::Exception with the database's message.
class Dataset {
public:
    virtual ~Dataset() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool active() const = 0;
    DatasetState state() const { return state_; }

    std::function<void()> afterOpen;
    std::function<void()> beforeClose;

    virtual void first() = 0;
    virtual void last() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual int recNo() const = 0;
    virtual int recordCount() const = 0;

    // A bookmark identifies the current record; moving to it is possible while it exists.
    virtual QByteArray bookmark() const = 0;
    virtual bool gotoBookmark(const QByteArray& bookmark) = 0;

    virtual void append() = 0;
    virtual void edit() = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
    virtual void deleteRecord() = 0;

    virtual const std::vector<FieldDef>& fieldDefs() const = 0;
    // Index into fieldDefs(), -1 when there is no such field (names match without regard to case).
    virtual int fieldIndex(const QString& name) const = 0;
    virtual QVariant value(int field) const = 0;
    virtual void setValue(int field, const QVariant& value) = 0;
    QString displayText(int field) const;
    // Shortcuts a dataset may answer without making a QVariant.
    virtual bool isNull(int field) const { return value(field).isNull(); }
    virtual QString textValue(int field) const { return value(field).toString(); }
    QVariant value(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);

    // Groups many changes; on a failure the caller decides whether to keep (commit) or drop.
    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

protected:
    DatasetState state_ = DatasetState::Inactive;
};

} // namespace bw::platform
