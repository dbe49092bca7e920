#pragma once

// The designer window of the dialog tests, with the object inspector driven through its grid
// and value field.
#include "../dialogs/DialogFixture.h"
#include "designer/DesignerSettings.h"
#include "designer/TbwkDesignerForm.h"
#include "designer/inspector/TbwkInspectorGrid.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/inspector/TbwkPropertyList.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "report/persist/ReportClasses.h"

#include <QLineEdit>

namespace bw::test {

struct InspectorFixture : DialogFixture {
    void SetUp() override {
        DialogFixture::SetUp();
        form->resize(1200, 900);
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
    // A band of that class on Page1 at top, named as the designer names new objects.
    report::TbwkComponent* addBand(const char* className, double top) {
        const ClassInfo* cls = report::FindReportClass(QString::fromLatin1(className));
        auto* band = static_cast<report::TbwkComponent*>(cls->Create(report.get()));
        band->SetParent(object("Page1"));
        band->CreateUniqueName();
        band->SetBounds(0, top, 300, 20);
        form->SetCurrentPage(form->CurrentPage()); // the workspace takes the new band
        return band;
    }
    QString shownValue(const QString& property) {
        if (!inspector().SelectProperty(property))
            return QStringLiteral("<missing>");
        return grid().ValueField().text();
    }
};

} // namespace bw::test
