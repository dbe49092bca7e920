/*
 * Publishes TCustomIniFile, TMemIniFile and TIniFile to scripts: each script method is a lambda
 * that casts its object to TktCustomIniFile, converts the call's arguments and forwards to
 * TktIniFiles or directly to the underlying IniFile. Members common to both creatable classes come
 * from declareStringMembers and declareStreamMembers, with a flag choosing how TIniFile saves to a
 * stream. Methods that change data either go through writeString/writeLines or call changed()
 * themselves, so a TIniFile reaches its file after each change while a TMemIniFile stays in
 * memory.
 */
#include "script/coremodules/TktIniFilesModule.h"

#include "core/Numbers.h"
#include "core/TextFile.h"
#include "script/TktScript.h"
#include "script/builtins/TktFormatting.h"
#include "script/coremodules/TktIniFiles.h"
#include "script/coremodules/TktModuleSupport.h"
#include "script/coremodules/TktStreams.h"
#include "script/coremodules/TktStrings.h"

#include <QDate>
#include <QFileInfo>

namespace bw::script {

using namespace modules;

namespace {

// The cast is unchecked; it relies on each lambda here being declared only on the INI classes.
TktCustomIniFile& iniOf(Persistent* self) {
    return *static_cast<TktCustomIniFile*>(self);
}

// The value returned by the procedures here, which give no result of their own.
ScriptValue none() {
    return ScriptValue(int32_t(0));
}

QString sectionArg(const TktCallArguments& call) {
    return textArg(call, 0);
}

// Section, Name and a Default that is a date, read by a parser; the default when the text
// does not parse.
template <class Parse>
ScriptValue readDate(Persistent* self, const TktCallArguments& call, Parse parse) {
    // An empty or absent value never reaches the parser and goes straight to the default.
    const QString text = iniOf(self).readString(sectionArg(call), textArg(call, 1), QString());
    if (!text.isEmpty())
        if (const std::optional<double> days = parse(text))
            return ScriptValue::date(*days);
    // The default argument is taken as a day count, the same number the parsers return.
    return ScriptValue::date(arg(call, 2).toDouble());
}

int currentYear() {
    return QDate::currentDate().year();
}

// The lines go in as Unicode text through the list's own conversion.
void fill(TktStrings& list, const QStringList& lines) {
    list.setUnicodeLines(lines);
}

void registerCustomIniFile(TktScript& script) {
    TktClassVariable* c = registerPublishedClass(script, TktCustomIniFile::staticClassInfo());
    // Opening reads the file now; a missing file gives an empty INI, an unreadable one raises.
    c->declareConstructor("constructor Create(const FileName: String)",
                          [](Persistent* self, TktCallArguments& call) {
                              iniOf(self).open(textArg(call, 0));
                              return none();
                          });
    c->declareMethod(
        "function ReadInteger(const Section, Ident: String; Default: LongInt): LongInt",
        [](Persistent* self, TktCallArguments& call) {
            // Reads bypass changed(), since nothing is modified.
            return ScriptValue(int32_t(iniOf(self).ini().readInteger(
                sectionArg(call), textArg(call, 1), arg(call, 2).toInt())));
        });
    c->declareMethod("procedure WriteInteger(const Section, Ident: String; Value: LongInt)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Writing through writeString makes TIniFile save the file after the
                         // value changes.
                         iniOf(self).writeString(sectionArg(call), textArg(call, 1),
                                                 QString::number(arg(call, 2).toInt()));
                         return none();
                     });
    c->declareMethod("function ReadBool(const Section, Ident: String; Default: Boolean): Boolean",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(iniOf(self).ini().readBool(
                             sectionArg(call), textArg(call, 1), arg(call, 2).toBool()));
                     });
    c->declareMethod("procedure WriteBool(const Section, Ident: String; Value: Boolean)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Booleans are stored as 1 or 0 rather than as words.
                         iniOf(self).writeString(sectionArg(call), textArg(call, 1),
                                                 arg(call, 2).toBool() ? QStringLiteral("1")
                                                                       : QStringLiteral("0"));
                         return none();
                     });
    c->declareMethod(
        "function ReadDate(const Section, Name: String; Default: TDateTime): TDateTime",
        [](Persistent* self, TktCallArguments& call) {
            // The date parser is given the current year along with the text.
            return readDate(self, call,
                            [](const QString& t) { return builtins::parseDate(t, currentYear()); });
        });
    c->declareMethod("procedure WriteDate(const Section, Name: String; Value: TDateTime)",
                     [](Persistent* self, TktCallArguments& call) {
                         iniOf(self).writeString(sectionArg(call), textArg(call, 1),
                                                 builtins::dateToStr(arg(call, 2).toDouble()));
                         return none();
                     });
    c->declareMethod(
        "function ReadDateTime(const Section, Name: String; Default: TDateTime): TDateTime",
        [](Persistent* self, TktCallArguments& call) {
            return readDate(self, call, [](const QString& t) {
                return builtins::parseDateTime(t, currentYear());
            });
        });
    c->declareMethod("procedure WriteDateTime(const Section, Name: String; Value: TDateTime)",
                     [](Persistent* self, TktCallArguments& call) {
                         iniOf(self).writeString(sectionArg(call), textArg(call, 1),
                                                 builtins::dateTimeToStr(arg(call, 2).toDouble()));
                         return none();
                     });
    c->declareMethod("function ReadFloat(const Section, Name: String; Default: Double): Double",
                     [](Persistent* self, TktCallArguments& call) {
                         // Text that does not parse as a float, including an empty value, gives
                         // the script's default.
                         const QString text =
                             iniOf(self).readString(sectionArg(call), textArg(call, 1), QString());
                         return ScriptValue(
                             numbers::tryParseFloat(text).value_or(arg(call, 2).toDouble()));
                     });
    c->declareMethod("procedure WriteFloat(const Section, Name: String; Value: Double)",
                     [](Persistent* self, TktCallArguments& call) {
                         iniOf(self).writeString(sectionArg(call), textArg(call, 1),
                                                 numbers::formatFloat(arg(call, 2).toDouble()));
                         return none();
                     });
    c->declareMethod(
        "function ReadTime(const Section, Name: String; Default: TDateTime): TDateTime",
        [](Persistent* self, TktCallArguments& call) {
            return readDate(self, call, [](const QString& t) { return builtins::parseTime(t); });
        });
    c->declareMethod("procedure WriteTime(const Section, Name: String; Value: TDateTime);",
                     [](Persistent* self, TktCallArguments& call) {
                         iniOf(self).writeString(sectionArg(call), textArg(call, 1),
                                                 builtins::timeToStr(arg(call, 2).toDouble()));
                         return none();
                     });
    c->declareMethod(
        "function ReadBinaryStream(const Section, Name: String; Value: TStream): Integer",
        [](Persistent* self, TktCallArguments& call) {
            // The stored value is hex text; for example "0AFF" becomes the two bytes 0x0A and
            // 0xFF.
            const QByteArray bytes = QByteArray::fromHex(
                iniOf(self).readString(sectionArg(call), textArg(call, 1), QString()).toLatin1());
            TktStream& target = objectArg<TktStream>(call, 2, "ReadBinaryStream");
            // The write starts at the stream's current position, and the position is then restored
            // so the script can read the new bytes from where it was.
            const int64_t at = target.position();
            target.write(bytes);
            target.setPosition(at);
            // The result is the number of decoded bytes, not the size of the stream.
            return ScriptValue(int32_t(bytes.size()));
        });
    c->declareMethod("procedure WriteBinaryStream(const Section, Name: String; Value: TStream)",
                     [](Persistent* self, TktCallArguments& call) {
                         TktStream& source = objectArg<TktStream>(call, 2, "WriteBinaryStream");
                         // Only the bytes from the current position to the end are stored, and the
                         // stream is left at its end.
                         const QByteArray bytes = source.read(source.size() - source.position());
                         iniOf(self).writeString(sectionArg(call), textArg(call, 1),
                                                 QString::fromLatin1(bytes.toHex().toUpper()));
                         return none();
                     });
    c->declareMethod("function SectionExists(const Section: String): Boolean",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(iniOf(self).ini().sectionExists(sectionArg(call)));
                     });
    c->declareMethod("function ValueExists(const Section, Ident: String): Boolean",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(
                             iniOf(self).ini().valueExists(sectionArg(call), textArg(call, 1)));
                     });
    c->declareMethod(
        "procedure WriteTStrings(const Section :String; Value :TStrings; IsClear :Boolean = "
        "True)",
        [](Persistent* self, TktCallArguments& call) {
            iniOf(self).writeLines(sectionArg(call),
                                   objectArg<TktStrings>(call, 1, "WriteTStrings"),
                                   call.values.size() < 3 || arg(call, 2).toBool());
            return none();
        });
    c->declareMethod(
        "function ReadTStrings(const Section :String; Value :TStrings; IsClear :Boolean = "
        "True): String;",
        [](Persistent* self, TktCallArguments& call) {
            iniOf(self).readLines(sectionArg(call), objectArg<TktStrings>(call, 1, "ReadTStrings"),
                                  call.values.size() < 3 || arg(call, 2).toBool());
            return ScriptValue(int32_t(0));
        });
    // Read-only: it reports the name given to Create.
    c->declareProperty("FileName", "String",
                       [](Persistent* self) { return textResult(iniOf(self).fileName()); });
}

// The members TMemIniFile and TIniFile both declare.
void declareStringMembers(TktClassVariable* c) {
    c->declareMethod("procedure WriteString(const Section, Ident, Value: String)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Here the string value is stored without conversion; writeString then
                         // saves a TIniFile.
                         iniOf(self).writeString(sectionArg(call), textArg(call, 1),
                                                 textArg(call, 2));
                         return none();
                     });
    c->declareMethod("function ReadString(const Section, Ident, Default: String): String;",
                     [](Persistent* self, TktCallArguments& call) {
                         return textResult(iniOf(self).readString(
                             sectionArg(call), textArg(call, 1), textArg(call, 2)));
                     });
    c->declareMethod("procedure ReadSectionValuesEx(const Section: String; Strings: TStrings)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Without names, each line holds only the value of a key, in the
                         // section's key order.
                         fill(objectArg<TktStrings>(call, 1, "ReadSectionValuesEx"),
                              iniOf(self).sectionValues(sectionArg(call), false));
                         return none();
                     });
    c->declareMethod("procedure DeleteKey(const Section, Ident: String)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Both DeleteKey and EraseSection edit the IniFile directly, so changed()
                         // must follow by hand for TIniFile to save.
                         iniOf(self).ini().deleteKey(sectionArg(call), textArg(call, 1));
                         iniOf(self).changed();
                         return none();
                     });
    c->declareMethod("procedure ReadSection(const Section: String; Strings: TStrings)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Fills the list with the section's key names only.
                         fill(objectArg<TktStrings>(call, 1, "ReadSection"),
                              iniOf(self).ini().keys(sectionArg(call)));
                         return none();
                     });
    c->declareMethod(
        "procedure ReadSections(Strings: TStrings)", [](Persistent* self, TktCallArguments& call) {
            fill(objectArg<TktStrings>(call, 0, "ReadSections"), iniOf(self).ini().sections());
            return none();
        });
    c->declareMethod("procedure ReadSectionValues(const Section: String; Strings: TStrings)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Lines come as name=value pairs, in key order.
                         fill(objectArg<TktStrings>(call, 1, "ReadSectionValues"),
                              iniOf(self).sectionValues(sectionArg(call), true));
                         return none();
                     });
    c->declareMethod("procedure EraseSection(const Section: String)",
                     [](Persistent* self, TktCallArguments& call) {
                         iniOf(self).ini().eraseSection(sectionArg(call));
                         iniOf(self).changed();
                         return none();
                     });
}

// SaveIniFileToStream and LoadIniFileFromStream: the whole INI text, through a stream. Nothing
// happens without a stream.
void declareStreamMembers(TktClassVariable* c, bool fileBacked) {
    c->declareMethod(
        "procedure SaveIniFileToStream(oStream: TStream)",
        [fileBacked](Persistent* self, TktCallArguments& call) {
            // A nil stream is accepted and the call does nothing.
            TktStream* target = objectArgOrNil<TktStream>(call, 0, "SaveIniFileToStream");
            if (!target)
                return none();
            // A file-backed object gives its file as it is now.
            const QString& name = iniOf(self).fileName();
            // TIniFile sends its file's bytes as they are on disk, or nothing if the file does not
            // exist; TMemIniFile sends its current in-memory contents, unsaved changes included.
            const QByteArray bytes =
                fileBacked ? (QFileInfo::exists(name) ? textfile::readAll(name) : QByteArray())
                           : iniOf(self).ini().contents();
            target->write(bytes);
            return none();
        });
    c->declareMethod(
        "procedure LoadIniFileFromStream(oStream: TStream)",
        [](Persistent* self, TktCallArguments& call) {
            TktStream* source = objectArgOrNil<TktStream>(call, 0, "LoadIniFileFromStream");
            if (!source)
                return none();
            // The remaining bytes of the stream replace the whole INI, and changed() then saves
            // them for a TIniFile.
            iniOf(self).ini().setContents(source->read(source->size() - source->position()));
            iniOf(self).changed();
            return none();
        });
}

class TktIniFilesModule : public TktRTTIModule {
public:
    explicit TktIniFilesModule(TktScript& script) : TktRTTIModule(script) {
        // The base class is registered first, so its methods and FileName property are declared
        // before the derived classes are added.
        registerCustomIniFile(script);

        TktClassVariable* mem = registerPublishedClass(script, TktMemIniFile::staticClassInfo());
        // TMemIniFile declares its own Create, which loads the file as the base one does.
        mem->declareConstructor("constructor Create(const FileName: String)",
                                [](Persistent* self, TktCallArguments& call) {
                                    iniOf(self).open(textArg(call, 0));
                                    return none();
                                });
        declareStringMembers(mem);
        mem->declareMethod("procedure Clear", [](Persistent* self, TktCallArguments&) {
            // Clear and SetStrings alter only the memory copy and do not call changed().
            iniOf(self).ini().clear();
            return none();
        });
        mem->declareMethod(
            "procedure GetStrings(List: TStrings)", [](Persistent* self, TktCallArguments& call) {
                TktStrings& list = objectArg<TktStrings>(call, 0, "GetStrings");
                // The in-memory bytes are decoded as file text and re-encoded into the list's
                // text.
                list.setText(codec::encode936(codec::decodeFile(iniOf(self).ini().contents())));
                return none();
            });
        mem->declareMethod(
            "procedure SetStrings(List: TStrings)", [](Persistent* self, TktCallArguments& call) {
                TktStrings& list = objectArg<TktStrings>(call, 0, "SetStrings");
                // The lines are joined with newlines and stored as UTF-8, replacing the whole INI.
                iniOf(self).ini().setContents(list.unicodeLines().join(u'\n').toUtf8());
                return none();
            });
        // false: a TMemIniFile saves to a stream from its memory copy.
        declareStreamMembers(mem, false);

        TktClassVariable* file = registerPublishedClass(script, TktIniFile::staticClassInfo());
        declareStringMembers(file);
        // true: a TIniFile saves to a stream from the file on disk.
        declareStreamMembers(file, true);
    }
};

} // namespace

// The module's constructor registers all three classes on the given script.
std::unique_ptr<TktRTTIModule> makeIniFilesModule(TktScript& script) {
    return std::make_unique<TktIniFilesModule>(script);
}

} // namespace bw::script
