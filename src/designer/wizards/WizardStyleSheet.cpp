/*
 * Supplies the wizard's style sets: either a sheet loaded from wizstyle.xml in the application
 * folder, or four built-in sets made from tables of StyleRow values. addSet turns each row into a
 * named TbwkStyleItem of a new set. WizardStyleSheet falls back to the built-in sets when the file
 * is missing, throws a bw::Exception while loading, or holds no sets.
 */
#include "designer/wizards/WizardStyleSheet.h"

#include "core/Error.h"
#include "report/model/TbwkStyles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace bw::designer {

using namespace bw::report;

namespace {

constexpr int clTransparent = 536870911;
constexpr int fsBoldStyle = 1;

// One style of a built-in set; a frame type of 0 draws no frame.
struct StyleRow {
    // Rows are aggregates filled in field order, so {"Data"} keeps every default and a row lists
    // only the leading fields it changes.
    const char* name;
    int color = clTransparent;
    int fontColor = 0;
    int fontHeight = 0; // 0: the default font's
    int fontStyle = 0;
    int frameTyp = 0;
    double frameWidth = 1;
};

void addSet(TbwkStyleSheet& sheet, const char* name, std::initializer_list<StyleRow> rows) {
    TbwkStyles* set = sheet.Add();
    set->Name = QString::fromLatin1(name);
    for (const StyleRow& row : rows) {
        TbwkStyleItem* item = set->Add();
        item->SetName(QString::fromLatin1(row.name));
        item->Color = row.color;
        item->Font()->SetColor(row.fontColor);
        // A zero height leaves the font's own height; any other value, negative ones included, is
        // set as given.
        if (row.fontHeight)
            item->Font()->SetHeight(row.fontHeight);
        // Colour, font style, frame type and frame width are always written, defaults included.
        item->Font()->SetStyle(row.fontStyle);
        item->Frame().Typ = row.frameTyp;
        item->Frame().SetWidth(row.frameWidth);
    }
}

} // namespace

std::unique_ptr<TbwkStyleSheet> BuiltInWizardStyleSheet() {
    auto sheet = std::make_unique<TbwkStyleSheet>();
    const int bold = fsBoldStyle;
    const int bottom = ftBottom, top = ftTop;
    addSet(*sheet, "Bellwork",
           {{"Title", 8421504, 16777215, -16, bold},
            {"Header", clTransparent, 128, 0, bold},
            {"Group header", 16053492, 128, 0, bold},
            {"Data"},
            {"Group footer", clTransparent, 0, 0, bold},
            {"Header line", clTransparent, 0, 0, 0, bottom, 2}});
    addSet(*sheet, "Standard",
           {{"Title", clTransparent, 0, -16, bold},
            {"Header", clTransparent, 0, 0, bold},
            {"Group header", clTransparent, 0, 0, 0, bottom},
            {"Data"},
            {"Group footer", clTransparent, 0, 0, 0, top},
            {"Header line", clTransparent, 0, 0, 0, bottom, 2}});
    addSet(*sheet, "Soft gray",
           {{"Title", 14211288, 0, -16, bold},
            {"Header", 15790320, 0, 0, bold},
            {"Group header", 15790320, 0, 0, bold},
            {"Data"},
            {"Group footer", clTransparent, 0, 0, 0, top},
            {"Header line", clTransparent, 0, 0, 0, 0, 2}});
    addSet(*sheet, "Corporate",
           {{"Title", 0, 16777215, -16, bold},
            {"Header", 0, 16777215, 0, bold},
            {"Group header", 52479, 0, 0, bold},
            {"Data"},
            {"Group footer", clTransparent, 0, 0, bold},
            {"Header line", clTransparent, 0, 0, 0, 0, 2}});
    return sheet;
}

std::unique_ptr<TbwkStyleSheet> WizardStyleSheet() {
    // Looked up only in the application's folder, not the working directory.
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath("wizstyle.xml");
    if (!QFileInfo(file).isFile())
        return BuiltInWizardStyleSheet();
    auto sheet = std::make_unique<TbwkStyleSheet>();
    try {
        sheet->LoadFromFile(file);
    } catch (const bw::Exception&) {
        return BuiltInWizardStyleSheet(); // a broken file must not stop the wizard
    }
    // A file that loads but holds no sets also falls back, so the caller never gets an empty
    // sheet.
    return sheet->Count() ? std::move(sheet) : BuiltInWizardStyleSheet();
}

} // namespace bw::designer
