#pragma once

#include "report/model/TbwkPage.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bw::platform {
class Canvas;
}

namespace bw::report {

// A list of named codes: a printer's paper sizes or its paper trays.
class TbwkPrinterCodes {
public:
    void Add(const QString& name, int code);
    void Clear();
    int Count() const { return int(codes_.size()); }
    const QStringList& Names() const { return names_; }
    int Code(int index) const { return codes_.at(index); }
    // The position of a code, or -1.
    int IndexOf(int code) const;
    // The code of the entry with that name; the first entry's code when there is none.
    int CodeOf(const QString& name) const;

private:
    QStringList names_;
    QList<int> codes_;
};

// A printer as the print job sees it: its paper, trays, resolution, unprintable margins (all
// sizes in millimetres), documents and sheets, and the canvas a sheet is drawn on. Real
// printers, the PDF-file printer and the virtual printer (for systems without one) derive from
// it.
class TbwkCustomPrinter {
public:
    TbwkCustomPrinter(QString name, QString port);
    virtual ~TbwkCustomPrinter();
    TbwkCustomPrinter(const TbwkCustomPrinter&) = delete;
    TbwkCustomPrinter& operator=(const TbwkCustomPrinter&) = delete;

    QString Name, Port;
    bool Ready = false;
    int DpiX = 600, DpiY = 600;
    int Paper = 9;
    TbwkPrinterOrientation Orientation = poPortrait;
    double PaperWidth = 210, PaperHeight = 297;
    double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    int DefaultPaper = 9;
    TbwkPrinterOrientation DefaultOrientation = poPortrait;
    double DefaultPaperWidth = 210, DefaultPaperHeight = 297;
    // Overrides chosen in the printer's own properties dialog; -1 for none.
    int Bin = -1, Duplex = -1;
    // The job title, and a file the output goes to instead of the device (empty: the device).
    QString Title, FileName;
    TbwkPrinterCodes PaperSizes, Trays;

    // Opens the printer and reads what it offers; Ready tells whether that worked.
    virtual void Prepare() = 0;
    virtual void AbortDocument() {}
    // Throw bw::Exception when the printer refuses (an unusable printer, a full disk).
    virtual void StartDocument() {}
    virtual void StartSheet() {}
    virtual void EndDocument() {}
    virtual void EndSheet() {}
    virtual void ApplyPaper(int code, double width, double height,
                            TbwkPrinterOrientation orientation) = 0;
    // duplex: the duplex mode + 1 (1 leaves the printer's duplex setting alone).
    virtual void ApplyJobSettings(int code, double width, double height,
                                  TbwkPrinterOrientation orientation, int bin, int duplex,
                                  int copies) = 0;
    virtual void ShowPropertiesDialog() {}
    // The canvas of the sheet being printed (between StartSheet and EndSheet), or none.
    virtual bw::platform::Canvas* Canvas() { return nullptr; }
};

// The printer of a system without printers: it knows the paper table, prints nothing.
class TbwkVirtualPrinter : public TbwkCustomPrinter {
public:
    TbwkVirtualPrinter();
    void Prepare() override;
    void ApplyPaper(int code, double width, double height,
                    TbwkPrinterOrientation orientation) override;
    void ApplyJobSettings(int code, double width, double height, TbwkPrinterOrientation orientation,
                          int bin, int duplex, int copies) override;
};

// Fills a printer's paper list with every size of the paper table after its custom entry.
void AddStandardPaperSizes(TbwkPrinterCodes& sizes);

} // namespace bw::report
