#pragma once

// A designer window on a copy of the voucher template, with the object inspector driven
// through its grid and value field.
#include "designer/DesignerSettings.h"
#include "designer/TDesignerWorkspace.h"
#include "designer/TbwkDesignerForm.h"
#include "designer/inspector/TbwkInspectorGrid.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/inspector/TbwkPropertyList.h"
#include "platform/UiServices.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkReport.h"

#include "support/TempDir.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace bw::test {

struct InspectorFixture : ::testing::Test {
    TempDir dir;
    platform::RecordingUiServices* ui = nullptr;
    std::unique_ptr<platform::UiServices> previousUi;
    std::unique_ptr<report::TbwkReport> report = std::make_unique<report::TbwkReport>();
    std::unique_ptr<designer::TbwkDesignerForm> form;
    QString file;

    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        auto recording = std::make_unique<platform::RecordingUiServices>();
        ui = recording.get();
        previousUi = platform::setUi(std::move(recording));
        file = dir.file("A416.bwt");
        QFile::copy(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt", file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        report->EngineOptions.NewSilentMode = report::simSilent;
        ASSERT_TRUE(report->LoadFromFile(file));
        form = std::make_unique<designer::TbwkDesignerForm>(*report);
        form->resize(1200, 900);
        form->show();
    }
    void TearDown() override {
        form.reset();
        report.reset();
        platform::setUi(std::move(previousUi));
    }

    designer::TbwkObjectInspector& inspector() { return form->Inspector(); }
    designer::TbwkInspectorGrid& grid() { return inspector().Grid(); }
    report::TbwkComponent* object(const char* name) { return report->FindObject(name); }
    void select(const QList<report::TbwkComponent*>& objects) {
        form->Workspace().Select(objects);
        form->Workspace().SelectionChanged();
    }
    // The names of the rows shown, top level only.
    QStringList rowNames() {
        QStringList names;
        for (const auto& row : grid().Rows())
            if (row.level == 0)
                names << row.item->Editor->DisplayName();
        return names;
    }
    // Selects a row and types a value into its field as the user would, confirming with Enter.
    bool type(const QString& property, const QString& text) {
        if (!inspector().SelectProperty(property))
            return false;
        grid().ValueField().setText(text);
        return grid().ApplyText();
    }
    QString shownValue(const QString& property) {
        if (!inspector().SelectProperty(property))
            return QStringLiteral("<missing>");
        return grid().ValueField().text();
    }
    // Saves through the window and reads the template back into a fresh report.
    std::unique_ptr<report::TbwkReport> savedAndReloaded() {
        EXPECT_TRUE(form->Save());
        auto reloaded = std::make_unique<report::TbwkReport>();
        EXPECT_TRUE(reloaded->LoadFromFile(file));
        return reloaded;
    }
};

} // namespace bw::test
