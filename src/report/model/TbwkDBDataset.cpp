/*
 * Connects a platform::Dataset to the report's data set interface. TbwkCustomDBDataSet publishes
 * the open and close flags and FieldAliases, and maps an alias back to its field. TbwkDBDataset
 * hooks the dataset's afterOpen and beforeClose between BeginRun and EndRun, keeping the previous
 * handlers to chain and later restore. It builds a lower-cased name-to-index field map and
 * remembers a bookmark for ranges bound to the current record. It moves through records and turns
 * field values into script values. A run goes BeginRun, then Open or navigation (which opens on
 * demand), then EndRun.
 */
#include "report/model/TbwkDBDataset.h"

#include "core/MessageText.h"
#include "core/TextCodec.h"
#include "core/VariantConversion.h"
#include "platform/Dataset.h"
#include "report/persist/CodePages.h"
#include "report/persist/Resources.h"

#include <QIODevice>
#include <QRegularExpression>

namespace bw::report {

using platform::FieldType;

// ---- TbwkCustomDBDataSet

const ClassInfo& TbwkCustomDBDataSet::staticClassInfo() {
    // CloseDataSource is published without a default value and OpenDataSource with default 1;
    // OnClose and OnOpen are event slots of type TNotifyEvent.
    static const ClassInfo info =
        ClassBuilder<TbwkCustomDBDataSet>("TbwkCustomDBDataSet", &TbwkDataSet::staticClassInfo())
            .boolean("CloseDataSource", &TbwkCustomDBDataSet::CloseDataSource,
                     &TbwkCustomDBDataSet::CloseDataSource)
            .noDefault()
            .stringList(
                "FieldAliases", [](const TbwkCustomDBDataSet& d) { return d.FieldAliases; },
                [](TbwkCustomDBDataSet& d, const QStringList& v) { d.FieldAliases = v; })
            .boolean("OpenDataSource", &TbwkCustomDBDataSet::OpenDataSource,
                     &TbwkCustomDBDataSet::OpenDataSource)
            .defaultValue(1)
            .method("OnClose", "TNotifyEvent")
            .method("OnOpen", "TNotifyEvent")
            .build();
    return info;
}

TbwkCustomDBDataSet::TbwkCustomDBDataSet(bw::Component* AOwner) : TbwkDataSet(AOwner) {}

// Alias lines read field=alias. The first line whose alias equals name ignoring case yields its
// field, minus one leading '-'. Example: "CUST_NO=Customer" maps "customer" to "CUST_NO", and
// "-ID=Key" maps "Key" to "ID". With no match, name comes back unchanged.
QString TbwkCustomDBDataSet::ResolveAlias(const QString& name) const {
    for (const QString& line : FieldAliases) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.mid(eq + 1).compare(name, Qt::CaseInsensitive) == 0) {
            QString field = line.left(eq);
            if (field.startsWith(u'-'))
                field.remove(0, 1);
            return field;
        }
    }
    return name;
}

// ---- TbwkDBDataset

const ClassInfo& TbwkDBDataset::staticClassInfo() {
    // Of the two classes here only this one is creatable; BCDToCurrency is published without a
    // default.
    static const ClassInfo info =
        ClassBuilder<TbwkDBDataset>("TbwkDBDataset", &TbwkCustomDBDataSet::staticClassInfo())
            .creatable<bw::Component>()
            .boolean("BCDToCurrency", &TbwkDBDataset::BCDToCurrency, &TbwkDBDataset::BCDToCurrency)
            .noDefault()
            .build();
    return info;
}

TbwkDBDataset::TbwkDBDataset(bw::Component* AOwner) : TbwkCustomDBDataSet(AOwner) {}

// Gives the dataset back the handlers it had before BeginRun, so it keeps no lambdas that capture
// this object.
TbwkDBDataset::~TbwkDBDataset() {
    restoreHandlers();
}

// The old dataset gets its own handlers back; the new one gets hooks only at the next BeginRun,
// and its field map is built at the next Open.
void TbwkDBDataset::SetDataSet(platform::Dataset* dataset) {
    if (dataset == dataSet_)
        return;
    restoreHandlers();
    dataSet_ = dataset;
    initialised_ = false;
    fieldMap_.clear();
}

// Fails with the dbNotConn resource text, filled in with the object's name.
void TbwkDBDataset::requireDataSet() const {
    if (!dataSet_)
        throw Exception(FillMessage(Resources().Get(QStringLiteral("dbNotConn")), Name()));
}

// Does nothing unless BeginRun installed the hooks and a dataset is still set.
void TbwkDBDataset::restoreHandlers() {
    if (!handlersInstalled_ || !dataSet_)
        return;
    dataSet_->afterOpen = previousAfterOpen_;
    dataSet_->beforeClose = previousBeforeClose_;
    previousAfterOpen_ = {};
    previousBeforeClose_ = {};
    handlersInstalled_ = false;
}

void TbwkDBDataset::BeginRun() {
    requireDataSet();
    // Installs the hooks once, so a second BeginRun without EndRun does not save its own lambdas
    // as the previous handlers.
    if (!handlersInstalled_) {
        previousAfterOpen_ = dataSet_->afterOpen;
        previousBeforeClose_ = dataSet_->beforeClose;
        dataSet_->afterOpen = [this] { afterOpen(); };
        dataSet_->beforeClose = [this] { beforeClose(); };
        handlersInstalled_ = true;
    }
    // A fresh run starts unopened and without the reCurrent stop.
    ownEnd_ = false;
    initialised_ = false;
}

// Builds the field map first, so the chained handler already finds fields mapped.
void TbwkDBDataset::afterOpen() {
    buildFieldMap();
    if (previousAfterOpen_)
        previousAfterOpen_();
}

// The previous handler runs while the dataset is still open. Afterwards the bookmark of the
// closing dataset is dropped, and the next access goes through Open again.
void TbwkDBDataset::beforeClose() {
    if (previousBeforeClose_)
        previousBeforeClose_();
    bookmark_.clear();
    initialised_ = false;
}

// Keys are the lower-cased names from GetFieldList (the aliases when FieldAliases is set). Each
// value keeps that name and the dataset index of the field the name resolves to. Of names equal
// ignoring case, the first wins.
void TbwkDBDataset::buildFieldMap() {
    fieldMap_.clear();
    if (!dataSet_)
        return;
    QStringList names;
    GetFieldList(names);
    for (const QString& name : std::as_const(names)) {
        const QString key = name.toLower();
        if (fieldMap_.contains(key))
            continue;
        fieldMap_.insert(key, {name, dataSet_->fieldIndex(ResolveAlias(name))});
    }
}

void TbwkDBDataset::Open() {
    // Open runs once until Close, EndRun, beforeClose or SetDataSet clears initialised_.
    if (initialised_)
        return;
    requireDataSet();
    initialised_ = true;
    if (!dataSet_->active())
        dataSet_->open(); // the after-open handler builds the map when installed
    // A dataset that was already active fires no after-open, so an empty map is built here.
    // Without installed hooks, the map is rebuilt on each Open.
    if (fieldMap_.isEmpty() || !handlersInstalled_)
        buildFieldMap();
    // When the range starts or ends at the current record, the record the dataset stands on now is
    // remembered: First returns to it and Next stops on it.
    if (RangeBegin == rbCurrent || RangeEnd == reCurrent)
        bookmark_ = dataSet_->bookmark();
    TbwkDataSet::Open();
}

void TbwkDBDataset::openIfNeeded() {
    if (!initialised_)
        Open();
}

void TbwkDBDataset::Close() {
    // The base closes first; then the bookmark and the open state go, and the dataset itself is
    // closed.
    TbwkDataSet::Close();
    bookmark_.clear();
    initialised_ = false;
    if (dataSet_)
        dataSet_->close();
}

// Puts the dataset back on the record it stood on at Open, closes it only when CloseDataSource is
// set, and restores the handlers, so the next run needs BeginRun again.
void TbwkDBDataset::EndRun() {
    if (dataSet_) {
        if (!bookmark_.isEmpty() && dataSet_->active())
            dataSet_->gotoBookmark(bookmark_);
        bookmark_.clear();
        if (CloseDataSource)
            dataSet_->close();
    }
    restoreHandlers();
    initialised_ = false;
}

void TbwkDBDataset::First() {
    openIfNeeded();
    // With rbCurrent the range starts at the remembered record instead of the first one.
    if (RangeBegin == rbCurrent && !bookmark_.isEmpty())
        dataSet_->gotoBookmark(bookmark_);
    else
        dataSet_->first();
    ownEnd_ = false;
    TbwkDataSet::First();
}

void TbwkDBDataset::Next() {
    openIfNeeded();
    ownEnd_ = false;
    // With reCurrent, Next on the remembered record sets ownEnd_ instead of moving, so Eof turns
    // true after that record. Example: opened on record 5, First goes to record 1, records 1 to 5
    // are read, and Next on 5 ends the range.
    if (RangeEnd == reCurrent && !bookmark_.isEmpty() && dataSet_->bookmark() == bookmark_) {
        ownEnd_ = true;
        return;
    }
    dataSet_->next();
    TbwkDataSet::Next();
}

void TbwkDBDataset::Prior() {
    openIfNeeded();
    dataSet_->prior();
    TbwkDataSet::Prior();
}

bool TbwkDBDataset::Eof() {
    // The end comes from the base's own rule, the dataset's end, or the reCurrent stop.
    return TbwkDataSet::Eof() || (dataSet_ && dataSet_->eof()) || ownEnd_;
}

int TbwkDBDataset::RecordCount() {
    openIfNeeded();
    return dataSet_->recordCount();
}

// With FieldAliases set, the list holds the alias parts of lines that have '=' and do not start
// with '-', and the dataset is not consulted. Example: "A=X", "-B=Y", "C" gives just "X". Without
// aliases it holds the names of the dataset's field definitions.
void TbwkDBDataset::GetFieldList(QStringList& list) {
    list.clear();
    if (!FieldAliases.isEmpty()) {
        for (const QString& line : FieldAliases) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0 || line.startsWith(u'-'))
                continue;
            list.append(line.mid(eq + 1));
        }
        return;
    }
    if (!dataSet_)
        return;
    for (const platform::FieldDef& def : dataSet_->fieldDefs())
        list.append(def.name);
}

int TbwkDBDataset::FieldsCount() {
    QStringList list;
    GetFieldList(list);
    return int(list.size());
}

// Lower-casing the field makes the lookup case-insensitive; an unmapped name gives -1.
int TbwkDBDataset::mappedIndex(const QString& field) const {
    auto it = fieldMap_.constFind(field.toLower());
    return it == fieldMap_.constEnd() ? -1 : it->index;
}

QString TbwkDBDataset::notFoundText(const QString& field) const {
    // The dbFldNotFound text, a space, then the user name and the quoted field, as in
    // Orders."Total".
    return Resources().Get(QStringLiteral("dbFldNotFound")) + u' ' + UserName() +
           QStringLiteral(".\"") + field + u'"';
}

void TbwkDBDataset::reportNotFound(const QString& field) const {
    // The error goes to the report this dataset serves, otherwise to its own report; with neither
    // it is dropped.
    TbwkComponent* report = ServedReport() ? ServedReport() : Report();
    if (report)
        report->AppendErrors(
            {CurrentObjectName(report) + QStringLiteral(": ") + notFoundText(field)});
}

// An unknown field is reported and read as null, so the caller gets a value either way. String and
// Memo fields are read as text without a QVariant. Bcd becomes currency or a double by
// BCDToCurrency, LargeInt stays 64-bit, and DateTime becomes a day-count date.
ScriptValue TbwkDBDataset::GetValue(const QString& field) {
    openIfNeeded();
    const int index = mappedIndex(field);
    if (index < 0) {
        reportNotFound(field);
        return ScriptValue::null();
    }
    const FieldType type = dataSet_->fieldDefs().at(size_t(index)).type;
    if (dataSet_->isNull(index))
        return ScriptValue::null();
    if (type == FieldType::String || type == FieldType::Memo)
        return ScriptValue(dataSet_->textValue(index)); // the common case, without a QVariant
    const QVariant value = dataSet_->value(index);
    if (!value.isValid() || value.isNull())
        return ScriptValue::null();
    switch (type) {
    case FieldType::Bcd:
        return BCDToCurrency ? ScriptValue::currencyFromDouble(value.toDouble())
                             : ScriptValue(value.toDouble());
    case FieldType::Currency:
        return ScriptValue::currencyFromDouble(value.toDouble());
    case FieldType::LargeInt:
        return ScriptValue(int64_t(value.toLongLong()));
    case FieldType::DateTime:
        return ScriptValue::date(toDateDays(value.toDateTime()));
    default:
        return scriptValueFromVariant(value);
    }
}

// On a closed dataset that was not opened yet, this call opens it. With no dataset or an inactive
// one, it returns the UserName."field" text. With a field map, an unknown field is reported and
// its not-found text shown. With an empty map, the field is looked up by name directly, and an
// unknown one shows as empty text.
QString TbwkDBDataset::FieldDisplayText(const QString& field) {
    if (dataSet_ && !initialised_ && !dataSet_->active())
        openIfNeeded();
    if (!dataSet_ || !dataSet_->active())
        return UserName() + QStringLiteral(".\"") + field + u'"';
    if (!fieldMap_.isEmpty()) {
        const int index = mappedIndex(field);
        if (index < 0) {
            reportNotFound(field);
            return notFoundText(field);
        }
        return dataSet_->displayText(index);
    }
    const int index = dataSet_->fieldIndex(field);
    return index < 0 ? QString() : dataSet_->displayText(index);
}

// Looks the field up through its alias without the map, so no Open is needed. A missing dataset or
// field, or a width of zero or less, gives 10.
int TbwkDBDataset::FieldDisplayWidth(const QString& field) {
    if (!dataSet_)
        return 10;
    const int index = dataSet_->fieldIndex(ResolveAlias(field));
    if (index < 0)
        return 10;
    const int width = dataSet_->fieldDefs().at(size_t(index)).displayWidth;
    return width > 0 ? width : 10;
}

// Only String, Memo and Boolean have their own kinds; every other type, an unknown field and a
// missing dataset count as numeric.
TbwkFieldType TbwkDBDataset::GetFieldType(const QString& field) {
    if (!dataSet_)
        return fftNumeric;
    const int index = dataSet_->fieldIndex(ResolveAlias(field));
    if (index < 0)
        return fftNumeric;
    switch (dataSet_->fieldDefs().at(size_t(index)).type) {
    case FieldType::String:
    case FieldType::Memo:
        return fftString;
    case FieldType::Boolean:
        return fftBoolean;
    default:
        return fftNumeric;
    }
}

// Reads the map without opening, so an unopened dataset answers false; Blob and Memo fields count
// as blobs.
bool TbwkDBDataset::IsBlobField(const QString& field) {
    const int index = mappedIndex(field);
    if (index < 0 || !dataSet_)
        return false;
    const FieldType type = dataSet_->fieldDefs().at(size_t(index)).type;
    return type == FieldType::Blob || type == FieldType::Memo;
}

// A byte array is written as it is, any other value as the UTF-8 of its text. The device is then
// rewound, so a reader starts at position 0.
void TbwkDBDataset::AssignBlobTo(const QString& field, QIODevice& target) {
    const int index = mappedIndex(field);
    if (index < 0 || !IsBlobField(field))
        return;
    const QVariant value = dataSet_->value(index);
    if (value.isNull())
        return;
    const QByteArray bytes =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    target.write(bytes);
    target.seek(0);
}

// Non-byte values are used as text, and bytes with charset 1 go through decodeFile. The text
// splits on CRLF, CR or LF, and a final break's empty line is dropped: "a\r\nb\n" gives "a", "b".
// An unknown, non-blob or null field leaves target unchanged.
void TbwkDBDataset::AssignBlobTo(const QString& field, QStringList& target, int charset) {
    const int index = mappedIndex(field);
    if (index < 0 || !IsBlobField(field))
        return;
    const QVariant value = dataSet_->value(index);
    if (value.isNull())
        return;
    QString text;
    if (value.typeId() != QMetaType::QByteArray)
        text = value.toString();
    else if (charset == 1)
        text = codec::decodeFile(value.toByteArray());
    else
        text = CharsetToUnicode(charset, value.toByteArray());
    target = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!target.isEmpty() && target.back().isEmpty())
        target.removeLast();
}

} // namespace bw::report
