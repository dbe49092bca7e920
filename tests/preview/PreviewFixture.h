#pragma once

// A preview control on a real report: templates made of bands and memos, prepared by the real
// engine, shown in a TbwkPreview under the offscreen platform, with recorded UI services and
// window services that let pending events run while the report prepares.
#include "platform/SqlDataset.h"
#include "platform/UiServices.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkPreviewWorkspace.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "support/RecordingUiServices.h"

#include "support/TempDir.h"
#include "support/TemplateXml.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace bw::test {

// A designer window that stands in for the person editing: design runs on the report shown.
class ScriptedDesigner : public report::TbwkDesignerWindow {
public:
    ScriptedDesigner(report::TbwkReport& report, std::function<void(report::TbwkReport&)> design)
        : report_(report), design_(std::move(design)) {}
    void ShowModal() override { design_(report_); }
    void ShowNonModal(std::function<void()> closed) override {
        design_(report_);
        closed();
    }

private:
    report::TbwkReport& report_;
    std::function<void(report::TbwkReport&)> design_;
};

// Window services of a program with a preview: pending events run at every progress step, and
// a designer when the test gives one.
class EventLoopWindows : public report::TbwkReportWindows {
public:
    std::function<void()> onProcessEvents;
    std::function<void(report::TbwkReport&)> design;
    std::unique_ptr<report::TbwkDesignerWindow> CreateDesignerWindow(report::TbwkReport& report,
                                                                     bool, bool) override {
        if (!design)
            return nullptr;
        return std::make_unique<ScriptedDesigner>(report, design);
    }
    void ProcessEvents() override {
        if (onProcessEvents)
            onProcessEvents();
        QCoreApplication::processEvents();
    }
};

// A SQLite file with one table in a temporary folder, and a report data source over a query.
class TableSource {
public:
    TableSource(const QString& name, const QString& create, const QStringList& inserts,
                const QString& query) {
        platform::SqlConnection c;
        c.database = dir_.file(name + ".db");
        c.createFile = true;
        table_ = std::make_unique<platform::SqlDataset>(c, query);
        table_->execute(create);
        for (const QString& insert : inserts)
            table_->execute(insert);
        source_ = std::make_unique<report::TbwkDBDataset>();
        source_->SetName(name);
        source_->SetDataSet(table_.get());
    }
    ~TableSource() { source_.reset(); } // the source goes before its table
    void addTo(report::TbwkReport& report) const {
        report.DataSets().Add()->SetDataSet(source_.get());
    }

private:
    TempDir dir_;
    std::unique_ptr<platform::SqlDataset> table_;
    std::unique_ptr<report::TbwkDBDataset> source_;
};

// A memo placed in its band: left and width as given (support/TemplateXml.h has the plain one).
inline QString placedMemo(const QString& name, const QString& text, const QString& attributes = {},
                          double left = 0, double width = 300, double height = 20) {
    return QString("<TbwkMemoView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"%3\" Height=\"%4\"%5 "
                   "Text=\"%6\"/>")
        .arg(name)
        .arg(left)
        .arg(width)
        .arg(height)
        .arg(attributes, text.toHtmlEscaped());
}

// A script text as a template attribute value.
inline QString scriptAttribute(const QString& script) {
    QString text = script.toHtmlEscaped();
    text.replace("\n", "&#13;&#10;");
    return " ScriptText.Text=\"" + text + "\"";
}

struct PreviewFixture : ::testing::Test {
    std::unique_ptr<report::TbwkReport> report = std::make_unique<report::TbwkReport>();
    std::unique_ptr<preview::TbwkPreview> preview;
    platform::RecordingUiServices* ui = nullptr;
    EventLoopWindows* windows = nullptr;
    std::unique_ptr<platform::UiServices> previousUi;
    std::unique_ptr<report::TbwkReportWindows> previousWindows;

    void SetUp() override {
        report::RegisterReportEngine();
        auto recording = std::make_unique<platform::RecordingUiServices>();
        ui = recording.get();
        previousUi = platform::setUi(std::move(recording));
        auto loop = std::make_unique<EventLoopWindows>();
        windows = loop.get();
        previousWindows = report::SetReportWindows(std::move(loop));
        preview = std::make_unique<preview::TbwkPreview>();
        preview->resize(1000, 800);
        preview->show();
    }
    void TearDown() override {
        preview.reset();
        report.reset();
        report::SetReportWindows(std::move(previousWindows));
        platform::setUi(std::move(previousUi));
    }

    void load(const QByteArray& xml) {
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        report->LoadFromStream(buffer);
        ASSERT_TRUE(report->Errors().isEmpty()) << report->Errors().join('\n').toStdString();
        report->EngineOptions.NewSilentMode = report::simSilent;
    }
    // Loads, attaches the preview and prepares: the pages appear as they are made.
    void show(const QByteArray& xml) {
        load(xml);
        report->SetPreview(preview.get());
        ASSERT_TRUE(report->PrepareReport()) << report->Errors().join('\n').toStdString();
        settle();
    }
    // Pages of 20-pixel rows numbered 1..rows, 1047 / 20 = 52 a page... of height rowHeight.
    static QByteArray rowsTemplate(int rows, double rowHeight = 100, const QString& memoAttr = {},
                                   const QString& reportAttr = {}) {
        return pageTemplate(band("TbwkMasterData", "Master1", 10, rowHeight,
                                 QString(" RowCount=\"%1\"").arg(rows),
                                 placedMemo("Memo1", "Row [Line]", memoAttr)),
                            reportAttr);
    }

    static void settle() { QApplication::processEvents(); }
    // The centre of the first object of that name on a prepared page, on screen.
    QPoint pointOn(int index, const QString& name) {
        report::TbwkReportPage* page = pages().GetPage(index);
        if (!page)
            return {};
        for (report::TbwkComponent* object : page->AllObjects()) {
            if (object->Name() != name)
                continue;
            const double zoom = main().Zoom();
            const QRect onScreen = main().ScreenBounds(index);
            const double x = (page->LeftMargin * 3.77953 + object->AbsLeft() + object->Width() / 2);
            const double y = (page->TopMargin * 3.77953 + object->AbsTop() + object->Height() / 2);
            return onScreen.topLeft() + QPoint(int(x * zoom), int(y * zoom));
        }
        return {};
    }
    preview::TbwkPreviewWorkspace& main() { return preview->Workspace(); }
    report::TbwkPreviewPages& pages() { return report::PreparedPages(*report); }
    QImage screen() { return main().viewport()->grab().toImage(); }
};

} // namespace bw::test
