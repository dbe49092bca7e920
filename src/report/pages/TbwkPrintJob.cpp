// Printing the prepared pages: the printer and its sheets, page selection, copies, collation,
// duplex, trays, and the four modes (each page on a sheet, split over sheets, joined on a
// sheet, scaled to a sheet).
#include "report/pages/TbwkPreviewPages.h"

#include "core/Error.h"
#include "core/MessageText.h"
#include "core/Numbers.h"
#include "report/model/PaperSizes.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/PageList.h"
#include "report/persist/Resources.h"
#include "report/printing/TbwkPrinters.h"

#include <QScopeGuard>
#include <cmath>
#include <optional>

namespace bw::report {

namespace {

using bw::numbers::roundHalfEven;

// Sheets or pages that fit an extent: a remainder of 11 mm or more needs one more.
int countOf(double extent, double unit) {
    // A zero or negative unit cannot be divided into, so one sheet or page is assumed.
    if (unit <= 0)
        return 1;
    // Worked numbers: 420 over 297 gives t = 1 and a remainder of 123, so the count is 2. 300 over
    // 297 leaves 3, which is under the threshold, so it rounds to 1. 5 over 297 rounds to 0 and is
    // raised to 1.
    const double t = std::trunc(extent / unit);
    if (std::abs(t * unit - extent) >= 11)
        return std::max(1, int(t) + 1);
    return std::max(1, int(roundHalfEven(extent / unit)));
}

// Grid of units needed: across is columns, down is rows. Rotated means the unit's width and height
// were swapped to reach that count.
struct Fit {
    int across = 1, down = 1;
    bool rotated = false;
};

// How many of the second (width, height) fit the first, turning the second when that needs
// fewer.
Fit fitCount(double width, double height, double unitWidth, double unitHeight) {
    Fit plain{countOf(width, unitWidth), countOf(height, unitHeight), false};
    Fit turned{countOf(width, unitHeight), countOf(height, unitWidth), true};
    // On a tie the unturned arrangement wins. Example: a 420×297 page on 210×297 sheets is 2×1
    // plain but 2×2 turned, so plain is kept.
    return turned.across * turned.down < plain.across * plain.down ? turned : plain;
}

// The print options a job may change, restored afterwards.
struct OptionsSnapshot {
    // Captures the options before printing. Print's scope guard restores them on every exit, so a
    // duplex chosen in the dialog lasts only for that one print.
    explicit OptionsSnapshot(const TbwkPrintOptions& o)
        : copies(o.Copies), collate(o.Collate), pageNumbers(o.PageNumbers), printer(o.Printer),
          mode(o.PrintMode), sheet(o.PrintOnSheet), pages(o.PrintPages), reverse(o.Reverse),
          showDialog(o.ShowDialog), duplex(o.Duplex) {}
    void restore(TbwkPrintOptions& o) const {
        o.Copies = copies;
        o.Collate = collate;
        o.PageNumbers = pageNumbers;
        o.Printer = printer;
        o.PrintMode = mode;
        o.PrintOnSheet = sheet;
        o.PrintPages = pages;
        o.Reverse = reverse;
        o.ShowDialog = showDialog;
        o.Duplex = duplex;
    }
    int copies;
    bool collate;
    QString pageNumbers, printer;
    TbwkPrintMode mode;
    int sheet;
    TbwkPrintPages pages;
    bool reverse, showDialog;
    TbwkDuplexMode duplex;
};

// One run of the print job over the store's pages.
class PrintJob {
public:
    // Holds references only, so the store, printer and selection must outlive the job. The sheet
    // size is zero in the default mode.
    PrintJob(TbwkPreviewPages& pages, TbwkCustomPrinter& printer, const TbwkPageList& selection,
             double sheetWidth, double sheetHeight)
        : pages_(pages), report_(pages.Report()), options_(report_.PrintOptions), printer_(printer),
          selection_(selection), sheetWidth_(sheetWidth), sheetHeight_(sheetHeight) {}

    void run() {
        report_.SetTerminated(false);
        report_.ProgressStart(ptPrinting);
        // Progress is stopped even when printing throws.
        const auto stop = qScopeGuard([this] { report_.ProgressStop(ptPrinting); });
        printer_.Title =
            report_.ReportOptions.Name.isEmpty() ? report_.FileName : report_.ReportOptions.Name;
        copies_ = std::max(1, options_.Copies);
        try {
            // Collated copies repeat the whole page run once per copy. Uncollated printing runs
            // once, and the copy count is handed to the printer with each page's settings.
            if (options_.Collate) {
                for (int copy = 1; copy <= copies_ && !report_.Terminated(); ++copy) {
                    collateCopy_ = copy;
                    // False means the report was terminated, and no further copies are started.
                    if (!printAll())
                        break;
                    // If the copy ended on the front of a duplex sheet, a blank back is emitted.
                    if (backSide_) {
                        // The next copy starts on a sheet of its own.
                        printer_.StartSheet();
                        printer_.EndSheet();
                        backSide_ = false;
                    }
                }
            } else {
                printAll();
            }
        } catch (...) {
            // The document is abandoned and the exception passed on to Print, which reports
            // bw::Exception. Without the abort the printer would be left with an open document.
            if (started_)
                printer_.AbortDocument();
            throw;
        }
        // Not reached with started_ set after a termination, because beginPage and printJoined
        // clear it after aborting.
        if (started_)
            printer_.EndDocument();
    }

    int printedSheets() const { return printed_; }

private:
    // Takes a zero-based index, while the selection and the odd/even filter test the one-based
    // page number. Indexes past the store's count are never selected.
    bool selected(int index, bool applyOddEven) const {
        const int number = index + 1;
        if (index >= pages_.Count() || !selection_.Selected(number))
            return false;
        if (applyOddEven && options_.PrintPages == ppOdd && number % 2 == 0)
            return false;
        if (applyOddEven && options_.PrintPages == ppEven && number % 2 == 1)
            return false;
        return true;
    }

    bool printAll() {
        // Joined mode lays out every page in one pass, and Reverse has no effect on it.
        if (options_.PrintMode == pmJoin)
            return printJoined();
        const int count = pages_.Count();
        for (int n = 0; n < count; ++n) {
            const int index = options_.Reverse ? count - 1 - n : n;
            const bool going =
                options_.PrintMode == pmSplit ? printSplitPage(index) : printPage(index);
            if (!going)
                return false;
        }
        return true;
    }

    // The copies and copy number of a page, its tray and duplex; the host hears of it.
    struct PageSetup {
        TbwkReportPage* page = nullptr;
        // Only copies is filled in before beginPage. Bin and duplex are always replaced there.
        int copies = 1, bin = 7;
        TbwkDuplexMode duplex = dmNone;
    };
    // An empty result means the report was terminated. In that case the open document is aborted,
    // so run does not end it. A page the store cannot return throws instead.
    std::optional<PageSetup> beginPage(int index) {
        if (report_.Terminated()) {
            if (started_)
                printer_.AbortDocument();
            started_ = false;
            return std::nullopt;
        }
        PageSetup setup;
        setup.page = pages_.GetPage(index);
        if (!setup.page)
            throw bw::Exception(QStringLiteral("The page %1 cannot be printed").arg(index + 1));
        // With collation, the copy loop in run provides the repeats, so each page asks the printer
        // for one copy.
        setup.copies = options_.Collate ? 1 : copies_;
        pages_.CopyNo = options_.Collate ? collateCopy_ : 1;
        if (report_.OnPrintPage)
            report_.OnPrintPage(setup.page, pages_.CopyNo);
        // Index 0 is the report's first page, not the first page printed. If page 1 is not
        // selected, no sheet uses Bin.
        setup.bin = index == 0 ? setup.page->Bin : setup.page->BinOtherPages;
        // A duplex set in the options overrides each page's own.
        setup.duplex = options_.Duplex != dmNone ? options_.Duplex : setup.page->Duplex;
        return setup;
    }

    // Tracks whether the next sheet falls on the back. A change of duplex mode starts again on a
    // front. Two duplex pages in a row leave backSide_ true, then false. Only printPage calls
    // this, so split and joined modes leave it unchanged.
    void flipSide(TbwkDuplexMode duplex) {
        if (duplex != lastDuplex_)
            backSide_ = false;
        if (duplex == dmVertical || duplex == dmHorizontal)
            backSide_ = !backSide_;
        lastDuplex_ = duplex;
    }

    // Split mode's bookkeeping. The page counts once however many sheets it took.
    void endPage(int index) {
        report_.Progress(ptPrinting, index + 1);
        ReportWindows().ProcessEvents();
        started_ = true;
        ++printed_;
        pages_.EmptyPageCache();
    }

    bw::platform::Canvas& canvas() {
        bw::platform::Canvas* canvas = printer_.Canvas();
        // Thrown here and reported by Print, aborting the document through run.
        if (!canvas)
            throw bw::Exception(QStringLiteral("The printer %1 cannot draw").arg(printer_.Name));
        return *canvas;
    }

    bool printPage(int index) {
        if (!selected(index, true))
            return true;
        const std::optional<PageSetup> setup = beginPage(index);
        if (!setup)
            return false;
        TbwkReportPage& page = *setup->page;
        flipSide(setup->duplex);
        // Rounded so that tiny floating differences between pages of one size do not reapply the
        // printer settings.
        const auto widthMm = roundHalfEven(page.PaperWidth());
        const auto heightMm = roundHalfEven(page.PaperHeight());
        // What is remembered of the page is read now: drawing and the window messages after it
        // may rebuild the store's cached pages, this one included.
        const int paperSize = page.PaperSize();
        const TbwkPrinterOrientation orientation = page.Orientation();
        if (options_.PrintMode == pmScale) {
            // In scale mode, every page goes on the option's sheet, so only bin, orientation and
            // duplex changes trigger new settings.
            if (!started_ || setup->bin != lastBin_ || page.Orientation() != lastOrientation_ ||
                setup->duplex != lastPageDuplex_) {
                printer_.ApplyJobSettings(options_.PrintOnSheet, sheetWidth_, sheetHeight_,
                                          page.Orientation(), setup->bin, setup->duplex + 1,
                                          setup->copies);
                // The sheet size is read back after applying settings, so the scale below matches
                // the printer's sheet.
                sheetWidth_ = printer_.PaperWidth;
                sheetHeight_ = printer_.PaperHeight;
            }
        } else if (!started_ || page.PaperSize() != lastPaper_ || widthMm != lastWidth_ ||
                   heightMm != lastHeight_ || setup->bin != lastBin_ ||
                   page.Orientation() != lastOrientation_ || setup->duplex != lastPageDuplex_) {
            printer_.ApplyJobSettings(page.PaperSize(), page.PaperWidth(), page.PaperHeight(),
                                      page.Orientation(), setup->bin, setup->duplex + 1,
                                      setup->copies);
        }
        if (!started_)
            printer_.StartDocument();
        started_ = true;
        printer_.StartSheet();
        double gx = 1, gy = 1;
        // Each axis is stretched on its own. For example, a 210×297 page on a 297×420 sheet gives
        // about 1.414 on both.
        if (options_.PrintMode == pmScale) {
            gx = sheetWidth_ / page.PaperWidth();
            gy = sheetHeight_ / page.PaperHeight();
            pages_.PrintScale = std::min(gx, gy);
        }
        // The page's origin is the sheet's physical corner, not the printable area's.
        pages_.DrawPage(index, canvas(), printer_.DpiX / 96.0 * gx, printer_.DpiY / 96.0 * gy,
                        -printer_.LeftMargin * printer_.DpiX / 25.4,
                        -printer_.TopMargin * printer_.DpiY / 25.4);
        report_.Progress(ptPrinting, index + 1);
        printer_.EndSheet();
        ReportWindows().ProcessEvents();
        // Remembered for the next page's comparison, using the values read before drawing.
        lastPaper_ = paperSize;
        lastWidth_ = widthMm;
        lastHeight_ = heightMm;
        lastBin_ = setup->bin;
        lastOrientation_ = orientation;
        lastPageDuplex_ = setup->duplex;
        ++printed_;
        pages_.EmptyPageCache();
        return true;
    }

    bool printSplitPage(int index) {
        if (!selected(index, true))
            return true;
        const std::optional<PageSetup> setup = beginPage(index);
        if (!setup)
            return false;
        TbwkReportPage& page = *setup->page;
        // Counts how many sheets the page spans. A turned fit prints on landscape sheets.
        const Fit fit = fitCount(page.PaperWidth(), page.PaperHeight(), sheetWidth_, sheetHeight_);
        const TbwkPrinterOrientation orientation = fit.rotated ? poLandscape : poPortrait;
        // Only the first page or an orientation change reapplies settings here. A later page's
        // different bin or duplex is not applied.
        if (!started_ || orientation != lastOrientation_)
            printer_.ApplyJobSettings(options_.PrintOnSheet, sheetWidth_, sheetHeight_, orientation,
                                      setup->bin, setup->duplex + 1, setup->copies);
        if (!started_)
            printer_.StartDocument();
        started_ = true;
        double sw = sheetWidth_, sh = sheetHeight_;
        if (fit.rotated)
            std::swap(sw, sh);
        // Pixels per millimetre on each axis.
        const double dx = printer_.DpiX / 25.4, dy = printer_.DpiY / 25.4;
        const double wpx = dx * sw, hpx = dy * sh;
        const double l = printer_.LeftMargin, r = printer_.RightMargin;
        const double t = printer_.TopMargin, b = printer_.BottomMargin;
        double y = -t * dy, a = 0;
        for (int row = 0; row < fit.down; ++row) {
            double x = -l * dx, bx = 0;
            for (int tile = 0; tile < fit.across; ++tile) {
                printer_.StartSheet();
                pages_.DrawPage(index, canvas(), printer_.DpiX / 96.0, printer_.DpiY / 96.0, x, y);
                printer_.EndSheet();
                // Each tile repeats the last 3 mm of the one before it.
                bx += wpx - (tile == 0 ? 0 : l * dx) - r * dx - 3 * dx;
                x = -bx;
            }
            // Rows advance the same way, using the top and bottom margins.
            a += hpx - (row == 0 ? 0 : t * dy) - b * dy - 3 * dy;
            y = -a;
        }
        lastOrientation_ = orientation;
        endPage(index);
        return true;
    }

    bool printJoined() {
        // Odd/even filtering is skipped here, and Reverse is ignored.
        std::vector<int> indexes;
        for (int i = 0; i < pages_.Count(); ++i)
            if (selected(i, false))
                indexes.push_back(i);
        if (indexes.empty())
            return true;
        TbwkReportPage* first = pages_.GetPage(indexes.front());
        if (!first)
            throw bw::Exception(
                QStringLiteral("The page %1 cannot be printed").arg(indexes.front() + 1));
        const double pageWidth = first->PaperWidth(), pageHeight = first->PaperHeight();
        // Pages per sheet; a turned arrangement puts the sheet on its side.
        Fit fit = fitCount(sheetWidth_, sheetHeight_, pageWidth, pageHeight);
        if (fit.rotated)
            std::swap(fit.across, fit.down);
        const TbwkDuplexMode duplex = options_.Duplex != dmNone ? options_.Duplex : first->Duplex;
        // One setting serves the whole job. The copy count is 1 because uncollated copies are
        // drawn as repeated slots.
        printer_.ApplyJobSettings(options_.PrintOnSheet, sheetWidth_, sheetHeight_,
                                  fit.rotated ? poLandscape : poPortrait, first->Bin, duplex + 1,
                                  1);
        started_ = true;
        printer_.StartDocument();
        const double xs = printer_.DpiX / 25.4 * pageWidth, ys = printer_.DpiY / 25.4 * pageHeight;
        // k counts the copies of the current page from 1 to perPage, and a new page is taken only
        // when k is 1. With perPage 2, pages [0,1,2] and two slots per sheet, each sheet holds one
        // page twice.
        const int perPage = options_.Collate ? 1 : copies_;
        int k = 1;
        size_t next = 0;
        int current = -1;
        // Continues while pages remain or the current page still owes copies.
        while (next < indexes.size() || (current >= 0 && k != 1)) {
            double y = -printer_.TopMargin * printer_.DpiY / 25.4;
            printer_.StartSheet();
            bool done = false;
            for (int row = 0; row < fit.down && !done; ++row) {
                double x = -printer_.LeftMargin * printer_.DpiX / 25.4;
                for (int slot = 0; slot < fit.across; ++slot) {
                    pages_.CopyNo = k;
                    if (k == 1) {
                        if (next >= indexes.size()) {
                            // Pages are exhausted, so the rest of the sheet stays empty and the
                            // row loop ends.
                            done = true;
                            break;
                        }
                        current = indexes[next++];
                    }
                    k = k == perPage ? 1 : k + 1;
                    pages_.DrawPage(current, canvas(), printer_.DpiX / 96.0, printer_.DpiY / 96.0,
                                    x, y);
                    x += xs;
                }
                y += ys;
            }
            printer_.EndSheet();
            // Reports the last page drawn on the sheet.
            report_.Progress(ptPrinting, current + 1);
            ReportWindows().ProcessEvents();
            // Termination is checked after each finished sheet, not per slot.
            if (report_.Terminated()) {
                printer_.AbortDocument();
                started_ = false;
                return false;
            }
            ++printed_;
            pages_.EmptyPageCache();
            // Stops once every page and copy is drawn, so no empty sheet follows.
            if (next >= indexes.size() && k == 1)
                break;
        }
        return true;
    }

    TbwkPreviewPages& pages_;
    TbwkReport& report_;
    TbwkPrintOptions& options_;
    TbwkCustomPrinter& printer_;
    const TbwkPageList& selection_;
    double sheetWidth_, sheetHeight_;
    int copies_ = 1, collateCopy_ = 1, printed_ = 0;
    bool started_ = false, backSide_ = false;
    TbwkDuplexMode lastDuplex_ = dmNone, lastPageDuplex_ = dmNone;
    int lastPaper_ = -1, lastBin_ = -1;
    qint64 lastWidth_ = -1, lastHeight_ = -1;
    TbwkPrinterOrientation lastOrientation_ = poPortrait;
};

// Reports a failure of printing through the report's errors.
bool printingFailed(TbwkReport& report, const QString& message) {
    report.AddError(message);
    report.ShowErrors(message);
    return false;
}

} // namespace

bool TbwkPreviewPages::Print() {
    TbwkPrinters& printers = TbwkPrinters::Instance();
    if (!printers.HasRealPrinters())
        return printingFailed(report_, Resources().Get(QStringLiteral("clNoPrinters")));
    // Only scale mode changes PrintScale during the job.
    PrintScale = 1;
    TbwkPrintOptions& options = report_.PrintOptions;
    const OptionsSnapshot saved(options);
    // Runs on every exit, including dialog cancel and failures, and clears the copy number again.
    const auto restore = qScopeGuard([&] {
        saved.restore(options);
        CopyNo = 0;
    });
    // An unknown printer name leaves the active printer unchanged.
    if (const int index = printers.IndexOf(options.Printer); index >= 0)
        printers.SetActiveIndex(index);

    QString printFile;
    if (options.ShowDialog) {
        TbwkDuplexMode duplex = options.Duplex;
        // A cancelled dialog returns false without reporting an error.
        if (!ReportWindows().RunPrintDialog(report_, duplex, printFile))
            return false;
        options.Duplex = duplex;
    }
    // The printer chosen in the dialog prints.
    TbwkCustomPrinter& printer = printers.Printer();
    printer.FileName = printFile.isEmpty() ? options.OutputFile : printFile;

    double sheetWidth = 0, sheetHeight = 0;
    // Every mode except the default needs a real sheet size. A custom size passes the printer's
    // current dimensions, while other sizes pass zeros.
    if (options.PrintMode != pmDefault) {
        const bool custom = options.PrintOnSheet == kCustomPaperSize;
        printer.ApplyPaper(options.PrintOnSheet, custom ? printer.PaperWidth : 0,
                           custom ? printer.PaperHeight : 0, poPortrait);
        sheetWidth = printer.PaperWidth;
        sheetHeight = printer.PaperHeight;
        if (sheetWidth <= 0 || sheetHeight <= 0)
            return printingFailed(
                report_, QStringLiteral("The sheet size %1 has no size").arg(options.PrintOnSheet));
    }
    // The print handlers run before the printer's readiness is checked.
    if (report_.OnPrintReport)
        report_.OnPrintReport(report_);
    report_.DoNotifyEvent(&report_, report_.OnReportPrint);

    if (!printer.Ready)
        return printingFailed(report_, QStringLiteral("Printer selected is not valid"));
    try {
        // Only bw::Exception is turned into a reported failure. Other exceptions leave Print after
        // the options are restored.
        const TbwkPageList selection(options.PageNumbers, Count());
        EmptyPageCache();
        PrintJob job(*this, printer, selection, sheetWidth, sheetHeight);
        job.run();
    } catch (const bw::Exception& e) {
        return printingFailed(report_, e.message());
    }
    // Termination does not throw, so this handler also runs after a cancelled job.
    if (report_.OnAfterPrintReport)
        report_.OnAfterPrintReport(report_);
    return true;
}

} // namespace bw::report
