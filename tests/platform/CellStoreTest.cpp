/*
 * Checks that CellStore keeps nulls, 64-bit integers, doubles, UTF-8 texts, dates and empty texts
 * side by side, and that set, erase and clear leave the remaining cells intact.
 */
#include "platform/CellStore.h"

#include <QDate>
#include <gtest/gtest.h>

using bw::platform::CellStore;

TEST(CellStore, KeepsEveryKindAndItsChanges) {
    CellStore store;
    const QByteArray chinese = QStringLiteral("单位名称").toUtf8();
    store.appendNull();
    // 9000000000 is beyond the 32-bit range, so this checks that the full 64-bit value is kept.
    store.appendInteger(9000000000LL);
    store.appendDouble(12.5);
    store.appendUtf8(chinese.constData(), chinese.size());
    store.append(QVariant(QDate(2018, 2, 7)));
    store.append(QVariant());            // an invalid value is null
    const QByteArray long_(100000, 'x'); // grows the shared text buffer
    store.appendUtf8(long_.constData(), long_.size());
    store.appendUtf8("", 0);

    ASSERT_EQ(store.size(), 8u);
    EXPECT_TRUE(store.isNull(0) && store.isNull(5));
    EXPECT_EQ(store.at(1).toLongLong(), 9000000000LL);
    EXPECT_EQ(store.at(2).toDouble(), 12.5);
    EXPECT_EQ(store.at(3).toString(), "单位名称");
    EXPECT_EQ(store.text(3), "单位名称");
    EXPECT_EQ(store.at(4).toDate(), QDate(2018, 2, 7));
    EXPECT_EQ(store.text(6).size(), 100000);
    EXPECT_TRUE(store.at(7).toString().isEmpty());
    EXPECT_FALSE(store.isNull(7)); // an empty text is not null

    store.set(3, QStringLiteral("改"));
    store.set(1, QVariant());
    EXPECT_EQ(store.text(3), "改");
    EXPECT_TRUE(store.isNull(1));
    // erase(0, 3) removes cells 0 to 2, so the size goes from 8 to 5, old cell 3 becomes cell 0
    // and the long text moves from 6 to 3.
    store.erase(0, 3); // the texts after the erased cells stay readable
    EXPECT_EQ(store.size(), 5u);
    EXPECT_EQ(store.text(0), "改");
    EXPECT_EQ(store.text(3).size(), 100000);
    store.clear();
    EXPECT_EQ(store.size(), 0u);
}
