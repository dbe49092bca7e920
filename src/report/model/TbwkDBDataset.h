#pragma once

#include "report/model/TbwkDataSet.h"

#include <QByteArray>
#include <QMap>

namespace bw::platform {
class Dataset;
}

namespace bw::report {

// A data source over a database dataset. Fields can be renamed and hidden through
// FieldAliases ("field=alias" lines; a field name starting with "-" hides the field); the
// visible names form the field map, built when the dataset opens.
class TbwkCustomDBDataSet : public TbwkDataSet {
    BW_DECLARE_CLASS

public:
    explicit TbwkCustomDBDataSet(bw::Component* AOwner = nullptr);

    bool CloseDataSource = false;
    QStringList FieldAliases;

    // The field name an alias stands for (the name itself when no alias matches).
    QString ResolveAlias(const QString& name) const;

protected:
    // Visible name (lower case) → the visible name as written and the dataset's field index.
    struct MappedField {
        QString name;
        int index = -1;
    };
    QMap<QString, MappedField> fieldMap_;
};

// The data source over a platform dataset (the voucher query, a --dataset of bwreport). The
// dataset is not owned: whoever sets it keeps it alive as long as this source may use it.
class TbwkDBDataset : public TbwkCustomDBDataSet {
    BW_DECLARE_CLASS

public:
    explicit TbwkDBDataset(bw::Component* AOwner = nullptr);
    ~TbwkDBDataset() override;

    platform::Dataset* DataSet() const { return dataSet_; }
    void SetDataSet(platform::Dataset* dataset);
    bool BCDToCurrency = false;

    void BeginRun() override;
    void EndRun() override;
    void Open() override;
    void Close() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;
    int RecordCount() override;
    void GetFieldList(QStringList& list) override;
    int FieldsCount() override;
    ScriptValue GetValue(const QString& field) override;
    QString FieldDisplayText(const QString& field) override;
    int FieldDisplayWidth(const QString& field) override;
    TbwkFieldType GetFieldType(const QString& field) override;
    bool IsBlobField(const QString& field) override;
    void AssignBlobTo(const QString& field, QIODevice& target) override;
    void AssignBlobTo(const QString& field, QStringList& target, int charset = 1) override;

private:
    void requireDataSet() const;
    void openIfNeeded();
    void buildFieldMap();
    void afterOpen();
    void beforeClose();
    void restoreHandlers();
    // The mapped field of a visible name, or -1; errors are reported by the caller.
    int mappedIndex(const QString& field) const;
    QString notFoundText(const QString& field) const;
    void reportNotFound(const QString& field) const;

    platform::Dataset* dataSet_ = nullptr;
    QByteArray bookmark_;
    bool initialised_ = false;
    bool ownEnd_ = false;
    bool handlersInstalled_ = false;
    std::function<void()> previousAfterOpen_;
    std::function<void()> previousBeforeClose_;
};

} // namespace bw::report
