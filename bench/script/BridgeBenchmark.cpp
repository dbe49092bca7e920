// Host access through the class bridge: a million reads and writes of a registered host
// property, a million one-argument host method calls and 200,000 string-list Add calls, in a
// compiled script loop. With Lua
// 5.4's development files present, the same loops through Lua's C API (a userdata with
// __index / __newindex C functions) serve as the reference; the goal is within 2x of Lua.

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <vector>

#ifdef BW_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <cstring>
#endif

using namespace bw;
using namespace bw::script;

namespace {

// A host object with a single integer. The Value property writes to it, and the Add method adds to
// it.
class BenchCounter : public Persistent {
    BW_DECLARE_CLASS
public:
    int value = 0;
};

// The class name registered here must match the name given to registerHostClass in runBridge.
const ClassInfo& BenchCounter::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<BenchCounter>("TBenchCounter", &Persistent::staticClassInfo()).build();
    return info;
}

// An unchecked downcast. The callbacks depend on only BenchCounter instances being registered for
// this class.
BenchCounter* counter(Persistent* self) {
    return static_cast<BenchCounter*>(self);
}

// A string list in the manner of TStringList: Add appends a line and returns its index. Lines
// are ASCII here and both the bridge and Lua convert them with fromLatin1, so the code page
// conversion a real list would do is left out of what is compared.
class BenchStringList : public Persistent {
    BW_DECLARE_CLASS
public:
    std::vector<QString> lines;
};

const ClassInfo& BenchStringList::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<BenchStringList>("TBenchStringList", &Persistent::staticClassInfo()).build();
    return info;
}

BenchStringList* stringList(Persistent* self) {
    return static_cast<BenchStringList*>(self);
}

// Must equal the 200000 written in both list scripts. Each pass checks the list size against it.
constexpr size_t listAdds = 200000;

// The script is compiled once, before the loop. Each timed iteration only runs the compiled
// program, after resetting the counter to 0.
void runBridge(benchmark::State& state, const QByteArray& source) {
    BenchCounter object;
    TktScript script;
    TktClassVariable* c = registerHostClass(script, "TBenchCounter");
    // The script's Value := Value + 1 performs one getter call and one setter call per loop step,
    // so each run makes two million bridge calls.
    c->declareProperty(
        "Value", "Integer", [](Persistent* self) { return ScriptValue(counter(self)->value); },
        [](Persistent* self, const ScriptValue& v) { counter(self)->value = v.toInt(); });
    // The method is declared by its script signature, and its single Integer argument arrives as
    // call.values[0].
    c->declareMethod("procedure Add(N: Integer)", [](Persistent* self, TktCallArguments& call) {
        counter(self)->value += call.values[0].toInt();
        return ScriptValue::null();
    });
    // The global name Counter1 must match the name the script sources use.
    registerObject(script, "Counter1", &object);
    script.text = source;
    if (!script.compileProgram()) {
        // A compile error skips the benchmark with the compiler's message and never enters the
        // timing loop.
        state.SkipWithError(script.compileError().text().toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        object.value = 0;
        script.runProgram();
        benchmark::DoNotOptimize(object.value);
    }
}

void BM_BridgePropertyReadWrite(benchmark::State& state) {
    runBridge(state, "var i: Integer; begin for i := 1 to 1000000 do "
                     "Counter1.Value := Counter1.Value + 1 end.");
}
BENCHMARK(BM_BridgePropertyReadWrite)->Unit(benchmark::kMillisecond);

void BM_BridgeMethodCall(benchmark::State& state) {
    runBridge(state, "var i: Integer; begin for i := 1 to 1000000 do Counter1.Add(i) end.");
}
BENCHMARK(BM_BridgeMethodCall)->Unit(benchmark::kMillisecond);

void BM_BridgeStringListAdd(benchmark::State& state) {
    BenchStringList list;
    TktScript script;
    TktClassVariable* c = registerHostClass(script, "TBenchStringList");
    c->declareMethod("function Add(const S: String): Integer",
                     [](Persistent* self, TktCallArguments& call) {
                         auto& lines = stringList(self)->lines;
                         lines.push_back(QString::fromLatin1(call.values[0].toByteString()));
                         // Returns the new line's zero-based index. The 200,000th Add returns
                         // 199999.
                         return ScriptValue(int32_t(lines.size() - 1));
                     });
    // Count is registered with a getter only. The script never reads it.
    c->declareProperty("Count", "Integer", [](Persistent* self) {
        return ScriptValue(int32_t(stringList(self)->lines.size()));
    });
    registerObject(script, "List1", &list);
    script.text = "var i: Integer; begin for i := 1 to 200000 do List1.Add('item') end.";
    if (!script.compileProgram()) {
        state.SkipWithError(script.compileError().text().toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        list.lines = {}; // a fresh list each time, growing from empty
        script.runProgram();
        // Stops the benchmark on the first pass whose list size differs from listAdds.
        if (list.lines.size() != listAdds) {
            state.SkipWithError("the list did not get every line");
            break;
        }
    }
}
BENCHMARK(BM_BridgeStringListAdd)->Unit(benchmark::kMillisecond);

#ifdef BW_BENCH_LUA

// Handles __index. Value pushes the integer, and Add pushes a fresh C function on every lookup, so
// each Counter1:Add(i) costs one lookup plus one call. Any other key raises a Lua error.
int luaIndex(lua_State* L) {
    auto* object = *static_cast<BenchCounter**>(luaL_checkudata(L, 1, "BenchCounter"));
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "Value") == 0) {
        lua_pushinteger(L, object->value);
        return 1;
    }
    if (std::strcmp(key, "Add") == 0) {
        // The lambda captures nothing, so it converts to a plain lua_CFunction.
        lua_pushcfunction(L, [](lua_State* S) -> int {
            auto* o = *static_cast<BenchCounter**>(luaL_checkudata(S, 1, "BenchCounter"));
            o->value += int(luaL_checkinteger(S, 2));
            return 0;
        });
        return 1;
    }
    return luaL_error(L, "no member %s", key);
}

// Handles __newindex. Only the Value key is stored; assignments to any other key are ignored.
int luaNewIndex(lua_State* L) {
    auto* object = *static_cast<BenchCounter**>(luaL_checkudata(L, 1, "BenchCounter"));
    if (std::strcmp(luaL_checkstring(L, 2), "Value") == 0)
        object->value = int(luaL_checkinteger(L, 3));
    return 0;
}

void runLua(benchmark::State& state, const char* source) {
    BenchCounter object;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    *static_cast<BenchCounter**>(lua_newuserdatauv(L, sizeof(BenchCounter*), 0)) = &object;
    // The metatable sits above the userdata. setfield on -2 fills the metatable, setmetatable
    // attaches it to the userdata and pops it, and setglobal then pops the userdata.
    luaL_newmetatable(L, "BenchCounter");
    lua_pushcfunction(L, luaIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, luaNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "Counter1");
    if (luaL_loadstring(L, source) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    // The compiled chunk is popped into the registry. Each iteration pushes it back with rawgeti,
    // and pcall pops it again, so the stack stays balanced.
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        object.value = 0;
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            // On failure the error message is on the stack. The loop stops before the message
            // could be used as a chunk.
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(object.value);
    }
    lua_close(L);
}

int luaListIndex(lua_State* L) {
    auto* list = *static_cast<BenchStringList**>(luaL_checkudata(L, 1, "BenchStringList"));
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "Count") == 0) {
        // Reports the current number of lines, to match the bridge's Count property.
        lua_pushinteger(L, lua_Integer(list->lines.size()));
        return 1;
    }
    if (std::strcmp(key, "Add") == 0) {
        lua_pushcfunction(L, [](lua_State* S) -> int {
            auto* l = *static_cast<BenchStringList**>(luaL_checkudata(S, 1, "BenchStringList"));
            size_t length = 0;
            const char* text = luaL_checklstring(S, 2, &length);
            l->lines.push_back(QString::fromLatin1(text, qsizetype(length)));
            // Returns a zero-based index, the same as the bridge's Add.
            lua_pushinteger(S, lua_Integer(l->lines.size() - 1));
            return 1;
        });
        return 1;
    }
    return luaL_error(L, "no member %s", key);
}

void BM_LuaStringListAdd(benchmark::State& state) {
    BenchStringList list;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    *static_cast<BenchStringList**>(lua_newuserdatauv(L, sizeof(BenchStringList*), 0)) = &list;
    luaL_newmetatable(L, "BenchStringList");
    lua_pushcfunction(L, luaListIndex);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "List1");
    if (luaL_loadstring(L, "for i = 1, 200000 do List1:Add('item') end") != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        // Each pass starts from an empty list, as in the bridge version.
        list.lines = {};
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        if (list.lines.size() != listAdds) {
            state.SkipWithError("the list did not get every line");
            break;
        }
    }
    lua_close(L);
}
BENCHMARK(BM_LuaStringListAdd)->Unit(benchmark::kMillisecond);

void BM_LuaPropertyReadWrite(benchmark::State& state) {
    runLua(state, "for i = 1, 1000000 do Counter1.Value = Counter1.Value + 1 end");
}
BENCHMARK(BM_LuaPropertyReadWrite)->Unit(benchmark::kMillisecond);

void BM_LuaMethodCall(benchmark::State& state) {
    runLua(state, "for i = 1, 1000000 do Counter1:Add(i) end");
}
BENCHMARK(BM_LuaMethodCall)->Unit(benchmark::kMillisecond);

#endif

} // namespace

BENCHMARK_MAIN();
