/*
 * Drives the graphics module from scripts in two dialects. It draws on a bitmap's canvas and reads
 * pixels back, and checks font size against height. It expects errors for drawing on a canvas with
 * no bitmap and for a negative size. It saves and loads pictures through files in a temporary
 * directory. Results are compared as the ShowMessage texts joined by spaces.
 */
#include "script/guimodules/GuiModulesTestSupport.h"
#include "support/TempDir.h"

#include <QImage>

using namespace bw::script::test;

namespace {
using GraphicsModule = GuiModulesFixture;
}

// A bitmap's canvas draws with its pen and brush; pixels read back as 0x00BBGGRR; a font's
// size and height follow each other at 96 pixels an inch.
TEST_F(GraphicsModule, ABitmapCanvasDrawsAndReadsBackInTwoDialects) {
    // Pen $FF0000 outlines the rectangle, so corner (0,0) reads 16711680, the brush fills (5,5)
    // with 255, (15,5) stays 16777215 and (50,50), off the bitmap, reads -1. Size 12 at 96 per
    // inch gives height -(12*96/72) = -16, and fsBold + fsItalic reads 3.
    expectModuleCases({
        {pascalDialect,
         "var B: TBitmap; F: TFont; begin B := TBitmap.Create; B.Width := 20; B.Height := 10;\n"
         "B.Canvas.Brush.Color := $0000FF; B.Canvas.Pen.Color := $FF0000;\n"
         "B.Canvas.Rectangle(0, 0, 10, 10); ShowMessage(B.Canvas.Pixels[0, 0]);\n"
         "ShowMessage(B.Canvas.Pixels[5, 5]); ShowMessage(B.Canvas.Pixels[15, 5]);\n"
         "ShowMessage(B.Canvas.Pixels[50, 50]); B.Canvas.Pixels[15, 5] := 0;\n"
         "ShowMessage(B.Canvas.Pixels[15, 5]); ShowMessage(B.Canvas.TextWidth('abc') > 0);\n"
         "F := TFont.Create; F.Size := 12; ShowMessage(F.Height); F.Style := fsBold + fsItalic;\n"
         "ShowMessage(F.Style) end.",
         "16711680 255 16777215 -1 0 True -16 3"},
        {jsDialect,
         "var B = new TBitmap; B.Width = 4; B.Height = 4; B.Canvas.Pen.Color = 65280; "
         "B.Canvas.MoveTo(0, 0); B.Canvas.LineTo(3, 0); ShowMessage(B.Canvas.Pixels[1, 0]); "
         "var C = new TCanvas; try { C.LineTo(1, 1); } except { ShowMessage(ExceptionMessage); } "
         "try { B.Width = -1; } except { ShowMessage(ExceptionMessage); }",
         "65280 Canvas does not allow drawing Invalid image size -1 x 4"},
    });
}

// Graphics save to and load from files; a missing or broken file is a catchable error naming
// the file.
TEST_F(GraphicsModule, PicturesLoadAndSaveFiles) {
    // broken.png holds plain text, so loading it fails as an image although the file exists.
    bw::test::TempDir dir;
    dir.write("broken.png", "not an image");
    // Every "$DIR" is replaced with the temporary directory's path, so the script's files land
    // there.
    const QByteArray source =
        QByteArray("var B: TBitmap; P: TPicture; begin B := TBitmap.Create; B.Width := 7;\n"
                   "B.Height := 3; B.SaveToFile('$DIR/out.png'); P := TPicture.Create;\n"
                   "P.LoadFromFile('$DIR/out.png'); ShowMessage(P.Width); ShowMessage(P.Height);\n"
                   "try P.LoadFromFile('$DIR/broken.png') except ShowMessage('broken') end;\n"
                   "try B.LoadFromFile('$DIR/none.png') except ShowMessage(ExceptionMessage) end "
                   "end.")
            .replace("$DIR", dir.path().toUtf8());
    const QString result = runWithModules(pascalDialect, source);
    // Only the start is compared: the first three outputs, then the message up to the missing
    // file's full path.
    EXPECT_TRUE(
        result.startsWith(QStringLiteral("7 3 broken Cannot open file \"") + dir.file("none.png")))
        << result.toStdString();
    // The saved file is also checked outside the script, as a 7 by 3 image.
    EXPECT_EQ(QImage(dir.file("out.png")).size(), QSize(7, 3));
}
