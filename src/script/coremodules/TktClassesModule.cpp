/*
 * Registers the script-visible class library on a TktScript: TObject and TPersistent with Assign,
 * collections, TList, TStrings and TStringList, TStream with its file and memory variants,
 * TComponent, and the XML item and document classes, along with file-mode and seek-origin
 * constants and two enumerations. Each method or property is a lambda that receives the instance
 * as a Persistent pointer plus the call arguments, and casts it to the concrete type of the class
 * it was registered on. Indexed properties use one lambda for reading and writing, and tell the
 * two apart by whether call.upperName ends in ".SET". makeClassesModule builds the module, and its
 * constructor does all of the registration.
 */
#include "script/coremodules/TktClassesModule.h"

#include "core/Component.h"
#include "core/FileIO.h"
#include "core/TextFile.h"
#include "script/TktScript.h"
#include "script/coremodules/TktLists.h"
#include "script/coremodules/TktModuleSupport.h"
#include "script/coremodules/TktStreams.h"
#include "script/coremodules/TktStrings.h"
#include "script/coremodules/TktXMLObjects.h"

#include <QScopeGuard>

namespace bw::script {

using namespace modules;

namespace {

// Text files read as scripts hold text: a UTF-8 file is converted to code page 936, any other
// is taken byte for byte.
QByteArray readTextFile(const QString& fileName) {
    const QByteArray bytes = textfile::readAll(fileName);
    if (codec::isValidUtf8(bytes))
        return codec::encode936(codec::decodeFile(bytes));
    return bytes;
}

// These casts assume each lambda runs only on instances of the class it was registered on. No type
// is checked here.
TktStrings& strings(Persistent* self) {
    return *static_cast<TktStrings*>(self);
}
TktStringList& stringList(Persistent* self) {
    return *static_cast<TktStringList*>(self);
}
TktStream& stream(Persistent* self) {
    return *static_cast<TktStream*>(self);
}
TktList& list(Persistent* self) {
    return *static_cast<TktList*>(self);
}

// Procedures still return a value to the engine, and the integer 0 stands for "no result".
ScriptValue none() {
    return ScriptValue(int32_t(0));
}

// A TStrings target takes the lines of another TStrings, or is cleared when the source is nil. Any
// other target copies published properties, but only from a source with exactly the same class
// info. All other cases throw with both class names, using "nil" for a missing source. A TStrings
// target with a non-TStrings source reaches the throw without trying a property copy.
ScriptValue assign(Persistent* self, Persistent* source) {
    if (auto* target = dynamic_cast<TktStrings*>(self)) {
        if (auto* lines = dynamic_cast<TktStrings*>(source)) {
            target->assign(*lines);
            return none();
        }
        if (!source) {
            target->clear();
            return none();
        }
    } else if (source && source->classInfo() == self->classInfo()) {
        CopyPublishedProperties(*source, *self);
        return none();
    }
    throw TktRuntimeError(QStringLiteral("Cannot assign a %1 to a %2")
                              .arg(source ? source->classInfo()->Name : QStringLiteral("nil"),
                                   self->classInfo()->Name));
}

void registerObjectClasses(TktScript& script) {
    TktClassVariable* object = registerHostClass(script, "TObject");
    object->declareConstructor("constructor Create");
    object->declareMethod("function ClassName: String", [](Persistent* self, TktCallArguments&) {
        return textResult(self->classInfo()->Name);
    });

    TktClassVariable* persistent = registerPublishedClass(script, Persistent::staticClassInfo());
    persistent->declareMethod(
        "procedure Assign(Source: TPersistent)", [](Persistent* self, TktCallArguments& call) {
            // objectArgOrNil lets a script pass nil, which Assign treats as a source of its own.
            return assign(self, objectArgOrNil<Persistent>(call, 0, "Assign"));
        });

    registerPublishedClass(script, TktCollectionItem::staticClassInfo());
    TktClassVariable* collection = registerPublishedClass(script, TktCollection::staticClassInfo());
    collection->declareMethod("procedure Clear", [](Persistent* self, TktCallArguments&) {
        static_cast<TktCollection*>(self)->clear();
        return none();
    });
    collection->declareProperty("Count", "Integer", [](Persistent* self) {
        return ScriptValue(int32_t(static_cast<TktCollection*>(self)->count()));
    });
    collection->declareDefaultProperty(
        "Items", "Integer", "TCollectionItem",
        [](Persistent* self, TktCallArguments& call) {
            return handleValue(static_cast<TktCollection*>(self)->item(arg(call, 0).toInt()));
        },
        true);
}

void registerList(TktScript& script) {
    TktClassVariable* c = registerPublishedClass(script, TktList::staticClassInfo());
    c->declareMethod("function Add(Item: TObject): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         // List items are stored as object handles. Add returns the new item's
                         // index, which is the size after appending minus one.
                         list(self).items.append(arg(call, 0).toObjectHandle());
                         return ScriptValue(int32_t(list(self).items.size() - 1));
                     });
    c->declareMethod("procedure Clear", [](Persistent* self, TktCallArguments&) {
        list(self).items.clear();
        return none();
    });
    c->declareMethod("procedure Delete(Index: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         const int i = arg(call, 0).toInt();
                         checkListIndex(i, list(self).items.size());
                         list(self).items.removeAt(i);
                         return none();
                     });
    c->declareMethod(
        "function IndexOf(Item: TObject): Integer", [](Persistent* self, TktCallArguments& call) {
            return ScriptValue(int32_t(list(self).items.indexOf(arg(call, 0).toObjectHandle())));
        });
    c->declareMethod("procedure Insert(Index: Integer; Item: TObject)",
                     [](Persistent* self, TktCallArguments& call) {
                         const int i = arg(call, 0).toInt();
                         // An index equal to Count is allowed and appends. Any other index must be
                         // inside the list.
                         if (i != list(self).items.size())
                             checkListIndex(i, list(self).items.size());
                         list(self).items.insert(i, arg(call, 1).toObjectHandle());
                         return none();
                     });
    c->declareMethod(
        "function Remove(Item: TObject): Integer", [](Persistent* self, TktCallArguments& call) {
            // indexOf gives -1 when the handle is absent. In that case nothing is removed and -1
            // is returned.
            const qsizetype i = list(self).items.indexOf(arg(call, 0).toObjectHandle());
            if (i >= 0)
                list(self).items.removeAt(i);
            return ScriptValue(int32_t(i));
        });
    c->declareProperty("Count", "Integer", [](Persistent* self) {
        return ScriptValue(int32_t(list(self).items.size()));
    });
    c->declareDefaultProperty("Items", "Integer", "TObject",
                              [](Persistent* self, TktCallArguments& call) {
                                  // One lambda serves both reading and writing Items[i]. The index
                                  // is checked first in both cases, and a write returns the handle
                                  // it just stored.
                                  QList<uint32_t>& items = list(self).items;
                                  const int i = arg(call, 0).toInt();
                                  checkListIndex(i, items.size());
                                  if (call.upperName.endsWith(".SET"))
                                      items[i] = arg(call, 1).toObjectHandle();
                                  return ScriptValue::objectHandle(items[i]);
                              });
}

void registerStrings(TktScript& script) {
    TktClassVariable* c = registerPublishedClass(script, TktStrings::staticClassInfo());
    c->declareMethod("function Add(const S: string): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(int32_t(strings(self).add(bytesArg(call, 0))));
                     });
    c->declareMethod("function AddObject(const S: string; AObject: TObject): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(int32_t(
                             strings(self).add(bytesArg(call, 0), arg(call, 1).toObjectHandle())));
                     });
    c->declareMethod("procedure Clear", [](Persistent* self, TktCallArguments&) {
        strings(self).clear();
        return none();
    });
    c->declareMethod("procedure Delete(Index: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         strings(self).remove(arg(call, 0).toInt());
                         return none();
                     });
    c->declareMethod("function IndexOf(const S: string): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(int32_t(strings(self).indexOf(bytesArg(call, 0))));
                     });
    c->declareMethod("function IndexOfName(const Name: string): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(int32_t(strings(self).indexOfName(bytesArg(call, 0))));
                     });
    c->declareMethod("function IndexOfObject(AObject: TObject): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(
                             int32_t(strings(self).indexOfObject(arg(call, 0).toObjectHandle())));
                     });
    c->declareMethod("procedure Insert(Index: Integer; const S: string)",
                     [](Persistent* self, TktCallArguments& call) {
                         strings(self).insert(arg(call, 0).toInt(), bytesArg(call, 1));
                         return none();
                     });
    c->declareMethod("procedure InsertObject(Index: Integer; const S: string; AObject: TObject)",
                     [](Persistent* self, TktCallArguments& call) {
                         strings(self).insert(arg(call, 0).toInt(), bytesArg(call, 1),
                                              arg(call, 2).toObjectHandle());
                         return none();
                     });
    c->declareMethod("procedure LoadFromFile(const FileName: string)",
                     [](Persistent* self, TktCallArguments& call) {
                         // Loads through readTextFile, so a UTF-8 file arrives as code page 936
                         // text. SaveToFile writes the text bytes as they are.
                         strings(self).setText(readTextFile(textArg(call, 0)));
                         return none();
                     });
    c->declareMethod("procedure LoadFromStream(Stream: TStream)",
                     [](Persistent* self, TktCallArguments& call) {
                         TktStream& source = objectArg<TktStream>(call, 0, "LoadFromStream");
                         // Reads from the stream's current position to its end, not from the
                         // start.
                         strings(self).setText(source.read(source.size() - source.position()));
                         return none();
                     });
    c->declareMethod("procedure SaveToFile(const FileName: string)",
                     [](Persistent* self, TktCallArguments& call) {
                         textfile::writeAll(textArg(call, 0), strings(self).text());
                         return none();
                     });
    c->declareMethod("procedure Move(CurIndex, NewIndex: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         strings(self).move(arg(call, 0).toInt(), arg(call, 1).toInt());
                         return none();
                     });
    c->declareMethod("procedure SaveToStream(Stream: TStream)",
                     [](Persistent* self, TktCallArguments& call) {
                         objectArg<TktStream>(call, 0, "SaveToStream").write(strings(self).text());
                         return none();
                     });
    c->declareProperty(
        "CommaText", "string",
        [](Persistent* self) { return ScriptValue(strings(self).commaText()); },
        [](Persistent* self, const ScriptValue& v) {
            strings(self).setCommaText(v.toByteString());
        });
    c->declareProperty("Count", "Integer", [](Persistent* self) {
        return ScriptValue(int32_t(strings(self).count()));
    });
    c->declareProperty(
        "Text", "string", [](Persistent* self) { return ScriptValue(strings(self).text()); },
        [](Persistent* self, const ScriptValue& v) { strings(self).setText(v.toByteString()); });
    c->declareIndexedProperty(
        "Names", "Integer", "string",
        [](Persistent* self, TktCallArguments& call) {
            return ScriptValue(strings(self).nameAt(arg(call, 0).toInt()));
        },
        true);
    // Writing Objects[i] stores the handle and then returns the object now at i.
    c->declareIndexedProperty("Objects", "Integer", "TObject",
                              [](Persistent* self, TktCallArguments& call) {
                                  const int i = arg(call, 0).toInt();
                                  if (call.upperName.endsWith(".SET"))
                                      strings(self).putObject(i, arg(call, 1).toObjectHandle());
                                  return ScriptValue::objectHandle(strings(self).objectAt(i));
                              });
    // Values is indexed by name rather than position. Writing returns 0, and reading returns the
    // value found for that name.
    c->declareIndexedProperty("Values", "String", "string",
                              [](Persistent* self, TktCallArguments& call) {
                                  const QByteArray name = bytesArg(call, 0);
                                  if (call.upperName.endsWith(".SET")) {
                                      strings(self).setValue(name, bytesArg(call, 1));
                                      return none();
                                  }
                                  return ScriptValue(strings(self).value(name));
                              });
    c->declareDefaultProperty("Strings", "Integer", "string",
                              [](Persistent* self, TktCallArguments& call) {
                                  const int i = arg(call, 0).toInt();
                                  if (call.upperName.endsWith(".SET")) {
                                      strings(self).put(i, bytesArg(call, 1));
                                      return none();
                                  }
                                  return ScriptValue(strings(self).at(i));
                              });

    TktClassVariable* sl = registerPublishedClass(script, TktStringList::staticClassInfo());
    sl->declareMethod("function Find(s: String; var Index: Integer): Boolean",
                      [](Persistent* self, TktCallArguments& call) {
                          qsizetype index = 0;
                          const bool found = stringList(self).find(bytesArg(call, 0), index);
                          // The index is written back to the var parameter whether or not the
                          // string was found.
                          writeBack(call, 1, ScriptValue(int32_t(index)));
                          return ScriptValue(found);
                      });
    sl->declareMethod("procedure Sort", [](Persistent* self, TktCallArguments&) {
        stringList(self).sort();
        return none();
    });
}

void registerStreams(TktScript& script) {
    TktClassVariable* c = registerPublishedClass(script, TktStream::staticClassInfo());
    c->declareMethod("function Read(var Buffer: string; Count: Longint): Longint",
                     [](Persistent* self, TktCallArguments& call) {
                         // The var Buffer receives the bytes actually read, which can be fewer
                         // than Count near the end of the stream. The result is their number.
                         const QByteArray bytes = stream(self).read(arg(call, 1).toInt64());
                         writeBack(call, 0, ScriptValue(bytes));
                         return ScriptValue(int32_t(bytes.size()));
                     });
    c->declareMethod("function Write(Buffer: string; Count: Longint): Longint",
                     [](Persistent* self, TktCallArguments& call) {
                         const int64_t count = arg(call, 1).toInt64();
                         // A negative count throws rather than writing nothing.
                         if (count < 0)
                             throw TktRuntimeError(
                                 QStringLiteral("Invalid count %1 for a stream write").arg(count));
                         // Never more than the buffer holds.
                         const QByteArray bytes = bytesArg(call, 0).left(qsizetype(count));
                         return ScriptValue(int32_t(stream(self).write(bytes)));
                     });
    c->declareMethod("function Seek(Offset: Longint; Origin: Word): Longint",
                     [](Persistent* self, TktCallArguments& call) {
                         // The origin is passed through as given. The soFrom constants registered
                         // below name the values 0, 1 and 2.
                         return ScriptValue(int32_t(
                             stream(self).seek(arg(call, 0).toInt64(), arg(call, 1).toInt())));
                     });
    c->declareMethod("function CopyFrom(Source: TStream; Count: Longint): Longint",
                     [](Persistent* self, TktCallArguments& call) {
                         TktStream& source = objectArg<TktStream>(call, 0, "CopyFrom");
                         return ScriptValue(
                             int64_t(stream(self).copyFrom(source, arg(call, 1).toInt64())));
                     });
    c->declareProperty(
        "Position", "Longint",
        [](Persistent* self) { return ScriptValue(int32_t(stream(self).position())); },
        [](Persistent* self, const ScriptValue& v) { stream(self).setPosition(v.toInt64()); });
    c->declareProperty("Size", "Longint",
                       [](Persistent* self) { return ScriptValue(int32_t(stream(self).size())); });

    TktClassVariable* file = registerPublishedClass(script, TktFileStream::staticClassInfo());
    // The constructor opens the file straight away, using a mode built from the fm constants
    // registered by the module.
    file->declareConstructor("constructor Create(Filename: String; Mode: Word)",
                             [](Persistent* self, TktCallArguments& call) {
                                 static_cast<TktFileStream*>(self)->open(textArg(call, 0),
                                                                         arg(call, 1).toInt());
                                 return none();
                             });

    TktClassVariable* memory = registerPublishedClass(script, TktMemoryStream::staticClassInfo());
    // Cast helper shared by the memory-stream lambdas, which capture it by value.
    const auto mem = [](Persistent* self) -> TktMemoryStream& {
        return *static_cast<TktMemoryStream*>(self);
    };
    memory->declareMethod("procedure Clear", [mem](Persistent* self, TktCallArguments&) {
        mem(self).clear();
        return none();
    });
    memory->declareMethod("procedure LoadFromStream(Stream: TStream)",
                          [mem](Persistent* self, TktCallArguments& call) {
                              // Loading from a stream and saving to a stream both take another
                              // TStream argument, which objectArg requires to be present.
                              mem(self).loadFrom(objectArg<TktStream>(call, 0, "LoadFromStream"));
                              return none();
                          });
    memory->declareMethod("procedure LoadFromFile(Filename: String)",
                          [mem](Persistent* self, TktCallArguments& call) {
                              mem(self).loadFromFile(textArg(call, 0));
                              return none();
                          });
    memory->declareMethod("procedure SaveToStream(Stream: TStream)",
                          [mem](Persistent* self, TktCallArguments& call) {
                              mem(self).saveTo(objectArg<TktStream>(call, 0, "SaveToStream"));
                              return none();
                          });
    memory->declareMethod("procedure SaveToFile(Filename: String)",
                          [mem](Persistent* self, TktCallArguments& call) {
                              mem(self).saveToFile(textArg(call, 0));
                              return none();
                          });
}

TktXMLItemObject& xmlItem(Persistent* self) {
    return *static_cast<TktXMLItemObject*>(self);
}

// After a clear or a load the objects of elements that went are forgotten, also when the load
// failed halfway.
template <class Change> void changeTree(TktXMLTree& tree, Change change) {
    // The guard runs prune when the scope ends, both after change returns and while an exception
    // from change passes through. The exception still reaches the caller.
    const auto prune = qScopeGuard([&tree] { tree.prune(); });
    change();
}

void registerXML(TktScript& script) {
    TktClassVariable* c = registerPublishedClass(script, TktXMLItemObject::staticClassInfo());
    c->declareConstructor("constructor Create");
    c->declareMethod("procedure AddItem(Item: TktXMLItem)",
                     [](Persistent* self, TktCallArguments& call) {
                         // AddItem passes -1 where InsertItem passes its checked index.
                         xmlItem(self).adopt(objectArg<TktXMLItemObject>(call, 0, "AddItem"), -1);
                         return none();
                     });
    c->declareMethod("procedure Clear", [](Persistent* self, TktCallArguments&) {
        TktXMLItemObject& item = xmlItem(self);
        changeTree(item.tree(), [&item] { item.item().clear(); });
        return none();
    });
    c->declareMethod("procedure InsertItem(Index: Integer; Item: TktXMLItem)",
                     [](Persistent* self, TktCallArguments& call) {
                         const int index = arg(call, 0).toInt();
                         // As with TList.Insert, an index equal to Count is allowed and every
                         // other index must lie inside the children.
                         if (index != xmlItem(self).item().count())
                             checkListIndex(index, xmlItem(self).item().count());
                         xmlItem(self).adopt(objectArg<TktXMLItemObject>(call, 1, "InsertItem"),
                                             index);
                         return none();
                     });
    c->declareMethod("function Add: TktXMLItem", [](Persistent* self, TktCallArguments&) {
        // Creates a child item and returns the script object that objectOf gives for it.
        return handleValue(xmlItem(self).objectOf(xmlItem(self).item().add()));
    });
    c->declareMethod("function Find(const Name: String): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         return ScriptValue(int32_t(xmlItem(self).item().find(bytesArg(call, 0))));
                     });
    c->declareMethod("function FindItem(const Name: String): TktXMLItem",
                     [](Persistent* self, TktCallArguments& call) {
                         TktXMLItemObject& item = xmlItem(self);
                         return handleValue(item.objectOf(item.item().findItem(bytesArg(call, 0))));
                     });
    c->declareMethod("function Root: TktXMLItem", [](Persistent* self, TktCallArguments&) {
        TktXMLItemObject& item = xmlItem(self);
        return handleValue(item.objectOf(item.item().root()));
    });
    // Data is an integer held on the script object itself, not on the XML item.
    c->declareProperty(
        "Data", "Integer",
        [](Persistent* self) { return ScriptValue(int32_t(xmlItem(self).data)); },
        [](Persistent* self, const ScriptValue& v) { xmlItem(self).data = v.toInt(); });
    c->declareProperty("Count", "Integer", [](Persistent* self) {
        return ScriptValue(int32_t(xmlItem(self).item().count()));
    });
    c->declareProperty(
        "Name", "String", [](Persistent* self) { return ScriptValue(xmlItem(self).item().name); },
        [](Persistent* self, const ScriptValue& v) {
            xmlItem(self).item().name = v.toByteString();
        });
    c->declareProperty("Parent", "TktXMLItem", [](Persistent* self) {
        TktXMLItemObject& item = xmlItem(self);
        return handleValue(item.objectOf(item.item().parent()));
    });
    c->declareProperty(
        "Text", "String",
        [](Persistent* self) { return ScriptValue(xmlItem(self).item().text().toByteArray()); },
        [](Persistent* self, const ScriptValue& v) {
            xmlItem(self).item().setText(v.toByteString());
        });
    c->declareIndexedProperty("Prop", "String", "String",
                              [](Persistent* self, TktCallArguments& call) {
                                  TktXMLItem& item = xmlItem(self).item();
                                  if (call.upperName.endsWith(".SET")) {
                                      item.setProp(bytesArg(call, 0), bytesArg(call, 1));
                                      return none();
                                  }
                                  return ScriptValue(item.prop(bytesArg(call, 0)));
                              });
    c->declareDefaultProperty(
        "Items", "Integer", "TktXMLItem",
        [](Persistent* self, TktCallArguments& call) {
            TktXMLItemObject& item = xmlItem(self);
            const int index = arg(call, 0).toInt();
            // Items is indexed by position, and the index is checked against Count before the
            // child is looked up.
            checkListIndex(index, item.item().count());
            return handleValue(item.objectOf(item.item().item(index)));
        },
        true);

    const auto document = [](Persistent* self) -> TktXMLDocumentObject& {
        return *static_cast<TktXMLDocumentObject*>(self);
    };
    TktClassVariable* d = registerPublishedClass(script, TktXMLDocumentObject::staticClassInfo());
    d->declareConstructor("constructor Create");
    d->declareMethod("procedure SaveToStream(Stream: TStream)",
                     [document](Persistent* self, TktCallArguments& call) {
                         objectArg<TktStream>(call, 0, "SaveToStream")
                             .write(document(self).document().saveToBytes());
                         return none();
                     });
    d->declareMethod("procedure LoadFromStream(Stream: TStream)",
                     [document](Persistent* self, TktCallArguments& call) {
                         TktStream& stream = objectArg<TktStream>(call, 0, "LoadFromStream");
                         TktXMLDocumentObject& doc = document(self);
                         // Loads from the stream's current position to its end. If loading throws,
                         // changeTree still prunes the tree.
                         changeTree(doc.tree(), [&] {
                             doc.document().loadFromBytes(
                                 stream.read(stream.size() - stream.position()));
                         });
                         return none();
                     });
    d->declareMethod("procedure SaveToFile(const FileName: String)",
                     [document](Persistent* self, TktCallArguments& call) {
                         document(self).document().saveToFile(textArg(call, 0));
                         return none();
                     });
    d->declareMethod("procedure LoadFromFile(const FileName: String)",
                     [document](Persistent* self, TktCallArguments& call) {
                         TktXMLDocumentObject& doc = document(self);
                         // The file name argument is read inside the change, so the prune also
                         // runs if reading that argument throws.
                         changeTree(doc.tree(),
                                    [&] { doc.document().loadFromFile(textArg(call, 0)); });
                         return none();
                     });
    d->declareProperty("Root", "TktXMLItem",
                       [document](Persistent* self) { return handleValue(document(self).root()); });
}

void registerComponent(TktScript& script) {
    TktClassVariable* c = registerPublishedClass(script, Component::staticClassInfo());
    // A factory is installed only when the class info does not already have one, so plain
    // Component instances can be created from scripts.
    if (!c->createInstance)
        c->createInstance = [] { return new Component(); };
    c->declareConstructor("constructor Create(AOwner: TComponent)",
                          [](Persistent* self, TktCallArguments& call) {
                              // The owner is optional. When one is given, the new component is
                              // inserted into the owner's components, and Owner then returns it.
                              if (Component* owner = objectArgOrNil<Component>(call, 0, "Create"))
                                  owner->InsertComponent(static_cast<Component*>(self));
                              return none();
                          });
    c->declareProperty("Owner", "TComponent", [](Persistent* self) {
        return handleValue(static_cast<Component*>(self)->Owner());
    });
}

class TktClassesModule : public TktRTTIModule {
public:
    explicit TktClassesModule(TktScript& script) : TktRTTIModule(script) {
        // The file-mode and seek-origin values used by TFileStream.Create and TStream.Seek,
        // registered as Integer constants.
        const std::pair<const char*, int> constants[] = {
            {"fmCreate", 65535},     {"fmOpenRead", 0},        {"fmOpenWrite", 1},
            {"fmOpenReadWrite", 2},  {"fmShareExclusive", 16}, {"fmShareDenyWrite", 32},
            {"fmShareDenyNone", 64}, {"soFromBeginning", 0},   {"soFromCurrent", 1},
            {"soFromEnd", 2},
        };
        for (const auto& [name, value] : constants)
            script.registerConstant(name, "Integer", ScriptValue(int32_t(value)));
        script.registerEnumeration("TDuplicates", "dupIgnore, dupAccept, dupError");
        script.registerEnumeration("TPrinterOrientation", "poPortrait, poLandscape");
        // The object and persistent classes are registered before the classes that follow them.
        registerObjectClasses(script);
        registerList(script);
        registerStrings(script);
        registerStreams(script);
        registerComponent(script);
        registerXML(script);
    }
};

} // namespace

// Building the module registers every class, constant and enumeration on script at once, in the
// constructor.
std::unique_ptr<TktRTTIModule> makeClassesModule(TktScript& script) {
    return std::make_unique<TktClassesModule>(script);
}

} // namespace bw::script
