#pragma once

#include <QString>

namespace bw::report {
class TbwkBand;
}

namespace bw::designer {

// The caption of a designer command (FileOpen, EditUndo, MenuFile, ...) from the designer's
// string resources, which it loads into the resource table first; an unknown command gives its
// own name.
QString DesignerCaption(const QString& command);

// The hint of a designer command whose button shows a symbol or an icon (TextBold, FrameTop,
// ToolbarStandard's zoom box, ...); empty when the command has none.
QString DesignerHint(const QString& command);

// The type name a band's caption strip starts with ("报表标题" for a report title): the
// resource "bt" + the class name without "Tbwk", else the band's description.
QString BandTypeName(const report::TbwkBand& band);

// Loads the designer's and the object inspector's resource blocks (once).
void LoadDesignerResources();

} // namespace bw::designer
