#pragma once

// Small stand-ins for the report, page, band and text classes that later parts of the library
// provide, declared the way those classes declare themselves (class flags, published properties
// in template order), so the component tree and the serializer can be tested on real trees now.
// They are registered under their own "TbwkTest..." names and never clash with the real classes.

#include "core/PropData.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkReportComponent.h"
#include "report/persist/WideStrings.h"

#include <QStringList>

namespace bw::report::test {

// Registers every class below with the serializer (idempotent).
void registerTestClasses();

// A "window" that owns the report and the data sources, as the voucher window does.
class TestDataset : public bw::Component {
    BW_DECLARE_CLASS
public:
    using bw::Component::Component;
};

class TestReport : public TbwkComponent {
    BW_DECLARE_CLASS
public:
    explicit TestReport(bw::Component* owner = nullptr);
    QString Version = "4.8.27";
    bool DotMatrixReport = false;
    QStringList ScriptText{"begin", "", "end."};
    QStringList Datasets; // attribute texts of the data-source entries
    QStringList Errors;
    void AppendErrors(const QStringList& errors) override { Errors += errors; }
    void DefineProperties(PropDataFiler& filer) override;
};

class TestPage : public TbwkComponent {
    BW_DECLARE_CLASS
public:
    explicit TestPage(bw::Component* owner = nullptr);
    int Orientation = 0;
    double PaperWidth = 210;
    int PaperSize = 9;
    int Columns = 0;
    QStringList ColumnPositions;
    bool PrintOnPreviousPage = false;
    QStringList HGuides;
    QString OnAfterPrint;
};

class TestBand : public TbwkReportComponent {
    BW_DECLARE_CLASS
public:
    explicit TestBand(bw::Component* owner = nullptr) : TbwkReportComponent(owner) {}
    int Columns = 0;
    Ref<bw::Component> DataSet;
    QString DataSetName;
    int RowCount = 0;
    Ref<TestBand> Child;
    bw::Component* DataSetValue() const { return DataSet; }
    void SetDataSet(bw::Component* value) { DataSet = value; }
    TestBand* ChildValue() const { return Child; }
    // Refuses a chain of child bands that comes back to this band.
    void SetChild(TestBand* band);
    void Draw(bw::platform::Canvas&, double, double, double, double) override {}
};

// A picture sub-object whose content travels as the encoded "Data" property.
class TestPicture : public Persistent {
    BW_DECLARE_CLASS
public:
    QByteArray Data;
    void DefineProperties(PropDataFiler& filer) override;
};

class TestMemo : public TbwkReportComponent {
    BW_DECLARE_CLASS
public:
    explicit TestMemo(bw::Component* owner = nullptr) : TbwkReportComponent(owner) {}
    bool ShowHint = false;
    QString DataField;
    Ref<bw::Component> DataSet;
    QString DataSetName;
    int HAlign = 0;
    int VAlign = 0;
    int Align = baNone;
    bool AutoWidth = false;
    TWideStrings Lines;
    TestPicture Picture;
    bw::Component* DataSetValue() const { return DataSet; }
    void SetDataSet(bw::Component* value) { DataSet = value; }
    TbwkAlign GetAlign() const override { return TbwkAlign(Align); }
    QString ObjectText() const override { return Lines.Text(); }
    void SetObjectText(const QString& text) override { Lines.SetText(text); }
    void Draw(bw::platform::Canvas&, double, double, double, double) override {}
    int loadedCalls = 0;
    void Loaded() override {
        ++loadedCalls;
        TbwkReportComponent::Loaded();
    }

protected:
    bool DiffOmitsWidth() const override { return AutoWidth; }
};

// A view without text, as a shape.
class TestShape : public TbwkReportComponent {
    BW_DECLARE_CLASS
public:
    explicit TestShape(bw::Component* owner = nullptr) : TbwkReportComponent(owner) {}
    int Align = baNone;
    QVariant Value;
    TbwkAlign GetAlign() const override { return TbwkAlign(Align); }
    void Draw(bw::platform::Canvas&, double, double, double, double) override {}
};

} // namespace bw::report::test
