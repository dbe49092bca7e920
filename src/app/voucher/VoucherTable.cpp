/*
 * Keeps the voucher records in one lazily opened database dataset. Every public operation reaches
 * it through dataset(), which calls open(): open() creates the file and table when missing and
 * checks both text fields before anything uses them. The bulk writes create() and clear() run
 * their loops inside runInTransaction(). That commits whatever was posted even when the work
 * throws, and both loops report progress every 1024 records through an optional callback that may
 * stop them. checkRange() validates the window's texts before create() touches the dataset, and
 * serialText() pads serials to four digits.
 */
#include "app/voucher/VoucherTable.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "platform/SqlDataset.h"

#include <limits>

namespace bw::voucher {

namespace {
// The query open() runs. Records are read through it, and the field checks in open() test its
// columns.
const QString selectAll = QStringLiteral("select * from danwei");
}

VoucherTable::VoucherTable(const QString& databaseFile) : file_(databaseFile) {}

VoucherTable::~VoucherTable() = default;

// False before the first successful open() and after a failed one, since dataset_ is only set once
// the field check passes.
bool VoucherTable::isOpen() const {
    return dataset_ && dataset_->active();
}

// A second call is a no-op. The new dataset lives in a local until both fields are found, so a
// throw leaves dataset_ untouched and the next call tries again.
void VoucherTable::open() {
    if (isOpen())
        return;
    platform::SqlConnection connection;
    connection.database = file_;
    connection.createFile = true;
    auto dataset = std::make_unique<platform::SqlDataset>(connection, selectAll);
    // The table is created before open() so the select has a table to run on. "if not exists"
    // keeps existing rows.
    dataset->execute(QStringLiteral("create table if not exists danwei ("
                                    "\"单位名称\" varchar(255), \"姓名\" varchar(255))"));
    dataset->open();
    // fieldIndex() is negative for a missing column, for example a danwei table with other
    // columns. Throwing here keeps the other methods from indexing fields with -1.
    if (dataset->fieldIndex(QString::fromUtf16(numberField)) < 0 ||
        dataset->fieldIndex(QString::fromUtf16(holderField)) < 0)
        throw Exception(QStringLiteral("数据表 danwei 缺少字段“单位名称”或“姓名”。"));
    dataset_ = std::move(dataset);
}

platform::SqlDataset& VoucherTable::dataset() {
    open();
    return *dataset_;
}

// Opens on demand, so calling count() on a fresh object already creates the file and table.
int VoucherTable::count() {
    return dataset().recordCount();
}

// On an exception, the records posted so far are committed. If that commit also throws, the
// transaction is rolled back instead. Either way the work's own exception is rethrown, not a
// commit failure.
void VoucherTable::runInTransaction(const std::function<void()>& work) {
    platform::SqlDataset& ds = dataset();
    ds.beginTransaction();
    try {
        work();
    } catch (...) {
        // Records posted before the failure stay, as if each had been written on its own.
        try {
            ds.commit();
        } catch (...) {
            ds.rollback();
        }
        throw;
    }
    ds.commit();
}

// An empty table returns false without opening a transaction. The total is read once, up front,
// because recordCount() falls as records are deleted.
bool VoucherTable::clear(const std::function<bool(int, int)>& progress) {
    platform::SqlDataset& ds = dataset();
    if (ds.recordCount() == 0)
        return false;
    const int total = ds.recordCount();
    runInTransaction([&] {
        int done = 0;
        ds.first();
        // The loop never moves the cursor itself. It relies on deleteRecord() leaving the dataset
        // on a remaining record, and stops at eof or when no records are left.
        while (!ds.eof() && ds.recordCount() > 0) {
            ds.deleteRecord();
            ++done;
            // The mask test is true at 1024, 2048, and so on, so clearing fewer than 1024 records
            // never calls progress. A false return stops the loop, the deletions so far are
            // committed, and clear() still returns true.
            if (progress && (done & 1023) == 0 && !progress(done, total))
                break;
        }
    });
    return true;
}

// For example, 7 gives "0007", 42 gives "0042", 999 gives "0999", 1000 gives "1000" and 123456
// gives "123456".
QString VoucherTable::serialText(int n) {
    const QString digits = QString::number(n);
    if (n < 10)
        return QStringLiteral("000") + digits;
    if (n < 100)
        return QStringLiteral("00") + digits;
    if (n < 1000)
        return QStringLiteral("0") + digits;
    return digits;
}

// The checks run in order: negative start, negative quantity, quantity above maxQuantity, then the
// last serial. The last serial is summed in 64 bits: start 2147483000 with quantity 1000 gives
// 2147483999, which is above 2147483647, so it throws. Quantity 0 skips the last check because no
// numbered record is written.
VoucherTable::Range VoucherTable::checkRange(const QString& startText,
                                             const QString& quantityText) {
    Range r;
    r.start = numbers::strToInt(startText);
    r.quantity = numbers::strToInt(quantityText);
    if (r.start < 0)
        throw Exception(QStringLiteral("提货单号后缀不能为负数！"));
    if (r.quantity < 0)
        throw Exception(QStringLiteral("数量不能为负数！"));
    if (r.quantity > maxQuantity)
        throw Exception(QStringLiteral("数量不能超过%1！").arg(maxQuantity));
    if (r.quantity > 0 &&
        static_cast<int64_t>(r.start) + r.quantity - 1 > std::numeric_limits<int32_t>::max())
        throw Exception(QStringLiteral("提货单号超出范围：最后一张的编号不能超过%1！")
                            .arg(std::numeric_limits<int32_t>::max()));
    return r;
}

int VoucherTable::create(const QString& prefix, const QString& startText,
                         const QString& quantityText,
                         const std::function<bool(int, int)>& progress) {
    // Validation comes before dataset(), so bad texts throw before the file is even opened.
    const Range range = checkRange(startText, quantityText);
    platform::SqlDataset& ds = dataset();
    const int numberIndex = ds.fieldIndex(QString::fromUtf16(numberField));
    const int holderIndex = ds.fieldIndex(QString::fromUtf16(holderField));
    int written = 0;
    runInTransaction([&] {
        QString serial;
        for (int i = 0; i < range.quantity; ++i) {
            // serial is kept outside the loop so the sample record after it can reuse the last
            // value.
            serial = serialText(range.start + i);
            ds.append();
            ds.setValue(numberIndex, prefix + serial);
            ds.post();
            ++written;
            // The total passed to progress is quantity + 1, which counts the sample. A false
            // return leaves the lambda before the sample, so a stopped run has no sample record;
            // written still counts the committed records.
            if (progress && (written & 1023) == 0 && !progress(written, range.quantity + 1))
                return;
        }
        // The sample repeats the last number (the bare prefix when nothing was numbered).
        ds.append();
        ds.setValue(numberIndex, prefix + serial);
        ds.setValue(holderIndex, QString::fromUtf16(sampleHolder));
        ds.post();
        ++written;
    });
    // For example, prefix "A", start 7 and quantity 3 write A0007, A0008 and A0009, then the
    // sample A0009 with the sample holder, and return 4.
    return written;
}

} // namespace bw::voucher
