// Costs of the file-format readers on inputs of realistic size: line reads
// through the io library from a plain file and from stored and deflated zip
// entries (beside whole reads), converting XML documents with many distinct
// child names, and the grammar parser on a file and on a string.

#include <benchmark/benchmark.h>

#include <string>

#include <tinyxml.h>

#include "core/GlobalsRegistry.h"
#include "core/ScriptRuntime.h"
#include "data/DIVAXmlParser.h"
#include "rez/REZ.h"
#include "support/GrammarTableWriter.h"
#include "support/TempDir.h"
#include "support/ZipFixture.h"
#include "vfs/VirtualFileSystem.h"

namespace {

struct Context {
    Context() { id = NewEngineContext(); }
    ~Context() { DeleteEngineContext(id); }
    int id;
};

lua_State* MainState()
{
    return Registry<ScriptRuntime>()->MainState();
}

// Runs `body` once per iteration as a function of the one string argument;
// its first result, a number, is what one iteration processed.
void RunScript(benchmark::State& state, const std::string& body, const std::string& argument)
{
    lua_State* L = MainState();
    if (luaL_loadstring(L, body.c_str()) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_Number processed = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_pushlstring(L, argument.data(), argument.size());
        if (lua_pcall(L, 1, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        processed += lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    state.SetItemsProcessed(int64_t(processed));
}

// 2 MB of text lines, on disk and in a zip mounted beside it.
struct LineFiles {
    LineFiles()
    {
        text = NumberedLines(2 << 20);
        temp.WriteFile("plain.txt", text);
        ZipBuilder().Stored("stored.txt", text).Deflated("deflated.txt", text).Build().WriteTo(temp / "lines.zip");
        VirtualFileSystem::Instance().MountVirtualDirectory((temp / "zip").c_str(), (temp / "lines.zip").c_str());
    }
    ~LineFiles() { VirtualFileSystem::Instance().MountVirtualDirectory((temp / "zip").c_str(), nullptr); }

    TempDir temp;
    std::string text;
};

const char* const kSources[] = {"plain.txt", "zip/stored.txt", "zip/deflated.txt"};

// Arg 0: the source (plain file, stored entry, deflated entry); items are lines.
void LineReads(benchmark::State& state)
{
    Context context;
    LineFiles files;
    state.SetLabel(kSources[state.range(0)]);
    RunScript(state, "local n = 0 for _ in io.lines(...) do n = n + 1 end return n",
              files.temp / kSources[state.range(0)]);
}
BENCHMARK(LineReads)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// As LineReads, with the whole file read at once; items are bytes.
void WholeReads(benchmark::State& state)
{
    Context context;
    LineFiles files;
    state.SetLabel(kSources[state.range(0)]);
    RunScript(state, "local f = assert(io.open(...)) local n = #f:read('*a') f:close() return n",
              files.temp / kSources[state.range(0)]);
}
BENCHMARK(WholeReads)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

std::string DistinctChildren(int64_t count)
{
    std::string document = "<root>";
    for (int64_t i = 0; i < count; ++i)
        document += "<c" + std::to_string(i) + " a='1'/>";
    return document + "</root>";
}

// Arg 0: the number of children, each with a name of its own. The XML
// library's parse alone, for comparison with the whole conversion below.
void XmlParseOnly(benchmark::State& state)
{
    const std::string document = DistinctChildren(state.range(0));
    for (auto _ : state) {
        TiXmlDocument parsed;
        benchmark::DoNotOptimize(ParseXmlDocument(parsed, document.data(), document.size()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(XmlParseOnly)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

void XmlDistinctChildren(benchmark::State& state)
{
    Context context;
    const std::string document = DistinctChildren(state.range(0));
    RunScript(state, "local n = 0 for _ in pairs(DIVAXmlParser.parseString(...).children) do n = n + 1 end return n",
              document);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(XmlDistinctChildren)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

// About 1 MB of sums over the expression grammar: "(1+22)+333+..." with line
// breaks; returns the text and counts its tokens.
std::string ExpressionText(int64_t& tokens)
{
    std::string text = "0";
    tokens = 1;
    for (int i = 1; text.size() < (1 << 20); ++i) {
        text += i % 7 == 0 ? "\n+(" + std::to_string(i) + "+1)" : "+" + std::to_string(i);
        tokens += i % 7 == 0 ? 6 : 2;
    }
    return text;
}

// Arg 0: 0 parses the text from a file, 1 from a string; items are tokens.
void GrammarParser(benchmark::State& state)
{
    Context context;
    TempDir temp;
    const std::vector<uint8_t> tables = ExpressionGrammar::Bytes();
    temp.WriteFile("sums.cgt", std::string(tables.begin(), tables.end()));
    int64_t tokens = 0;
    const std::string text = ExpressionText(tokens);
    temp.WriteFile("sums.txt", text);
    lua_State* L = MainState();
    lua_pushstring(L, (temp / "sums.cgt").c_str());
    lua_setglobal(L, "TABLES");
    lua_pushnumber(L, lua_Number(tokens));
    lua_setglobal(L, "TOKENS");
    const bool fromFile = state.range(0) == 0;
    state.SetLabel(fromFile ? "file" : "string");
    const std::string load = fromFile ? "parser:loadFile(...)" : "parser:loadString(...)";
    const std::string input = fromFile ? temp / "sums.txt" : text;
    // One parse outside the timing shows that the text parses at all.
    const std::string check = "parser = DIVAParser.new() parser:loadRules(TABLES) " + load +
                              " local ok = false parser:setCallbacks(nil, function() ok = true end)"
                              " parser:traverse() assert(ok, 'no tree')";
    if (luaL_loadstring(L, check.c_str()) == 0) {
        lua_pushlstring(L, input.data(), input.size());
        if (lua_pcall(L, 1, 0, 0) == 0) {
            RunScript(state, load + " return TOKENS", input);
            return;
        }
    }
    state.SkipWithError(lua_tostring(L, -1));
}

BENCHMARK(GrammarParser)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
