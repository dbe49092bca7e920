// The new-items dialog and the report wizards: the standard wizard driven through its steps
// over a real SQLite table, the generated report prepared and read back from its PDF or text
// export; the empty reports; templates; the column-width rule.
#include "designer/DesignerRegistry.h"
#include "designer/TbwkDesigner.h"
#include "designer/wizards/StdReportLayout.h"
#include "designer/wizards/TbwkNewItemsForm.h"
#include "designer/wizards/TbwkStdWizardForm.h"
#include "platform/SqlDataset.h"
#include "report/dotmatrix/TbwkDMPPage.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/output/PdfExportFilter.h"
#include "report/output/ReportOutput.h"
#include "report/pages/TbwkPreviewPages.h"

#include "../dialogs/DialogFixture.h"
#include "support/ToolRun.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

using namespace bw::designer;
using namespace bw::report;

namespace {

// A word of the PDF with its left and top edge.
struct PdfWord {
    QString text;
    double x, y;
};

struct WizardFixture : bw::test::DialogFixture {
    std::unique_ptr<bw::platform::SqlDataset> table;
    std::unique_ptr<TbwkDBDataset> goods;

    void SetUp() override {
        DialogFixture::SetUp();
        bw::platform::SqlConnection c;
        c.database = dir.file("data.db");
        c.createFile = true;
        table = std::make_unique<bw::platform::SqlDataset>(
            c, "select * from goods order by region, name");
        table->execute("create table goods (region varchar(8), name varchar(12), amount integer)");
        for (const char* row : {"'North', 'Apples', 10", "'North', 'Pears', 20",
                                "'South', 'Figs', 30", "'South', 'Dates', 40"})
            table->execute(QString("insert into goods values (%1)").arg(row));
        goods = std::make_unique<TbwkDBDataset>();
        goods->SetName("GoodsDB");
        goods->SetUserName("Shop");
        goods->SetDataSet(table.get());
        report->DataSets().Add()->SetDataSet(goods.get());
    }
    void TearDown() override {
        DialogFixture::TearDown();
        goods.reset();
        table.reset();
    }

    // Chooses the wizard of that caption in the new-items dialog, then answers its dialog.
    template <class Dialog>
    void runFromNewItems(const QString& wizardName, std::function<void(Dialog&)> answer) {
        std::shared_ptr<bool> inner;
        auto outer = bw::test::whenModal<TbwkNewItemsForm>([&](TbwkNewItemsForm& items) {
            auto* list = items.findChild<QListWidget*>("wizards");
            const auto& wizards = DesignerRegistry().Wizards();
            for (int i = 0; i < wizards.size(); ++i)
                if (wizards[i].name == wizardName)
                    list->setCurrentRow(i);
            if (answer)
                inner = bw::test::whenModal<Dialog>(answer);
            items.accept();
        });
        form->Command("FileNewItems")->trigger();
        ASSERT_TRUE(*outer);
        if (answer)
            ASSERT_TRUE(*inner);
    }

    // Prepares the designer's report and reads back its PDF: the page count and every word.
    QList<PdfWord> preparePdf(int& pages) {
        report->EngineOptions.NewSilentMode = simSilent;
        EXPECT_TRUE(report->PrepareReport()) << report->Errors().join('\n').toStdString();
        pages = PreparedPages(*report).Count();
        TbwkPdfExportFilter pdf(dir.file("out.pdf"));
        PreparedPages(*report).Export(pdf);
        const auto run = bw::test::runTool("pdftotext", {"-bbox", dir.file("out.pdf"), "-"});
        QList<PdfWord> words;
        static const QRegularExpression word(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
        for (auto it = word.globalMatch(run.out); it.hasNext();) {
            const auto m = it.next();
            words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        return words;
    }
};

const PdfWord* find(const QList<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

struct StdCase {
    bool grouped;
    bool columnar;
    int styleSet;
};

class StdWizardRun : public WizardFixture, public ::testing::WithParamInterface<StdCase> {};

} // namespace

// The five steps build a report whose prepared pages show every record under its column (or
// label), grouped when a group is chosen, in the chosen style set.
TEST_P(StdWizardRun, GeneratesAReportThatPrintsTheTable) {
    const StdCase c = GetParam();
    runFromNewItems<TbwkStdWizardForm>("wzStd", [&](TbwkStdWizardForm& w) {
        EXPECT_EQ(w.CurrentStep(), TbwkStdWizardForm::DataStep);
        EXPECT_EQ(w.findChild<QListWidget*>("sources")->count(), 1); // database sources only
        w.Next();
        w.findChild<QPushButton*>("addAllFields")->click();
        w.Next();
        if (c.grouped) {
            w.findChild<QListWidget*>("groupFields")->setCurrentRow(0);
            w.findChild<QPushButton*>("addGroup")->click();
        }
        w.Next();
        auto* layoutPreview = w.findChild<QLabel*>("layoutPreview");
        const QImage tabular = layoutPreview->pixmap().toImage();
        w.findChild<QRadioButton*>("columnar")->setChecked(c.columnar);
        EXPECT_EQ(layoutPreview->pixmap().toImage() == tabular, !c.columnar);
        w.Next();
        EXPECT_EQ(w.CurrentStep(), TbwkStdWizardForm::StyleStep);
        auto* stylePreview = w.findChild<QLabel*>("stylePreview");
        const QImage first = stylePreview->pixmap().toImage();
        EXPECT_FALSE(first.isNull());
        w.findChild<QListWidget*>("styleSets")->setCurrentRow(c.styleSet);
        EXPECT_EQ(stylePreview->pixmap().toImage() == first, c.styleSet == 0);
        w.accept();
    });
    EXPECT_TRUE(form->Modified());
    ASSERT_NE(report->DataSets().Find(goods.get()), nullptr);
    EXPECT_EQ(report->Styles().Count(), 6);
    EXPECT_EQ(bool(report->FindObject("GroupHeader1")), c.grouped);

    int pages = 0;
    const QList<PdfWord> words = preparePdf(pages);
    EXPECT_EQ(pages, 1);
    for (const char* value : {"Report", "Apples", "Pears", "Figs", "Dates", "10", "40"})
        EXPECT_TRUE(find(words, value)) << value;
    const PdfWord* apples = find(words, "Apples");
    const PdfWord* ten = find(words, "10");
    ASSERT_TRUE(apples && ten);
    if (c.columnar) {
        // A label column, the values to its right, one field per line.
        EXPECT_NEAR(apples->x, ten->x, 1);
        EXPECT_GT(ten->y, apples->y);
    } else {
        // Each value under its header, left to right on one line.
        const PdfWord* nameHeader = find(words, "name");
        const PdfWord* amountHeader = find(words, "amount");
        ASSERT_TRUE(nameHeader && amountHeader);
        EXPECT_NEAR(apples->x, nameHeader->x, 1);
        EXPECT_NEAR(ten->x, amountHeader->x, 1);
        EXPECT_NEAR(apples->y, ten->y, 1);
        EXPECT_LT(nameHeader->x, amountHeader->x);
    }
    // A grouped region prints once per group, in its header; ungrouped it is a column.
    int north = 0;
    for (const PdfWord& w : words)
        north += w.text == "North";
    EXPECT_EQ(north, c.grouped ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, StdWizardRun,
                         ::testing::Values(StdCase{false, false, 0}, StdCase{true, false, 1},
                                           StdCase{false, true, 2}, StdCase{true, true, 3}));

// Adding or removing a chosen field restarts the groups step from the chosen fields.
TEST_F(WizardFixture, ChangingTheFieldsClearsTheGroups) {
    runFromNewItems<TbwkStdWizardForm>("wzStd", [&](TbwkStdWizardForm& w) {
        auto* available = w.findChild<QListWidget*>("availableFields");
        auto* selected = w.findChild<QListWidget*>("selectedFields");
        ASSERT_EQ(available->count(), 3);
        available->item(0)->setSelected(true);
        available->item(2)->setSelected(true);
        w.findChild<QPushButton*>("addField")->click();
        EXPECT_EQ(selected->count(), 2);
        EXPECT_EQ(selected->item(1)->text(), "amount");
        EXPECT_EQ(available->currentRow(), 0); // the index of the first moved entry
        auto* groupFields = w.findChild<QListWidget*>("groupFields");
        groupFields->setCurrentRow(0);
        w.findChild<QPushButton*>("addGroup")->click();
        EXPECT_EQ(w.findChild<QListWidget*>("groups")->count(), 1);
        available->item(0)->setSelected(true);
        w.findChild<QPushButton*>("addField")->click();
        EXPECT_EQ(w.findChild<QListWidget*>("groups")->count(), 0);
        EXPECT_EQ(groupFields->count(), 3);
        // The group is no data column.
        groupFields->setCurrentRow(0);
        w.findChild<QPushButton*>("addGroup")->click();
        const TbwkStdReportPlan plan = w.Plan();
        EXPECT_EQ(plan.groups, QStringList{"region"});
        EXPECT_EQ(plan.columns, (QStringList{"amount", "name"}));
        // Down exchanges the entry with the next one and keeps it chosen; the groups restart.
        selected->setCurrentRow(0);
        w.findChild<QPushButton*>("fieldDown")->click();
        EXPECT_EQ(selected->item(1)->text(), "region");
        EXPECT_EQ(selected->currentRow(), 1);
        EXPECT_EQ(w.findChild<QListWidget*>("groups")->count(), 0);
        w.reject();
    });
}

// The dot-matrix wizard's report prints on the character grid, without a style step.
TEST_F(WizardFixture, DotMatrixWizardExportsText) {
    runFromNewItems<TbwkStdWizardForm>("wzDMP", [&](TbwkStdWizardForm& w) {
        w.Next();
        w.findChild<QPushButton*>("addAllFields")->click();
        w.Next();
        w.Next();
        EXPECT_EQ(w.CurrentStep(), TbwkStdWizardForm::LayoutStep);
        w.Next(); // no style step
        EXPECT_EQ(w.CurrentStep(), TbwkStdWizardForm::LayoutStep);
        w.accept();
    });
    EXPECT_TRUE(report->DotMatrixReport);
    EXPECT_TRUE(dynamic_cast<TbwkDMPPage*>(report->FindObject("Page1")));
    report->EngineOptions.NewSilentMode = simSilent;
    ASSERT_TRUE(report->PrepareReport()) << report->Errors().join('\n').toStdString();
    ExportTextFile(PreparedPages(*report), dir.file("out.txt"));
    QFile file(dir.file("out.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    qsizetype header = -1, apples = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("amount"))
            header = i;
        if (lines[i].contains("Apples"))
            apples = i;
    }
    ASSERT_GE(header, 0) << lines.join('\n').toStdString();
    ASSERT_GT(apples, header);
    EXPECT_EQ(lines[apples].indexOf("Apples"), lines[header].indexOf("name"));
    EXPECT_EQ(lines[apples].indexOf("10"), lines[header].indexOf("amount"));
}

// The empty-report wizards leave a data page and a first page of the report's kind.
TEST_F(WizardFixture, EmptyReports) {
    for (const bool dotMatrix : {false, true}) {
        form->SetModified(false);
        runFromNewItems<QDialog>(dotMatrix ? "wzDMPEmpty" : "wzStdEmpty", nullptr);
        EXPECT_TRUE(form->Modified());
        EXPECT_EQ(report->DotMatrixReport, dotMatrix);
        EXPECT_TRUE(report->FileName.isEmpty());
        EXPECT_TRUE(dynamic_cast<TbwkDataPage*>(report->FindObject("Data")));
        auto* page = report->FindObject("Page1");
        EXPECT_EQ(bool(dynamic_cast<TbwkDMPPage*>(page)), dotMatrix);
        EXPECT_EQ(page->Objects().size(), 0);
    }
}

// The templates tab lists the template folder's files; OK loads one as a new, unnamed report,
// or makes it the parent of an inheriting one; a broken file leaves an empty report.
TEST_F(WizardFixture, TemplatesLoadOrAreInherited) {
    const QString folder = dir.file("templates");
    QDir().mkpath(folder);
    QFile::copy(file, folder + "/Voucher.bwt");
    QFile broken(folder + "/Broken.bwt");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<no report");
    broken.close();
    form->Designer().TemplateDir = folder;
    EXPECT_EQ(TbwkNewItemsForm::TemplateFiles(*form),
              (QStringList{folder + "/Broken.bwt", folder + "/Voucher.bwt"}));

    const auto choose = [&](int row, bool inherit) {
        auto seen = bw::test::whenModal<TbwkNewItemsForm>([&](TbwkNewItemsForm& items) {
            items.findChild<QTabWidget*>()->setCurrentIndex(1);
            items.findChild<QListWidget*>("templates")->setCurrentRow(row);
            items.findChild<QCheckBox*>("inherit")->setChecked(inherit);
            items.accept();
        });
        form->Command("FileNewItems")->trigger();
        ASSERT_TRUE(*seen);
    };
    choose(1, false);
    EXPECT_TRUE(report->FileName.isEmpty());
    EXPECT_TRUE(report->FindObject("Page1"));
    EXPECT_TRUE(report->ParentReport().isEmpty());
    const qsizetype loaded = report->Objects().size();

    choose(1, true);
    EXPECT_EQ(report->ParentReport(), folder + "/Voucher.bwt"); // the report had no file name
    EXPECT_EQ(report->Objects().size(), loaded);

    choose(0, false);
    EXPECT_TRUE(report->FileName.isEmpty());
    EXPECT_TRUE(report->FindObject("Page1")); // reloaded into an empty report
}

// Column widths: the wider of header and data; fitting narrows only data-wide columns in
// proportion to their excess, or scales every header when the headers alone do not fit.
TEST(WizardColumnWidths, FitToPageWidth) {
    struct Case {
        QList<double> h, d;
        double p;
        bool fit;
        QList<double> w;
    } cases[] = {
        {{10, 20}, {30, 5}, 100, true, {30, 20}},                        // fits: untouched
        {{10, 20}, {130, 5}, 100, false, {130, 20}},                     // not asked to fit
        {{10, 20, 10}, {50, 5, 30}, 60, true, {70.0 / 3, 20, 50.0 / 3}}, // excess 40 + 20
        {{60, 60}, {100, 5}, 60, true, {30, 30}},                        // headers alone too wide
    };
    for (const Case& c : cases) {
        const QList<double> w = FitColumnWidths(c.h, c.d, c.p, c.fit);
        ASSERT_EQ(w.size(), c.w.size());
        for (qsizetype i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.w[i], 1e-9) << i;
    }
}

// Tabular columns that pass the page width go on to a new line (6 mm lower for headers, 5 mm
// for data); fitted to the page they stay on one line, none narrower than its header.
TEST_F(WizardFixture, WideColumnsWrapOrFitThePage) {
    table->execute("create table wide (a varchar(120), b varchar(120))");
    bw::platform::SqlConnection c;
    c.database = dir.file("data.db");
    bw::platform::SqlDataset query(c, "select * from wide");
    TbwkDBDataset wide;
    wide.SetUserName("Wide");
    wide.SetDataSet(&query);
    for (const bool fit : {false, true}) {
        form->Lock();
        MakeEmptyReport(*form, TbwkReportKind::Standard);
        TbwkStdReportPlan plan;
        plan.source = &wide;
        plan.columns = {"a", "b"};
        plan.fitToPageWidth = fit;
        BuildStdReport(*report, plan);
        form->ReloadReport();
        auto* page = dynamic_cast<TbwkReportPage*>(report->FindObject("Page1"));
        const double P = (page->PaperWidth() - page->LeftMargin - page->RightMargin) * 96 / 25.4;
        auto* header = report->FindObject("PageHeader1");
        auto* data = report->FindObject("MasterData1");
        ASSERT_TRUE(header && data);
        const auto* secondHeader = header->Objects().last();
        const auto* secondData = data->Objects().last();
        const double mm = 3.77953;
        if (fit) {
            EXPECT_EQ(secondHeader->Top(), 0);
            EXPECT_EQ(secondData->Top(), 0);
            EXPECT_NEAR(secondData->Left() + secondData->Width(), P, 0.01);
            EXPECT_NEAR(data->Height(), 5 * mm, 0.01);
        } else {
            EXPECT_NEAR(secondHeader->Top(), 6 * mm, 0.01);
            EXPECT_NEAR(secondData->Top(), 5 * mm, 0.01);
            EXPECT_EQ(secondData->Left(), 0);
            EXPECT_NEAR(header->Height(), 12 * mm, 0.01);
        }
    }
}

// A modified report is not replaced unasked: Cancel keeps it and the dialog open, No goes on.
TEST_F(WizardFixture, AsksBeforeReplacingAModifiedReport) {
    form->SetModified(true);
    const qsizetype objects = report->FindObject("Page1")->Objects().size();
    ASSERT_GT(objects, 0);
    ui->queueAnswer(bw::platform::Cancel);
    auto seen = bw::test::whenModal<TbwkNewItemsForm>([&](TbwkNewItemsForm& items) {
        items.findChild<QListWidget*>("wizards")->setCurrentRow(1); // the empty report
        items.accept();
        EXPECT_TRUE(items.isVisible());
        EXPECT_EQ(report->FindObject("Page1")->Objects().size(), objects);
        ui->queueAnswer(bw::platform::No);
        items.accept();
    });
    form->Command("FileNewItems")->trigger();
    ASSERT_TRUE(*seen);
    EXPECT_EQ(ui->shown().size(), 2u);
    EXPECT_TRUE(report->FindObject("Page1")->Objects().isEmpty());
}
