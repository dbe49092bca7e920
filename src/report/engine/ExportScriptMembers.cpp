/*
 * Gives scripts export-settings classes and two report methods, PrepareReport and Export. Each
 * script class holds settings that scripts set through published properties, and MakeFilter turns
 * them into the matching TbwkExportFilter. The shared page settings go through applyTo, and
 * FileName goes through the filter's constructor. Report.Export builds that filter and runs it
 * over the report's prepared pages, and Report.PrepareReport registers the engine and prepares the
 * report. Both throw a script error while the report's engine state is Running. Class descriptions
 * are built once, and registration declares constructors and report methods only where a script
 * does not have them yet.
 */
#include "report/engine/ExportScriptMembers.h"

#include "core/Error.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportScriptClasses.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkReport.h"
#include "report/output/CSVExportFilter.h"
#include "report/output/HTMLExportFilter.h"
#include "report/output/XLSXExportFilter.h"
#include "report/pages/TbwkPreviewPages.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"
#include "script/coremodules/TktModuleSupport.h"

namespace bw::report {

using bw::script::TktCallArguments;

namespace {

// Indexed by the script's Encoding value, so its order must match the enumeration names ceUTF8,
// ceUTF8BOM, ceGB18030: Encoding 1 (ceUTF8BOM) picks Utf8Bom.
const bw::codec::FileEncoding kCsvEncodings[] = {bw::codec::FileEncoding::Utf8,
                                                 bw::codec::FileEncoding::Utf8Bom,
                                                 bw::codec::FileEncoding::Gb18030};

// Publishes the three settings every export class shares; the same data member serves as both the
// read and the write access of each property.
template <class T> void publishCommon(ClassBuilder<T>& b) {
    b.string("FileName", &T::FileName, &T::FileName);
    b.string("PageNumbers", &T::PageNumbers, &T::PageNumbers);
    b.boolean("CurrentPageOnly", &T::CurrentPageOnly, &T::CurrentPageOnly);
}

TbwkReport& reportOf(Persistent* self) {
    return *static_cast<TbwkReport*>(self);
}

// Throws a script runtime error naming the operation, e.g. "Export is not possible while the
// report runs", whenever the report's engine state says it is running.
void refuseWhileRunning(TbwkReport& report, const char* operation) {
    if (report.CalcContext().EngineState().Running)
        throw bw::script::TktRuntimeError(QStringLiteral("%1 is not possible while the report runs")
                                              .arg(QLatin1String(operation)));
}

} // namespace

const ClassInfo& TbwkScriptExportFilter::staticClassInfo() {
    // Built once, on first use; unlike the concrete classes below it is not marked creatable, so
    // it only gives them their shared properties.
    static const ClassInfo info = [] {
        ClassBuilder<TbwkScriptExportFilter> b("TbwkExportFilter", &Persistent::staticClassInfo());
        publishCommon(b);
        return b.build();
    }();
    return info;
}

// FileName is not copied here because each concrete filter takes it in its constructor.
void TbwkScriptExportFilter::applyTo(TbwkExportFilter& filter) const {
    filter.PageNumbers = PageNumbers;
    filter.CurrentPageOnly = CurrentPageOnly;
}

const ClassInfo& TbwkScriptXLSXExport::staticClassInfo() {
    static const ClassInfo info = [] {
        ClassBuilder<TbwkScriptXLSXExport> b("TbwkXLSXExport",
                                             &TbwkScriptExportFilter::staticClassInfo());
        b.creatable();
        b.boolean("SheetPerPage", &TbwkScriptXLSXExport::SheetPerPage,
                  &TbwkScriptXLSXExport::SheetPerPage);
        b.boolean("ExportPictures", &TbwkScriptXLSXExport::ExportPictures,
                  &TbwkScriptXLSXExport::ExportPictures);
        return b.build();
    }();
    return info;
}

std::unique_ptr<TbwkExportFilter> TbwkScriptXLSXExport::MakeFilter() const {
    auto filter = std::make_unique<TbwkXLSXExport>(FileName);
    applyTo(*filter);
    // SheetPerPage chooses between one sheet for each page and one continuous sheet.
    filter->Sheets = SheetPerPage ? TbwkXLSXSheets::PerPage : TbwkXLSXSheets::Continuous;
    filter->ExportPictures = ExportPictures;
    return filter;
}

const ClassInfo& TbwkScriptCSVExport::staticClassInfo() {
    static const ClassInfo info = [] {
        ClassBuilder<TbwkScriptCSVExport> b("TbwkCSVExport",
                                            &TbwkScriptExportFilter::staticClassInfo());
        b.creatable();
        b.string("Separator", &TbwkScriptCSVExport::Separator, &TbwkScriptCSVExport::Separator);
        b.enumeration("Encoding", "TbwkCSVEncoding", {"ceUTF8", "ceUTF8BOM", "ceGB18030"},
                      &TbwkScriptCSVExport::Encoding, &TbwkScriptCSVExport::Encoding);
        return b.build();
    }();
    return info;
}

std::unique_ptr<TbwkExportFilter> TbwkScriptCSVExport::MakeFilter() const {
    // Separator must be exactly one UTF-16 code unit: an empty text, or a longer one such as ";;",
    // is refused before any filter is made.
    if (Separator.size() != 1)
        throw bw::Exception(QStringLiteral("The separator must be one character"));
    // Guards the table lookup below: an Encoding outside 0 to 2, e.g. 3 or -1, throws instead of
    // reading past kCsvEncodings.
    if (Encoding < 0 || Encoding >= int(std::size(kCsvEncodings)))
        throw bw::Exception(QStringLiteral("Unknown encoding %1").arg(Encoding));
    auto filter = std::make_unique<TbwkCSVExport>(FileName);
    applyTo(*filter);
    filter->Separator = Separator.at(0);
    filter->Encoding = kCsvEncodings[Encoding];
    return filter;
}

const ClassInfo& TbwkScriptHTMLExport::staticClassInfo() {
    static const ClassInfo info = [] {
        ClassBuilder<TbwkScriptHTMLExport> b("TbwkHTMLExport",
                                             &TbwkScriptExportFilter::staticClassInfo());
        b.creatable();
        b.string("Title", &TbwkScriptHTMLExport::Title, &TbwkScriptHTMLExport::Title);
        return b.build();
    }();
    return info;
}

std::unique_ptr<TbwkExportFilter> TbwkScriptHTMLExport::MakeFilter() const {
    auto filter = std::make_unique<TbwkHTMLExport>(FileName);
    applyTo(*filter);
    filter->Title = Title;
    return filter;
}

void RegisterExportScriptMembers(bw::script::TktScript& script) {
    // The names scripts use for the CSV Encoding property; their order matches kCsvEncodings and
    // the names given to the property.
    script.registerEnumeration("TbwkCSVEncoding", "ceUTF8, ceUTF8BOM, ceGB18030");
    RegisterReportScriptClass(script, TbwkScriptExportFilter::staticClassInfo());
    // Each concrete class gets a parameterless script constructor Create, unless its class
    // variable already has one.
    for (const ClassInfo* info :
         {&TbwkScriptXLSXExport::staticClassInfo(), &TbwkScriptCSVExport::staticClassInfo(),
          &TbwkScriptHTMLExport::staticClassInfo()}) {
        bw::script::TktClassVariable* c = RegisterReportScriptClass(script, *info);
        if (!c->findMember("Create"))
            c->declareConstructor("constructor Create");
    }
    bw::script::TktClassVariable* report =
        RegisterReportScriptClass(script, TbwkReport::staticClassInfo());
    // Export is the last report method declared, so finding it means this script already has both.
    if (report->findMember("Export"))
        return;
    report->declareMethod("function PrepareReport(ClearLastReport: Boolean = True): Boolean",
                          [](Persistent* self, TktCallArguments& call) {
                              TbwkReport& r = reportOf(self);
                              refuseWhileRunning(r, "PrepareReport");
                              // A program that made its own report has no engine yet.
                              RegisterReportEngine();
                              // ClearLastReport defaults to True: with no argument, clear is true
                              // without reading one.
                              const bool clear =
                                  call.values.empty() || bw::script::modules::arg(call, 0).toBool();
                              return ScriptValue(r.PrepareReport(clear));
                          });
    report->declareMethod(
        "procedure Export(Filter: TbwkExportFilter)", [](Persistent* self, TktCallArguments& call) {
            TbwkReport& r = reportOf(self);
            refuseWhileRunning(r, "Export");
            const auto& settings =
                bw::script::modules::objectArg<TbwkScriptExportFilter>(call, 0, "Export");
            // Settings that MakeFilter refuses throw here, before any page is exported; the filter
            // is owned here and freed when the call returns.
            const std::unique_ptr<TbwkExportFilter> filter = settings.MakeFilter();
            PreparedPages(r).Export(*filter);
            // Declared as a procedure for scripts, yet an Integer 0 goes back as the call's value.
            return ScriptValue(int32_t(0));
        });
}

} // namespace bw::report
