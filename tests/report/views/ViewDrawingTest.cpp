// Views drawn on real images at scales 1 and 2: the device box, frames, shadows, shapes, lines
// and pictures land on the pixels the layout rules fix.
#include "platform/Canvas.h"
#include "report/model/TbwkReport.h"
#include "report/persist/XMLItem.h"
#include "report/views/TbwkLineView.h"
#include "report/views/TbwkPictureCache.h"
#include "report/views/TbwkPictureView.h"
#include "report/views/TbwkShapeView.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

using namespace bw::report;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// A white image the views draw on with exact pixels (no smoothed curves).
struct Sheet {
    QImage image{400, 300, QImage::Format_RGB32};
    Sheet() { image.fill(Qt::white); }
    template <class View> void draw(View& view, double scale) {
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        canvas.setAntialiasCurves(false);
        view.Draw(canvas, scale, scale, 0, 0);
    }
    QRgb at(int x, int y) const { return image.pixel(x, y); }
    // The pixels that are no longer white (none: an empty rectangle).
    QRect ink() const {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }
};

QByteArray pngOf(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

TEST(ViewDrawing, FrameSidesMeetInTheCornersAtEveryScale) {
    // Left and top sides of width 2: the left side starts at the box's top and meets the top
    // side in the corner; no right or bottom side.
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        TbwkShapeView probe; // any view; the frame is drawn by the view base
        TbwkView& view = probe;
        view.SetBounds(20, 20, 50, 30);
        view.Frame().Typ = ftLeft | ftTop;
        view.Frame().SetWidth(2);
        view.Frame().SetColor(0x0000FF); // red
        Sheet sheet;
        QPainter painter(&sheet.image);
        bw::platform::Canvas canvas(painter);
        view.TbwkView::Draw(canvas, scale, scale, 0, 0);
        painter.end();
        const TbwkDeviceBox box = view.DeviceBox();
        EXPECT_EQ(box.left, int(20 * scale));
        EXPECT_EQ(box.right, int(70 * scale));
        EXPECT_EQ(sheet.at(box.left, box.top), kRed);           // the corner
        EXPECT_EQ(sheet.at(box.left, box.top + 10), kRed);      // the left side
        EXPECT_EQ(sheet.at(box.left + 10, box.top), kRed);      // the top side
        EXPECT_EQ(sheet.at(box.left, box.bottom - 1), kRed);    // the left side reaches down
        EXPECT_EQ(sheet.at(box.left, box.bottom + 2), kWhite);  // and stops
        EXPECT_EQ(sheet.at(box.right, box.top + 10), kWhite);   // no right side
        EXPECT_EQ(sheet.at(box.left + 10, box.bottom), kWhite); // no bottom side
    }
}

TEST(ViewDrawing, ADropShadowLiesInsideTheBoundsAlongTheRightAndBottom) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        TbwkShapeView shape;
        TbwkView& view = shape;
        view.SetBounds(10, 10, 100, 60);
        view.Color = 0x00FF00; // green fill
        view.Frame().DropShadow = true;
        view.Frame().ShadowWidth = 4;
        Sheet sheet;
        QPainter painter(&sheet.image);
        bw::platform::Canvas canvas(painter);
        view.TbwkView::Draw(canvas, scale, scale, 0, 0);
        painter.end();
        const int shadow = int(4 * scale);
        const TbwkDeviceBox box = view.DeviceBox();
        EXPECT_EQ(box.right, int(110 * scale) - shadow); // narrower and lower by the shadow
        EXPECT_EQ(box.bottom, int(70 * scale) - shadow);
        EXPECT_EQ(sheet.at(box.right - 1, box.top + 1), kGreen);
        EXPECT_EQ(sheet.at(box.right, box.top + shadow + 2), kBlack); // the right strip
        EXPECT_EQ(sheet.at(box.right + shadow - 1, box.bottom - 2), kBlack);
        EXPECT_EQ(sheet.at(box.right + 1, box.top + 1), kWhite); // starts a shadow below the top
        EXPECT_EQ(sheet.at(box.left + shadow + 2, box.bottom + shadow - 1), kBlack); // bottom strip
        EXPECT_EQ(sheet.at(box.left + 1, box.bottom + 1), kWhite);
        EXPECT_EQ(sheet.at(box.right + shadow, box.top + 20), kWhite); // nothing outside bounds
    }
}

TEST(ViewDrawing, ALineThatIsWiderThanHighDrawsAtItsTopAndLosesItsHeight) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        TbwkLineView line;
        line.SetBounds(10, 50, 100, 3);
        line.Frame().SetWidth(1);
        Sheet sheet;
        sheet.draw(line, scale);
        EXPECT_EQ(line.Height(), 0);
        EXPECT_EQ(line.Frame().Typ, ftTop);
        const int y = int(50 * scale);
        EXPECT_EQ(sheet.at(int(60 * scale), y), kBlack);
        EXPECT_EQ(sheet.at(int(60 * scale), y + int(2 * scale) + 1), kWhite);
    }
    TbwkLineView tall;
    tall.SetBounds(10, 10, 3, 100);
    Sheet sheet;
    sheet.draw(tall, 1);
    EXPECT_EQ(tall.Width(), 0);
    EXPECT_EQ(sheet.at(10, 60), kBlack);
}

TEST(ViewDrawing, ShapesFillAndOutlineTheirBox) {
    // A rounded rectangle of 80 × 40 device pixels with Curve 0 has corners of size 10.
    TbwkShapeView round;
    round.Shape = skRoundRectangle;
    round.SetBounds(20, 20, 80, 40);
    round.Color = 0xFF0000; // blue
    Sheet sheet;
    sheet.draw(round, 1);
    EXPECT_EQ(sheet.at(20, 20), kWhite);  // the corner is cut
    EXPECT_EQ(sheet.at(20, 30), kBlack);  // the left edge below the corner
    EXPECT_EQ(sheet.at(25, 20), kBlack);  // the top edge after the corner
    EXPECT_EQ(sheet.at(60, 40), kBlue);   // filled
    EXPECT_EQ(sheet.at(100, 40), kBlack); // the right edge at DevRight
    EXPECT_EQ(sheet.at(101, 40), kWhite);

    // A transparent rectangle with a transparent frame draws nothing at all.
    TbwkShapeView nothing;
    nothing.SetBounds(10, 10, 50, 50);
    nothing.Frame().SetColor(0x1FFFFFFF);
    Sheet empty;
    empty.draw(nothing, 2);
    EXPECT_EQ(empty.image.convertToFormat(QImage::Format_RGB32), Sheet().image);
}

TEST(ViewDrawing, APictureKeepsItsAspectRatioAndIsCentred) {
    // 200 × 100 into a 100 × 100 box: drawn 100 × 50, 25 pixels below the box's top.
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        TbwkPictureView view;
        view.SetBounds(50, 50, 100, 100);
        view.Center = true;
        view.Color = 0x1FFFFFFF;
        QBuffer png;
        png.setData(pngOf(200, 100, Qt::red));
        png.open(QIODevice::ReadOnly);
        ASSERT_TRUE(view.ReadPicture(png, true));
        Sheet sheet;
        sheet.draw(view, scale);
        auto s = [scale](double v) { return int(v * scale); };
        EXPECT_EQ(sheet.at(s(100), s(50 + 25) + 1), kRed);
        EXPECT_EQ(sheet.at(s(100), s(50 + 75) - 2), kRed);
        EXPECT_EQ(sheet.at(s(100), s(50 + 25) - 2), kWhite);
        EXPECT_EQ(sheet.at(s(100), s(50 + 75) + 1), kWhite);
        EXPECT_EQ(sheet.at(s(51), s(100)), kRed); // full width
    }
}

TEST(ViewDrawing, PicturesAreToldByTheirBytesAfterAnOptionalHeader) {
    const QByteArray png = pngOf(4, 3, Qt::green);
    QByteArray withHeader("\x01\x00\x00\x01", 4);
    const quint32 length = quint32(png.size());
    withHeader.append(reinterpret_cast<const char*>(&length), 4);
    withHeader.append(png);
    struct Case {
        QByteArray bytes;
        bool loaded;
        QByteArray graphicClass;
    } cases[] = {
        {png, true, "TPNGObject"},
        {withHeader, true, "TPNGObject"},
        // A header that lies about the length is no header: read from the start, the bytes are
        // no picture (and nothing is read past what the stream holds).
        {QByteArray("\x01\x00\x00\x01\xFF\xFF\xFF\x7F", 8) + png, false, ""},
        {"not a picture at all", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        TbwkPictureView view;
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        const bool loaded = view.ReadPicture(buffer, true);
        EXPECT_EQ(loaded, c.loaded) << c.bytes.left(12).toHex().constData();
        EXPECT_EQ(view.Picture().Data().GraphicClass, c.graphicClass);
        if (c.loaded)
            EXPECT_EQ(view.Picture().Image().size(), QSize(4, 3));
    }
}

TEST(ViewDrawing, AFileLinkShowsTheFileItsExpressionNamesAndReportsWhatItCannotShow) {
    bw::test::TempDir dir;
    dir.write("logo.png", pngOf(8, 8, Qt::blue));
    QDir(dir.path()).mkdir("folder");
    {
        QFile huge(dir.file("huge.png")); // sparse: 2 GB on paper, nothing on disk
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(2) << 30));
    }
    TbwkReport report;
    report.EngineOptions.NewSilentMode = simSilent;
    auto* view = new TbwkPictureView(&report);
    view->SetParent(&report);
    view->SetName("Picture1");
    struct Case {
        QString link;
        bool shown;
        const char* error;
    } cases[] = {
        {"[" + QStringLiteral("'%1'").arg(dir.file("logo")) + " + '.png']", true, nullptr},
        {dir.file("missing.png"), false, "does not exist"},
        {dir.file("folder"), false, "is no picture file"},
        {dir.file("huge.png"), false, "larger than 256 MB"},
    };
    for (const Case& c : cases) {
        report.ClearErrors();
        view->FileLink = c.link;
        view->GetData();
        EXPECT_EQ(!view->Picture().IsEmpty(), c.shown) << c.link.toStdString();
        if (c.error) {
            ASSERT_EQ(report.Errors().size(), 1) << c.link.toStdString();
            EXPECT_TRUE(report.Errors().first().contains(c.error))
                << report.Errors().first().toStdString();
            EXPECT_TRUE(report.Errors().first().startsWith("Picture1: "));
        } else {
            EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
        }
    }
}

TEST(ViewDrawing, BadSizesAndWidthsDrawWithoutHarm) {
    struct Case {
        double left, top, width, height, frameWidth;
    } cases[] = {
        {10, 10, -50, -20, 1},        {10, 10, 0, 0, 1},    {10, 10, 50, 50, 1e9},
        {1e12, -1e12, 1e12, 1e12, 3}, {10, 10, 50, 50, -4},
    };
    for (const Case& c : cases) {
        // All the ink lies around the view's own corners, as far out as its frame and shadow
        // reach: no size or width wraps round to another place (a view far off the sheet leaves
        // it white).
        const double reach = std::max(std::abs(c.frameWidth), 1.0) + TbwkFrame().ShadowWidth + 1;
        const QRectF around =
            QRectF(QPointF(c.left, c.top), QPointF(c.left + c.width, c.top + c.height))
                .normalized()
                .adjusted(-reach, -reach, reach, reach);
        for (TbwkShapeKind kind :
             {skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1}) {
            SCOPED_TRACE(testing::Message()
                         << "shape " << kind << " at " << c.left << "," << c.top << " size "
                         << c.width << "x" << c.height << " frame " << c.frameWidth);
            TbwkShapeView shape;
            shape.Shape = kind;
            shape.SetBounds(c.left, c.top, c.width, c.height);
            shape.Frame().Typ = 15;
            shape.Frame().SetWidth(c.frameWidth);
            shape.Frame().DropShadow = true;
            Sheet sheet;
            sheet.draw(shape, 1);
            QPainter painter(&sheet.image);
            bw::platform::Canvas canvas(painter);
            shape.TbwkView::Draw(canvas, 1, 1, 0, 0);
            painter.end();
            const QRect ink = sheet.ink();
            EXPECT_TRUE(ink.isNull() || around.contains(QRectF(ink)))
                << "ink at " << ink.x() << "," << ink.y() << " size " << ink.width() << "x"
                << ink.height();
        }
    }
}

TEST(PictureCache, StoresEachPictureOnceAndGivesItBackByIndex) {
    for (bool files : {false, true}) {
        SCOPED_TRACE(files);
        bw::test::TempDir dir;
        TbwkPictureCache cache;
        ASSERT_TRUE(cache.SetUseFileCache(files));
        ASSERT_TRUE(cache.SetTempDir(dir.path()));
        TbwkPictureView red, blue, none;
        for (auto [view, color] : {std::pair{&red, Qt::red}, std::pair{&blue, Qt::blue}}) {
            QBuffer png;
            png.setData(pngOf(3, 2, color));
            png.open(QIODevice::ReadOnly);
            ASSERT_TRUE(view->ReadPicture(png, true));
            ASSERT_TRUE(cache.StorePicture(*view));
        }
        ASSERT_TRUE(cache.StorePicture(none));
        EXPECT_EQ(red.ImageIndex, 1);
        EXPECT_EQ(blue.ImageIndex, 2);
        EXPECT_EQ(none.ImageIndex, 0);
        // Temporary files are unlinked once open: the folder stays empty.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(cache.SetUseFileCache(!files)); // not while streams exist

        TbwkPictureView back;
        for (auto [index, color] : {std::pair{2, kBlue}, std::pair{1, kRed}}) {
            back.ImageIndex = index;
            cache.FetchPicture(back);
            ASSERT_FALSE(back.Picture().Image().isNull()) << index;
            EXPECT_EQ(back.Picture().Image().pixel(1, 1), color) << index;
        }
        for (int wrong : {0, -1, 3}) {
            back.ImageIndex = wrong;
            cache.FetchPicture(back);
            EXPECT_TRUE(back.Picture().IsEmpty()) << wrong;
        }
        cache.Clear();
        EXPECT_EQ(cache.Count(), 0);
        EXPECT_TRUE(cache.SetUseFileCache(files));
    }
}

namespace {

// A view holding a PNG picture of the size and colour.
void givePicture(TbwkPictureView& view, int width, int height, QColor color) {
    QBuffer png;
    png.setData(pngOf(width, height, color));
    png.open(QIODevice::ReadOnly);
    ASSERT_TRUE(view.ReadPicture(png, true));
}

} // namespace

TEST(PictureCache, StoredPicturesComeBackThroughTheXmlForm) {
    TbwkPictureView red, empty, blue;
    givePicture(red, 5, 3, Qt::red);
    givePicture(blue, 2, 4, Qt::blue);
    TbwkPictureCache cache;
    for (TbwkPictureView* view : {&red, &empty, &blue}) {
        ASSERT_TRUE(cache.StorePicture(*view));
        EXPECT_FALSE(view->PictureChanged); // the cache has what the view shows
    }
    EXPECT_EQ(blue.ImageIndex, 2);

    TbwkXMLItem node;
    node.Add()->Name = "stale"; // replaced, not kept
    cache.WriteXML(node);
    ASSERT_EQ(node.Count(), 2);
    EXPECT_EQ(node.Items(0)->Name, "item");
    EXPECT_EQ(node.Items(0)->Prop("stream"), red.Picture().FileBytes().toHex().toUpper());

    // Read back into caches of both kinds of stream.
    for (bool files : {false, true}) {
        SCOPED_TRACE(files);
        TbwkPictureCache fresh;
        ASSERT_TRUE(fresh.SetUseFileCache(files));
        fresh.ReadXML(node);
        ASSERT_EQ(fresh.Count(), 2);
        for (TbwkPictureView* original : {&red, &blue}) {
            TbwkPictureView back;
            back.ImageIndex = original->ImageIndex;
            fresh.FetchPicture(back);
            EXPECT_EQ(back.Picture().Image(), original->Picture().Image()) << back.ImageIndex;
        }
    }
}

TEST(PictureCache, DamagedXmlStopsWithAnErrorAndKeepsThePicturesBefore) {
    TbwkPictureView red;
    givePicture(red, 3, 2, Qt::red);
    const QByteArray good = red.Picture().FileBytes().toHex();
    struct Case {
        QByteArray damaged;
        QString position;
    } cases[] = {
        {good.left(good.size() - 1), "position " + QString::number(good.size() - 1)}, // odd
        {"89PNG0D0A", "position 3"},
        {"4142 43", "position 5"},
    };
    for (const Case& c : cases) {
        TbwkXMLItem node;
        for (const QByteArray& stream : {good, c.damaged, good}) {
            TbwkXMLItem* item = node.Add();
            item->Name = "item";
            item->SetProp("stream", stream);
        }
        TbwkPictureCache cache;
        try {
            cache.ReadXML(node);
            ADD_FAILURE() << "accepted " << c.damaged.left(20).data();
        } catch (const bw::Exception& e) {
            EXPECT_TRUE(e.message().contains("Picture 2")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.position)) << e.message().toStdString();
        }
        ASSERT_EQ(cache.Count(), 1);
        TbwkPictureView back;
        back.ImageIndex = 1;
        cache.FetchPicture(back);
        EXPECT_EQ(back.Picture().FileBytes(), red.Picture().FileBytes());
    }
}

namespace {

// A PNG file whose header says width × height pixels, with a tiny image's pixel data after it.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    // The IHDR chunk: length (4), type (4), width and height (8) from byte 8, its CRC after
    // its 13 data bytes.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const auto* chunk = reinterpret_cast<const Bytef*>(png.constData() + 12);
    qToBigEndian(quint32(crc32(0, chunk, 17)), png.data() + 29);
    return png;
}

} // namespace

// A picture that cannot be drawn is kept as it was and says why once, however often it is
// drawn: a metafile, a header claiming more pixels than memory should hold, damaged data.
TEST(ViewDrawing, APictureThatCannotBeDrawnIsKeptAndItsDrawingSaysWhyOnce) {
    QByteArray wmf("\xD7\xCD\xC6\x9A", 4);
    wmf.append(QByteArray(60, '\x01'));
    QByteArray damaged = pngClaiming(2, 2);
    damaged.truncate(40);
    const struct {
        const char* what;
        QByteArray file;
        const char* reason;
    } cases[] = {
        {"a metafile", wmf, "metafile"},
        {"40000 × 40000 pixels", pngClaiming(40000, 40000), "40000 × 40000 pixels"},
        {"a damaged PNG", damaged, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TbwkReport report;
        report.EngineOptions.NewSilentMode = simSilent;
        auto* view = new TbwkPictureView(&report);
        view->SetParent(&report);
        view->SetName("Logo");
        QByteArray file = c.file;
        QBuffer stream(&file);
        stream.open(QIODevice::ReadOnly);
        ASSERT_TRUE(view->ReadPicture(stream, true));
        EXPECT_EQ(view->Picture().FileBytes(), c.file);
        Sheet sheet;
        sheet.draw(*view, 1);
        sheet.draw(*view, 2);
        ASSERT_EQ(report.Errors().size(), 1);
        EXPECT_TRUE(report.Errors().first().startsWith("Logo: "));
        EXPECT_TRUE(report.Errors().first().contains(QString::fromUtf8(c.reason)))
            << report.Errors().first().toStdString();
    }
}
