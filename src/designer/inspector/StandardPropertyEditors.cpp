/*
 * Fills the designer registry with property editors chosen by type name, some narrowed to a report
 * class and a property name. It then registers the event editor and the dialog editors and lists
 * the properties the inspector hides. Report classes are looked up by name among the report class
 * families, and a named registration or hide whose class is not found is skipped.
 */
#include "designer/inspector/StandardPropertyEditors.h"

#include "core/PropertyRegistry.h"
#include "designer/DesignerRegistry.h"
#include "designer/inspector/DialogPropertyEditors.h"
#include "designer/inspector/ReportPropertyEditors.h"
#include "designer/inspector/TbwkEventEditor.h"
#include "report/persist/ReportClasses.h"

namespace bw::designer {

namespace {

// Null for a name that is not a known report class family; both callers check for it.
const ClassInfo* classNamed(const char* name) {
    return report::FindReportClassFamily(QString::fromLatin1(name));
}

} // namespace

void RegisterStandardPropertyEditors(TbwkDesignerRegistry& r) {
    // No class and no property name, so the editor is picked by type name alone.
    const auto type = [&](const char* typeName, TbwkPropertyEditorFactory editor) {
        r.RegisterPropertyEditor(QString::fromLatin1(typeName), nullptr, std::move(editor));
    };
    const auto named = [&](const char* typeName, const char* owner, const char* property,
                           TbwkPropertyEditorFactory editor) {
        const ClassInfo* cls = owner ? classNamed(owner) : nullptr;
        // A named owner that is not found drops the registration, so it is never made with a null
        // class, the same form the registrations with no owner use on purpose.
        if (owner && !cls)
            return;
        r.RegisterPropertyEditor(QString::fromLatin1(typeName), cls, std::move(editor),
                                 QString::fromLatin1(property));
    };

    // The window system's value types.
    type("Boolean", EditorFactory<TbwkBooleanEditor>());
    type("TColor", EditorFactory<TbwkColorEditor>());
    type("TFont", EditorFactory<TbwkFontEditor>());
    type("TFontName", EditorFactory<TbwkFontNameEditor>());
    type("TFontCharset", CharsetEditor());
    type("TCursor", CursorEditor());
    type("TModalResult", ModalResultEditor());
    type("TShortCut", EditorFactory<TbwkShortcutEditor>());
    type("TDateTime", EditorFactory<TbwkDateTimeEditor>());
    // TDate and TTime need a Part argument, so they build the date-time editor with it themselves.
    type("TDate", [](DesignerContext& d) -> std::unique_ptr<TbwkPropertyEditor> {
        return std::make_unique<TbwkDateTimeEditor>(d, TbwkDateTimeEditor::Part::Date);
    });
    type("TTime", [](DesignerContext& d) -> std::unique_ptr<TbwkPropertyEditor> {
        return std::make_unique<TbwkDateTimeEditor>(d, TbwkDateTimeEditor::Part::Time);
    });
    type("TComponentName", EditorFactory<TbwkNameEditor>());
    type("TBrushStyle", EditorFactory<TbwkBrushStyleEditor>());
    type("TbwkFrameStyle", EditorFactory<TbwkFrameStyleEditor>());
    type("TbwkDataSet", EditorFactory<TbwkDataSourceEditor>());

    // Particular properties of report objects.
    for (const char* name : {"Left", "Top", "Width", "Height"})
        named("Extended", "TbwkReportComponent", name, EditorFactory<TbwkLocationEditor>());
    for (const char* name : {"ColumnWidth", "ColumnGap"})
        named("Extended", "TbwkDataBand", name, EditorFactory<TbwkLocationEditor>());
    // These names are tied to no class, so only the type and the property name narrow the
    // registration.
    for (const char* name : {"NextCrossGap", "AddWidth", "AddHeight"})
        named("Extended", nullptr, name, EditorFactory<TbwkLocationEditor>());
    // Page sizes and margins are stored in millimetres, so they use the subclass that only swaps
    // the unit factor of the location editor.
    for (const char* name :
         {"PaperWidth", "PaperHeight", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        named("Extended", "TbwkReportPage", name, EditorFactory<TbwkPaperDimensionEditor>());
    named("Integer", "TbwkReportPage", "PaperSize", EditorFactory<TbwkPaperEditor>());
    // The print options' sheet size is a paper code too, so it shares the page's paper-size
    // editor.
    named("Integer", "TbwkPrintOptions", "PrintOnSheet", EditorFactory<TbwkPaperEditor>());
    named("String", "TbwkPrintOptions", "Printer", EditorFactory<TbwkPrinterEditor>());
    named("String", "TbwkView", "DataField", EditorFactory<TbwkDataFieldEditor>());
    named("String", "TbwkCustomMemoView", "Style", EditorFactory<TbwkStyleNameEditor>());
    // Events get their editor through a separate call, not by type name.
    r.RegisterEventEditor(EditorFactory<TbwkEventEditor>());
    RegisterDialogPropertyEditors(r);

    // What the inspector does not show.
    const auto hide = [&](const char* owner, const char* names) {
        if (const ClassInfo* cls = classNamed(owner))
            r.HideProperties(*cls, QString::fromLatin1(names));
    };
    hide("TbwkReport", "DefaultLanguage;IniFile;Name;Preview;ScriptLanguage;ScriptText;Tag;"
                       "Variables;DataSetName;DotMatrixReport;OldStyleProgress;ShowProgress;"
                       "StoreInDFM;ParentReport");
    hide("TbwkEngineOptions",
         "NewSilentMode;MaxMemSize;PrintIfEmpty;SilentMode;TempDir;UseFileCache");
    hide("TbwkPreviewOptions",
         "AllowEdit;Buttons;DoubleBuffered;Maximized;MDIChild;Modal;ShowCaptions;Zoom;ZoomMode");
    hide("TbwkReportOptions", "CreateDate;LastChange;Compressed;Password");
    hide("TbwkReportPage",
         "Bin;BinOtherPages;ColumnWidth;ColumnPositions;DataSetName;HGuides;VGuides");
    hide("TbwkDMPPage", "BackPicture;Color;Font;Frame");
    hide("TbwkReportComponent", "GroupIndex");
    hide("TbwkView", "DataSetName");
    hide("TbwkDataBand", "DataSetName");
    hide("TbwkBand", "Vertical");
    hide("TbwkGroupHeader", "DrillName");
    hide("TFont", "Height;Pitch");
    hide("TbwkHighlight", "Active");
    hide("TbwkPictureView", "ImageIndex");
    hide("TbwkSubreport", "Page");
    hide("TbwkDataPage", "Left;Tag;Top;Visible");
    hide("TbwkCustomMemoView", "FirstParaBreak;LastParaBreak");
}

} // namespace bw::designer
