#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace bw::platform {

enum class FieldType {
    Unknown,
    String,
    Integer,
    LargeInt,
    Float,
    Currency,
    Bcd,
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,
    Memo,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;         // characters for text fields, 0 when not fixed
    int displayWidth = 0; // characters a grid shows
};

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
