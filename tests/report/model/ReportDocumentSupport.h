#pragma once

// Fixtures of the report document tests: a data page and a styled text object declared as the
// real classes will declare themselves, fake engine and windows behind the report's service
// interfaces, and a recording UI for the message boxes.

#include "ReportTestClasses.h"

#include "platform/UiServices.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkDialogComponent.h"
#include "report/model/TbwkReport.h"
#include "support/RecordingUiServices.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace bw::report::test {

class TestDataPage : public TbwkComponent {
    BW_DECLARE_CLASS
public:
    explicit TestDataPage(bw::Component* owner = nullptr);
};

// A text object with the Style, Color and Frame of the real text objects.
class TestStyledMemo : public TbwkReportComponent {
    BW_DECLARE_CLASS
public:
    explicit TestStyledMemo(bw::Component* owner = nullptr) : TbwkReportComponent(owner) {}
    QString Style;
    int Color = 0x1FFFFFFF;
    TbwkFrame Frame;
    void Draw(bw::platform::Canvas&, double, double, double, double) override {}
};

// A non-visual component as the database components are.
class TestDialogComponent : public TbwkDialogComponent {
    BW_DECLARE_CLASS
public:
    using TbwkDialogComponent::TbwkDialogComponent;
};

// A data source with a user name, as the data sources declare it.
class TestSource : public TbwkComponent {
    BW_DECLARE_CLASS
public:
    explicit TestSource(bw::Component* owner = nullptr) : TbwkComponent(owner) {}
    QString UserName;
};

// Records the calls of the report and lets a test act inside them.
struct FakeRunner : TbwkReportRunner {
    QStringList calls;
    std::function<void(TbwkReport&)> duringEngine;
    bool engineResult = true;
    QString compileError;
    void PrepareScript(TbwkReport&) override {
        calls << "PrepareScript";
        if (!compileError.isEmpty())
            throw bw::Exception(compileError);
    }
    void RunMainBlock(TbwkReport&) override { calls << "RunMainBlock"; }
    bool RunEngine(TbwkReport& report) override {
        calls << "RunEngine";
        if (duringEngine)
            duringEngine(report);
        return engineResult;
    }
    void ClearPreparedPages(TbwkReport&) override { calls << "ClearPreparedPages"; }
    void StopScript(TbwkReport&) override { calls << "StopScript"; }
    void ResetScript(TbwkReport&) override { calls << "ResetScript"; }
};

struct FakeWindows : TbwkReportWindows {
    QStringList* log = nullptr;
    std::optional<QString> password;
    int passwordAsked = 0;
    bool previewWindow = false;
    bool designer = false;
    std::optional<TbwkInheritConflicts> conflictAnswer = TbwkInheritConflicts::Drop;
    int conflictAsked = 0;
    // Runs inside a modal preview (the preview's message loop).
    std::function<void()> duringModalPreview;
    // Closes an open non-modal preview window.
    std::function<void()> closePreview;
    // Closes an open non-modal designer.
    std::function<void()> closeDesigner;
    std::unique_ptr<TbwkPreviewWindow> CreatePreviewWindow(TbwkReport&) override;
    std::unique_ptr<TbwkDesignerWindow> CreateDesignerWindow(TbwkReport&, bool, bool) override;
    std::optional<QString> AskPassword(TbwkReport&) override {
        ++passwordAsked;
        return password;
    }
    std::optional<TbwkInheritConflicts> AskInheritanceConflict(TbwkReport&) override {
        ++conflictAsked;
        return conflictAnswer;
    }
};

// Registers the test classes, the fakes and a recording UI; restores everything afterwards.
class ReportDocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeRunner* runner = nullptr;
    FakeWindows* windows = nullptr;
    bw::platform::RecordingUiServices* ui = nullptr;
    QStringList log;

private:
    std::unique_ptr<TbwkReportRunner> savedRunner_;
    std::unique_ptr<TbwkReportWindows> savedWindows_;
    std::unique_ptr<bw::platform::UiServices> savedUi_;
};

extern const QByteArray kHeader;

// A template document: the header and the root element.
QByteArray templateText(const QByteArray& body);

} // namespace bw::report::test
