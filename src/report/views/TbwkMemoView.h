#pragma once

#include "report/views/TbwkDrawText.h"
#include "report/views/TbwkMemoFormats.h"
#include "report/views/TbwkStretcheable.h"

#include <QStringList>

namespace bw::report {

// The text object: text typed in the designer, taken from a data field or built from embedded
// expressions between ExpressionDelimiters ("[" and "]" by default), formatted, highlighted,
// laid out and drawn through TbwkDrawText. It measures its own height and width for
// stretching and can be split across pages (StartParts, NextPart).
class TbwkCustomMemoView : public TbwkStretcheable {
    BW_DECLARE_CLASS

public:
    explicit TbwkCustomMemoView(bw::Component* AOwner = nullptr);

    QStringList Memo;
    bool AllowExpressions = true;
    QString ExpressionDelimiters = QStringLiteral("[,]");
    bool AllowHTMLTags = false;
    bool AutoWidth = false;
    double CharSpacing = 0;
    bool Clipped = true;
    TbwkFormat& DisplayFormat() { return displayFormat_; }
    const TbwkFormat& DisplayFormat() const { return displayFormat_; }
    double GapX = 2, GapY = 1;
    TbwkHAlign HAlign = haLeft;
    TbwkVAlign VAlign = vaTop;
    bool HideZeros = false;
    TbwkHighlight& Highlight() { return highlight_; }
    const TbwkHighlight& Highlight() const { return highlight_; }
    double LineSpacing = 2;
    double ParagraphGap = 0;
    int Rotation() const { return rotation_; }
    // Stored modulo 360.
    void SetRotation(int degrees) { rotation_ = ((degrees % 360) + 360) % 360; }
    bool RTLReading = false;
    QString Style;
    bool SuppressRepeated = false;
    bool Underlines = false;
    // Off: byte text this memo reads (binary text fields) is in the code page of its font's
    // character set. Script strings carry every character here, so expressions need no such
    // conversion.
    bool UseDefaultCharset = false;
    // The character set byte text is read in: the font's, or the default set (1) when
    // UseDefaultCharset is on.
    int TextCharset() const;
    bool WordBreak = false, WordWrap = true, Wysiwyg = true;
    bool FirstParaBreak = false, LastParaBreak = false;
    // The memo that receives the text this one cannot hold (its expressions stay unexpanded).
    TbwkCustomMemoView* FlowTo() const;
    void SetFlowTo(TbwkCustomMemoView* target);

    // Run-time state: the last value calculated or fetched, the last printed text for
    // SuppressRepeated, the page count and copy number for [TotalPages#] and [CopyName#] at
    // drawing time.
    ScriptValue Value;
    std::optional<QString> LastMemoValue;
    int TotalPages = 0;
    int CopyNo = 0;
    double PrintScale = 1;

    QString ObjectText() const override;
    void SetObjectText(const QString& text) override;

    void BeforePrint() override;
    void GetData() override;
    void AfterPrint() override;
    double CalcHeight() override;
    virtual double CalcWidth();
    // Splitting: StartParts takes the whole text, each NextPart the lines that fit the height
    // (into Memo), until no text remains.
    void StartParts() override;
    double NextPart() override;
    // The text still to print of a split memo, lines joined with CR LF after each.
    QString RemainingText() const;
    void PrepareDraw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
                     double offsetY) override;
    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;
    // The style of that name from the report: colour, font and frame.
    void ApplyStyle(const QString& name);

    // The view's list, then what differs of AutoWidth, CharSpacing, GapX, GapY, HAlign,
    // Highlight.Active, LineSpacing and UseDefaultCharset; the text always (u: UTF-8, without
    // the final line break); what differs of ParagraphGap, Rotation, RTLReading, Underlines,
    // VAlign, WordWrap and the display format's Kind, DecimalSeparator, ThousandSeparator and
    // FormatStr; FirstParaBreak and LastParaBreak when set. Then LastParaBreak moves into
    // FirstParaBreak, so the list of the next part of a split text starts with it.
    QByteArray GetDiff(const TbwkComponent* reference) override;

    // The text rectangle of the last PrepareDraw, inside the frame and gaps.
    const QRect& TextArea() const { return textArea_; }

    // The memo's printed text as drawing lays it out at scale 1, for exports that place the
    // lines themselves: the wrapped lines, the text rectangle inside the frame and gaps (report
    // pixels, as DeviceBoxAt(1, 1, 0, 0) places the object) and the distance between lines.
    struct LaidOutText {
        QStringList Lines;
        QRectF Area;
        double LinePitch = 0;
    };
    LaidOutText LayOutText() const;
    // The lines as the page shows them: [TotalPages#] and [CopyName#], known only once the
    // page is drawn or exported, put in when the memo takes expressions.
    QStringList PrintedLines() const;

protected:
    // An expression's text with its " #F" format suffix, evaluated and formatted.
    QString EvaluateAndFormat(const QString& text);
    // A memo that sizes itself leaves its width out of the difference list.
    bool DiffOmitsWidth() const override { return AutoWidth; }

private:
    // The layout set up for this memo's font, options and gaps.
    void setUpLayout(TbwkDrawText& layout) const;
    double verticalExtra() const;
    double horizontalExtra() const;
    // Rules across the box every step device pixels down, where the canvas can show them.
    void drawUnderlines(double step, double scaleY);

    TbwkFormat displayFormat_;
    TbwkHighlight highlight_;
    Ref<TbwkComponent> flowTo_;
    int rotation_ = 0;
    QStringList savedMemo_;
    // The text as GetDiff last wrote it, and the lines it was made of.
    QStringList diffTextLines_;
    QByteArray diffText_;
    QRect textArea_;
    // The lines of a split memo still to print: pendingLines_ from pendingLine_ on. Each part
    // lays out only what it shows and moves pendingLine_ on, so splitting costs time in
    // proportion to the text.
    QStringList pendingLines_;
    qsizetype pendingLine_ = 0;
};

class TbwkMemoView : public TbwkCustomMemoView {
    BW_DECLARE_CLASS

public:
    using TbwkCustomMemoView::TbwkCustomMemoView;
    QString GetDescription() const override;
};

// The system-text tool's memo: the same object with fewer published properties.
class TbwkSysMemoView : public TbwkCustomMemoView {
    BW_DECLARE_CLASS

public:
    using TbwkCustomMemoView::TbwkCustomMemoView;
    QString GetDescription() const override;
};

// The one layout object the memos share (every use under TbwkDrawText::Mutex).
TbwkDrawText& SharedTextLayout();

} // namespace bw::report
