#pragma once

#include "report/model/DataSourceLink.h"
#include "report/model/TbwkFrame.h"
#include "report/model/TbwkReportComponent.h"
#include "report/views/FramePainter.h"

namespace bw::report {

enum TbwkShiftMode : int { smDontShift, smAlways, smWhenOverlapped };

// Base of the visible report objects placed on bands and pages: alignment in the parent,
// printability, how the engine shifts it when objects above grow, its fill and frame, the data
// field it shows, hyperlink and tag texts, and a preview hint. Each subclass publishes the fill,
// frame, data and link properties it shows (the Publish... helpers below).
//
// Drawing is two steps at any scale and offset: PrepareDraw turns the bounds into the integer
// device box (rounded halves to even; a drop shadow lies inside the bounds, so the box is
// narrower and lower by the shadow), then PaintBackground and PaintFrame draw in it.
class TbwkView : public TbwkReportComponent {
    BW_DECLARE_CLASS

public:
    explicit TbwkView(bw::Component* AOwner = nullptr);

    TbwkAlign Align = baNone;
    // A brush style of the canvas (bsSolid 0 ... bsDiagCross 7).
    int BrushStyle = 0;
    int Color = 0x1FFFFFFF; // clTransparent
    int Cursor = 0;
    QString DataField;
    bool Printable = true;
    TbwkShiftMode ShiftMode = smAlways;
    // May hold bracketed expressions, expanded by GetData while the object is printed.
    QString TagStr, URL;
    QString Hint;
    bool ShowHint = false;
    TbwkFrame& Frame() { return frame_; }
    const TbwkFrame& Frame() const { return frame_; }

    TbwkDataSet* DataSet() const { return dataSet_.get(); }
    void SetDataSet(TbwkDataSet* source) { dataSet_.set(source); }
    QString DataSetName() const { return dataSet_.name(); }
    void SetDataSetName(const QString& name) { dataSet_.setName(name); }
    // A data source is set and DataField names a field.
    bool BoundToField() const { return DataSet() && !DataField.isEmpty(); }

    TbwkAlign GetAlign() const override { return Align; }

    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;
    // Remembers the canvas, scale and offset and computes the device box (see the class).
    virtual void PrepareDraw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                             double offsetX, double offsetY);
    // Fills the device box with Color (unless transparent), then the hatch of BrushStyle in the
    // frame's colour.
    virtual void PaintBackground();
    virtual void PaintFrame();

    // Keeps bounds, TagStr and URL, and makes this the report's current object.
    void BeforePrint() override;
    // Expands the bracketed expressions of TagStr and URL.
    void GetData() override;
    // Restores bounds, TagStr and URL.
    void AfterPrint() override;

    // The base list, then what differs of BrushStyle, Align, Color, the frame, Cursor,
    // Printable, TagStr and URL. The frame writes its own Color, DropShadow, ShadowColor,
    // ShadowWidth, Style, Typ and Width, then each side's Color, Style and Width (left, top,
    // right, bottom): against the frame's value where the frame's attribute was written (reading
    // that attribute sets all four sides), else against the reference's side.
    QByteArray GetDiff(const TbwkComponent* reference) override;

    // The device box at a scale and offset (what PrepareDraw computes).
    TbwkDeviceBox DeviceBoxAt(double scaleX, double scaleY, double offsetX, double offsetY) const;
    // The device box of the last PrepareDraw, and the frame width in device pixels.
    const TbwkDeviceBox& DeviceBox() const { return box_; }
    int DevFrameWidth() const { return devFrameWidth_; }

    // ---- publishing the properties subclasses show
    template <class T> static void PublishFill(ClassBuilder<T>& b) {
        PublishBrushStyle(b);
        PublishColor(b, 0x1FFFFFFF);
    }
    template <class T> static void PublishBrushStyle(ClassBuilder<T>& b) {
        b.enumeration("BrushStyle", "TBrushStyle",
                      {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                       "bsBDiagonal", "bsCross", "bsDiagCross"},
                      &TbwkView::BrushStyle, &TbwkView::BrushStyle)
            .defaultValue(0);
    }
    template <class T> static void PublishColor(ClassBuilder<T>& b, int defaultColor) {
        b.integer("Color", &TbwkView::Color, &TbwkView::Color, "TColor").defaultValue(defaultColor);
    }
    template <class T> static void PublishCursor(ClassBuilder<T>& b) {
        b.integer("Cursor", &TbwkView::Cursor, &TbwkView::Cursor, "TCursor").defaultValue(0);
    }
    template <class T> static void PublishData(ClassBuilder<T>& b) {
        b.string("DataField", &TbwkView::DataField, &TbwkView::DataField);
        b.template reference<TbwkDataSet>("DataSet", &TbwkView::DataSet, &TbwkView::SetDataSet,
                                          "TbwkDataSet");
        b.string("DataSetName", &TbwkView::DataSetName, &TbwkView::SetDataSetName);
    }
    template <class T> static void PublishFrame(ClassBuilder<T>& b) {
        b.subObject(
            "Frame", [](const TbwkView& v) -> const TbwkFrame& { return v.Frame(); },
            &TbwkFrame::staticClassInfo());
    }
    template <class T> static void PublishTag(ClassBuilder<T>& b) {
        b.string("TagStr", &TbwkView::TagStr, &TbwkView::TagStr);
    }
    template <class T> static void PublishURL(ClassBuilder<T>& b) {
        b.string("URL", &TbwkView::URL, &TbwkView::URL);
    }

protected:
    // PaintBackground and PaintFrame with another fill colour than Color (a view whose Color
    // means something else).
    void PaintFill(int fillColor);
    void PaintFrameOver(int fillColor);

    // What PrepareDraw remembered; valid inside one Draw.
    bw::platform::Canvas* canvas_ = nullptr;
    double scaleX_ = 1, scaleY_ = 1, offsetX_ = 0, offsetY_ = 0;
    TbwkDeviceBox box_;
    int devFrameWidth_ = 0;

    // The text with each bracketed expression replaced by its value's text, evaluated with the
    // report's Calc (see ExpandDelimited: brackets nest, quoted brackets do not count).
    QString ExpandExpressions(const QString& text) const;

private:
    TbwkFrame frame_;
    TbwkDataSourceLink dataSet_{this};
    QString savedTagStr_, savedURL_;
};

} // namespace bw::report
