#pragma once

#include "platform/SqlDataset.h"

#include <QString>

namespace bw::test {

// Whether a voucher table ends with the sample voucher A0000 "(样票)", as the voucher tool
// writes it after the numbered ones.
enum class VoucherSample { Included, Omitted };

// A new SQLite file holding the voucher tool's table danwei ("单位名称", "姓名") with the
// vouchers A1 … A<count>.
inline void writeVoucherTable(const QString& file, int count, VoucherSample sample) {
    bw::platform::SqlConnection c;
    c.database = file;
    c.createFile = true;
    bw::platform::SqlDataset table(c, "select * from danwei");
    table.execute("create table danwei (\"单位名称\" varchar(255), \"姓名\" varchar(255))");
    for (int i = 1; i <= count; ++i)
        table.execute(QString("insert into danwei values ('A%1', '')").arg(i));
    if (sample == VoucherSample::Included)
        table.execute(QString::fromUtf8("insert into danwei values ('A0000', '(样票)')"));
}

} // namespace bw::test
