#pragma once

#include "core/ScriptValue.h"
#include "report/model/TbwkDialogComponent.h"

#include <QStringList>
#include <functional>

class QIODevice;

namespace bw::report {

enum TbwkRangeBegin : int { rbFirst, rbCurrent };
enum TbwkRangeEnd : int { reLast, reCurrent, reCount };
enum TbwkFieldType : int { fftNumeric, fftString, fftBoolean };

// A named, navigable record set that reports read fields from. The base class counts records
// itself: with RangeEnd reCount and RangeEndCount N it yields exactly N records (a data band
// without a data source prints that way). Subclasses read real data.
//
// Every data source joins the process-wide list on creation and leaves it when freed; reports
// find sources there by their UserName.
class TbwkDataSet : public TbwkDialogComponent {
    BW_DECLARE_CLASS

public:
    explicit TbwkDataSet(bw::Component* AOwner = nullptr);
    ~TbwkDataSet() override;

    bool Enabled = true;
    TbwkRangeBegin RangeBegin = rbFirst;
    TbwkRangeEnd RangeEnd = reLast;
    int RangeEndCount = 0;
    // 0-based number of the current record.
    int RecNo = 0;
    bool OpenDataSource = true;

    const QString& UserName() const { return userName_; }
    // A name that is empty after trimming blanks fails with "Invalid property value" (prInvProp);
    // otherwise it is stored as given.
    virtual void SetUserName(const QString& name);
    // Renaming carries UserName along when it was empty or equal to the old name.
    void SetName(const QString& name) override;

    // The report this source serves in the current run (set by the report's BeginRun).
    TbwkComponent* ServedReport() const { return servedReport_; }
    void SetServedReport(TbwkComponent* report) { servedReport_ = report; }

    // Host callbacks.
    std::function<void(TbwkDataSet*, bool& eof)> OnCheckEOF;
    std::function<void(TbwkDataSet*)> OnFirst, OnNext, OnPrior, OnOpen, OnClose;

    virtual QString FieldDisplayText(const QString& field);
    virtual int FieldDisplayWidth(const QString& field);
    virtual TbwkFieldType GetFieldType(const QString& field);
    virtual ScriptValue GetValue(const QString& field);
    virtual void BeginRun() {}
    virtual void EndRun() {}
    virtual void Open();
    virtual void Close();
    virtual void First();
    virtual void Next();
    virtual void Prior();
    virtual bool Eof();
    virtual int FieldsCount();
    virtual bool IsBlobField(const QString& field);
    virtual int RecordCount();
    // Copies a blob field into a stream (rewound afterwards) or, as text lines, into a list.
    // Binary bytes read as text are in the code page of the font character set charset; the
    // default set (1) reads them as UTF-8 when they are valid UTF-8, else as the system code
    // page. Text the database already holds as text is taken as it is.
    virtual void AssignBlobTo(const QString& field, QIODevice& target);
    virtual void AssignBlobTo(const QString& field, QStringList& target, int charset = 1);
    virtual void GetFieldList(QStringList& list);
    // Whether GetFieldList holds the name, ignoring case.
    bool HasField(const QString& field);

protected:
    // The end flag set when a counted range runs out.
    bool endReached_ = false;

private:
    QString userName_;
    Ref<TbwkComponent> servedReport_;
};

// A data source whose values come from the host program.
class TbwkUserDataSet : public TbwkDataSet {
    BW_DECLARE_CLASS

public:
    explicit TbwkUserDataSet(bw::Component* AOwner = nullptr);

    // The field names.
    QStringList Fields;
    std::function<void(const QString& field, ScriptValue& value)> OnGetValue;
    std::function<void(TbwkDataSet* source, const QString& field, ScriptValue& value)>
        OnNewGetValue;

    ScriptValue GetValue(const QString& field) override;
    QString FieldDisplayText(const QString& field) override;
    int FieldsCount() override { return int(Fields.size()); }
    void GetFieldList(QStringList& list) override { list = Fields; }
};

// The process-wide list of data sources, guarded by its own lock.
namespace DataSetList {
// A copy of the list, taken under the lock.
QList<TbwkDataSet*> Snapshot();
// The first source whose UserName equals name ignoring case, skipping sources that belong to a
// report other than `report`; none for an empty name or when nothing matches.
TbwkDataSet* FindByUserName(const QString& name, const TbwkComponent* report);
// The sources a designer offers: a non-empty UserName and Enabled, sorted by UserName.
QList<TbwkDataSet*> ActiveSources();
} // namespace DataSetList

// The name of the object being calculated when a field error happens ("Memo1"), for the error
// line; the calculation context installs it. Empty without one.
using CurrentObjectNameFn = std::function<QString(const TbwkComponent* report)>;
void SetCurrentObjectNameHook(CurrentObjectNameFn hook);
QString CurrentObjectName(const TbwkComponent* report);

} // namespace bw::report
