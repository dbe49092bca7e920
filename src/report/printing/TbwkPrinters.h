#pragma once

#include "report/printing/TbwkCustomPrinter.h"

#include <functional>
#include <memory>
#include <vector>

namespace bw::report {

// The printers of the process, listed on first use and kept: the system's printers through the
// registered printing system, or the virtual printer alone when there is none, so that page
// sizes and text measuring work everywhere. One printer is current. A printer is prepared (its
// papers, resolution and margins read from the device) when it is first used as the current
// printer, not when it is listed or chosen: a list of printers costs one question to the
// printing system however many printers it shows.
class TbwkPrinters {
public:
    static TbwkPrinters& Instance();

    // What a printing system gives: its printers in order and the name of the default one.
    struct SystemPrinters {
        std::vector<std::unique_ptr<TbwkCustomPrinter>> printers;
        QString defaultName;
    };
    using PrintingSystem = std::function<SystemPrinters()>;
    // The platform's printers serve unless another printing system is registered (tests
    // register their own); the list is enumerated again. None leaves only the virtual printer.
    static void SetPrintingSystem(PrintingSystem system);
    // The system's printers through the platform (the one registered at first).
    static PrintingSystem PlatformPrintingSystem();

    // The current printer (the virtual one when nothing else exists), prepared.
    TbwkCustomPrinter& Printer() const;
    // A listed printer as it stands: prepared only once it was the current printer in use.
    TbwkCustomPrinter* Items(int index) const;
    int Count() const { return int(printers_.size()); }
    // Letter case ignored; -1 when absent.
    int IndexOf(const QString& name) const;
    int ActiveIndex() const { return activeIndex_; }
    // -1 selects the default printer.
    void SetActiveIndex(int index);
    // Makes the system's printer of that name current; throws bw::Exception when the system
    // has no such printer (the virtual printer is no choice).
    void SelectPrinter(const QString& name);
    QStringList Printers() const;
    bool HasRealPrinters() const { return hasRealPrinters_; }
    void Clear();
    void Enumerate();

private:
    TbwkPrinters();
    std::vector<std::unique_ptr<TbwkCustomPrinter>> printers_;
    QString defaultName_;
    int activeIndex_ = -1;
    bool hasRealPrinters_ = false;
};

} // namespace bw::report
