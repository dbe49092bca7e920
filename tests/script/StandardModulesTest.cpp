/*
 * Exercises the standard modules a script can have added: first the registry that adds and removes
 * them, then string lists, streams, INI files and XML items, each driven by script sources in two
 * dialects. expectCases runs every case through runWithModules and compares the blank-joined
 * ShowMessage output. withDir lets sources name files in a per-test temporary directory, whose
 * contents some tests then check from C++. Expected strings include caught exception messages, so
 * the wording of module errors is part of what these tests pin down.
 */
#include "script/ModuleRunSupport.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"
#include "script/coremodules/TktRTTIModule.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace bw::script;
using namespace bw::script::test;

namespace {

// SCOPED_TRACE tags each failure with the dialect and source, and EXPECT_EQ lets later cases run
// after one fails.
void expectCases(const std::vector<ModuleCase>& cases) {
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.dialect.toStdString() + ": " + c.source.toStdString());
        EXPECT_EQ(runWithModules(c.dialect, c.source).toStdString(), c.output.toStdString());
    }
}

// QByteArray::replace swaps every $DIR for the temporary directory's UTF-8 path, so one source can
// name several files in it.
QByteArray withDir(const char* source, const bw::test::TempDir& dir) {
    return QByteArray(source).replace("$DIR", dir.path().toUtf8());
}

} // namespace

// The modules register once per script, in their fixed order, under the standard-module marker:
// a program reset keeps them, removeStandardModules takes them away.
TEST(StandardModules, RegistryAddsModulesOnceAndKeepsThemAcrossProgramResets) {
    TktScript script;
    addStandardModules(script);
    // Counted after the first call; the second call must leave this count unchanged.
    const int items = script.itemCount();
    addStandardModules(script);
    EXPECT_EQ(script.itemCount(), items);
    EXPECT_TRUE(hasStandardModules(script));
    ASSERT_NE(findClassItem(script, "TStringList"), nullptr);
    // Module items carry the standard-module registrar as their marker.
    EXPECT_EQ(findClassItem(script, "TStringList")->registrar, tktStandardModuleRegistrar);

    script.clearProgram();
    int dummy = 0;
    // Clearing the program and resetting the items owned by an unrelated local must leave the
    // module classes and functions registered.
    script.resetOwnedItems(&dummy);
    EXPECT_NE(findClassItem(script, "TIniFile"), nullptr);
    EXPECT_NE(script.findName("IntToStr"), nullptr);

    // A script created with this one as its parent sees the parent's modules.
    TktScript child(&script);
    EXPECT_TRUE(hasStandardModules(child));

    removeStandardModules(script);
    EXPECT_EQ(findClassItem(script, "TStringList"), nullptr);
    EXPECT_EQ(script.findName("IntToStr"), nullptr);
    EXPECT_FALSE(hasStandardModules(script));
    // The root class the engine keeps stays.
    EXPECT_NE(findClassItem(script, "TObject"), nullptr);
}

// String lists: adding, finding (case-insensitively), sorting with duplicates, name=value lines,
// comma text and text, in two dialects.
TEST(StandardModules, StringListsInTwoDialects) {
    // Traced for the first source: adding pear and Apple, then Insert(0, 'fig'), gives fig, pear,
    // Apple. So L[0] and L.Strings[2] print fig,Apple, and IndexOf('APPLE') finds 2 regardless of
    // case. Sorting gives Apple,fig,pear. Find('kiwi') fails but still sets i to its insertion
    // point, 2. Adding fig again leaves the count at 3 under the default Duplicates setting; only
    // dupAccept lets it grow to 4. In the second source, assigning an empty value drops the a
    // line, and an unquoted space splits comma text, so 'x,y z' yields three items.
    expectCases({
        {pascalDialect,
         "var L: TStringList; i: Integer; begin L := TStringList.Create;\n"
         "L.Add('pear'); L.Add('Apple'); L.Insert(0, 'fig'); ShowMessage(L.Count);\n"
         "ShowMessage(L[0] + ',' + L.Strings[2]); ShowMessage(L.IndexOf('APPLE'));\n"
         "L.Sorted := True; ShowMessage(L.CommaText);\n"
         "if L.Find('FIG', i) then ShowMessage(i); if not L.Find('kiwi', i) then ShowMessage(i);\n"
         "L.Add('fig'); ShowMessage(L.Count); L.Duplicates := dupAccept; L.Add('fig');\n"
         "ShowMessage(L.Count); L.Free end.",
         "3 fig,Apple 2 Apple,fig,pear 1 2 3 4"},
        {jsDialect,
         "var L = new TStringList; L.Values[\"a\"] = \"1\"; L.Add(\"b=two\"); "
         "ShowMessage(L.Values[\"b\"]); ShowMessage(L.Names[0]); "
         "ShowMessage(L.IndexOfName(\"B\")); "
         "L.Values[\"a\"] = \"\"; ShowMessage(L.Count); L.CommaText = \"x,y z\"; "
         "ShowMessage(L.Count); ShowMessage(L[2]); L.Move(0, 2); ShowMessage(L.CommaText); "
         "L.Delete(0); ShowMessage(L.Count); delete L;",
         "two a 1 1 3 z y,z,x 2"},
        // Quoted comma text, and text split at every kind of line end.
        {pascalDialect,
         "var L: TStringList; begin L := TStringList.Create;\n"
         "L.CommaText := 'x,\"y z\",\"q\"\"t\"'; ShowMessage(L.Count); ShowMessage(L[1]);\n"
         "ShowMessage(L[2]); ShowMessage(L.CommaText);\n"
         "L.Text := 'one' + Chr(13) + Chr(10) + 'two' + Chr(10) + 'three' + Chr(13);\n"
         "ShowMessage(L.Count); L.Delete(1); ShowMessage(L.Text = 'one' + Chr(13) + Chr(10) +\n"
         "'three' + Chr(13) + Chr(10)) end.",
         "3 y z q\"t x,\"y z\",\"q\"\"t\" 3 True"},
        // Duplicates refused, editing a sorted list, and indexes out of range are catchable.
        {pascalDialect,
         "var L: TStringList; begin L := TStringList.Create; L.Sorted := True;\n"
         "L.Duplicates := dupError; L.Add('a');\n"
         "try L.Add('A') except ShowMessage(ExceptionMessage) end;\n"
         "try L.Insert(0, 'b') except ShowMessage(ExceptionMessage) end;\n"
         "try ShowMessage(L[5]) except ShowMessage(ExceptionMessage) end;\n"
         "try L.Delete(-1) except ShowMessage(ExceptionMessage) end end.",
         "String list does not allow duplicates Operation not allowed on sorted list "
         "List index out of bounds (5) List index out of bounds (-1)"},
        // Objects ride along as handles; TObject knows its class name.
        {pascalDialect,
         "var L: TStringList; M: TList; begin L := TStringList.Create; M := TList.Create;\n"
         "L.AddObject('self', L); ShowMessage(L.IndexOfObject(L)); "
         "ShowMessage(L.Objects[0].ClassName);\n"
         "M.Add(L); M.Add(M); ShowMessage(M.IndexOf(M)); ShowMessage(M.Remove(L)); "
         "ShowMessage(M.Count);\n"
         "try M.Delete(3) except ShowMessage(ExceptionMessage) end; L.Assign(nil); "
         "ShowMessage(L.Count) end.",
         "0 TStringList 1 0 1 List index out of bounds (3) 0"},
    });
}

// Streams: reading past the end gives what is left; negative counts and positions, and missing
// files, are catchable errors; the file stream's errors name the file and the system's reason.
TEST(StandardModules, StreamsInTwoDialects) {
    bw::test::TempDir dir;
    // Traced for the memory stream: six bytes are written, then from position 2 a read of 10
    // returns only the 4 left, cdef. Seeking 3 back from the end gives position 3, where writing 2
    // bytes of 'XYZ' overwrites d and e and keeps the size at 6. CopyFrom with count 0 copies the
    // whole stream, abcXYf. At position 5 only one byte remains, so copying 4 raises the read
    // error. The saved list is 10 bytes because each of its two lines ends in CR LF.
    expectCases({
        {pascalDialect,
         "var M, C: TMemoryStream; s: String; n: Integer; begin M := TMemoryStream.Create;\n"
         "ShowMessage(M.Write('abcdef', 6)); M.Position := 2; n := M.Read(s, 10);\n"
         "ShowMessage(IntToStr(n) + ':' + s); ShowMessage(M.Seek(-3, soFromEnd));\n"
         "ShowMessage(M.Write('XYZ', 2)); ShowMessage(M.Size);\n"
         "C := TMemoryStream.Create; ShowMessage(C.CopyFrom(M, 0)); C.Position := 0;\n"
         "C.Read(s, 100); ShowMessage(s);\n"
         "try M.Read(s, -1) except ShowMessage(ExceptionMessage) end;\n"
         "try M.Position := -5 except ShowMessage(ExceptionMessage) end;\n"
         "M.Position := 5; try C.CopyFrom(M, 4) except ShowMessage(ExceptionMessage) end end.",
         "6 4:cdef 3 2 6 6 abcXYf Invalid count -1 for a stream read "
         "Invalid stream position -5 Stream read error"},
        {jsDialect,
         withDir("var F = new TFileStream(\"$DIR/data.bin\", fmCreate); F.Write(\"hello\", 5); "
                 "delete F; F = new TFileStream(\"$DIR/data.bin\", fmOpenRead); var s = \"\"; "
                 "ShowMessage(F.Read(s, 3)); ShowMessage(s); ShowMessage(F.Size); delete F; "
                 "try { var G = new TFileStream(\"$DIR/none.bin\", fmOpenRead); } "
                 "except { ShowMessage(ExceptionMessage); }",
                 dir),
         "3 hel 5 Cannot open file \"" + dir.file("none.bin") + "\". No such file or directory"},
        // Lists and memory streams save to and load from files and each other.
        {pascalDialect,
         withDir("var L, K: TStringList; M: TMemoryStream; begin L := TStringList.Create;\n"
                 "L.Add('one'); L.Add('two'); L.SaveToFile('$DIR/lines.txt');\n"
                 "K := TStringList.Create; K.LoadFromFile('$DIR/lines.txt'); "
                 "ShowMessage(K.CommaText);\n"
                 "M := TMemoryStream.Create; L.SaveToStream(M); ShowMessage(M.Size);\n"
                 "M.Position := 0; K.Clear; K.LoadFromStream(M); ShowMessage(K[1]);\n"
                 "M.SaveToFile('$DIR/copy.txt'); M.Clear; ShowMessage(M.Size);\n"
                 "M.LoadFromFile('$DIR/copy.txt'); ShowMessage(M.Size);\n"
                 "try K.LoadFromFile('$DIR/missing.txt') except ShowMessage('missing') end end.",
                 dir),
         "one,two 10 two 0 10 missing"},
    });
    // SaveToFile wrote CR LF after each line, the last one included.
    EXPECT_EQ(dir.read("lines.txt"), "one\r\ntwo\r\n");
}

// INI files through the project's INI implementation: TIniFile writes at once, TMemIniFile
// keeps its changes; WriteTStrings and ReadTStrings use Items<n> and Count.
TEST(StandardModules, IniFilesInTwoDialects) {
    bw::test::TempDir dir;
    dir.write("in.ini", "[S]\nName=Alpha\nSize=12\nFlag=1\n[T]\nx=1\ny=2\n");
    // In the first source, ReadTStrings with True replaces K's old line with a and b, and a
    // missing boolean key returns its default, True. ReadSectionValuesEx gives the List section's
    // values, including the Count line's 2. In the second source, section and key lookups ignore
    // case, and ReadTStrings on T leaves L empty because T has no Count line. In the third source,
    // a date string read as a float yields the default 7, and the stream saved before Clear
    // restores section D. Saving to nil raises nothing the script sees.
    expectCases({
        {pascalDialect,
         withDir(
             "var I: TIniFile; L, K: TStringList; begin I := TIniFile.Create('$DIR/out.ini');\n"
             "I.WriteString('Main', 'Title', 'Hello'); I.WriteInteger('Main', 'N', 42);\n"
             "I.WriteBool('Main', 'On', True); L := TStringList.Create; L.Add('a'); L.Add('b');\n"
             "I.WriteTStrings('List', L, True); K := TStringList.Create; K.Add('old');\n"
             "I.ReadTStrings('List', K, True); ShowMessage(K.CommaText);\n"
             "ShowMessage(I.ReadInteger('Main', 'N', 0) + 1); ShowMessage(I.ReadBool('Main', "
             "'Off', True));\n"
             "ShowMessage(I.ReadString('Main', 'None', 'dflt')); "
             "ShowMessage(I.SectionExists('List'));\n"
             "I.ReadSectionValuesEx('List', K); ShowMessage(K.CommaText); I.Free end.",
             dir),
         "a,b 43 True dflt True a,b,2"},
        {jsDialect,
         withDir("var I = new TMemIniFile(\"$DIR/in.ini\"); "
                 "ShowMessage(I.ReadString(\"s\", \"name\", \"\")); "
                 "I.WriteString(\"S\", \"Name\", \"Beta\"); "
                 "ShowMessage(I.ReadInteger(\"S\", \"Size\", 0)); "
                 "var L = new TStringList; I.ReadSections(L); ShowMessage(L.CommaText); "
                 "I.ReadSectionValues(\"T\", L); ShowMessage(L.CommaText); "
                 "ShowMessage(I.ValueExists(\"T\", \"z\")); ShowMessage(I.FileName); "
                 "I.ReadTStrings(\"T\", L, true); ShowMessage(L.Count); "
                 "I.EraseSection(\"T\"); ShowMessage(I.SectionExists(\"T\")); delete I;",
                 dir),
         "Alpha 12 S,T x=1,y=2 False " + dir.file("in.ini") + " 0 False"},
        // Dates and floats go through the locale's formats; an unreadable value gives the default.
        {pascalDialect,
         withDir("var I: TMemIniFile; M: TMemoryStream; s: String; begin\n"
                 "I := TMemIniFile.Create('$DIR/none.ini');\n"
                 "I.WriteDate('D', 'Day', EncodeDate(2024, 3, 15)); ShowMessage(I.ReadString('D', "
                 "'Day', ''));\n"
                 "ShowMessage(FormatDateTime('yyyy-mm-dd', I.ReadDate('D', 'Day', 0)));\n"
                 "I.WriteFloat('D', 'F', 2.5); ShowMessage(I.ReadFloat('D', 'F', 0) * 2);\n"
                 "ShowMessage(I.ReadFloat('D', 'Day', 7));\n"
                 "M := TMemoryStream.Create; I.SaveIniFileToStream(M); M.Position := 0;\n"
                 "I.Clear; ShowMessage(I.SectionExists('D')); I.LoadIniFileFromStream(M);\n"
                 "ShowMessage(I.ReadString('D', 'F', '')); I.SaveIniFileToStream(nil) end.",
                 dir),
         "2024/3/15 2024-03-15 5 7 False 2.5"},
    });
    // TIniFile wrote each change to out.ini itself: booleans as 1, and the list as Items0, Items1
    // and then Count, separated by line feeds.
    const QByteArray written = dir.read("out.ini");
    EXPECT_TRUE(written.contains("Title=Hello")) << written.toStdString();
    EXPECT_TRUE(written.contains("[List]\nItems0=a\nItems1=b\nCount=2")) << written.toStdString();
    EXPECT_TRUE(written.contains("On=1"));
    // The in-memory file never wrote its changes, nor created the file it was named after.
    EXPECT_TRUE(dir.read("in.ini").contains("Name=Alpha"));
    EXPECT_FALSE(dir.exists("none.ini"));
}

// A TIniFile whose file cannot be written raises a catchable error naming the file.
TEST(StandardModules, IniFileWriteFailureIsACatchableError) {
    bw::test::TempDir dir;
    // The directory does not exist, so the write fails; the caught message must name the full
    // path, and the script must still reach ShowMessage('after').
    const QString result = runWithModules(
        pascalDialect,
        withDir("var I: TIniFile; begin I := TIniFile.Create('$DIR/no/such/dir/x.ini');\n"
                "try I.WriteString('a', 'b', 'c') except ShowMessage(ExceptionMessage) "
                "end; ShowMessage('after') end.",
                dir));
    EXPECT_TRUE(result.contains(dir.file("no/such/dir/x.ini"))) << result.toStdString();
    EXPECT_TRUE(result.endsWith(QStringLiteral("after"))) << result.toStdString();
}

// XML items and documents: building, finding, moving an item between trees, saving and loading;
// an item whose element went with a clear gives an error, not freed memory.
TEST(StandardModules, XMLItemsAndDocumentsInTwoDialects) {
    bw::test::TempDir dir;
    expectCases({
        {pascalDialect,
         withDir(
             "var D, E: TktXMLDocument; A, B, X: TktXMLItem; begin D := TktXMLDocument.Create;\n"
             "D.Root.Name := 'root'; A := D.Root.Add; A.Name := 'a'; A.Prop['k'] := 'v<1>';\n"
             "B := D.Root.Add; B.Name := 'b'; ShowMessage(D.Root.Find('B'));\n"
             "ShowMessage(D.Root.FindItem('a').Prop['k']); ShowMessage(D.Root[1].Name);\n"
             "X := TktXMLItem.Create; X.Name := 'x'; X.Add.Name := 'y'; D.Root.InsertItem(0, X);\n"
             "ShowMessage(D.Root.Count); ShowMessage(X.Parent.Name); ShowMessage(X[0].Root.Name);\n"
             "D.SaveToFile('$DIR/doc.xml'); E := TktXMLDocument.Create;\n"
             "E.LoadFromFile('$DIR/doc.xml'); ShowMessage(E.Root[1].Prop['k']);\n"
             "D.Root.Clear; try ShowMessage(A.Name) except ShowMessage(ExceptionMessage) end;\n"
             "try D.Root.AddItem(D.Root) except ShowMessage(ExceptionMessage) end;\n"
             "try E.Root[0].AddItem(E.Root) except ShowMessage(ExceptionMessage) end end.",
             dir),
         "1 v<1> b 3 root root v<1> Object has been freed when reaching 'Name' An XML item cannot "
         "hold itself or its parent An XML item cannot hold itself or its parent"},
        {jsDialect,
         "var I = new TktXMLItem; I.Name = \"top\"; var C = I.Add(); C.Prop[\"a\"] = \"1\"; "
         "ShowMessage(I.Count); ShowMessage(C.Prop[\"a\"]); ShowMessage(C.Text); C.Data = 7; "
         "ShowMessage(C.Data); var J = new TktXMLItem; J.AddItem(C); ShowMessage(I.Count); "
         "ShowMessage(C.Parent == J); delete J; "
         "try { ShowMessage(C.Name); } except { ShowMessage(\"gone\"); }",
         "1 1 a=\"1\" 7 0 True gone"},
    });
}
