/*
 * Implements the named code lists used for a printer's paper sizes and trays, and a virtual
 * printer that needs no device. The virtual printer reports fixed defaults (600 dpi, 210 by 297
 * mm, portrait) and fills its paper list from the paper table.
 */
#include "report/printing/TbwkCustomPrinter.h"

#include "report/model/PaperSizes.h"
#include "report/persist/Resources.h"

#include <QPageSize>

namespace bw::report {

// ---- TbwkPrinterCodes ------------------------------------------------------------------------

void TbwkPrinterCodes::Add(const QString& name, int code) {
    names_.append(name);
    codes_.append(code);
}

void TbwkPrinterCodes::Clear() {
    names_.clear();
    codes_.clear();
}

int TbwkPrinterCodes::IndexOf(int code) const {
    return int(codes_.indexOf(code));
}

int TbwkPrinterCodes::CodeOf(const QString& name) const {
    const qsizetype at = names_.indexOf(name);
    if (at >= 0)
        return codes_.at(at);
    // An unknown name falls back to the first code, and gives -1 only when the list is empty.
    return codes_.isEmpty() ? -1 : codes_.first();
}

// ---- TbwkCustomPrinter -----------------------------------------------------------------------

TbwkCustomPrinter::TbwkCustomPrinter(QString name, QString port)
    : Name(std::move(name)), Port(std::move(port)) {
    // Every printer starts with one tray entry and the custom paper entry, so PaperSizes holds a
    // single entry until sizes are added.
    Trays.Add(Resources().Get(QStringLiteral("prDefault")), 7);
    PaperSizes.Add(Resources().Get(QStringLiteral("prCustom")), kCustomPaperSize);
}

TbwkCustomPrinter::~TbwkCustomPrinter() = default;

void AddStandardPaperSizes(TbwkPrinterCodes& sizes) {
    // Only codes below kCustomPaperSize that the table knows are added; a code Qt cannot map is
    // named by # and the number, such as #42.
    for (int code = 1; code < kCustomPaperSize; ++code) {
        if (!PaperSizeOf(code))
            continue;
        // The table carries no names: Qt knows the platform's paper codes.
        const QPageSize::PageSizeId id = QPageSize::id(code);
        const QString name =
            id == QPageSize::Custom ? QStringLiteral("#%1").arg(code) : QPageSize::name(id);
        sizes.Add(name, code);
    }
}

// ---- TbwkVirtualPrinter ----------------------------------------------------------------------

TbwkVirtualPrinter::TbwkVirtualPrinter()
    : TbwkCustomPrinter(Resources().Get(QStringLiteral("prVirtual")), QString()) {}

void TbwkVirtualPrinter::Prepare() {
    DpiX = DpiY = 600;
    DefaultPaper = 9;
    DefaultOrientation = poPortrait;
    DefaultPaperWidth = 210;
    DefaultPaperHeight = 297;
    // A count of 1 means only the constructor's custom entry is there, so repeated Prepare calls
    // add the table just once.
    if (PaperSizes.Count() == 1)
        AddStandardPaperSizes(PaperSizes);
    Bin = Duplex = -1;
    Ready = true;
}

void TbwkVirtualPrinter::ApplyPaper(int code, double width, double height,
                                    TbwkPrinterOrientation orientation) {
    // The custom code, or a code the table does not know, keeps the given width and height and
    // records kCustomPaperSize. A table size is swapped for landscape, so 210 by 297 becomes 297
    // by 210.
    const std::optional<PaperSize> size =
        code != kCustomPaperSize ? PaperSizeOf(code) : std::nullopt;
    if (size) {
        const bool landscape = orientation == poLandscape;
        PaperWidth = landscape ? size->height : size->width;
        PaperHeight = landscape ? size->width : size->height;
        Paper = code;
    } else {
        Paper = kCustomPaperSize;
        PaperWidth = width;
        PaperHeight = height;
    }
    Orientation = orientation;
    // The virtual sheet gets fixed 5 mm margins whatever the paper.
    LeftMargin = TopMargin = RightMargin = BottomMargin = 5;
}

void TbwkVirtualPrinter::ApplyJobSettings(int code, double width, double height,
                                          TbwkPrinterOrientation orientation, int bin, int, int) {
    // The duplex and copies arguments are ignored here.
    ApplyPaper(code, width, height, orientation);
    Bin = bin;
}

} // namespace bw::report
