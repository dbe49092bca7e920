#pragma once

#include "platform/LayoutFont.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace bw::platform {
class Canvas;
}

namespace bw::report {

class TbwkFont;

enum TbwkHAlign : int { haLeft, haRight, haCenter, haBlock };
enum TbwkVAlign : int { vaTop, vaBottom, vaCenter };

// Lays out and draws the text of text objects. Text is measured at 600 pixels per inch with
// unhinted glyph advances, so the line breaks, heights and widths are the same on screen at
// every zoom, in PDF files and on printers; drawing then places every glyph at its measured
// position scaled to the target, so each line keeps its measured length (Wysiwyg) on every
// device.
//
// A small tag subset formats runs when tags are on: <b>, <i>, <u>, <strike>, <sub>, <sup>,
// <nowrap>, <font color=...> and their closing forms; any other tag of three characters between
// the brackets disappears, longer unknown ones stay as typed.
//
// Lines wrap at blanks (a non-breaking space never breaks); a word wider than the box breaks
// where the width runs out, which is also how Chinese text without blanks breaks: at a
// character boundary, never inside a surrogate pair or before a combining mark.
//
// Calling order: Lock (TbwkDrawText::Mutex), UseFont, UseOptions, UseGaps, UseGeometry, one of
// the loads (LoadText, LoadFittingText, MeasureText, LoadVisibleText), then the measures,
// TakeOverflow or Render as each load's comment allows.
class TbwkDrawText {
public:
    // Every use of any layout object happens under this one lock (recursive: a layout used
    // while another is measured on the same thread does not wait for itself).
    static QRecursiveMutex& Mutex();

    static constexpr double kLayoutPPI = 600;
    static constexpr double kUnitPPI = 96;
    static constexpr double k = kLayoutPPI / kUnitPPI; // layout pixels per report unit

    // Line flags of WrappedLineFlags.
    enum LineFlag : int { FirstOfParagraph = 1, LastOfParagraph = 2 };

    void UseFont(const TbwkFont& font);
    void UseOptions(bool wordWrap, bool allowTags, int rotation, bool wysiwyg, bool clipped,
                    bool wordBreak, bool rtlReading);
    void UseGaps(double lineSpacing, double charSpacing, double paragraphGap);
    // bounds in report units at scale 1; deviceRect the same box on the target device (also the
    // clip); printScale the printer's scale factor; scaleX/scaleY the zoom on screen.
    void UseGeometry(const QRectF& bounds, const QRect& deviceRect, double printScale,
                     double scaleX, double scaleY);
    void LoadText(const QStringList& lines);
    // Lays out lines[first...] until the laid-out lines are one more than the bounds' height
    // holds (or the lines run out), which is all TakeOverflow needs to cut a part; returns the
    // index of the first line not laid out. The cost follows what one part shows, not the text.
    qsizetype LoadFittingText(const QStringList& lines, qsizetype first);
    // Counts the wrapped lines without keeping them, for TextHeight alone: a long text costs
    // no memory for its lines and formats. WrappedLines is empty afterwards.
    void MeasureText(const QStringList& lines);
    // For drawing an unrotated, clipped text: lays out what shows in the bounds' height with
    // the alignment (the whole text when it fits) and only counts the lines around it, so a
    // long text costs what a box of it shows. Render then draws what LoadText's layout would.
    void LoadVisibleText(const QStringList& lines, TbwkVAlign vAlign);
    void MarkParagraphEnds(bool firstParaBreak, bool lastParaBreak);

    const QStringList& WrappedLines() const { return wrapped_; }
    int WrappedLineFlags(int line) const { return lineFlags_.value(line); }
    // The source text as loaded (tags included), lines joined by CR LF.
    const QString& SourceText() const { return sourceText_; }
    // The face that was asked for and is not installed (the pinned CJK face stood in).
    const QString& MissingFace() const { return font_.missingFace(); }

    double LinePitch() const;
    // The whole text's height and widest line: after LoadText, and the height after
    // MeasureText and LoadVisibleText too.
    double TextHeight() const;
    double TextWidth() const;
    double SpareHeight() const;

    // Cuts the lines that do not fit the bounds' height: returns the text that goes on (with
    // tags that keep its first character's colour and style) and whether the cut falls inside a
    // paragraph. Nothing when everything fits.
    struct Overflow {
        QString text;
        bool lastParaBreak = false;
    };
    Overflow TakeOverflow();
    QString FittingText() const { return sourceText_; }

    void Render(bw::platform::Canvas& canvas, TbwkHAlign hAlign, TbwkVAlign vAlign);

    // The formatting of one character of a wrapped line.
    struct CharFormat {
        int sourcePos = 0; // 1-based in the source text, counting removed tags and line ends
        int pointSize = 0;
        int subShift = 0;
        int style = 0;
        QColor color;
        bool noWrap = false;
        bool sameAsPrevious = false;
        bool sameFormat(const CharFormat& other) const {
            return pointSize == other.pointSize && subShift == other.subShift &&
                   style == other.style && color == other.color && noWrap == other.noWrap;
        }
    };
    const QList<CharFormat>& LineFormats(int line) const { return formats_[size_t(line)]; }

private:
    struct TagState {
        int sourcePos = 1, pointSize = 0, subShift = 0, style = 0;
        QColor color;
        bool noWrap = false;
        CharFormat previous;
        bool havePrevious = false;
    };
    // The steps of Render: place the block, then each line, then hand its runs to the canvas.
    struct Placement;
    struct PlacedLine;
    // Pieces of text gathered while font and colour stay the same, then drawn together.
    class GlyphBatches {
    public:
        explicit GlyphBatches(bw::platform::Canvas& canvas) : canvas_(canvas) {}
        void add(const bw::platform::LayoutFont& font, const QColor& color, QStringView text,
                 const qreal* x, qreal baseline);
        void flush();

    private:
        bw::platform::Canvas& canvas_;
        std::optional<bw::platform::GlyphBatch> batch_;
    };
    Placement placeBlock(const bw::platform::Canvas& canvas, TbwkHAlign hAlign,
                         TbwkVAlign vAlign) const;
    void placeLine(int line, const Placement& place, TbwkHAlign hAlign, PlacedLine& placed) const;
    void addLineRuns(int line, const Placement& place, const PlacedLine& placed, double top,
                     bw::platform::Canvas& canvas, GlyphBatches& batches) const;

    // The line with tags removed, and one format per remaining character.
    QString parseTags(const QString& line, QList<CharFormat>& formats);
    // Adds the wrapped lines of one source line; false when a full load stopped it early.
    bool breakLine(const QString& line, int width, int charSpacing, int firstWidth);
    // What a load keeps of the wrapped lines: those from keepFrom on, or only their count.
    enum class Keep { Lines, Count };
    void loadLines(const QStringList& lines, qsizetype first, Keep keep, qsizetype keepFrom,
                   qsizetype stopAfter);
    // Adds text[start, start + length) as a wrapped line (counts it when only counting).
    void addWrapped(const QString& text, const QList<CharFormat>& formats, qsizetype start,
                    qsizetype length);
    bool full() const { return lineCount_ > stopAfter_; }
    // How many lines of the line pitch the bounds' height holds.
    qsizetype fittingLines() const;
    double layoutLineWidth(int line) const;
    double layoutFontHeight() const { return layoutPixelSize_; }
    bw::platform::LayoutFont fontFor(const CharFormat& format, double pixelsPerPoint) const;

    bw::platform::LayoutFont font_;
    QString fontName_;
    int fontPoints_ = 10;
    int baseStyle_ = 0;
    QColor baseColor_;
    double layoutPixelSize_ = 83;

    bool wordWrap_ = true, tagsOn_ = false, wysiwyg_ = true, clipped_ = true;
    bool wordBreak_ = false, rtlReading_ = false;
    int rotation_ = 0;
    double lineSpacing_ = 0, charSpacing_ = 0, paragraphGap_ = 0;
    QRectF bounds_;
    QRect deviceRect_;
    double printScale_ = 1, scaleX_ = 1, scaleY_ = 1;

    QString sourceText_;
    QStringList wrapped_;
    QList<int> lineFlags_;
    qsizetype lineCount_ = 0; // wrapped lines, kept or counted
    qsizetype firstKept_ = 0; // the wrapped line wrapped_[0] is
    qsizetype stopAfter_ = 0; // a load stops once it has more wrapped lines than this
    bool complete_ = true;    // the load reached the end of the text
    Keep keep_ = Keep::Lines;
    std::vector<QList<CharFormat>> formats_;
    qsizetype sourceLineGroups_ = 0;
    TagState tags_;
    mutable std::vector<qreal> scratch_;
};

} // namespace bw::report
