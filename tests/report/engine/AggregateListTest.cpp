// The aggregate list: finding aggregate calls in the memos of total bands, accumulating the rows
// of data bands, answering the script's SUM/AVG/MIN/MAX/COUNT calls for the band being printed.
#include "core/Error.h"
#include "platform/SqlDataset.h"
#include "report/engine/TbwkAggregateCalls.h"
#include "report/engine/TbwkAggregateList.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"

#include "support/TempDir.h"

#include <QScopedValueRollback>
#include <gtest/gtest.h>
#include <memory>

using namespace bw::report;
using bw::ScriptValue;

namespace {

// A page with a master data band over a real SQLite table Q (Grp, Amount, Flag), grouped by a
// group header with its group footer, a footer and a page footer. The band structure is set up
// as the engine builds it; the engine's answer to aggregate calls is the list's LookupValue for
// activeBand and activeColumn.
class AggregateListTest : public ::testing::Test {
protected:
    bw::test::TempDir dir;
    std::unique_ptr<bw::platform::SqlDataset> table;
    TbwkReport report;
    TbwkReportPage* page = nullptr;
    TbwkMasterData* master = nullptr;
    TbwkGroupHeader* groupHeader = nullptr;
    TbwkGroupFooter* groupFooter = nullptr;
    TbwkFooter* footer = nullptr;
    TbwkPageFooter* pageFooter = nullptr;
    TbwkDBDataset* source = nullptr;
    TbwkAggregateList list{report};
    const TbwkBand* activeBand = nullptr;
    int activeColumn = 0;

    void SetUp() override {
        report.EngineOptions.NewSilentMode = simSilent;
        report.EngineOptions.ConvertNulls = false;
        bw::platform::SqlConnection c;
        c.database = dir.file("data.db");
        c.createFile = true;
        table = std::make_unique<bw::platform::SqlDataset>(c, "select * from q");
        table->execute("create table q (Grp varchar(10), Amount integer, Flag integer)");
        source = new TbwkDBDataset(&report);
        source->SetName("Q");
        source->SetDataSet(table.get());
        report.DataSets().Add()->SetDataSet(source);

        page = add<TbwkReportPage>(&report, "Page1");
        master = add<TbwkMasterData>(page, "MasterData1");
        master->SetDataSet(source);
        groupHeader = add<TbwkGroupHeader>(page, "GroupHeader1");
        groupFooter = add<TbwkGroupFooter>(page, "GroupFooter1");
        footer = add<TbwkFooter>(page, "Footer1");
        pageFooter = add<TbwkPageFooter>(page, "PageFooter1");
        page->DetailBands = {master};
        master->FooterBand = footer;
        master->GroupBand = groupHeader;
        groupHeader->GroupChain = {groupHeader};
        groupHeader->FooterBand = groupFooter;

        report.CalcContext().EngineState().AggregateResult =
            [this](const QString& function, const QString& expr, const ScriptValue& band,
                   int flags) {
                return list.LookupValue(activeBand, activeColumn, function, expr, band, flags);
            };
    }

    template <class T> T* add(TbwkComponent* parent, const char* name) {
        auto* object = new T(&report);
        object->SetParent(parent);
        object->SetName(QString::fromLatin1(name));
        return object;
    }
    TbwkMemoView* memoOn(TbwkBand* band, const char* name, const QString& text) {
        auto* memo = add<TbwkMemoView>(band, name);
        memo->SetObjectText(text);
        return memo;
    }

    // Fills the table ("'A', 1, 0" per row), opens the source on its first row, registers the
    // objects with the script and collects the calls of the page.
    void start(const QStringList& rows) {
        for (const QString& row : rows)
            table->execute("insert into q values (" + row + ")");
        source->BeginRun();
        source->Open();
        source->First();
        ASSERT_TRUE(report.PrepareScript());
        list.CollectCalls(*page);
    }
    // Every row of the table, as the engine shows the master band.
    void accumulateAllRows() {
        for (source->First(); !source->Eof(); source->Next())
            list.Accumulate(*master, 0);
    }
    // The memo's text as printed with its band (lines joined by "|"); the band then restarts.
    QString print(TbwkBand& band, TbwkCustomMemoView& memo) {
        QString text;
        {
            const QScopedValueRollback<const TbwkBand*> active(activeBand, &band);
            memo.BeforePrint();
            memo.GetData();
            text = memo.Memo.join(u'|');
            memo.AfterPrint();
        }
        list.Restart(band);
        return text;
    }
    // An expression evaluated while band is being prepared.
    ScriptValue calcIn(const TbwkBand& band, const QString& expr) {
        const QScopedValueRollback<const TbwkBand*> active(activeBand, &band);
        return report.Calc(expr);
    }
    // "Kind expression band flags holder" of every item.
    QStringList items() const {
        static const char* const kinds[] = {"Sum", "Avg", "Min", "Max", "Count"};
        QStringList out;
        for (int i = 0; i < list.Count(); ++i) {
            const TbwkAggregateItem& item = list.Item(i);
            const int flags = (item.CountInvisible ? 1 : 0) + (item.RunningTotal ? 2 : 0);
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(kinds[int(item.Kind)], item.Expression,
                            item.Band ? item.Band->Name() : QStringLiteral("-"))
                       .arg(flags)
                       .arg(item.HolderBand ? item.HolderBand->Name() : QStringLiteral("-"));
        }
        return out;
    }
};

const QString kAmount = QStringLiteral("<Q.\"Amount\">");

} // namespace

TEST_F(AggregateListTest, AGroupFooterTotalsItsGroupAndARunningTotalRestartsOnlyBetweenPasses) {
    TbwkMemoView* memo = memoOn(groupFooter, "TotalMemo",
                                "[SUM(" + kAmount + ")]/[SUM(" + kAmount + ", MasterData1, 2)]");
    start({"'A', 1, 0", "'A', 2, 0", "'B', 5, 0"});
    ASSERT_EQ(list.Count(), 2);
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        QStringList shown;
        QString group;
        for (source->First(); !source->Eof(); source->Next()) {
            const QString value = report.Calc("Q.\"Grp\"").toWideString();
            if (!group.isEmpty() && value != group)
                shown << print(*groupFooter, *memo);
            group = value;
            list.Accumulate(*master, 0);
        }
        shown << print(*groupFooter, *memo);
        EXPECT_EQ(shown, QStringList({"3/3", "5/8"}));
        list.RestartAll(); // between the passes of a two-pass run
    }
}

TEST_F(AggregateListTest, EachFunctionSkipsNullRowsAndConditionsCountTheRowsWhereTheyHold) {
    TbwkMemoView* memo = memoOn(footer, "TotalMemo",
                                "[SUM(" + kAmount + ")] [AVG(" + kAmount + ")] [MIN(" + kAmount +
                                    ")] [MAX(" + kAmount + ")] [COUNT(MasterData1)]" +
                                    " [SUM(<Q.\"Flag\"> = 1)] [SUM(<Q.\"Flag\"> = 2)]");
    start({"'A', 1, 1", "'A', NULL, 0", "'A', 3, 1"});
    // Over no rows every function gives 0.
    EXPECT_EQ(print(*footer, *memo), "0 0 0 0 0 0 0");
    accumulateAllRows();

    struct Case {
        const char* call;
        ScriptValue value;
    } cases[] = {
        {"SUM(<Q.\"Amount\">)", ScriptValue(int32_t(4))},
        {"AVG(<Q.\"Amount\">)", ScriptValue(2.0)}, // the Null row is not counted
        {"MIN(<Q.\"Amount\">)", ScriptValue(int32_t(1))},
        {"MAX(<Q.\"Amount\">)", ScriptValue(int32_t(3))},
        {"COUNT(MasterData1)", ScriptValue(int32_t(3))}, // every row
        {"SUM(<Q.\"Flag\"> = 1)", ScriptValue(int32_t(2))},
        {"SUM(<Q.\"Flag\"> = 2)", ScriptValue(int32_t(0))}, // a number, not False
        // The band and flags arguments are evaluated: 0 is any band, blanks do not matter, the
        // expression matches ignoring blanks around it and letter case.
        {"SUM(<Q.\"Amount\">, 0, 2 - 2)", ScriptValue(int32_t(4))},
        {"sum( <q.\"AMOUNT\"> ,  MasterData1 )", ScriptValue(int32_t(4))},
        // No item for another band, other flags or another expression: Null.
        {"SUM(<Q.\"Amount\">, GroupFooter1)", ScriptValue::null()},
        {"SUM(<Q.\"Amount\">, 0, 1)", ScriptValue::null()},
        {"SUM(<Q.\"Amount\"> + 0)", ScriptValue::null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const ScriptValue value = calcIn(*footer, QString::fromUtf8(c.call));
        EXPECT_EQ(value.isNull(), c.value.isNull());
        EXPECT_NE(value.kind(), bw::ValueKind::Boolean);
        EXPECT_EQ(value.isFloat(), c.value.isFloat()); // AVG divides
        EXPECT_TRUE(ScriptValue::equals(value, c.value)) << value.toWideString().toStdString();
    }
    // Another band being prepared finds nothing.
    EXPECT_TRUE(calcIn(*groupFooter, "SUM(<Q.\"Amount\">)").isNull());
    EXPECT_EQ(print(*footer, *memo), "4 2 1 3 3 2 0");
    EXPECT_EQ(print(*footer, *memo), "0 0 0 0 0 0 0"); // restarted after printing
}

TEST_F(AggregateListTest, RowsOfAnInvisibleBandCountOnlyWithFlagBit0) {
    memoOn(footer, "TotalMemo",
           "[SUM(" + kAmount + ")] [SUM(" + kAmount + ", MasterData1, 1)] [MAX(" + kAmount +
               ")] [MAX(" + kAmount + ", 0, 1)] [AVG(" + kAmount + ")] [AVG(" + kAmount +
               ", 0, 1)] [COUNT(MasterData1)] [COUNT(MasterData1, 1)]");
    start({"'A', 1, 0", "'A', 5, 0", "'A', 3, 0"});
    for (source->First(); !source->Eof(); source->Next()) {
        // A script hides the band for the row with 5.
        master->SetVisible(report.Calc("Q.\"Amount\"").toInt() != 5);
        list.Accumulate(*master, 0);
    }
    master->SetVisible(true);
    const QString calls[] = {"SUM(" + kAmount + ")", "SUM(" + kAmount + ", 0, 1)",
                             "MAX(" + kAmount + ")", "MAX(" + kAmount + ", 0, 1)",
                             "AVG(" + kAmount + ")", "AVG(" + kAmount + ", 0, 1)",
                             "COUNT(MasterData1)",   "COUNT(MasterData1, 1)"};
    QStringList values;
    for (const QString& call : calls)
        values << calcIn(*footer, call).toWideString();
    EXPECT_EQ(values, QStringList({"4", "9", "3", "5", "2", "3", "2", "3"}));
}

TEST_F(AggregateListTest, CallsAreFoundByTheirWordsWithoutCompilingTheExpression) {
    report.Variables().SetVariable("Total", "AVG(" + kAmount + ")");
    report.Variables().SetVariable("Again", "Again + SUM(1)"); // names itself
    report.Variables().SetVariable("Ping", "Pong + MIN(2)");
    report.Variables().SetVariable("Pong", "Ping + MAX(3)");
    report.Variables().SetVariable(" SUM(9)", QVariant()); // a category is no name
    report.Variables().SetVariable("Q", "MIN(7)");         // also the data source's name
    TbwkMemoView* memo = memoOn(footer, "TotalMemo", QString());
    source->BeginRun();
    ASSERT_TRUE(report.PrepareScript());
    struct Case {
        QString text;
        QStringList items;
    } cases[] = {
        {"[SUM (" + kAmount + ")] [Sum]", {}}, // a blank before "(", no parenthesis
        {"[sum(" + kAmount + ")] and [Count(MasterData1)]",
         {"Sum <Q.\"Amount\"> MasterData1 0 Footer1", "Count  MasterData1 0 Footer1"}},
        {"[IIF(1 > 0, Max( " + kAmount + " , GroupFooter1, 3), 0)]",
         {"Max <Q.\"Amount\"> GroupFooter1 3 Footer1"}},
        // Arguments are not searched; quoted text is skipped; a band naming nothing is the
        // footer's data band.
        {"[SUM(SUM(1), NoSuchBand, $2)] ['MIN(1)' + \"MAX(1)\" + 1*AVG(2)]",
         {"Sum SUM(1) MasterData1 2 Footer1", "Avg 2 MasterData1 0 Footer1"}},
        {"[(1 + (2 * COUNT()))] [<SUM(4)>]",
         {"Count  MasterData1 0 Footer1", "Sum 4 MasterData1 0 Footer1"}},
        // Variables are followed into their values, once each.
        {"[Total] [Again] [Ping] [ SUM(9)]",
         {"Avg <Q.\"Amount\"> MasterData1 0 Footer1", "Sum 1 MasterData1 0 Footer1",
          "Max 3 MasterData1 0 Footer1", "Min 2 MasterData1 0 Footer1",
          "Sum 9 MasterData1 0 Footer1"}},
        {"[SUM(1)", {}}, // an expression never closed
        {"[SUM(]", {}},  // "(" as the last character is no call
        // A field reference is no variable.
        {"[Q.\"Amount\"] [Q + 1]", {"Min 7 MasterData1 0 Footer1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        memo->SetObjectText(c.text);
        list.Clear();
        list.CollectCalls(*page);
        EXPECT_EQ(items(), c.items);
    }
    // Other delimiters; none when expressions are off.
    memo->SetObjectText("<%SUM(1)%> [SUM(2)]");
    memo->ExpressionDelimiters = "<%,%>";
    list.Clear();
    list.CollectCalls(*page);
    EXPECT_EQ(items(), QStringList({"Sum 1 MasterData1 0 Footer1"}));
    memo->AllowExpressions = false;
    list.Clear();
    list.CollectCalls(*page);
    EXPECT_EQ(list.Count(), 0);

    // What was not collected yields Null when evaluated.
    EXPECT_TRUE(calcIn(*footer, "SUM (" + kAmount + ")").isNull());
}

TEST_F(AggregateListTest, OnlyTheMemosOfTotalBandsAndTheirChildrenGetItems) {
    auto* detail = add<TbwkDetailData>(page, "DetailData1");
    detail->SetDataSet(source);
    auto* detailFooter = add<TbwkFooter>(page, "Footer2");
    master->DetailBands = {detail};
    detail->FooterBand = detailFooter;
    auto* child = add<TbwkChild>(page, "Child1");
    footer->SetChild(child);
    auto* summary = add<TbwkReportSummary>(page, "ReportSummary1");
    auto* columnFooter = add<TbwkColumnFooter>(page, "ColumnFooter1");
    auto* pageHeader = add<TbwkPageHeader>(page, "PageHeader1");
    const QString call = "[SUM(1)]";
    for (TbwkBand* band :
         QList<TbwkBand*>{master, groupHeader, groupFooter, footer, pageFooter, detail,
                          detailFooter, child, summary, columnFooter, pageHeader})
        memoOn(band, qPrintable(band->Name() + "Memo"), call);
    start({});
    EXPECT_EQ(items(),
              QStringList({"Sum 1 MasterData1 0 Footer1", "Sum 1 MasterData1 0 Child1",
                           "Sum 1 MasterData1 0 GroupFooter1", "Sum 1 DetailData1 0 Footer2",
                           "Sum 1 MasterData1 0 PageFooter1", "Sum 1 MasterData1 0 ColumnFooter1",
                           "Sum 1 MasterData1 0 ReportSummary1"}));
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Item(i).InPageFooter, list.Item(i).HolderBand == pageFooter) << i;
    // An aggregate in a header finds no item.
    EXPECT_TRUE(calcIn(*groupHeader, "SUM(1)").isNull());
    EXPECT_TRUE(ScriptValue::equals(calcIn(*child, "SUM(1)"), ScriptValue(int32_t(0))));

    // A page without data bands: its page footer is not searched.
    auto* page2 = add<TbwkReportPage>(&report, "Page2");
    auto* pageFooter2 = add<TbwkPageFooter>(page2, "PageFooter2");
    memoOn(pageFooter2, "PageFooter2Memo", call);
    list.Clear();
    list.CollectCalls(*page2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(calcIn(*pageFooter2, "SUM(1)").isNull());
}

TEST_F(AggregateListTest, APageFooterTotalCountsTheRowsOfAMovedKeepBlockOnTheNextPage) {
    TbwkMemoView* pageTotal = memoOn(pageFooter, "PageTotal", "[SUM(" + kAmount + ")]");
    TbwkMemoView* groupTotal = memoOn(groupFooter, "GroupTotal", "[SUM(" + kAmount + ")]");
    start({"'A', 1, 0", "'A', 2, 0", "'A', 4, 0", "'A', 8, 0"});
    source->First();
    list.Accumulate(*master, 0);
    source->Next();
    list.Accumulate(*master, 0);
    list.OpenKeep();
    source->Next();
    list.Accumulate(*master, 0);
    // The block does not fit: the page footer of the old page leaves its row out.
    EXPECT_EQ(print(*pageFooter, *pageTotal), "3");
    list.CloseKeep();
    source->Next();
    list.Accumulate(*master, 0);
    EXPECT_EQ(print(*pageFooter, *pageTotal), "12");
    EXPECT_EQ(print(*groupFooter, *groupTotal), "15"); // keep blocks do not concern other bands

    // With the footer kept with the last row: that row is taken back before the cut and added
    // again on the new page.
    list.RestartAll();
    source->First();
    list.Accumulate(*master, 0);
    source->Next();
    list.Accumulate(*master, 0);
    list.OpenKeep();
    list.UndoValue(*master);
    EXPECT_EQ(print(*pageFooter, *pageTotal), "1");
    list.CloseKeep();
    list.Accumulate(*master, 0);
    EXPECT_EQ(print(*pageFooter, *pageTotal), "2");

    // A last row left out (its band invisible) is no row to take back: the row before stays.
    source->Next();
    list.Accumulate(*master, 0);
    master->SetVisible(false);
    source->Next();
    list.Accumulate(*master, 0);
    list.UndoValue(*master);
    EXPECT_EQ(print(*pageFooter, *pageTotal), "4");
}

TEST_F(AggregateListTest, AFooterCrossingVerticalBandsTotalsEachColumnsCells) {
    auto* vertical = add<TbwkMasterData>(page, "VMasterData1");
    vertical->Vertical = true;
    page->VDetailBands = {vertical};
    const QString cell = kAmount + " * <Factor>";
    TbwkMemoView* rowTotal = memoOn(footer, "RowTotal", "[SUM(" + cell + ")]");
    // The engine moved this memo of the footer onto the vertical band it lies in.
    TbwkMemoView* cellTotal =
        memoOn(vertical, "CellTotal",
               "[SUM(" + cell + ", MasterData1)] [SUM(" + cell + ", MasterData1, 2)]");
    cellTotal->SourceBand = footer;
    report.Variables().SetVariable("Factor", 1);
    start({"'A', 1, 0", "'A', 2, 0"});
    ASSERT_EQ(items(), QStringList({"Sum <Q.\"Amount\"> * <Factor> MasterData1 0 Footer1",
                                    "Sum <Q.\"Amount\"> * <Factor> MasterData1 0 Footer1",
                                    "Sum <Q.\"Amount\"> * <Factor> MasterData1 2 Footer1"}));
    // Each row is shown, then its cells column by column; a cell's value depends on its column.
    const std::pair<int, int> columns[] = {{1, 1}, {2, 10}, {1500, 100}};
    for (source->First(); !source->Eof(); source->Next()) {
        report.Variables().SetVariable("Factor", 1);
        list.Accumulate(*master, 0);
        for (const auto& [column, factor] : columns) {
            report.Variables().SetVariable("Factor", factor);
            list.Accumulate(*master, column);
        }
    }
    const QString call = "SUM(" + cell + ", MasterData1)";
    QStringList perColumn;
    for (int column : {0, 1, 2, 3, 1500}) {
        activeColumn = column;
        perColumn << calcIn(*footer, call).toWideString();
    }
    EXPECT_EQ(perColumn, QStringList({"3", "3", "30", "0", "300"}));
    activeColumn = 0;
    EXPECT_EQ(print(*footer, *rowTotal), "3");
    activeColumn = 2;
    EXPECT_EQ(print(*footer, *cellTotal), "0 30"); // the running total keeps its columns
}

TEST_F(AggregateListTest, ErrorsNameTheMemoAndABadFlagsLiteralStopsTheCollection) {
    TbwkMemoView* memo = memoOn(footer, "TotalMemo", "[SUM(NoSuchName)]");
    start({"'A', 1, 0"});
    report.ActiveObjectName = "Before";
    EXPECT_THROW(list.Accumulate(*master, 0), TbwkCalcError);
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].startsWith("TotalMemo: ")) << report.Errors()[0].toStdString();
    EXPECT_EQ(report.ActiveObjectName, "Before");
    report.ClearErrors();
    // A band argument naming nothing is an expression error at evaluation.
    EXPECT_THROW(calcIn(*footer, "SUM(1, NoSuchBand)"), TbwkCalcError);

    memo->SetObjectText("[SUM(1, MasterData1, 3)] [COUNT(MasterData1, x)]");
    list.Clear();
    try {
        list.CollectCalls(*page);
        ADD_FAILURE() << "no error";
    } catch (const bw::ConvertError& e) {
        EXPECT_EQ(e.message(), "'x' is not a valid integer value");
    }
}

TEST(AggregateCall, ArgumentsSplitAtCommasOutsideQuotesAndParentheses) {
    struct Case {
        const char* text;
        TbwkAggregateKind kind;
        const char* expression;
        const char* band;
        int flags;
    } cases[] = {
        {"SUM(<Q.\"a,b\">, Band1, 3)", TbwkAggregateKind::Sum, "<Q.\"a,b\">", "Band1", 3},
        {"avg( IIF(a, b, ')') , , $2)", TbwkAggregateKind::Avg, "IIF(a, b, ')')", "", 2},
        {"Min('it''s', Band1)", TbwkAggregateKind::Min, "'it''s'", "Band1", 0},
        {"MAX(x", TbwkAggregateKind::Max, "x", "", 0},
        {"COUNT( Band1 , 1 )", TbwkAggregateKind::Count, "", "Band1", 1},
        {"COUNT()", TbwkAggregateKind::Count, "", "", 0},
        {"Other(x, 1)", TbwkAggregateKind::Count, "", "x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TbwkAggregateCall call = ParseAggregateCall(QString::fromUtf8(c.text));
        EXPECT_EQ(call.Kind, c.kind);
        EXPECT_EQ(call.Expression, c.expression);
        EXPECT_EQ(call.BandName, c.band);
        EXPECT_EQ(call.Flags, c.flags);
    }
}
