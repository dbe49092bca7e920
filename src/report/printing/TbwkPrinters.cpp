/*
 * Keeps the process-wide list of printers in a singleton that fills itself from a replaceable
 * printing-system function when first built and again each time that function is replaced.
 * Enumerate empties the list, asks the function once, keeps the first comma-separated part of the
 * default name and makes that printer current, or else the first one. With no printers it lists a
 * single virtual printer. Printer() prepares the current printer lazily, so a device is read only
 * when it is actually used.
 */
#include "report/printing/TbwkPrinters.h"

#include "core/Error.h"
#include "report/printing/TbwkPrinter.h"

namespace bw::report {

namespace {

// The platform's printers unless a program or a test registers another printing system.
TbwkPrinters::PrintingSystem& printingSystem() {
    // Initialised on the first call with the platform's enumeration; SetPrintingSystem assigns
    // over it, and an empty function makes Enumerate skip the query.
    static TbwkPrinters::PrintingSystem system = TbwkPrinters::PlatformPrintingSystem();
    return system;
}

} // namespace

TbwkPrinters::PrintingSystem TbwkPrinters::PlatformPrintingSystem() {
    return [] {
        SystemPrinters found;
        found.printers = PlatformPrinters(found.defaultName);
        return found;
    };
}

TbwkPrinters::TbwkPrinters() {
    Enumerate();
}

TbwkPrinters& TbwkPrinters::Instance() {
    static TbwkPrinters printers;
    return printers;
}

void TbwkPrinters::SetPrintingSystem(PrintingSystem system) {
    printingSystem() = std::move(system);
    Instance().Enumerate();
}

void TbwkPrinters::Clear() {
    printers_.clear();
    defaultName_.clear();
    activeIndex_ = -1;
    hasRealPrinters_ = false;
}

void TbwkPrinters::Enumerate() {
    Clear();
    if (printingSystem()) {
        SystemPrinters found = printingSystem()();
        printers_ = std::move(found.printers);
        // Only the text before the first comma is matched against printer names: "Office,x" gives
        // "Office".
        defaultName_ = found.defaultName.section(u',', 0, 0);
    }
    if (!printers_.empty()) {
        hasRealPrinters_ = true;
        // When no printer has the default name, both calls give -1, so the first printer becomes
        // current.
        SetActiveIndex(IndexOf(defaultName_));
        if (activeIndex_ < 0)
            SetActiveIndex(0);
        return;
    }
    // hasRealPrinters_ stays false on this path, so SelectPrinter refuses every name, the virtual
    // printer's included.
    printers_.push_back(std::make_unique<TbwkVirtualPrinter>());
    SetActiveIndex(0);
}

TbwkCustomPrinter& TbwkPrinters::Printer() const {
    Q_ASSERT(!printers_.empty()); // Enumerate always leaves one
    // An index out of range, such as -1 left by SetActiveIndex, falls back to the first printer.
    const int index = activeIndex_ >= 0 && activeIndex_ < Count() ? activeIndex_ : 0;
    TbwkCustomPrinter& printer = *printers_[size_t(index)];
    if (!printer.Ready)
        printer.Prepare();
    return printer;
}

TbwkCustomPrinter* TbwkPrinters::Items(int index) const {
    return index >= 0 && index < Count() ? printers_[size_t(index)].get() : nullptr;
}

int TbwkPrinters::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (printers_[size_t(i)]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TbwkPrinters::SetActiveIndex(int index) {
    if (index == -1)
        index = IndexOf(defaultName_);
    activeIndex_ = index;
}

void TbwkPrinters::SelectPrinter(const QString& name) {
    const int index = IndexOf(name);
    if (index < 0 || !hasRealPrinters_)
        throw bw::Exception(QStringLiteral("The printer '%1' does not exist.").arg(name));
    SetActiveIndex(index);
}

QStringList TbwkPrinters::Printers() const {
    QStringList names;
    for (const auto& printer : printers_)
        names << printer->Name;
    return names;
}

} // namespace bw::report
