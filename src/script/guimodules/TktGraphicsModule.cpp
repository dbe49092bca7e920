// The graphics module: font styles, pen and brush kinds, and TFont, TPen, TBrush, TCanvas,
// TGraphic, TPicture, TMetafile, TMetafileCanvas and TBitmap.
#include "core/Ref.h"
#include "script/TktScript.h"
#include "script/coremodules/TktModuleSupport.h"
#include "script/guimodules/ScriptModulesSupport.h"
#include "script/guimodules/TktGraphics.h"

namespace bw::script {

using namespace modules;

namespace {

// Casts without checking: its callers are the members registered on TCanvas and the
// TMetafileCanvas constructor, whose objects are TktCanvas instances.
TktCanvas& canvasOf(Persistent* self) {
    return *static_cast<TktCanvas*>(self);
}

// Every callback must return a ScriptValue, so procedures hand back the integer 0.
ScriptValue none() {
    return ScriptValue(int32_t(0));
}

void registerCanvas(TktScript& script) {
    TktClassVariable* c = registerPublishedClass(script, TktCanvas::staticClassInfo());
    c->declareConstructor("constructor Create");
    c->declareMethod("procedure Draw(X, Y: Integer; Graphic: TGraphic)",
                     [](Persistent* self, TktCallArguments& call) {
                         canvasOf(self).draw(arg(call, 0).toInt(), arg(call, 1).toInt(),
                                             objectArg<TktGraphic>(call, 2, "Draw").image);
                         return none();
                     });
    c->declareMethod("procedure Ellipse(X1, Y1, X2, Y2: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         canvasOf(self).ellipse(arg(call, 0).toInt(), arg(call, 1).toInt(),
                                                arg(call, 2).toInt(), arg(call, 3).toInt());
                         return none();
                     });
    c->declareMethod("procedure LineTo(X, Y: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         canvasOf(self).lineTo(arg(call, 0).toInt(), arg(call, 1).toInt());
                         return none();
                     });
    c->declareMethod("procedure MoveTo(X, Y: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         // MoveTo draws nothing and only stores penPos, so it works even on a
                         // canvas with no surface.
                         canvasOf(self).moveTo(arg(call, 0).toInt(), arg(call, 1).toInt());
                         return none();
                     });
    c->declareMethod("procedure Rectangle(X1, Y1, X2, Y2: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         canvasOf(self).rectangle(arg(call, 0).toInt(), arg(call, 1).toInt(),
                                                  arg(call, 2).toInt(), arg(call, 3).toInt());
                         return none();
                     });
    c->declareMethod("procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         canvasOf(self).roundRect(arg(call, 0).toInt(), arg(call, 1).toInt(),
                                                  arg(call, 2).toInt(), arg(call, 3).toInt(),
                                                  arg(call, 4).toInt(), arg(call, 5).toInt());
                         return none();
                     });
    c->declareMethod("procedure StretchDraw(X1, Y1, X2, Y2: Integer; Graphic: TGraphic)",
                     [](Persistent* self, TktCallArguments& call) {
                         canvasOf(self).stretchDraw(
                             arg(call, 0).toInt(), arg(call, 1).toInt(), arg(call, 2).toInt(),
                             arg(call, 3).toInt(),
                             objectArg<TktGraphic>(call, 4, "StretchDraw").image);
                         return none();
                     });
    c->declareMethod("function TextHeight(const Text: string): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         // TextHeight and TextWidth return the canvas measurement narrowed to a
                         // 32-bit script Integer.
                         return ScriptValue(int32_t(canvasOf(self).textHeight(textArg(call, 0))));
                     });
    c->declareMethod("procedure TextOut(X, Y: Integer; const Text: string)",
                     [](Persistent* self, TktCallArguments& call) {
                         canvasOf(self).textOut(arg(call, 0).toInt(), arg(call, 1).toInt(),
                                                textArg(call, 2));
                         return none();
                     });
    c->declareMethod("function TextWidth(const Text: string): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(int32_t(canvasOf(self).textWidth(textArg(call, 0))));
                     });
    // One callback serves both reading and writing Pixels. A call whose upper-cased name ends in
    // ".SET" is the write, and it takes the colour as the third argument after X and Y. Any other
    // call reads the pixel at X, Y.
    c->declareIndexedProperty("Pixels", "Integer, Integer", "TColor",
                              [](Persistent* self, TktCallArguments& call) {
                                  const int x = arg(call, 0).toInt(), y = arg(call, 1).toInt();
                                  if (call.upperName.endsWith(".SET")) {
                                      canvasOf(self).setPixel(x, y, arg(call, 2).toInt());
                                      return none();
                                  }
                                  return ScriptValue(int32_t(canvasOf(self).pixel(x, y)));
                              });
}

// Shares LoadFromFile and SaveToFile between TGraphic and TPicture. The function pointer maps the
// script object to the TktGraphic the call works on, and each lambda keeps its own copy of it.
void declareFileMembers(TktClassVariable* c, TktGraphic& (*graphic)(Persistent*)) {
    c->declareMethod("procedure LoadFromFile(const Filename: string)",
                     [graphic](Persistent* self, TktCallArguments& call) {
                         graphic(self).loadFromFile(textArg(call, 0));
                         return none();
                     });
    c->declareMethod("procedure SaveToFile(const Filename: string)",
                     [graphic](Persistent* self, TktCallArguments& call) {
                         graphic(self).saveToFile(textArg(call, 0));
                         return none();
                     });
}

class TktGraphicsModule : public TktRTTIModule {
public:
    // Registers the flag set and the enumerations first, then font, pen and brush, the canvas, and
    // the graphic classes.
    explicit TktGraphicsModule(TktScript& script) : TktRTTIModule(script) {
        // The flag order puts fsBold at bit 0 through fsStrikeout at bit 3, the bits
        // TktFont::style keeps.
        script.registerFlagSet("TFontStyles", "fsBold, fsItalic, fsUnderline, fsStrikeout");
        script.registerEnumeration("TFontPitch", "fpDefault, fpVariable, fpFixed");
        script.registerEnumeration(
            "TPenStyle", "psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame");
        // The ordinal positions are the stored values: pmCopy is 4, the default of TktPen::mode.
        script.registerEnumeration(
            "TPenMode", "pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, "
                        "pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, "
                        "pmNotMask, pmXor, pmNotXor");
        // bsSolid is 0, the default of TktBrush::style.
        script.registerEnumeration("TBrushStyle", "bsSolid, bsClear, bsHorizontal, bsVertical, "
                                                  "bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross");
        for (const ClassInfo* info : {&TktFont::staticClassInfo(), &TktPen::staticClassInfo(),
                                      &TktBrush::staticClassInfo()})
            registerPublishedClass(script, *info)->declareConstructor("constructor Create");
        registerCanvas(script);

        TktClassVariable* graphic = registerPublishedClass(script, TktGraphic::staticClassInfo());
        graphic->declareConstructor("constructor Create");
        // A lambda without captures converts to the plain function pointer that declareFileMembers
        // takes; here the object itself is the graphic.
        declareFileMembers(graphic, [](Persistent* self) -> TktGraphic& {
            return *static_cast<TktGraphic*>(self);
        });
        // TPicture gets no constructor here; its file methods act on its graphic member.
        TktClassVariable* picture = registerPublishedClass(script, TktPicture::staticClassInfo());
        declareFileMembers(picture, [](Persistent* self) -> TktGraphic& {
            return static_cast<TktPicture*>(self)->graphic;
        });
        // TMetafile is registered with no constructor or members of its own.
        registerPublishedClass(script, TktMetafile::staticClassInfo());
        // The TMetafileCanvas constructor points the new canvas's surface at the metafile's image,
        // and the metafile argument is checked by objectArg.
        registerPublishedClass(script, TktMetafileCanvas::staticClassInfo())
            ->declareConstructor(
                "constructor Create(AMetafile: TMetafile; ReferenceDevice: Integer)",
                [](Persistent* self, TktCallArguments& call) {
                    // The canvas draws on the metafile while it lives.
                    Ref<TktGraphic> metafile(&objectArg<TktGraphic>(call, 0, "Create"));
                    // Captures the Ref by value and returns the address of the metafile's image
                    // member on each call, or null when the Ref holds nothing.
                    canvasOf(self).surface = [metafile]() -> QImage* {
                        return metafile ? &metafile.get()->image : nullptr;
                    };
                    return none();
                });
        registerPublishedClass(script, TktBitmap::staticClassInfo());
    }
};

} // namespace

// The module registers everything in its constructor, so creating it is what installs the graphics
// types and classes into the script.
std::unique_ptr<TktRTTIModule> makeGraphicsModule(TktScript& script) {
    return std::make_unique<TktGraphicsModule>(script);
}

} // namespace bw::script
