/*
 * Generates the standard wizard's report. BuildStdReport finds the page and runs a Builder that
 * holds the report, the plan and the page. build resets the report's data sets and measures each
 * column's header and data text with scratch text objects while SourceFieldsScope holds the query
 * open. It then fits the widths to the printable width and adds the title, page header, group
 * headers, master data, group footers and page footer.
 */
#include "designer/wizards/StdReportLayout.h"

#include "core/Numbers.h"
#include "designer/wizards/SourceFieldsScope.h"
#include "report/dotmatrix/TbwkDMPMemoView.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkStyles.h"
#include "report/views/TbwkMemoView.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace bw::designer {

using namespace bw::report;

namespace {

constexpr double m = bw::numbers::bw01cm; // pixels per millimetre

// Header and data widths measured with the styles' fonts (none for dot-matrix text objects).
struct MeasuredColumns {
    QList<double> header, data;
};

struct Builder {
    TbwkReport& report;
    const TbwkStdReportPlan& plan;
    TbwkReportPage& page;
    // Selects dot-matrix text objects and suppresses styles throughout; it can read plan because
    // plan is declared before it.
    bool dotMatrix = plan.kind == TbwkReportKind::DotMatrix;

    TbwkCustomMemoView* newMemo(TbwkComponent* parent) const {
        TbwkCustomMemoView* memo =
            dotMatrix ? static_cast<TbwkCustomMemoView*>(new TbwkDMPMemoView(&report))
                      : new TbwkMemoView(&report);
        memo->SetParent(parent);
        memo->CreateUniqueName();
        return memo;
    }
    TbwkCustomMemoView* addMemo(TbwkComponent* parent, double left, double top, double width,
                                double height, const QString& text, const char* style) const {
        TbwkCustomMemoView* memo = newMemo(parent);
        memo->SetBounds(left, top, width, height);
        memo->SetObjectText(text);
        if (!dotMatrix && style)
            memo->Style = QString::fromLatin1(style);
        return memo;
    }
    void bindToField(TbwkCustomMemoView& memo, const QString& field) const {
        memo.SetDataSet(plan.source);
        memo.DataField = field;
        // For example, a source named Customers and the field Name give the text
        // [Customers."Name"].
        memo.SetObjectText(QStringLiteral("[%1.\"%2\"]").arg(plan.source->UserName(), field));
    }
    template <class Band> Band* addBand(double top, double height) const {
        auto* band = new Band(&report);
        band->SetParent(&page);
        band->CreateUniqueName();
        band->SetBounds(0, top, pageWidth(), height);
        return band;
    }
    double pageWidth() const {
        // Converts the printable width from millimetres to pixels at 96 per inch: 210 mm paper
        // with 10 mm margins gives 190 * 96 / 25.4 ≈ 718.1.
        return (page.PaperWidth() - page.LeftMargin - page.RightMargin) * 96 / 25.4;
    }

    // A scratch text object in a style measures a text.
    double measure(const QString& text, const char* styleName) const {
        std::unique_ptr<TbwkCustomMemoView> scratch;
        if (dotMatrix) {
            // A dot-matrix scratch object takes its font from the page it is attached to, and it
            // is detached again before the unique_ptr destroys it.
            scratch = std::make_unique<TbwkDMPMemoView>();
            scratch->SetParent(&page); // the page's cell font
        } else {
            scratch = std::make_unique<TbwkMemoView>();
            if (plan.styles)
                if (const TbwkStyleItem* style = plan.styles->Find(QString::fromLatin1(styleName)))
                    ApplyStyleTo(*scratch, *style);
        }
        scratch->SetObjectText(text);
        const double width = scratch->CalcWidth();
        scratch->SetParent(nullptr);
        return width;
    }
    MeasuredColumns measureColumns() const {
        // The scope lasts for the whole loop, so every FieldDisplayWidth call reads an open query.
        const SourceFieldsScope open(plan.source);
        MeasuredColumns widths;
        for (const QString& field : plan.columns) {
            widths.header.append(measure(field, "Header"));
            // A negative display width counts as zero; otherwise the data is measured as that many
            // zeros, so width 5 measures 00000.
            const int chars = std::max(0, plan.source->FieldDisplayWidth(field));
            widths.data.append(measure(QString(chars, u'0'), "Data"));
        }
        return widths;
    }

    void build() const;
};

void Builder::build() const {
    report.FileName.clear();
    report.DotMatrixReport = dotMatrix;
    report.DataSets().Clear();
    if (plan.source)
        report.DataSets().Add()->SetDataSet(plan.source);
    page.SetOrientation(plan.orientation);
    const double P = pageWidth();
    // Without a source there are no columns and no measurements, so W is empty and hMax is 0.
    const QStringList columns = plan.source ? plan.columns : QStringList();
    const MeasuredColumns measured = plan.source ? measureColumns() : MeasuredColumns();
    const QList<double> W = FitColumnWidths(measured.header, measured.data, P, plan.fitToPageWidth);
    const double hMax = measured.header.isEmpty()
                            ? 0
                            : *std::max_element(measured.header.begin(), measured.header.end());

    auto* title = addBand<TbwkReportTitle>(0, 7 * m);
    TbwkCustomMemoView* titleText =
        addMemo(title, 0, 0, P, 6 * m, QStringLiteral("Report"), "Title");
    titleText->Align = baWidth;
    titleText->HAlign = haCenter;
    titleText->VAlign = vaCenter;
    double Y = 30;

    // Tabular rows: left to right, a new line when a column would pass the page width.
    const auto placeRow = [&](TbwkComponent* band, double lineHeight, double height,
                              const auto& make) {
        double x = 0, y = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // A line wraps only after its first column (x > 0), so a column wider than the page
            // still gets a line of its own. With P = 700 and widths 300, 300, 200, the third
            // column gives 600 + 200 > 701, so it starts at x 0 one line lower.
            if (x + W[i] > P + 1 && x > 0) {
                x = 0;
                y += lineHeight;
            }
            make(addMemo(band, x, y, W[i], height, columns[i], nullptr), i);
            x += W[i];
        }
        // Returns the top of the last line, and callers add one row height: two lines of 6 mm give
        // a 12 mm header.
        return y;
    };

    if (plan.layout == TbwkWizardLayout::Tabular) {
        auto* header = addBand<TbwkPageHeader>(Y, 7 * m);
        TbwkCustomMemoView* line = addMemo(header, 0, 0, P, 7 * m, QString(), "Header line");
        const double y = placeRow(header, 6 * m, 6 * m, [](TbwkCustomMemoView* memo, qsizetype) {
            memo->Style = QStringLiteral("Header");
        });
        header->SetHeight(y + 6 * m);
        // Dot-matrix reports drop the header line object; otherwise it is stretched to the
        // header's final height.
        if (dotMatrix)
            delete line;
        else
            line->SetHeight(header->Height());
        Y += header->Height();
    }

    if (plan.source) {
        for (const QString& group : plan.groups) {
            auto* band = addBand<TbwkGroupHeader>(Y, 7 * m);
            band->Condition = QStringLiteral("%1.\"%2\"").arg(plan.source->UserName(), group);
            Y += 30;
            TbwkCustomMemoView* text = addMemo(band, 0, 0, P, 6 * m, QString(), "Group header");
            text->Align = baWidth;
            text->VAlign = vaCenter;
            bindToField(*text, group);
        }
    }

    auto* master = addBand<TbwkMasterData>(Y, 5 * m);
    if (plan.source)
        master->SetDataSet(plan.source);
    Y += 30;
    double y = 0;
    if (plan.layout == TbwkWizardLayout::Columnar) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // Columnar layout: every label takes the widest header width hMax, and its data sits 5
            // mm to the right of it, one 5 mm row per column.
            addMemo(master, 0, y, hMax, 5 * m, columns[i], "Header");
            bindToField(
                *addMemo(master, hMax + 5 * m, y, measured.data[i], 5 * m, QString(), "Data"),
                columns[i]);
            y += 5 * m;
        }
    } else {
        y = placeRow(master, 5 * m, 5 * m, [&](TbwkCustomMemoView* memo, qsizetype i) {
            memo->Style = dotMatrix ? QString() : QStringLiteral("Data");
            bindToField(*memo, columns[i]);
        });
    }
    master->SetHeight(y + 5 * m);
    Y += master->Height();

    if (plan.source)
        for (qsizetype i = 0; i < plan.groups.size(); ++i)
            addBand<TbwkGroupFooter>(1000 - 30 * double(i), 0);

    auto* footer = addBand<TbwkPageFooter>(1000, 7 * m);
    // The rule is a zero-height object as wide as the page, with a top frame line of width 2.
    TbwkCustomMemoView* rule = addMemo(footer, 0, 0, P, 0, QString(), nullptr);
    rule->Align = baWidth;
    rule->Frame().Typ = ftTop;
    rule->Frame().SetWidth(2);
    TbwkCustomMemoView* stamp =
        addMemo(footer, 0, 1, 0, 6 * m, QStringLiteral("[Date] [Time]"), nullptr);
    stamp->AutoWidth = true;
    TbwkCustomMemoView* pageNo =
        addMemo(footer, 100, 1, 2 * 37.7953, 6 * m, QStringLiteral("Page [Page#]"), nullptr);
    pageNo->Align = baRight;
    pageNo->HAlign = haRight;

    // The style names set on the objects take effect only with this set installed; dot-matrix
    // reports never get it.
    if (!dotMatrix && plan.styles)
        report.SetStyles(plan.styles);
}

} // namespace

// With H = {50, 40}, D = {30, 100} and P = 120: W = {50, 100}, T = 150, S = 90 and excess = 60.
// Since S ≤ P, column 2 loses 60/60 * 30, giving {50, 70}. Had S been 180, each width would be H *
// 120 / 180. Because T = S + excess, T > P ≥ S forces excess > 0.
QList<double> FitColumnWidths(const QList<double>& H, const QList<double>& D, double P,
                              bool fitToPageWidth) {
    Q_ASSERT(H.size() == D.size());
    QList<double> W;
    double excess = 0;
    for (qsizetype i = 0; i < H.size(); ++i) {
        W.append(std::max(H[i], D[i]));
        if (H[i] <= D[i])
            excess += D[i] - H[i];
    }
    const double T = std::accumulate(W.begin(), W.end(), 0.0);
    const double S = std::accumulate(H.begin(), H.end(), 0.0);
    if (!fitToPageWidth || T <= P)
        return W;
    for (qsizetype i = 0; i < W.size(); ++i) {
        if (S > P)
            W[i] = H[i] * P / S;
        else if (H[i] < D[i])
            W[i] -= (D[i] - H[i]) / excess * (T - P);
    }
    return W;
}

void BuildStdReport(TbwkReport& report, const TbwkStdReportPlan& plan) {
    // The page is found by the name MakeEmptyReport gives it.
    auto* page = dynamic_cast<TbwkReportPage*>(report.FindObject(QStringLiteral("Page1")));
    Q_ASSERT(page);
    Builder{report, plan, *page}.build();
}

} // namespace bw::designer
