/*
 * Builds the report-classes script module. It is a TktRTTIModule subclass whose constructor
 * registers the report's constants, enumerations and flag sets, its date and function-list
 * entries, and then the host classes with their hand-written members. Registration runs ancestors
 * before descendants. Classes the ClassRegistry knows come with their published properties; any
 * other class is registered bare under a named ancestor. Helper objects (the lists behind Objects
 * and AllObjects, the Variables and Styles wrappers, the global variables) are obtained from
 * ScriptObjectFor with the script, an owner, a kind and a factory. RegisterReportScriptModule
 * installs the module's factory into its standard slot once.
 */
#include "report/model/ReportScriptModule.h"

#include "core/TextFile.h"
#include "core/VariantConversion.h"
#include "report/model/ReportScriptClasses.h"
#include "report/model/ReportScriptObjects.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkDialogControl.h"
#include "report/model/TbwkDialogPage.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkReportOptions.h"
#include "report/model/TbwkStyles.h"
#include "report/persist/ReportClasses.h"
#include "script/TktScript.h"
#include "script/builtins/TktFormatting.h"
#include "script/coremodules/TktModuleSupport.h"
#include "script/coremodules/TktRTTIModule.h"
#include "script/coremodules/TktStreams.h"
#include "script/coremodules/TktStrings.h"

#include <QBuffer>
#include <QFileInfo>

namespace bw::report {

using namespace bw::script::modules;
using bw::script::TktCallArguments;
using bw::script::TktClassVariable;
using bw::script::TktScript;
using bw::script::TktStream;
using bw::script::TktStrings;

namespace {

// The value procedures and setters hand back, because every method lambda here must return a
// ScriptValue: a 32-bit zero.
ScriptValue none() {
    return ScriptValue(int32_t(0));
}

// Prefers the registry's ClassInfo, so the class arrives with its published properties and its
// published ancestors. The ancestor argument is used only for a name the registry lacks, which
// becomes a bare host class under it.
TktClassVariable* classNamed(TktScript& script, const char* name, const char* ancestor) {
    if (const ClassInfo* info = ClassRegistry::instance().find(QString::fromLatin1(name)))
        return bw::script::registerPublishedClass(script, *info);
    return bw::script::registerHostClass(script, name, ancestor);
}

void registerConstantsAndTypes(TktScript& script) {
    // Each pair becomes a script constant of type Extended, holding the literal value as written.
    const std::pair<const char*, double> extended[] = {
        {"bw01cm", 3.77953}, {"bw1cm", 37.7953}, {"bw01in", 9.6},
        {"bw1in", 96},       {"bw1CharX", 9.6},  {"bw1CharY", 17},
    };
    for (const auto& [name, value] : extended)
        script.registerConstant(name, "Extended", ScriptValue(value));
    // Each pair becomes a script constant of type Integer, passed as a 32-bit value.
    const std::pair<const char*, int> integers[] = {
        {"clTransparent", 536870911}, {"crHand", 150}, {"crZoom", 151}, {"crFormat", 152}};
    for (const auto& [name, value] : integers)
        script.registerConstant(name, "Integer", ScriptValue(int32_t(value)));

    // Each enumeration type is given its member names as one comma-separated string.
    const std::pair<const char*, const char*> enumerations[] = {
        {"TbwkStretchMode", "smDontStretch, smActualHeight, smMaxHeight"},
        {"TbwkShiftMode", "smDontShift, smAlways, smWhenOverlapped"},
        {"TbwkDuplexMode", "dmNone, dmVertical, dmHorizontal, dmSimplex"},
        {"TbwkAlign", "baNone, baLeft, baRight, baCenter, baWidth, baBottom"},
        {"TbwkFrameStyle", "fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble"},
    };
    for (const auto& [type, names] : enumerations)
        script.registerEnumeration(type, names);
    // Registered as a flag set rather than an enumeration, so one value can hold several frame
    // sides.
    script.registerFlagSet("TbwkFrameTypes", "ftLeft, ftRight, ftTop, ftBottom");
    script.registerEnumeration("TbwkHAlign", "haLeft, haRight, haCenter, haBlock");
    script.registerEnumeration("TbwkVAlign", "vaTop, vaBottom, vaCenter");
    // Also a flag set, so several restrictions can be combined on one object.
    script.registerFlagSet("TbwkRestrictions",
                           "rfDontModify, rfDontSize, rfDontMove, rfDontDelete");
    script.registerEnumeration("TbwkShapeKind", "skRectangle, skRoundRectangle, skEllipse, "
                                                "skTriangle, skDiamond, skDiagonal1, skDiagonal2");
    script.registerFlagSet(
        "TbwkPreviewButtons",
        "pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbTree, pbPageSetup, "
        "pbRefresh, pbTools, pbEdit, pbNavigator, pbExportQuick");
    script.registerEnumeration("TbwkZoomMode", "zmDefault, zmWholePage, zmPageWidth, zmManyPages");
    script.registerEnumeration("TbwkPrintPages", "ppAll, ppOdd, ppEven");
    script.registerFlagSet("TbwkDMPFontStyles", "fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, "
                                                "fsxSubScript, fsxCondensed, fsxWide, fsx12cpi, "
                                                "fsx15cpi");
    script.registerEnumeration("TbwkRangeBegin", "rbFirst, rbCurrent");
    script.registerEnumeration("TbwkRangeEnd", "reLast, reCurrent, reCount");
    script.registerEnumeration("TbwkFieldType", "fftNumeric, fftString, fftBoolean");
    script.registerEnumeration("TbwkFormatKind", "fkText, fkNumeric, fkDateTime, fkBoolean");
}

void registerFunctions(TktScript& script) {
    // The category string passed with each date function's registration.
    const QString date = QStringLiteral("ctDate");
    // DayOf, MonthOf and YearOf each split the TDateTime double with splitDate and return one
    // field of its calendar date as a 32-bit integer.
    script.registerFunction(
        "function DayOf(Date: TDateTime): Integer",
        [](TktCallArguments& call) {
            return ScriptValue(
                int32_t(bw::script::builtins::splitDate(arg(call, 0).toDouble()).date.day()));
        },
        date);
    script.registerFunction(
        "function MonthOf(Date: TDateTime): Integer",
        [](TktCallArguments& call) {
            return ScriptValue(
                int32_t(bw::script::builtins::splitDate(arg(call, 0).toDouble()).date.month()));
        },
        date);
    script.registerFunction(
        "function YearOf(Date: TDateTime): Integer",
        [](TktCallArguments& call) {
            return ScriptValue(
                int32_t(bw::script::builtins::splitDate(arg(call, 0).toDouble()).date.year()));
        },
        date);
    // Entries of the function list only: a report's script registers its own IIF and aggregates,
    // which are found first.
    const auto entry = [](TktCallArguments&) { return none(); };
    // The list entry for IIF; like the aggregates it only returns 0 if reached.
    script.registerFunction("function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant",
                            entry, QStringLiteral("ctOther"));
    // SUM, AVG, MIN and MAX share one signature built by concatenation, for example "function
    // SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant".
    for (const char* name : {"SUM", "AVG", "MIN", "MAX"})
        script.registerFunction(
            "function " + QByteArray(name) +
                "(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
            entry, QStringLiteral("ctAggregate"));
    // COUNT has no expression parameter, only the optional band and flags.
    script.registerFunction("function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", entry,
                            QStringLiteral("ctAggregate"));
}

// An unchecked downcast: the methods below are declared only on the TbwkScriptWideStrings class
// and treat self as one.
TbwkScriptWideStrings& wide(Persistent* self) {
    return *static_cast<TbwkScriptWideStrings*>(self);
}

// The text of a file or stream as lines: UTF-8 or code page 936.
QStringList linesOfText(const QByteArray& bytes) {
    QString text = codec::decodeFile(bytes);
    // CRLF pairs are turned into LF before lone CRs, so a pair does not become two breaks:
    // "a\r\nb\rc" gives the lines a, b and c.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // One trailing break ends the last line rather than opening an empty one: "a\n" gives one
    // line, "a\n\n" gives two (a and an empty one).
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Empty text gives no lines rather than one empty line.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Every line, the last one included, is encoded and followed by CRLF: the lines a and b give
// a\r\nb\r\n.
QByteArray textOfLines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines)
        out += codec::encode936(line) + "\r\n";
    return out;
}

void registerWideStrings(TktScript& script) {
    TktClassVariable* c =
        bw::script::registerPublishedClass(script, TbwkScriptWideStrings::staticClassInfo());
    c->declareConstructor("constructor Create");
    c->declareMethod("function Add(const S: string): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         // Returns the new line's index, its position after the append.
                         wide(self).lines().append(textArg(call, 0));
                         return ScriptValue(int32_t(wide(self).lines().size() - 1));
                     });
    c->declareMethod("function AddObject(const S: string; AObject: TObject): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         QStringList& lines = wide(self).lines();
                         lines.append(textArg(call, 0));
                         // The object handle is stored in objects under the index of the line just
                         // appended.
                         wide(self).objects.insert(lines.size() - 1, arg(call, 1).toObjectHandle());
                         return ScriptValue(int32_t(lines.size() - 1));
                     });
    c->declareMethod("procedure Clear", [](Persistent* self, TktCallArguments&) {
        wide(self).lines().clear();
        wide(self).objects.clear();
        return none();
    });
    c->declareMethod("procedure Delete(Index: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         QStringList& lines = wide(self).lines();
                         const int i = arg(call, 0).toInt();
                         // The index is checked against the line count before anything is removed.
                         checkListIndex(i, lines.size());
                         lines.removeAt(i);
                         wide(self).objects.remove(i);
                         return none();
                     });
    c->declareMethod("function IndexOf(const S: string): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         const QString s = textArg(call, 0);
                         const QStringList& lines = wide(self).lines();
                         for (qsizetype i = 0; i < lines.size(); ++i)
                             if (lines[i].compare(s, Qt::CaseInsensitive) == 0)
                                 return ScriptValue(int32_t(i));
                         return ScriptValue(int32_t(-1));
                     });
    c->declareMethod("procedure Insert(Index: Integer; const S: string)",
                     [](Persistent* self, TktCallArguments& call) {
                         QStringList& lines = wide(self).lines();
                         const int i = arg(call, 0).toInt();
                         // An index equal to the line count is accepted and appends; any other
                         // index is checked against the list first.
                         if (i != lines.size())
                             checkListIndex(i, lines.size());
                         lines.insert(i, textArg(call, 1));
                         return none();
                     });
    c->declareMethod("procedure LoadFromFile(const FileName: string)",
                     [](Persistent* self, TktCallArguments& call) {
                         // The whole file is read and split by linesOfText, replacing every
                         // current line.
                         wide(self).lines() = linesOfText(textfile::readAll(textArg(call, 0)));
                         return none();
                     });
    c->declareMethod("procedure LoadFromStream(Stream: TStream)",
                     [](Persistent* self, TktCallArguments& call) {
                         TktStream& s = objectArg<TktStream>(call, 0, "LoadFromStream");
                         // Reads from the stream's current position to its end, so a stream
                         // positioned partway loads only the rest.
                         wide(self).lines() = linesOfText(s.read(s.size() - s.position()));
                         return none();
                     });
    c->declareMethod("procedure SaveToFile(const FileName: string)",
                     [](Persistent* self, TktCallArguments& call) {
                         textfile::writeAll(textArg(call, 0), textOfLines(wide(self).lines()));
                         return none();
                     });
    c->declareMethod(
        "procedure SaveToStream(Stream: TStream)", [](Persistent* self, TktCallArguments& call) {
            // Writes the same bytes SaveToFile would put in a file.
            objectArg<TktStream>(call, 0, "SaveToStream").write(textOfLines(wide(self).lines()));
            return none();
        });
    // Count has only a getter here, giving the number of lines.
    c->declareProperty("Count", "Integer", [](Persistent* self) {
        return ScriptValue(int32_t(wide(self).lines().size()));
    });
    // Reading Text joins the lines in the form textOfLines writes them. Writing it splits the
    // value with linesOfText.
    c->declareProperty(
        "Text", "string",
        [](Persistent* self) { return ScriptValue(textOfLines(wide(self).lines())); },
        [](Persistent* self, const ScriptValue& v) {
            // A wide-string value is first converted to UTF-8; any other kind is taken as raw
            // bytes; either way linesOfText decodes it.
            wide(self).lines() = linesOfText(
                v.kind() == ValueKind::OleStr ? v.toWideString().toUtf8() : v.toByteString());
        });
    c->declareIndexedProperty("Objects", "Integer", "TObject",
                              [](Persistent* self, TktCallArguments& call) {
                                  const int i = arg(call, 0).toInt();
                                  checkListIndex(i, wide(self).lines().size());
                                  // One handler serves reads and writes. A call name ending in
                                  // .SET marks an assignment, whose second argument is the new
                                  // handle. After a set the stored handle is returned.
                                  if (call.upperName.endsWith(".SET"))
                                      wide(self).objects.insert(i, arg(call, 1).toObjectHandle());
                                  // A line with no stored object yields the container's default
                                  // handle.
                                  return ScriptValue::objectHandle(wide(self).objects.value(i));
                              });
    c->declareDefaultProperty("Strings", "Integer", "string",
                              [](Persistent* self, TktCallArguments& call) {
                                  QStringList& lines = wide(self).lines();
                                  const int i = arg(call, 0).toInt();
                                  checkListIndex(i, lines.size());
                                  // As with Objects, the .SET suffix selects assignment; a read
                                  // returns the line through textResult.
                                  if (call.upperName.endsWith(".SET")) {
                                      lines[i] = textArg(call, 1);
                                      return none();
                                  }
                                  return textResult(lines[i]);
                              });
}

TbwkDataSet& dataSet(Persistent* self) {
    return *static_cast<TbwkDataSet*>(self);
}

void registerDataSet(TktScript& script) {
    // Taken from the registry when known, otherwise registered bare under TComponent.
    TktClassVariable* c = classNamed(script, "TbwkDataSet", "TComponent");
    // Wraps a parameterless TbwkDataSet member function as a script method that returns 0. The
    // member pointer is captured by value in each method lambda.
    const auto procedure = [c](const char* declaration, void (TbwkDataSet::*operation)()) {
        c->declareMethod(declaration, [operation](Persistent* self, TktCallArguments&) {
            (dataSet(self).*operation)();
            return none();
        });
    };
    procedure("procedure Open", &TbwkDataSet::Open);
    procedure("procedure Close", &TbwkDataSet::Close);
    procedure("procedure First", &TbwkDataSet::First);
    procedure("procedure Next", &TbwkDataSet::Next);
    procedure("procedure Prior", &TbwkDataSet::Prior);
    c->declareMethod("function Eof: Boolean", [](Persistent* self, TktCallArguments&) {
        return ScriptValue(dataSet(self).Eof());
    });
    c->declareMethod("function FieldsCount: Integer", [](Persistent* self, TktCallArguments&) {
        return ScriptValue(int32_t(dataSet(self).FieldsCount()));
    });
    // Field names are passed as text; HasField and IsBlobField return booleans.
    c->declareMethod("function HasField(const fName: String): Boolean",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(dataSet(self).HasField(textArg(call, 0)));
                     });
    c->declareMethod("function IsBlobField(const fName: String): Boolean",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(dataSet(self).IsBlobField(textArg(call, 0)));
                     });
    c->declareMethod("function RecordCount: Integer", [](Persistent* self, TktCallArguments&) {
        return ScriptValue(int32_t(dataSet(self).RecordCount()));
    });
    // Fills the given TStrings with the data set's field names, replacing its lines.
    c->declareMethod("procedure GetFieldList(List: TStrings)",
                     [](Persistent* self, TktCallArguments& call) {
                         QStringList fields;
                         dataSet(self).GetFieldList(fields);
                         objectArg<TktStrings>(call, 0, "GetFieldList").setUnicodeLines(fields);
                         return none();
                     });
    // RecNo is declared with a getter only.
    c->declareProperty("RecNo", "Integer",
                       [](Persistent* self) { return ScriptValue(int32_t(dataSet(self).RecNo)); });
    // The indexed properties DisplayText, DisplayWidth, FieldType and Value all take a field name
    // as their index.
    c->declareIndexedProperty(
        "DisplayText", "String", "String",
        [](Persistent* self, TktCallArguments& call) {
            return textResult(dataSet(self).FieldDisplayText(textArg(call, 0)));
        },
        true);
    c->declareIndexedProperty(
        "DisplayWidth", "String", "Integer",
        [](Persistent* self, TktCallArguments& call) {
            return ScriptValue(int32_t(dataSet(self).FieldDisplayWidth(textArg(call, 0))));
        },
        true);
    c->declareIndexedProperty(
        "FieldType", "String", "TbwkFieldType",
        [](Persistent* self, TktCallArguments& call) {
            // The field type goes out as the enumeration's integer value under the script type
            // TbwkFieldType.
            return ScriptValue(int32_t(dataSet(self).GetFieldType(textArg(call, 0))));
        },
        true);
    c->declareIndexedProperty(
        "Value", "String", "Variant",
        [](Persistent* self, TktCallArguments& call) {
            return dataSet(self).GetValue(textArg(call, 0));
        },
        true);
    // Registered after TbwkDataSet, so the ancestor named for a bare registration already exists.
    classNamed(script, "TbwkUserDataSet", "TbwkDataSet");
    classNamed(script, "TbwkCustomDBDataSet", "TbwkDataSet");
}

TbwkComponent& component(Persistent* self) {
    return *static_cast<TbwkComponent*>(self);
}

// Freeing a report's objects while its engine walks them would pull the bands and views from
// under the run: scripts may clear and load objects before and after a run, not during it.
void refuseWhileRunning(TbwkComponent& object, const char* operation) {
    // An object outside any report, or under a report that is not a TbwkReport, is never refused.
    auto* report = dynamic_cast<TbwkReport*>(object.Report());
    // Only an engine state marked Running refuses the operation; before and after a run the call
    // goes through.
    if (report && report->CalcContext().EngineState().Running)
        throw bw::script::TktRuntimeError(QStringLiteral("%1 is not possible while the report runs")
                                              .arg(QLatin1String(operation)));
}

// A TList of the objects' handles, refreshed at every read.
ScriptValue objectList(TktScript& script, Persistent* self, ScriptObjectKind kind,
                       const QList<TbwkComponent*>& objects) {
    // ScriptObjectFor supplies the TktList for this owner and kind, and the factory gives it a new
    // empty list when one must be created.
    auto* list = static_cast<bw::script::TktList*>(ScriptObjectFor(
        script, self, kind, [] { return std::make_unique<bw::script::TktList>(); }));
    // Cleared first, so objects removed since the previous read drop out of the list.
    list->items.clear();
    for (const TbwkComponent* o : objects)
        list->items.append(o->Handle());
    return handleValue(list);
}

void registerComponent(TktScript& script) {
    TktClassVariable* c = classNamed(script, "TbwkComponent", "TComponent");
    c->declareMethod("procedure Clear", [](Persistent* self, TktCallArguments&) {
        // The running check comes before Clear, so a refused call changes nothing.
        refuseWhileRunning(component(self), "Clear");
        component(self).Clear();
        return none();
    });
    c->declareMethod("function FindObject(s: String): TbwkComponent",
                     [](Persistent* self, TktCallArguments& call) {
                         return handleValue(component(self).FindObject(textArg(call, 0)));
                     });
    c->declareMethod("procedure LoadFromStream(Stream: TStream)", [](Persistent* self,
                                                                     TktCallArguments& call) {
        // The component reads from the device behind the script stream.
        component(self).LoadFromStream(objectArg<TktStream>(call, 0, "LoadFromStream").device());
        return none();
    });
    c->declareMethod("procedure SaveToStream(Stream: TStream; SaveChildren: Boolean = True)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Every object by its class, so the text loads without the ancestor
                         // template.
                         TbwkSaveOptions options = TbwkSaveOption::ClassNames;
                         // SaveChildren defaults to True: a missing second argument also saves the
                         // children, so only an explicit False saves the object alone.
                         if (call.values.size() < 2 || arg(call, 1).toBool())
                             options |= TbwkSaveOption::Children;
                         // The text is built in a memory buffer and then written to the script
                         // stream in one piece.
                         QBuffer buffer;
                         buffer.open(QIODevice::WriteOnly);
                         component(self).SaveToStream(buffer, options);
                         objectArg<TktStream>(call, 0, "SaveToStream").write(buffer.data());
                         return none();
                     });
    c->declareMethod("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Extended)",
                     [](Persistent* self, TktCallArguments& call) {
                         component(self).SetBounds(arg(call, 0).toDouble(), arg(call, 1).toDouble(),
                                                   arg(call, 2).toDouble(),
                                                   arg(call, 3).toDouble());
                         return none();
                     });
    // The script is captured by pointer, so the getters below rely on it outliving these
    // registrations.
    TktScript* s = &script;
    c->declareProperty("Objects", "TList", [s](Persistent* self) {
        return objectList(*s, self, ScriptObjectKind::Objects, component(self).Objects());
    });
    c->declareProperty("AllObjects", "TList", [s](Persistent* self) {
        return objectList(*s, self, ScriptObjectKind::AllObjects, component(self).AllObjects());
    });
    c->declareProperty(
        "Parent", "TbwkComponent",
        [](Persistent* self) { return handleValue(component(self).Parent()); },
        [](Persistent* self, const ScriptValue& v) {
            TbwkComponent* parent = nullptr;
            // A zero handle means nil, and the object is given no parent.
            if (v.toObjectHandle() != 0) {
                // A non-zero handle must resolve to a report object; anything else raises a
                // runtime error instead of being reparented.
                parent = dynamic_cast<TbwkComponent*>(bw::script::objectOfValue(v, "Parent"));
                if (!parent)
                    throw bw::script::TktRuntimeError(
                        QStringLiteral("Parent: the new parent is no report object"));
            }
            component(self).SetParent(parent);
        });
    c->declareProperty("Page", "TbwkPage",
                       [](Persistent* self) { return handleValue(component(self).Page()); });
    c->declareProperty("AbsLeft", "Extended",
                       [](Persistent* self) { return ScriptValue(component(self).AbsLeft()); });
    c->declareProperty("AbsTop", "Extended",
                       [](Persistent* self) { return ScriptValue(component(self).AbsTop()); });

    // Parents first: TbwkReportComponent is registered before the dialog classes and TbwkView that
    // name it as ancestor.
    classNamed(script, "TbwkReportComponent", "TbwkComponent");
    classNamed(script, "TbwkDialogComponent", "TbwkReportComponent");
    // SetFocus is the one member added to TbwkDialogControl here.
    classNamed(script, "TbwkDialogControl", "TbwkReportComponent")
        ->declareMethod("procedure SetFocus", [](Persistent* self, TktCallArguments&) {
            static_cast<TbwkDialogControl*>(self)->SetFocus();
            return none();
        });
    classNamed(script, "TbwkFrameLine", "TPersistent");
    classNamed(script, "TbwkFrame", "TPersistent");
    classNamed(script, "TbwkView", "TbwkReportComponent");
}

void registerVariables(TktScript& script) {
    TktClassVariable* v =
        bw::script::registerPublishedClass(script, TbwkScriptVariables::staticClassInfo());
    v->declareConstructor("constructor Create");
    // The default property reads and writes a variable by name. Values cross between script values
    // and QVariant in both directions.
    v->declareDefaultProperty(
        "Variables", "String", "Variant", [](Persistent* self, TktCallArguments& call) {
            TbwkVariables& variables = static_cast<TbwkScriptVariables*>(self)->variables();
            const QString name = textArg(call, 0);
            if (call.upperName.endsWith(".SET")) {
                variables.SetVariable(name, variantFromScriptValue(arg(call, 1)));
                return none();
            }
            return scriptValueFromVariant(variables.Variable(name));
        });
    TktClassVariable* a =
        bw::script::registerPublishedClass(script, TbwkScriptArray::staticClassInfo());
    a->declareConstructor("constructor Create");
    // The key is any script value, converted to a QVariant like the stored value.
    a->declareDefaultProperty("Variables", "Variant", "Variant",
                              [](Persistent* self, TktCallArguments& call) {
                                  TbwkArray& array = static_cast<TbwkScriptArray*>(self)->array();
                                  const QVariant key = variantFromScriptValue(arg(call, 0));
                                  if (call.upperName.endsWith(".SET")) {
                                      array.SetItem(key, variantFromScriptValue(arg(call, 1)));
                                      return none();
                                  }
                                  return scriptValueFromVariant(array.Item(key));
                              });
}

TbwkStyles& styles(Persistent* self) {
    return static_cast<TbwkScriptStyles*>(self)->styles();
}

void registerStyles(TktScript& script) {
    TktClassVariable* c =
        bw::script::registerPublishedClass(script, TbwkScriptStyles::staticClassInfo());
    // The constructor takes the report the styles belong to.
    c->declareConstructor("constructor Create(AReport: TbwkReport)");
    c->declareMethod("function Add: TbwkStyleItem", [](Persistent* self, TktCallArguments&) {
        return handleValue(styles(self).Add());
    });
    c->declareMethod("function Find(const Name: String): TbwkStyleItem",
                     [](Persistent* self, TktCallArguments& call) {
                         return handleValue(styles(self).Find(textArg(call, 0)));
                     });
    c->declareMethod("procedure Apply", [](Persistent* self, TktCallArguments&) {
        styles(self).Apply();
        return none();
    });
    // Fills the given TStrings with the style names, replacing its lines.
    c->declareMethod("procedure GetList(List: TStrings)",
                     [](Persistent* self, TktCallArguments& call) {
                         QStringList names;
                         styles(self).GetList(names);
                         objectArg<TktStrings>(call, 0, "GetList").setUnicodeLines(names);
                         return none();
                     });
    c->declareMethod("procedure LoadFromFile(const FileName: String)",
                     [](Persistent* self, TktCallArguments& call) {
                         styles(self).LoadFromFile(textArg(call, 0));
                         return none();
                     });
    c->declareMethod(
        "procedure LoadFromStream(Stream: TStream)", [](Persistent* self, TktCallArguments& call) {
            styles(self).LoadFromStream(objectArg<TktStream>(call, 0, "LoadFromStream").device());
            return none();
        });
    c->declareMethod("procedure SaveToFile(const FileName: String)",
                     [](Persistent* self, TktCallArguments& call) {
                         styles(self).SaveToFile(textArg(call, 0));
                         return none();
                     });
    c->declareMethod(
        "procedure SaveToStream(Stream: TStream)", [](Persistent* self, TktCallArguments& call) {
            styles(self).SaveToStream(objectArg<TktStream>(call, 0, "SaveToStream").device());
            return none();
        });
    c->declareDefaultProperty(
        "Items", "Integer", "TbwkStyleItem",
        [](Persistent* self, TktCallArguments& call) {
            // Items is indexed by position, and the style item comes from the wrapper's item()
            // lookup.
            return handleValue(static_cast<TbwkScriptStyles*>(self)->item(arg(call, 0).toInt()));
        },
        true);
}

TbwkReport& reportOf(Persistent* self) {
    return *static_cast<TbwkReport*>(self);
}

void registerReport(TktScript& script) {
    // Page classes come first, so TbwkDialogPage, TbwkDMPPage and TbwkDataPage find TbwkPage
    // already registered.
    classNamed(script, "TbwkPage", "TbwkComponent");
    classNamed(script, "TbwkReportPage", "TbwkPage");
    TktClassVariable* dialog = classNamed(script, "TbwkDialogPage", "TbwkPage");
    // ShowModal returns the dialog's result as a 32-bit integer; ModalResult reads and sets it.
    dialog->declareMethod("function ShowModal: Integer", [](Persistent* self, TktCallArguments&) {
        return ScriptValue(int32_t(static_cast<TbwkDialogPage*>(self)->ShowWindowModal()));
    });
    dialog->declareProperty(
        "ModalResult", "Integer",
        [](Persistent* self) {
            return ScriptValue(int32_t(static_cast<TbwkDialogPage*>(self)->ModalResult()));
        },
        [](Persistent* self, const ScriptValue& v) {
            static_cast<TbwkDialogPage*>(self)->SetModalResult(v.toInt());
        });
    classNamed(script, "TbwkDMPPage", "TbwkReportPage");
    classNamed(script, "TbwkDataPage", "TbwkPage");
    // Each options class is published from the registry when it knows it, else registered bare
    // under TPersistent.
    for (const char* options :
         {"TbwkEngineOptions", "TbwkPrintOptions", "TbwkPreviewOptions", "TbwkReportOptions"})
        classNamed(script, options, "TPersistent");
    // Kept out of templates, but scripts may choose whether the run restores the template.
    bw::script::registerPublishedClass(script, TbwkEngineOptions::staticClassInfo())
        ->declareProperty(
            "DestroyForms", "Boolean",
            [](Persistent* self) {
                return ScriptValue(static_cast<TbwkEngineOptions*>(self)->DestroyForms);
            },
            [](Persistent* self, const ScriptValue& v) {
                static_cast<TbwkEngineOptions*>(self)->DestroyForms = v.toBool();
            });
    // TbwkVariable and TbwkStyleItem are registered before the classes whose members return them.
    classNamed(script, "TbwkVariable", "TCollectionItem");
    registerVariables(script);
    classNamed(script, "TbwkStyleItem", "TCollectionItem");
    registerStyles(script);

    // Calc and Terminated, and the members the views and the engine add.
    RegisterReportScriptMembers(script);
    // Fetched again after RegisterReportScriptMembers. Published registration keeps an existing
    // class, so Calc, Terminated and the added members stay.
    TktClassVariable* c = classNamed(script, "TbwkReport", "TbwkComponent");
    c->declareMethod("function GetDataset(const Alias: String): TbwkDataset",
                     [](Persistent* self, TktCallArguments& call) {
                         return handleValue(reportOf(self).GetDataset(textArg(call, 0)));
                     });
    c->declareMethod("function LoadFromFile(const FileName: String): Boolean",
                     [](Persistent* self, TktCallArguments& call) {
                         // A missing file leaves the report as it is.
                         const QString name = textArg(call, 0);
                         if (!QFileInfo(name).isFile())
                             return ScriptValue(false);
                         // The running check comes after the file check, so a missing file returns
                         // False even while the report runs.
                         refuseWhileRunning(reportOf(self), "LoadFromFile");
                         return ScriptValue(reportOf(self).LoadFromFile(name));
                     });
    c->declareMethod("procedure SaveToFile(const FileName: String)",
                     [](Persistent* self, TktCallArguments& call) {
                         reportOf(self).SaveToFile(textArg(call, 0));
                         return none();
                     });
    c->declareMethod("procedure ShowReport", [](Persistent* self, TktCallArguments&) {
        reportOf(self).ShowReport(true);
        return none();
    });
    TktScript* s = &script;
    c->declareProperty("Variables", "TbwkVariables", [s](Persistent* self) {
        // Variables and Styles each hand out a helper object from ScriptObjectFor for this report
        // and kind. The factory binds a new wrapper to the report.
        return handleValue(ScriptObjectFor(*s, self, ScriptObjectKind::Variables, [self] {
            return std::make_unique<TbwkScriptVariables>(&reportOf(self));
        }));
    });
    c->declareProperty("Styles", "TbwkStyles", [s](Persistent* self) {
        return handleValue(ScriptObjectFor(*s, self, ScriptObjectKind::Styles, [self] {
            return std::make_unique<TbwkScriptStyles>(&reportOf(self));
        }));
    });
}

void registerBands(TktScript& script) {
    TktClassVariable* band = classNamed(script, "TbwkBand", "TbwkReportComponent");
    // Overflow is declared with a getter only.
    band->declareProperty("Overflow", "Boolean", [](Persistent* self) {
        return ScriptValue(static_cast<TbwkBand*>(self)->Overflow);
    });
    // Every class BandClasses lists is registered with its published properties.
    for (const ClassInfo* info : BandClasses())
        bw::script::registerPublishedClass(script, *info);
    // These three data bands are registered under TbwkDataBand, bare if the registry lacks them.
    for (const char* data : {"TbwkDataBand4", "TbwkDataBand5", "TbwkDataBand6"})
        classNamed(script, data, "TbwkDataBand");
}

class TbwkReportClassesModule : public bw::script::TktRTTIModule {
public:
    explicit TbwkReportClassesModule(TktScript& script) : TktRTTIModule(script) {
        // Constants and types are registered before the classes, whose declarations name types
        // such as TbwkFieldType and TbwkStyleItem.
        registerConstantsAndTypes(script);
        registerFunctions(script);
        TktScript* s = &script;
        // Both image classes are registered bare under TGraphic.
        bw::script::registerHostClass(script, "TJPEGImage", "TGraphic");
        bw::script::registerHostClass(script, "TPNGObject", "TGraphic");
        // The wide-string list, the data set and the component base get their hand-written members
        // before the loop publishes every template class.
        registerWideStrings(script);
        registerDataSet(script);
        registerComponent(script);
        // Every class of the library's templates, with its published properties.
        for (const ClassInfo* info : ReportClasses())
            bw::script::registerPublishedClass(script, *info);
        // Bands, then the report; registerReport ends by running RegisterReportScriptMembers once
        // the classes above are in place.
        registerBands(script);
        registerReport(script);
        // The one object variable registered here: a Variables wrapper with no owner, whose
        // factory returns TbwkScriptVariables::global().
        bw::script::registerObject(script, "bwkGlobalVariables",
                                   ScriptObjectFor(*s, nullptr, ScriptObjectKind::Variables,
                                                   [] { return TbwkScriptVariables::global(); }));
    }
};

} // namespace

void RegisterReportScriptModule() {
    // A second call does nothing, and the slot keeps the factory installed first.
    if (bw::script::isStandardModuleRegistered(bw::script::TktModuleSlot::ReportClasses))
        return;
    bw::script::registerStandardModule(
        bw::script::TktModuleSlot::ReportClasses, [](const bw::script::TktModuleContext& context) {
            // Each time the module is created for a context, the factory builds a new one on that
            // context's script.
            return std::make_unique<TbwkReportClassesModule>(context.script);
        });
}

} // namespace bw::report
