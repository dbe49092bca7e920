/*
 * A gtest fixture and template builders for driving one designer workspace. SetUp swaps in a
 * recording UI service and keeps the previous one, which TearDown puts back after the host window
 * and the report are gone. A test first calls load, or loadBytes and showPage, so the workspace
 * has a page. The mouse and key helpers then take page coordinates, scale them by the workspace
 * zoom and deliver Qt events synchronously. memoAt and threeMemos build the XML handed to load,
 * through pageTemplate and band.
 */
#pragma once

// A designer workspace on a real report under the offscreen platform: templates loaded through
// the serializer, the workspace shown in a host window, and the mouse and keys driven with real
// Qt events in page units.
#include "designer/workspace/TbwkDesignerWorkspace.h"
#include "platform/UiServices.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "support/RecordingUiServices.h"

#include "support/StreamBytes.h"
#include "support/TemplateXml.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

namespace bw::test {

// Gives an empty array when the file cannot be opened, so a missing BW_SOURCE_DIR shows up as a
// load failure rather than an exception.
inline QByteArray voucherTemplate() {
    QFile file(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DesignerFixture : ::testing::Test {
    std::unique_ptr<report::TbwkReport> report = std::make_unique<report::TbwkReport>();
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    // Parented to host, so resetting host in TearDown deletes the workspace too; no separate owner
    // is needed.
    designer::TbwkDesignerWorkspace* workspace = new designer::TbwkDesignerWorkspace(host.get());
    // Non-owning: the recording service itself is owned by the platform after setUi.
    platform::RecordingUiServices* ui = nullptr;
    std::unique_ptr<platform::UiServices> previousUi;
    // Counts OnModified callbacks fired by the workspace since SetUp.
    int modifiedEvents = 0;

    void SetUp() override {
        auto recording = std::make_unique<platform::RecordingUiServices>();
        ui = recording.get();
        previousUi = platform::setUi(std::move(recording));
        workspace->OnModified = [this] { ++modifiedEvents; };
        host->resize(1300, 1000);
        host->show();
    }
    void TearDown() override {
        // The host, and with it the workspace that was given a page of the report, goes before the
        // report; the UI service is restored last.
        host.reset();
        report.reset();
        platform::setUi(std::move(previousUi));
    }

    // Loads a template and shows its first report page at zoom 1 with a 1 mm grid.
    void load(const QByteArray& xml) {
        loadBytes(*report, xml);
        // The report's errors are joined one per line into the failure message.
        ASSERT_TRUE(report->Errors().isEmpty()) << report->Errors().join('\n').toStdString();
        showPage(firstPage());
    }
    report::TbwkReportPage* firstPage() const {
        // Returns the first report page in the report's object order, or nullptr when there is
        // none.
        for (report::TbwkComponent* c : report->Objects())
            if (auto* page = dynamic_cast<report::TbwkReportPage*>(c))
                return page;
        return nullptr;
    }
    void showPage(report::TbwkReportPage* page) {
        // A paper 210 wide becomes 210 × 3.77953 ≈ 793.7 page units; the margins are scaled the
        // same way.
        const double mm = 3.77953;
        workspace->SetPageDimensions(page->PaperWidth() * mm, page->PaperHeight() * mm,
                                     QMarginsF(page->LeftMargin * mm, page->TopMargin * mm,
                                               page->RightMargin * mm, page->BottomMargin * mm));
        workspace->SetOrigin(QPoint(10, 10));
        workspace->SetPage(page);
    }
    report::TbwkComponent* object(const QString& name) const { return report->FindObject(name); }

    // ---- the mouse and keys, in page units
    QPointF screen(QPointF page) const { return page * workspace->Zoom(); }
    // The event is sent synchronously, so the workspace has handled it when mouse returns. Only
    // the zoom is applied; the origin set in showPage is not added.
    void mouse(QEvent::Type type, QPointF page, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
        const QPointF local = screen(page);
        QMouseEvent event(type, local, workspace->mapToGlobal(local), button, buttons, mods);
        QApplication::sendEvent(workspace, &event);
    }
    void press(QPointF p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
        // The hover comes first so the workspace sees the pointer over the spot, and can pick its
        // mode there, before the button goes down.
        hover(p, mods);
        mouse(QEvent::MouseButtonPress, p, b, b, mods);
    }
    void hover(QPointF p, Qt::KeyboardModifiers mods = {}) {
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, mods);
    }
    void dragTo(QPointF p, Qt::KeyboardModifiers mods = {}) {
        // For a move event the changing button is NoButton; the held left button goes in the
        // buttons mask.
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void release(QPointF p, Qt::KeyboardModifiers mods = {}) {
        // Once released, no buttons remain held.
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    void click(QPointF p, Qt::KeyboardModifiers mods = {}) {
        press(p, mods);
        release(p, mods);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {}) {
        press(from, mods);
        dragTo(to, mods);
        release(to, mods);
    }
    void key(int key, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
        // Press and release carry the same key, modifiers and text.
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(workspace, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(workspace, &up);
    }
    // The centre of an object on the page.
    static QPointF centre(const report::TbwkComponent* c) {
        return designer::TbwkDesignerWorkspace::PageRect(c).center();
    }
};

} // namespace bw::test

namespace bw::test {

// A memo at a place in its band.
inline QString memoAt(const QString& name, double left, double top, double width, double height,
                      const QString& text = {}, const QString& attributes = {}) {
    // %6 is placed straight after the Height quote, so attributes must start with a space. The
    // Text is HTML-escaped: "a<b" is written as "a&lt;b". The last arg call fills %6 and %7
    // together.
    return QString("<TbwkMemoView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\"%6 "
                   "Text=\"%7\"/>")
        .arg(name)
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(attributes, text.toHtmlEscaped());
}

// One master band (top at the centimetre grid's caption height) with three memos: Memo1 and
// Memo2 side by side, Memo3 below Memo1.
inline QByteArray threeMemos() {
    // Memo1's right edge is 37.7953 + 113.3859 = 151.1812, leaving 75.5906 to Memo2 at 226.7718.
    // Memo1's bottom is 75.5906, leaving another 75.5906 above Memo3 at 113.3859.
    return pageTemplate(band("TbwkMasterData", "Band1", 18.89765, 200, " RowCount=\"1\"",
                             memoAt("Memo1", 37.7953, 37.7953, 113.3859, 37.7953, "one") +
                                 memoAt("Memo2", 226.7718, 37.7953, 113.3859, 37.7953, "two") +
                                 memoAt("Memo3", 37.7953, 113.3859, 113.3859, 37.7953, "three")));
}

} // namespace bw::test
