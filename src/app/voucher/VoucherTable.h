#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace bw::platform {
class SqlDataset;
}

namespace bw::voucher {

// The voucher records: table `danwei` of the SQLite file data.db in the app folder, with the text
// fields 单位名称 (voucher number) and 姓名 (holder; "(样票)" on the sample record). The
// database and its table are created when missing. Errors throw bw::Exception with the message
// to show.
class VoucherTable {
public:
    static constexpr const char16_t* numberField = u"单位名称";
    static constexpr const char16_t* holderField = u"姓名";
    static constexpr const char16_t* sampleHolder = u"(样票)";
    // Vouchers one run may create: more would be hundreds of thousands of pages.
    static constexpr int maxQuantity = 1000000;

    explicit VoucherTable(const QString& databaseFile);
    ~VoucherTable();

    const QString& databaseFile() const { return file_; }
    // Opens the query "select * from danwei", creating the file and the table when missing.
    void open();
    bool isOpen() const;
    // The dataset behind the records, opened (for the report's data source).
    platform::SqlDataset& dataset();

    int count();

    // Deletes every record from the first on; false when there was nothing to delete.
    bool clear(const std::function<bool(int done, int total)>& progress = {});

    // Checks the texts of the starting serial and the quantity as the window reads them and
    // returns them; throws with the message to show before anything is written.
    struct Range {
        int start = 0;
        int quantity = 0;
    };
    static Range checkRange(const QString& startText, const QString& quantityText);

    // Appends `quantity` numbered records from `start`, then the sample record. The progress
    // callback may return false to stop; records written until then are kept. Returns the number
    // of records written.
    int create(const QString& prefix, const QString& startText, const QString& quantityText,
               const std::function<bool(int done, int total)>& progress = {});

    // The serial text of a number: four digits below 1000 ("0007", "0999"), digits otherwise.
    static QString serialText(int n);

private:
    void runInTransaction(const std::function<void()>& work);

    QString file_;
    std::unique_ptr<platform::SqlDataset> dataset_;
};

} // namespace bw::voucher
