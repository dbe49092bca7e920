/*
 * Lays out a report text and draws it on a canvas. Callers set the font, options, gaps and
 * geometry through the Use… calls, then load lines with LoadText, LoadFittingText, LoadVisibleText
 * or MeasureText. Loading parses inline tags into a format per character and breaks each source
 * line at blanks into wrapped lines with paragraph flags. The measures, TakeOverflow and Render
 * all read the lines and counts that the last load left. Render places the block, turned and
 * aligned, and draws runs of equal format, collected into glyph batches across lines.
 */
#include "report/views/TbwkDrawText.h"

#include "core/Numbers.h"
#include "platform/Canvas.h"
#include "report/model/TbwkFont.h"
#include "report/views/DeviceGeometry.h"

#include <QScopeGuard>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace bw::report {

namespace {

int roundedInt(double value) {
    // Halfway values go to the even integer: 2.5 gives 2 and 3.5 gives 4.
    return int(bw::numbers::roundHalfEven(value));
}

// The platform's colour names a <font color=Name> tag may use.
QColor namedColor(const QString& name) {
    struct Named {
        const char* name;
        QRgb rgb;
    };
    static const Named colors[] = {
        {"BLACK", 0x000000},      {"MAROON", 0x800000},  {"GREEN", 0x008000},
        {"OLIVE", 0x808000},      {"NAVY", 0x000080},    {"PURPLE", 0x800080},
        {"TEAL", 0x008080},       {"GRAY", 0x808080},    {"SILVER", 0xC0C0C0},
        {"RED", 0xFF0000},        {"LIME", 0x00FF00},    {"YELLOW", 0xFFFF00},
        {"BLUE", 0x0000FF},       {"FUCHSIA", 0xFF00FF}, {"AQUA", 0x00FFFF},
        {"WHITE", 0xFFFFFF},      {"LTGRAY", 0xC0C0C0},  {"DKGRAY", 0x808080},
        {"MONEYGREEN", 0xC0DCC0}, {"SKYBLUE", 0xA6CAF0}, {"CREAM", 0xFFFBF0},
        {"MEDGRAY", 0xA0A0A4},
    };
    for (const Named& c : colors)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(c.rgb);
    return QColor();
}

// The colour a <font color=V> tag names: "#RRGGBB" in double quotes, or a colour name.
QColor tagColor(QString value) {
    value = value.trimmed();
    // Nine characters in all: a quote, '#', six hex digits and a quote. "#FF8000" in quotes gives
    // FF8000; a digit that is not hex gives an invalid colour.
    if (value.size() == 9 && value.startsWith(QLatin1String("\"#")) && value.endsWith(u'"')) {
        bool ok = false;
        const uint rgb = value.mid(2, 6).toUInt(&ok, 16);
        return ok ? QColor::fromRgb(QRgb(rgb)) : QColor();
    }
    return namedColor(value);
}

// A character that must stay with the one before it: the second half of a surrogate pair or
// a combining mark.
bool continuesCharacter(QChar c) {
    return c.isLowSurrogate() || c.isMark();
}

} // namespace

QRecursiveMutex& TbwkDrawText::Mutex() {
    // One mutex serves every instance; because it is recursive, a thread that already holds it can
    // lock it again.
    static QRecursiveMutex mutex;
    return mutex;
}

void TbwkDrawText::UseFont(const TbwkFont& font) {
    fontName_ = font.Name();
    // Sizes below 1 point are taken as 1, so layout sizes and tag sizes are never zero.
    fontPoints_ = std::max(font.Size(), 1);
    baseStyle_ = font.Style();
    baseColor_ = ReportColor(font.Color());
    layoutPixelSize_ = roundedInt(fontPoints_ * kLayoutPPI / 72);
    font_ = bw::platform::LayoutFont(fontName_, baseStyle_, layoutPixelSize_);
}

void TbwkDrawText::UseOptions(bool wordWrap, bool allowTags, int rotation, bool wysiwyg,
                              bool clipped, bool wordBreak, bool rtlReading) {
    wordWrap_ = wordWrap;
    tagsOn_ = allowTags;
    // The angle is normalised to 0..359, so -90 becomes 270.
    rotation_ = ((rotation % 360) + 360) % 360;
    wysiwyg_ = wysiwyg;
    clipped_ = clipped;
    wordBreak_ = wordBreak;
    rtlReading_ = rtlReading;
}

void TbwkDrawText::UseGaps(double lineSpacing, double charSpacing, double paragraphGap) {
    lineSpacing_ = lineSpacing;
    charSpacing_ = charSpacing;
    paragraphGap_ = paragraphGap;
}

void TbwkDrawText::UseGeometry(const QRectF& bounds, const QRect& deviceRect, double printScale,
                               double scaleX, double scaleY) {
    bounds_ = bounds;
    deviceRect_ = deviceRect;
    printScale_ = printScale;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

// ---- tags and breaking -------------------------------------------------------------------

QString TbwkDrawText::parseTags(const QString& line, QList<CharFormat>& formats) {
    // Tag state lives in tags_ and is reset only by loadLines, so a tag left open at the end of
    // one source line still applies on the next. sourcePos counts every source character, tags
    // included, which is what lets TakeOverflow cut the source text.
    QString out;
    out.reserve(line.size());
    formats.reserve(line.size());
    const QString upper = tagsOn_ ? line.toUpper() : QString();
    auto tagAt = [&](qsizetype i, QLatin1StringView name) {
        return QStringView(upper).mid(i).startsWith(name);
    };
    qsizetype i = 0;
    while (i < line.size()) {
        if (tagsOn_ && line.at(i) == u'<') {
            qsizetype length = 0;
            const QChar next = i + 1 < line.size() ? upper.at(i + 1) : QChar();
            const bool closing = next == u'/';
            const qsizetype name = i + (closing ? 2 : 1);
            const QChar letter = name < line.size() ? upper.at(name) : QChar();
            // Style bits: 1 is bold, 2 italic, 4 underline and 8 strike, the same bits
            // TakeOverflow writes back as tags.
            const int styleBit = letter == u'B' ? 1 : letter == u'I' ? 2 : letter == u'U' ? 4 : 0;
            // "<b>" is three characters long and "</i>" four. The '>' must follow the letter
            // directly, so "<br>" does not count as bold.
            if (styleBit && name + 1 < line.size() && line.at(name + 1) == u'>') {
                tags_.style = closing ? tags_.style & ~styleBit : tags_.style | styleBit;
                length = name + 2 - i;
            } else if (tagAt(name, QLatin1StringView("STRIKE>"))) {
                tags_.style = closing ? tags_.style & ~8 : tags_.style | 8;
                length = name + 7 - i;
            } else if (tagAt(name, QLatin1StringView("SUB>")) ||
                       tagAt(name, QLatin1StringView("SUP>"))) {
                // The third letter tells SUB from SUP. Either tag shrinks the size to points / 1.5
                // (12 gives 8), and either closing tag restores the full size.
                const bool sub = upper.at(name + 2) == u'B';
                tags_.pointSize = closing ? fontPoints_ : roundedInt(fontPoints_ / 1.5);
                tags_.subShift = !closing && sub ? 1 : 0;
                length = name + 4 - i;
            } else if (tagAt(name, QLatin1StringView("NOWRAP>"))) {
                tags_.noWrap = !closing;
                length = name + 7 - i;
            } else if (closing && tagAt(name, QLatin1StringView("FONT>"))) {
                tags_.color = baseColor_;
                length = name + 5 - i;
            } else if (!closing && tagAt(name, QLatin1StringView("FONT COLOR"))) {
                const qsizetype end = line.indexOf(u'>', name);
                // Without a closing '>', no length is set and the '<' is kept as text. A colour
                // that does not parse still has its tag consumed, but the colour in force stays.
                if (end > 0) {
                    QString value = line.mid(name + 10, end - name - 10).trimmed();
                    if (value.startsWith(u'='))
                        value = value.mid(1);
                    if (const QColor color = tagColor(value); color.isValid())
                        tags_.color = color;
                    length = end + 1 - i;
                }
            } else if (i + 4 < line.size() && line.at(i + 4) == u'>' &&
                       !QStringView(line).mid(i + 1, 3).contains(u'>')) {
                length = 5; // an unknown tag of three characters goes without effect
            }
            // With no tag recognised, length stays 0 and the '<' falls through as an ordinary
            // character.
            if (length > 0) {
                tags_.sourcePos += int(length);
                i += length;
                continue;
            }
        }
        CharFormat format;
        format.sourcePos = tags_.sourcePos;
        format.pointSize = tags_.pointSize;
        format.subShift = tags_.subShift;
        format.style = tags_.style;
        format.color = tags_.color;
        format.noWrap = tags_.noWrap;
        // sameAsPrevious ties a character into the run before it; measuring and drawing go run by
        // run, each run with one font.
        format.sameAsPrevious = tags_.havePrevious && format.sameFormat(tags_.previous);
        tags_.previous = format;
        tags_.havePrevious = true;
        formats << format;
        out += line.at(i);
        ++tags_.sourcePos;
        ++i;
    }
    // A line made only of tags still yields one line: a space carrying the last format seen.
    if (out.isEmpty()) {
        CharFormat format = tags_.previous;
        format.sourcePos = tags_.sourcePos;
        format.sameAsPrevious = tags_.havePrevious;
        formats << format;
        out = QStringLiteral(" ");
    }
    return out;
}

bw::platform::LayoutFont TbwkDrawText::fontFor(const CharFormat& format,
                                               double pixelsPerPoint) const {
    // Most runs are in the text's own style: its font only changes size.
    if (format.style == font_.styleBits())
        return font_.atSize(format.pointSize * pixelsPerPoint);
    return bw::platform::LayoutFont(fontName_, format.style, format.pointSize * pixelsPerPoint);
}

void TbwkDrawText::addWrapped(const QString& text, const QList<CharFormat>& formats,
                              qsizetype start, qsizetype length) {
    // Every wrapped line counts, kept or not, so lineCount_ stays the total, while wrapped_ starts
    // at line firstKept_. Keep::Count keeps no lines at all.
    ++lineCount_;
    if (keep_ == Keep::Count || lineCount_ <= firstKept_)
        return;
    const bool whole = start == 0 && length == text.size();
    wrapped_ << (whole ? text : text.mid(start, length));
    lineFlags_ << 0;
    formats_.push_back(whole ? formats : formats.mid(start, length));
}

bool TbwkDrawText::breakLine(const QString& line, int width, int charSpacing, int firstWidth) {
    QList<CharFormat> formats;
    const QString text = parseTags(line, formats);
    const qsizetype n = text.size();
    // A single character, or a text that does not wrap, becomes one line without measuring.
    if (n <= 1 || !wordWrap_) {
        addWrapped(text, formats, 0, n);
        return true;
    }
    // Cumulative widths at the layout resolution, run by run with each run's style.
    scratch_.assign(size_t(n), 0);
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start + 1;
        while (end < n && formats[end].sameAsPrevious)
            ++end;
        // Sub- and superscript runs are measured at full size and then divided by 1.5, to match
        // the size their tags set.
        const bool reduced = formats[start].pointSize != fontPoints_;
        const bw::platform::LayoutFont runFont =
            formats[start].style == baseStyle_
                ? font_
                : bw::platform::LayoutFont(fontName_, formats[start].style, layoutPixelSize_);
        runFont.advances(QStringView(text).mid(start, end - start), scratch_.data() + start);
        for (qsizetype i = start; i < end; ++i)
            scratch_[size_t(i)] =
                (reduced ? scratch_[size_t(i)] / 1.5 : scratch_[size_t(i)]) + charSpacing;
        start = end;
    }
    // After this sum, scratch_[i] is the right edge of character i, spacing included.
    for (qsizetype i = 1; i < n; ++i)
        scratch_[size_t(i)] += scratch_[size_t(i - 1)];
    // The first line has less room than later ones: the width less the paragraph gap.
    if (scratch_[size_t(n - 1)] < firstWidth) {
        addWrapped(text, formats, 0, n);
        return true;
    }
    qreal offset = 0;
    qreal limit = firstWidth;
    qsizetype start = 0, lastBlank = -1;
    // Example with characters 10 wide each and a limit of 35: in "ab cd", 'c' ends at 40. The
    // break falls at the blank, giving "ab"; the offset becomes 30, and "cd" fits on the next
    // line.
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) == u' ' && !formats[i].noWrap)
            lastBlank = i;
        if (scratch_[size_t(i)] - offset <= limit)
            continue;
        qsizetype end, next;
        // A blank exactly at the line's start is not a break point, so a line never comes out
        // empty.
        if (lastBlank > start) {
            end = lastBlank; // the blank at the break is dropped
            next = lastBlank + 1;
        } else if (i == start) {
            end = next = i + 1; // wider than the box alone: a line of its own
            while (end < n && continuesCharacter(text.at(end)))
                end = next = end + 1;
        } else {
            // Cut before the overflowing character, never inside one.
            end = i;
            while (end > start && continuesCharacter(text.at(end)))
                --end;
            if (end == start) {
                end = i + 1;
                while (end < n && continuesCharacter(text.at(end)))
                    ++end;
            }
            next = end;
        }
        addWrapped(text, formats, start, end - start);
        // Returning false keeps loadLines from marking this source line as the end of a paragraph.
        if (full())
            return false; // the rest of this line is not needed
        offset = next > 0 ? scratch_[size_t(next - 1)] : 0;
        limit = width;
        start = next;
        lastBlank = -1;
        // i is set just before next, so the loop's increment resumes the scan at next.
        i = next - 1;
    }
    if (start < n)
        addWrapped(text, formats, start, n - start);
    return true;
}

void TbwkDrawText::LoadText(const QStringList& lines) {
    // Keeps every wrapped line of every source line, with no limit on their number.
    loadLines(lines, 0, Keep::Lines, 0, std::numeric_limits<qsizetype>::max());
}

qsizetype TbwkDrawText::LoadFittingText(const QStringList& lines, qsizetype first) {
    // Starts at source line first and keeps as many wrapped lines as fit. The value returned is
    // the index of the next source line; a line that was cut short also counts as taken.
    loadLines(lines, first, Keep::Lines, 0, fittingLines());
    return first + sourceLineGroups_;
}

void TbwkDrawText::MeasureText(const QStringList& lines) {
    // Counts the wrapped lines without keeping any, so that TextHeight can be had cheaply.
    loadLines(lines, 0, Keep::Count, 0, std::numeric_limits<qsizetype>::max());
}

void TbwkDrawText::LoadVisibleText(const QStringList& lines, TbwkVAlign vAlign) {
    Q_ASSERT(rotation_ == 0 && clipped_);
    const qsizetype fit = fittingLines();
    loadLines(lines, 0, Keep::Lines, 0, fit);
    if (complete_ || vAlign == vaTop)
        return; // all of it fits, or the lines past the box's bottom do not show
    MeasureText(lines);
    const qsizetype total = lineCount_;
    // The lines the alignment brings into the box, and a margin on either side for the
    // rounding of the box on the device.
    const double pitch = LinePitch();
    const double free = bounds_.height() - pitch * double(total);
    const double top = vAlign == vaBottom ? free : free / 2;
    const qsizetype firstShown = qsizetype(std::floor(-top / pitch));
    const qsizetype margin = 2;
    const qsizetype from = std::clamp<qsizetype>(firstShown - margin, 0, total);
    loadLines(lines, 0, Keep::Lines, from, std::min(total, firstShown + fit + margin));
    // The total is put back so that placeBlock aligns the kept lines as part of the whole text.
    lineCount_ = total;
}

void TbwkDrawText::loadLines(const QStringList& lines, qsizetype first, Keep keep,
                             qsizetype keepFrom, qsizetype stopAfter) {
    Q_ASSERT(first >= 0 && first <= lines.size());
    keep_ = keep;
    firstKept_ = keepFrom;
    stopAfter_ = stopAfter;
    lineCount_ = 0;
    sourceText_.clear();
    wrapped_.clear();
    lineFlags_.clear();
    formats_.clear();
    // Each load starts its tag state afresh from the base font, style and colour.
    tags_ = TagState();
    tags_.pointSize = fontPoints_;
    tags_.style = baseStyle_;
    tags_.color = baseColor_;
    tags_.previous.pointSize = fontPoints_;
    tags_.previous.style = baseStyle_;
    tags_.previous.color = baseColor_;
    tags_.havePrevious = true; // the first character compares with the defaults
    // Angles from 90 to 179 and from 270 to 359 wrap against the box's height, not its width.
    const bool sideways = (rotation_ >= 90 && rotation_ < 180) || rotation_ >= 270;
    const double wrapWidth = sideways ? bounds_.height() : bounds_.width();
    qsizetype index = first;
    for (; index < lines.size() && !full(); ++index) {
        const QString& source = lines.at(index);
        // An empty source line becomes a space, so it still takes up a line's height.
        const QString line = source.isEmpty() ? QStringLiteral(" ") : source;
        if (keep_ == Keep::Lines)
            sourceText_ += line + QStringLiteral("\r\n");
        const qsizetype firstWrapped = lineCount_;
        const bool wholeLine =
            breakLine(line, roundedInt(wrapWidth * k), roundedInt(charSpacing_ * k),
                      roundedInt((wrapWidth - paragraphGap_) * k));
        const qsizetype lastWrapped = lineCount_ - 1;
        const auto kept = [&](qsizetype wrappedLine) {
            // Maps a wrapped line's number to its slot in lineFlags_, which starts at firstKept_.
            return wrappedLine >= firstKept_ && wrappedLine - firstKept_ < lineFlags_.size();
        };
        if (lastWrapped >= firstWrapped) {
            if (kept(firstWrapped))
                lineFlags_[firstWrapped - firstKept_] |= FirstOfParagraph;
            // A source line that breakLine stopped part way does not end its paragraph.
            if (wholeLine && kept(lastWrapped))
                lineFlags_[lastWrapped - firstKept_] |= LastOfParagraph;
        }
        tags_.sourcePos += 2;
    }
    sourceLineGroups_ = index - first;
    // complete_ is true only when every source line was taken without the lines filling up.
    complete_ = index == lines.size() && !full();
}

void TbwkDrawText::MarkParagraphEnds(bool firstParaBreak, bool lastParaBreak) {
    if (lineFlags_.isEmpty())
        return;
    // firstParaBreak clears the first line's flag (no indent), and only when the first line is the
    // text's first. lastParaBreak clears the last line's flag (it stays justified), and only when
    // the text is complete.
    if (firstParaBreak && firstKept_ == 0)
        lineFlags_.first() &= ~FirstOfParagraph;
    if (lastParaBreak && complete_)
        lineFlags_.last() &= ~LastOfParagraph;
}

// ---- measures ----------------------------------------------------------------------------

double TbwkDrawText::LinePitch() const {
    return layoutFontHeight() / k + lineSpacing_;
}

double TbwkDrawText::TextHeight() const {
    if (lineCount_ == 0)
        return 0;
    double height = LinePitch() * double(lineCount_);
    // Negative spacing is not taken off after the last line: 3 lines at pitch 18 with spacing -2
    // give 54 + 2 = 56.
    if (lineSpacing_ < 0)
        height -= lineSpacing_;
    return height;
}

double TbwkDrawText::layoutLineWidth(int line) const {
    const QString& text = wrapped_.at(line);
    const QList<CharFormat>& formats = formats_[size_t(line)];
    std::vector<qreal> widths(size_t(text.size()), 0);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start + 1;
        while (end < text.size() && formats[end].sameAsPrevious)
            ++end;
        fontFor(formats[start], kLayoutPPI / 72)
            .advances(QStringView(text).mid(start, end - start), widths.data() + start);
        start = end;
    }
    double total = 0;
    for (qreal w : widths)
        total += w;
    return total;
}

double TbwkDrawText::TextWidth() const {
    Q_ASSERT(keep_ == Keep::Lines && firstKept_ == 0);
    double widest = 0;
    for (int i = 0; i < wrapped_.size(); ++i) {
        // Each character adds its spacing, rounded, and a paragraph's first line adds the gap,
        // matching what breakLine allowed for.
        double width = layoutLineWidth(i) + roundedInt(wrapped_.at(i).size() * charSpacing_ * k);
        if (lineFlags_.at(i) & FirstOfParagraph)
            width += roundedInt(paragraphGap_ * k);
        widest = std::max(widest, width);
    }
    return widest / k;
}

double TbwkDrawText::SpareHeight() const {
    // A pixel is added to the height as tolerance: height 99 with pitch 30 fits 3 lines, leaving
    // 10. An exact fit returns 0.0001, unlike the 0 returned when no line fits or the pitch is 0
    // or less.
    const double height = bounds_.height() + 1;
    const double pitch = LinePitch();
    if (pitch <= 0)
        return 0;
    const int lines = int(std::trunc(height / pitch + 1e-9));
    if (lines == 0)
        return 0;
    const double spare = height - lines * pitch;
    return std::fabs(spare) < 1e-9 ? 0.0001 : spare;
}

qsizetype TbwkDrawText::fittingLines() const {
    const double pitch = LinePitch();
    if (pitch <= 0)
        return std::numeric_limits<qsizetype>::max();
    // Height 59 with pitch 20 fits trunc(60 / 20) = 3 lines. A count past int range is treated as
    // unlimited.
    const double lines = std::max(0.0, std::trunc((bounds_.height() + 1) / pitch));
    return lines >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<qsizetype>::max()
                                                            : qsizetype(lines);
}

TbwkDrawText::Overflow TbwkDrawText::TakeOverflow() {
    Q_ASSERT(keep_ == Keep::Lines && firstKept_ == 0);
    Overflow result;
    const qsizetype n = wrapped_.size();
    const qsizetype fit = std::min(n, fittingLines());
    if (fit >= n)
        return result;
    const CharFormat first = formats_[size_t(fit)].first();
    // lastParaBreak is set when the last kept line does not end its paragraph, that is, when the
    // paragraph carries on into the overflow.
    result.lastParaBreak = fit > 0 && !(lineFlags_.at(fit - 1) & LastOfParagraph);
    const bool lastEndsWithHyphen = fit > 0 && wrapped_.at(fit - 1).endsWith(u'-');
    wrapped_.erase(wrapped_.begin() + fit, wrapped_.end());
    lineCount_ = fit;
    lineFlags_.erase(lineFlags_.begin() + fit, lineFlags_.end());
    formats_.erase(formats_.begin() + fit, formats_.end());
    // The cut lies one source character before the first overflowing character, held inside
    // sourceText_. In mid-paragraph the blank at that point is then dropped from the overflow.
    const qsizetype cut = std::clamp<qsizetype>(first.sourcePos - 1, 0, sourceText_.size());
    result.text = sourceText_.mid(cut);
    if (result.lastParaBreak && result.text.startsWith(u' '))
        result.text.remove(0, 1);
    sourceText_.truncate(cut);
    // With word break on, a kept line ending in '-' gets the hyphen restored at the end of the
    // kept text.
    if (wordBreak_ && lastEndsWithHyphen)
        sourceText_ += u'-';
    if (tagsOn_) {
        // The overflow is opened with the colour and styles in force at the cut, so it keeps its
        // look when it is parsed again: 0xff8000 gives <font color="#FF8000">, with the tag name
        // set back to lowercase after toUpper.
        QString prefix = QStringLiteral("<font color=\"#%1\">")
                             .arg(first.color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                             .toUpper()
                             .replace(QLatin1String("<FONT COLOR="), QLatin1String("<font color="));
        if (first.style & 4)
            prefix += QStringLiteral("<u>");
        if (first.style & 2)
            prefix += QStringLiteral("<i>");
        if (first.style & 1)
            prefix += QStringLiteral("<b>");
        result.text.prepend(prefix);
    }
    return result;
}

// ---- drawing -----------------------------------------------------------------------------

// Where the block of lines lies on the device: the scale, the start corner of the first line's
// box (lines run along the rotated x axis and stack along the rotated y axis), the room along
// and across the lines, and the first line's top after vertical alignment.
struct TbwkDrawText::Placement {
    double sx = 1, sy = 1;     // device pixels per report unit
    double pixelsPerPoint = 1; // device pixels per point of a font
    double pitch = 0;          // device pixels from one line to the next
    QPointF origin;
    double length = 0, depth = 0;
    double top = 0;
};

// One wrapped line measured and aligned on the device: where each character starts (from the
// start of the line's room), the layout advances it was measured with, and its length.
struct TbwkDrawText::PlacedLine {
    std::vector<qreal> layoutAdvances;
    std::vector<qreal> x;
    double toTarget = 1; // device pixels per layout advance
    double width = 0;
    double shift = 0; // the aligned start of the line
};

TbwkDrawText::Placement TbwkDrawText::placeBlock(const bw::platform::Canvas& canvas,
                                                 TbwkHAlign hAlign, TbwkVAlign vAlign) const {
    Placement place;
    place.sx = scaleX_;
    place.sy = scaleY_;
    // A printer takes its scale from its own DPI and printScale_, not from the view scales.
    if (canvas.isPrinter()) {
        place.sx = canvas.dpiX() / kUnitPPI * printScale_;
        place.sy = canvas.dpiY() / kUnitPPI * printScale_;
    }
    place.pixelsPerPoint = place.sy * kUnitPPI / 72;
    const int n = int(wrapped_.size());
    place.pitch = (layoutFontHeight() / k + lineSpacing_) * place.sy;

    const QRectF box(deviceRect_);
    const bool sideways = rotation_ == 90 || rotation_ == 270;
    place.length = sideways ? box.height() : box.width();
    place.depth = sideways ? box.width() : box.height();
    place.origin = box.topLeft();
    // For quarter turns the start corner is the one the first line starts from: at 90° lines run
    // upward from the bottom-left corner.
    if (rotation_ == 90)
        place.origin = box.bottomLeft();
    else if (rotation_ == 180)
        place.origin = box.bottomRight();
    else if (rotation_ == 270)
        place.origin = box.topRight();
    else if (rotation_ % 90 != 0) {
        // A slanted block: its baseline is as long as the rectangle allows, across and down,
        // beside the block's height, so the whole turned block lies inside the rectangle (a
        // length from the width alone pushes a block in a wide, low rectangle out below it).
        // What room is left over places the block as the alignment asks.
        const double angle = qDegreesToRadians(double(rotation_));
        const double c = std::cos(angle), si = std::sin(angle);
        const double blockHeight = place.pitch * n;
        // Example at 30° in a 200×100 box with a block 20 high: across is (200 − 10) / 0.866 ≈ 219
        // and down is (100 − 17.3) / 0.5 ≈ 165, so the baseline is 165 long.
        const double across = (box.width() - std::fabs(si) * blockHeight) / std::fabs(c);
        const double down = (box.height() - std::fabs(c) * blockHeight) / std::fabs(si);
        place.length = std::max(0.0, std::min(across, down));
        place.depth = blockHeight;
        // Corners of the block with its start at the origin: baseline along (c, -si), lines
        // going down along (si, c).
        const QPointF along(place.length * c, -place.length * si),
            lines(blockHeight * si, blockHeight * c);
        const QPointF corners[] = {QPointF(0, 0), along, lines, along + lines};
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (const QPointF& p : corners) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
        const double spareX = std::max(0.0, box.width() - (maxX - minX));
        const double spareY = std::max(0.0, box.height() - (maxY - minY));
        const QPointF aligned(hAlign == haRight    ? spareX
                              : hAlign == haCenter ? spareX / 2
                                                   : 0,
                              vAlign == vaBottom   ? spareY
                              : vAlign == vaCenter ? spareY / 2
                                                   : 0);
        // The origin moves so that the turned block's lowest corner sits at the box's top-left
        // corner, plus the share of spare room the alignment gives.
        place.origin = box.topLeft() - QPointF(minX, minY) + aligned;
    }
    // A text laid out for what shows keeps only some of its lines: they align as part of all.
    const double free = place.depth - place.pitch * double(lineCount_);
    // free is taken from the total line count and firstKept_ lines are skipped down, so a partial
    // load draws its lines where the full text would have them.
    place.top = (vAlign == vaBottom   ? free
                 : vAlign == vaCenter ? free / 2
                                      : 0) +
                place.pitch * double(firstKept_);
    return place;
}

void TbwkDrawText::placeLine(int line, const Placement& place, TbwkHAlign hAlign,
                             PlacedLine& placed) const {
    const QString& text = wrapped_.at(line);
    const QList<CharFormat>& formats = formats_[size_t(line)];
    const int flags = lineFlags_.at(line);
    const qsizetype count = text.size();
    placed.layoutAdvances.assign(size_t(count), 0);
    for (qsizetype start = 0; start < count;) {
        qsizetype end = start + 1;
        while (end < count && formats[end].sameAsPrevious)
            ++end;
        const bw::platform::LayoutFont measure =
            wysiwyg_ ? fontFor(formats[start], kLayoutPPI / 72)
                     : fontFor(formats[start], place.pixelsPerPoint);
        measure.advances(QStringView(text).mid(start, end - start),
                         placed.layoutAdvances.data() + start);
        start = end;
    }
    // Advances on the target: the layout ones scaled (each line keeps its measured length), or
    // the target font's own without Wysiwyg.
    placed.toTarget = wysiwyg_ ? place.sx / k : 1.0;
    const double spacing = charSpacing_ * place.sx;
    placed.x.assign(size_t(count), 0);
    double lineWidth = 0;
    for (qsizetype i = 0; i < count; ++i) {
        placed.x[size_t(i)] = lineWidth;
        lineWidth += placed.layoutAdvances[size_t(i)] * placed.toTarget + spacing;
    }
    // The spacing after the last character is not part of the width.
    placed.width = lineWidth - spacing;

    const bool firstOfParagraph = flags & FirstOfParagraph;
    // Only left and block alignment indent a paragraph's first line.
    const double indent =
        firstOfParagraph && (hAlign == haLeft || hAlign == haBlock) ? paragraphGap_ * place.sx : 0;
    const double available = place.length - indent;
    TbwkHAlign align = hAlign;
    // A block paragraph's last line is not stretched; it goes to the reading side.
    if (align == haBlock && (flags & LastOfParagraph))
        align = rtlReading_ ? haRight : haLeft;
    placed.shift = indent;
    if (align == haRight)
        placed.shift += available - placed.width;
    else if (align == haCenter)
        placed.shift += (available - placed.width) / 2;
    else if (align == haBlock) {
        const auto isBlank = [](QChar c) { return c == u' ' || c.unicode() == 0xA0; };
        const qsizetype blanks = std::count_if(text.begin(), text.end(), isBlank);
        if (blanks > 0) {
            // The room left over is shared among blanks, regular and non-breaking: with 200
            // available, a width of 170 and 3 blanks, each adds 10, and characters after the
            // second blank move by 20.
            const double extra = (available - placed.width) / double(blanks);
            double added = 0;
            for (qsizetype i = 0; i < count; ++i) {
                placed.x[size_t(i)] += added;
                if (isBlank(text.at(i)))
                    added += extra;
            }
        }
    }
}

void TbwkDrawText::addLineRuns(int line, const Placement& place, const PlacedLine& placed,
                               double top, bw::platform::Canvas& canvas,
                               GlyphBatches& batches) const {
    const QString& text = wrapped_.at(line);
    const QList<CharFormat>& formats = formats_[size_t(line)];
    const qsizetype count = text.size();
    // Runs of one format, each at its own size, top-aligned on the line (a superscript is drawn
    // raised); a subscript moves down.
    std::vector<qreal> positions;
    for (qsizetype start = 0; start < count;) {
        qsizetype end = start + 1;
        while (end < count && formats[end].sameAsPrevious)
            ++end;
        const CharFormat& format = formats[start];
        const bw::platform::LayoutFont runFont = fontFor(format, place.pixelsPerPoint);
        // Each run's baseline is top plus its own ascent, so smaller runs hang from the top of the
        // line, which raises a superscript.
        double baseline = top + runFont.ascent();
        // A subscript drops by its point size times sy, rounded: 8 points at sy 2 lowers it 16
        // pixels.
        if (format.subShift)
            baseline += roundedInt(format.subShift * format.pointSize * place.sy);
        positions.resize(size_t(end - start));
        for (qsizetype i = start; i < end; ++i)
            positions[size_t(i - start)] = placed.shift + placed.x[size_t(i)];
        batches.add(runFont, format.color, QStringView(text).mid(start, end - start),
                    positions.data(), baseline);
        if (canvas.recordsText()) {
            // The recorded run runs from its first character's start to the end of its last
            // character's advance.
            const qreal runWidth = placed.x[size_t(end - 1)] +
                                   placed.layoutAdvances[size_t(end - 1)] * placed.toTarget -
                                   placed.x[size_t(start)];
            const QRectF local(placed.shift + placed.x[size_t(start)], top, runWidth, place.pitch);
            canvas.recordText(text.mid(start, end - start), canvas.transform().mapRect(local));
        }
        start = end;
    }
}

// Runs of one font and colour on successive lines go out together: a PDF then gets one text
// object where it would get one for every line.
void TbwkDrawText::GlyphBatches::add(const bw::platform::LayoutFont& font, const QColor& color,
                                     QStringView text, const qreal* x, qreal baseline) {
    // Only a change of font or colour ends the batch, so runs with the same format on following
    // lines join one batch.
    if (batch_ && !(batch_->font().sameAs(font) && batch_->color() == color))
        flush();
    if (!batch_)
        batch_.emplace(font, color);
    batch_->add(text, x, baseline);
}

void TbwkDrawText::GlyphBatches::flush() {
    if (batch_)
        canvas_.drawGlyphs(*batch_);
    // The batch is emptied even when nothing was drawn, so the next add starts a new one.
    batch_.reset();
}

void TbwkDrawText::Render(bw::platform::Canvas& canvas, TbwkHAlign hAlign, TbwkVAlign vAlign) {
    if (wrapped_.isEmpty())
        return;
    const Placement place = placeBlock(canvas, hAlign, vAlign);

    // A clipped text is clipped only from the first line that reaches outside its rectangle:
    // each clip makes a PDF repeat its graphics state, and most texts fit. Turned text is
    // clipped from the start. The clip is made in the canvas's own transform, which is in
    // force again before the clip goes.
    std::optional<bw::platform::Canvas::ClipScope> clip;
    // Taken before any translation, so that the clip and the final restore both use the caller's
    // transform.
    const QTransform transform = canvas.transform();
    const auto clipToRectangle = [&] {
        const QTransform turned = canvas.transform();
        canvas.setTransform(transform);
        clip.emplace(canvas);
        canvas.intersectClip(deviceRect_);
        canvas.setTransform(turned);
    };
    // Turned text cannot be tested line by line against the upright rectangle, so it is clipped
    // from the start.
    if (clipped_ && rotation_ != 0)
        clipToRectangle();
    const auto restore = qScopeGuard([&] { canvas.setTransform(transform); });
    canvas.translate(place.origin.x(), place.origin.y());
    canvas.rotate(-rotation_);

    GlyphBatches batches(canvas);
    PlacedLine placed;
    double top = place.top;
    for (int line = 0; line < int(wrapped_.size()); ++line, top += place.pitch) {
        placeLine(line, place, hAlign, placed);
        // Ink may reach a little past the advances (italic overhangs): a quarter line of room.
        if (clipped_ && !clip &&
            (top < 0 || top + place.pitch > place.depth || placed.shift < 0 ||
             placed.shift + placed.width + place.pitch / 4 > place.length)) {
            // Flushing first keeps the lines before this one outside the clip that is about to be
            // set.
            batches.flush(); // the lines before fit: they are drawn unclipped
            clipToRectangle();
        }
        addLineRuns(line, place, placed, top, canvas, batches);
    }
    // Whatever is left in the batch is drawn before the transform is restored.
    batches.flush();
}

} // namespace bw::report
