#pragma once

// The designer window on a copy of the voucher template with one data source of two fields,
// the message boxes answered through the recording UI services, and a way to answer a modal
// dialog from the event loop.
#include "designer/TbwkDesignerForm.h"
#include "platform/UiServices.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "support/RecordingUiServices.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace bw::test {

struct DialogFixture : ::testing::Test {
    TempDir dir;
    platform::RecordingUiServices* ui = nullptr;
    std::unique_ptr<platform::UiServices> previousUi;
    std::unique_ptr<report::TbwkReportWindows> previousWindows;
    std::unique_ptr<report::TbwkReport> report = std::make_unique<report::TbwkReport>();
    std::unique_ptr<designer::TbwkDesignerForm> form;
    report::TbwkUserDataSet* source = nullptr;
    QString file;

    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        report::RegisterReportEngine();
        auto recording = std::make_unique<platform::RecordingUiServices>();
        ui = recording.get();
        previousUi = platform::setUi(std::move(recording));
        previousWindows = report::SetReportWindows(std::make_unique<report::TbwkReportWindows>());
        file = dir.file("A416.bwt");
        QFile::copy(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt", file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        report->EngineOptions.NewSilentMode = report::simSilent;
        ASSERT_TRUE(report->LoadFromFile(file));
        auto* data = dynamic_cast<report::TbwkDataPage*>(report->FindObject("Data"));
        ASSERT_NE(data, nullptr);
        source = new report::TbwkUserDataSet(data);
        source->SetName("Goods");
        source->SetUserName("Goods");
        source->Fields = {QString::fromUtf8("名称"), "Amount"};
        report->DataSets().Add()->SetDataSet(source);
        form = std::make_unique<designer::TbwkDesignerForm>(*report);
        form->show();
    }
    void TearDown() override {
        form.reset();
        report.reset();
        report::SetReportWindows(std::move(previousWindows));
        platform::setUi(std::move(previousUi));
    }

    report::TbwkReportPage& page() const {
        return *dynamic_cast<report::TbwkReportPage*>(report->FindObject("Page1"));
    }
    // Saves through the window and loads the saved file into a report of its own.
    std::unique_ptr<report::TbwkReport> saveAndReload() {
        EXPECT_TRUE(form->Save());
        auto saved = std::make_unique<report::TbwkReport>();
        saved->EngineOptions.NewSilentMode = report::simSilent;
        EXPECT_TRUE(saved->LoadFromFile(file));
        return saved;
    }
};

// Runs answer on the modal dialog of class Dialog once the event loop shows it; the dialog
// must have been found (checked after the modal call returns through the result).
template <class Dialog> std::shared_ptr<bool> whenModal(std::function<void(Dialog&)> answer) {
    auto seen = std::make_shared<bool>(false);
    QTimer::singleShot(0, [seen, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            *seen = true;
            answer(*dialog);
        }
    });
    return seen;
}

} // namespace bw::test
