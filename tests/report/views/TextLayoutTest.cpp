// Text layout on the pinned fonts: measures, tags, wrapping (Chinese text too), splitting and
// drawing, the same at every scale.
#include "platform/Canvas.h"
#include "platform/LayoutFont.h"
#include "report/model/TbwkFont.h"
#include "report/views/TbwkDrawText.h"

#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <gtest/gtest.h>
#include <tuple>

using namespace bw::report;

namespace {

// A layout for a box of the given size (report units) with a 10-point Arial font.
struct Layout {
    TbwkDrawText text;
    QMutexLocker<QRecursiveMutex> lock{&TbwkDrawText::Mutex()};
    explicit Layout(double width, double height = 1000, bool tags = true, double scale = 1) {
        TbwkFont font;
        font.SetSize(10);
        text.UseFont(font);
        text.UseOptions(true, tags, 0, true, true, false, false);
        text.UseGaps(0, 0, 0);
        text.UseGeometry(QRectF(0, 0, width, height),
                         QRect(0, 0, int(width * scale), int(height * scale)), 1, scale, scale);
    }
    QStringList load(const QStringList& lines) {
        text.LoadText(lines);
        return text.WrappedLines();
    }
};

// The leftmost and rightmost dark columns of the image in rows [top, bottom).
std::pair<int, int> inkColumns(const QImage& image, int top, int bottom) {
    int left = image.width(), right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace

TEST(TextLayout, PinnedFacesAreInstalledAndAMissingFaceIsNamed) {
    for (const char* family : {"Arial", "Times New Roman", "Courier New", "Tahoma", "宋体"}) {
        const bw::platform::LayoutFont font(QString::fromUtf8(family), 0, 83);
        ASSERT_TRUE(font.isValid()) << family;
        EXPECT_TRUE(font.missingFace().isEmpty())
            << family << ": the pinned face is not installed (see scripts/packages.txt)";
        EXPECT_GT(font.width(QStringLiteral("单位名称")), 0) << family; // Chinese from the CJK face
    }
    const bw::platform::LayoutFont missing(QStringLiteral("No Such Face"), 0, 83);
    EXPECT_EQ(missing.missingFace(), "No Such Face");
    EXPECT_TRUE(missing.isValid()); // the CJK face stands in
}

TEST(TextLayout, BoldChineseTextIsEmboldenedWithoutChangingItsWidths) {
    // Chinese faces have no bold style, in a Chinese family and as the fallback of a Latin one.
    const QString text = QStringLiteral("提货单粗体");
    for (const char* family : {"宋体", "Arial"}) {
        SCOPED_TRACE(family);
        const auto inkOf = [&](int style, qreal* width) {
            const bw::platform::LayoutFont font(QString::fromUtf8(family), style, 40);
            *width = font.width(text);
            std::vector<qreal> advances(size_t(text.size()));
            font.advances(text, advances.data());
            std::vector<qreal> x(size_t(text.size()));
            for (size_t i = 1; i < x.size(); ++i)
                x[i] = x[i - 1] + advances[i - 1];
            QImage image(320, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            font.draw(painter, text, x.data(), 50, Qt::black);
            painter.end();
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int col = 0; col < image.width(); ++col)
                    ink += qGray(image.pixel(col, y)) < 128;
            return ink;
        };
        qreal regularWidth = 0, boldWidth = 0;
        const int regular = inkOf(0, &regularWidth);
        const int bold = inkOf(bw::platform::lfBold, &boldWidth);
        EXPECT_EQ(boldWidth, regularWidth);
        EXPECT_GT(bold, regular * 1.15) << regular << " " << bold;
    }
}

TEST(TextLayout, HeightsPitchAndSpareHeight) {
    Layout layout(200);
    layout.text.UseGaps(2, 0, 0);
    layout.load({"one", "two", "three"});
    const double pitch = 83 / 6.25 + 2; // round(10 × 600 / 72) layout pixels
    EXPECT_DOUBLE_EQ(layout.text.LinePitch(), pitch);
    EXPECT_DOUBLE_EQ(layout.text.TextHeight(), 3 * pitch);

    layout.text.UseGeometry(QRectF(0, 0, 200, 4 * pitch - 1), QRect(), 1, 1, 1);
    EXPECT_DOUBLE_EQ(layout.text.SpareHeight(), 0.0001); // exactly four lines
    layout.text.UseGeometry(QRectF(0, 0, 200, pitch / 2), QRect(), 1, 1, 1);
    EXPECT_EQ(layout.text.SpareHeight(), 0); // less than a line
}

TEST(TextLayout, TagsFormatRunsAndTakeNoRoom) {
    Layout tagged(1000);
    EXPECT_EQ(tagged.load({"a<b>bold</b>c<xyz>d<wxyz>e"}),
              QStringList({"aboldcd<wxyz>e"})); // unknown three-letter tag gone, four stays
    const auto& formats = tagged.text.LineFormats(0);
    EXPECT_EQ(formats[0].style, 0);
    EXPECT_EQ(formats[1].style, TbwkFont::fsBold);
    EXPECT_FALSE(formats[1].sameAsPrevious);
    EXPECT_TRUE(formats[2].sameAsPrevious);
    EXPECT_EQ(formats[5].style, 0);

    Layout plain(1000);
    plain.load({"x"});
    Layout bold(1000);
    bold.load({"<b></b>x"});
    EXPECT_DOUBLE_EQ(bold.text.TextWidth(), plain.text.TextWidth()); // tags take no room

    Layout colours(1000);
    colours.load({"<font color=\"#FF0000\">r</font>b<font color = Red>r<sub>s</sub><sup>p"});
    const auto& c = colours.text.LineFormats(0);
    EXPECT_EQ(c[0].color, QColor(255, 0, 0));
    EXPECT_EQ(c[1].color, QColor(0, 0, 0));
    EXPECT_EQ(c[2].color, QColor(255, 0, 0));
    EXPECT_EQ(c[3].pointSize, 7); // round(10 / 1.5)
    EXPECT_EQ(c[3].subShift, 1);
    EXPECT_EQ(c[4].subShift, 0);
    EXPECT_EQ(c[4].pointSize, 7);
}

TEST(TextLayout, LinesBreakAtBlanksAndInsideWordsButNeverInsideACharacter) {
    Layout words(60, 1000, false);
    EXPECT_EQ(words.load({"Hello World"}), QStringList({"Hello", "World"})); // the blank goes
    // A non-breaking space never breaks: the line is cut inside the next word instead.
    Layout joined(60, 1000, false);
    const QStringList kept = joined.load({QString::fromUtf8("Hello\u00A0World")});
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept[0].startsWith(QString::fromUtf8("Hello\u00A0W")));
    EXPECT_EQ(kept.join(QString()), QString::fromUtf8("Hello\u00A0World"));
    // A word wider than the box breaks where the width runs out; nothing is lost.
    Layout narrow(25, 1000, false);
    const QStringList pieces = narrow.load({"Wonderful"});
    EXPECT_GT(pieces.size(), 1);
    EXPECT_EQ(pieces.join(QString()), "Wonderful");
    // Chinese text has no blanks: it breaks between characters, and every line but the last
    // is as full as the box allows.
    Layout chinese(40, 1000, false);
    const QStringList lines = chinese.load({QString::fromUtf8("单位名称提货券有效期至")});
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), QString::fromUtf8("单位名称提货券有效期至"));
    // A character outside the basic plane (a surrogate pair) and a combining mark stay whole.
    Layout pairs(12, 1000, false);
    const QString text = QString::fromUtf8("𠀀𠀀𠀀e\u0301e\u0301e\u0301");
    for (const QString& line : pairs.load({text})) {
        EXPECT_FALSE(line.front().isLowSurrogate()) << line.toStdString();
        EXPECT_FALSE(line.front().isMark()) << line.toStdString();
        EXPECT_FALSE(line.back().isHighSurrogate()) << line.toStdString();
    }
}

TEST(TextLayout, TheSameTextBreaksAtTheSameWordsAtEveryScale) {
    const QString text = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the operator prints vouchers");
    Layout base(120, 1000, false, 1);
    const QStringList expected = base.load({text});
    ASSERT_GT(expected.size(), 2);
    for (double scale : {2.0, 600.0 / 96}) {
        Layout scaled(120, 1000, false, scale);
        EXPECT_EQ(scaled.load({text}), expected) << scale;
    }
}

TEST(TextLayout, OverflowGoesOnWithItsFormatting) {
    Layout layout(1000, 2 * (83 / 6.25) - 1); // room for two lines
    layout.load({"first", "<b>second</b>", "<i><u>third</u></i> line", "fourth"});
    const TbwkDrawText::Overflow rest = layout.text.TakeOverflow();
    EXPECT_EQ(layout.text.WrappedLines(), QStringList({"first", "second"}));
    EXPECT_FALSE(rest.lastParaBreak); // the cut falls between paragraphs
    EXPECT_EQ(rest.text,
              "<font color=\"#000000\"><u><i>third</u></i> line\r\nfourth\r\n"); // tags keep style
    // The cut lies at the first character that goes on: tags before it stay with the fitting
    // part.
    EXPECT_EQ(layout.text.FittingText(), "first\r\n<b>second</b>\r\n<i><u>");

    // Everything fits: nothing goes on.
    Layout roomy(1000);
    roomy.load({"a", "b"});
    EXPECT_TRUE(roomy.text.TakeOverflow().text.isEmpty());
}

TEST(TextLayout, RenderingJustifiesAllButAParagraphsLastLine) {
    const double width = 100;
    Layout layout(width, 200, false);
    layout.load({"aaa bbb ccc ddd eee fff ggg hhh iii"});
    ASSERT_GE(layout.text.WrappedLines().size(), 3);
    QImage image(int(width), 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        layout.text.Render(canvas, haBlock, vaTop);
    }
    const int pitch = int(83 / 6.25);
    const auto [left1, right1] = inkColumns(image, 0, pitch);
    const auto lastTop = (layout.text.WrappedLines().size() - 1) * pitch;
    const auto [leftLast, rightLast] = inkColumns(image, int(lastTop), int(lastTop) + pitch);
    EXPECT_LE(left1, 2);
    EXPECT_GE(right1, int(width) - 4);     // the first line reaches the right edge
    EXPECT_LT(rightLast, int(width) - 20); // the last one stays left-aligned

    // Red text is drawn red.
    Layout red(width, 40);
    red.load({"<font color=\"#FF0000\">WWW</font>"});
    QImage redImage(int(width), 40, QImage::Format_RGB32);
    redImage.fill(Qt::white);
    {
        QPainter painter(&redImage);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        red.text.Render(canvas, haLeft, vaTop);
    }
    bool sawRed = false;
    for (int y = 0; y < 20 && !sawRed; ++y)
        for (int x = 0; x < 40 && !sawRed; ++x)
            sawRed = redImage.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(sawRed);
}

// A long text in a small box is laid out only around what shows, and draws as if all of it was.
TEST(TextLayout, ALongClippedTextDrawsTheSameFromTheLinesInView) {
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("<b>%1</b> 商品 and words enough to wrap the line once").arg(i);
    const double width = 150, height = 100, scale = 1.5;
    const auto draw = [&](TbwkVAlign vAlign, bool visibleOnly) {
        Layout layout(width, height, true, scale);
        if (visibleOnly)
            layout.text.LoadVisibleText(lines, vAlign);
        else
            layout.load(lines);
        layout.text.MarkParagraphEnds(true, true);
        QImage image(int(width * scale), int(height * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        layout.text.Render(canvas, haBlock, vAlign);
        return std::make_tuple(image, layout.text.WrappedLines().size(), layout.text.TextHeight());
    };
    for (TbwkVAlign vAlign : {vaTop, vaCenter, vaBottom}) {
        const auto [all, allLines, allHeight] = draw(vAlign, false);
        const auto [shown, shownLines, shownHeight] = draw(vAlign, true);
        EXPECT_TRUE(all == shown) << "alignment " << vAlign;
        EXPECT_LT(shownLines, 20) << "alignment " << vAlign;
        if (vAlign != vaTop) {
            EXPECT_EQ(shownHeight, allHeight) << "alignment " << vAlign;
        }
    }

    // Measuring counts the lines without keeping them.
    Layout measured(width, height);
    measured.text.MeasureText(lines);
    Layout loaded(width, height);
    loaded.load(lines);
    EXPECT_EQ(measured.text.TextHeight(), loaded.text.TextHeight());
    EXPECT_TRUE(measured.text.WrappedLines().isEmpty());
}

TEST(TextLayout, RotatedTextStaysInsideItsRectangle) {
    // Right angles start at their corner; slanted text fits its block into the rectangle.
    for (int rotation : {0, 30, 90, 135, 180, 270, 315}) {
        SCOPED_TRACE(rotation);
        Layout layout(120, 120, false);
        layout.text.UseOptions(true, false, rotation, true, false, false, false);
        layout.text.UseGeometry(QRectF(0, 0, 120, 120), QRect(40, 40, 120, 120), 1, 1, 1);
        layout.load({"MMMM"});
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
            layout.text.Render(canvas, haLeft, vaTop);
        }
        int ink = 0, outside = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    ++ink;
                    if (x < 38 || x > 162 || y < 38 || y > 162)
                        ++outside;
                }
        EXPECT_GT(ink, 20);
        EXPECT_EQ(outside, 0);
    }
}
