#pragma once

#include <QString>

namespace bw::designer {

// The caption of a designer command (FileOpen, EditUndo, MenuFile, ...) from the designer's
// string resources, which it loads into the resource table first; an unknown command gives its
// own name.
QString DesignerCaption(const QString& command);

// Loads the designer's and the object inspector's resource blocks (once).
void LoadDesignerResources();

} // namespace bw::designer
