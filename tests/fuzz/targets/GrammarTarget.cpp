// Grammar tables and the parser, as two targets. grammar_tables: the input is
// a compiled tables file; tables that load parse fixed texts and the input
// itself, and the tree is walked. grammar_text: the input is text parsed with
// fixed good tables (the expression grammar of the tests), and walked.

#include <string>
#include <string_view>

#include "data/DIVAParser.h"
#include "fuzz/FuzzSupport.h"
#include "support/GrammarTableWriter.h"
#include "util/FixedBufferStream.h"

namespace {

const char* const kTexts[] = {"1+2;", "(1+(2+3)) /* block */ // line\n+4", "", "1 2", "x", "((1)", "1\n+\n2"};

// Counts the callbacks, so that a walk visits every node it reports.
void ParseAndWalk(DIVAParser& parser, std::string_view text)
{
    uint32_t starts = 0;
    uint32_t ends = 0;
    parser.SetCallbacks([&](uint16_t, uint32_t, const std::string&) { ++starts; }, [&](uint16_t) { ++ends; },
                        [](uint16_t, uint32_t, const std::string&) {});
    if (!parser.LoadString(text))
        return;
    parser.Traverse();
    FuzzExpect(starts == ends, "a walk ended a different number of nodes than it started");
}

bool LoadRules(DIVAParser& parser, const void* data, size_t size)
{
    FixedBufferStream stream;
    stream.OpenReadOnly(data, uint32_t(size));
    return parser.LoadRules(stream);
}

void RunTables(const uint8_t* data, size_t size)
{
    DIVAParser parser;
    if (!LoadRules(parser, data, size))
        return;
    for (const char* text : kTexts)
        ParseAndWalk(parser, text);
    ParseAndWalk(parser, std::string_view(reinterpret_cast<const char*>(data), size));
}

void RunText(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> tables = ExpressionGrammar::Bytes();
    DIVAParser parser;
    FuzzExpect(LoadRules(parser, tables.data(), tables.size()), "the expression grammar does not load");
    ParseAndWalk(parser, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::vector<FuzzSeed> TableSeeds()
{
    std::vector<FuzzSeed> seeds = {{"expression", ExpressionGrammar::Bytes()}};
    int serial = 0;
    for (ExpressionGrammar::CorruptCase& variant : ExpressionGrammar::CorruptVariants())
        seeds.push_back({"corrupt-" + std::to_string(serial++), std::move(variant.bytes)});
    return seeds;
}

std::vector<FuzzSeed> TextSeeds()
{
    std::vector<FuzzSeed> seeds;
    int serial = 0;
    for (const char* text : kTexts)
        seeds.push_back({"text-" + std::to_string(serial++), BytesOf(text)});
    seeds.push_back({"nested", BytesOf(std::string(200, '(') + "1" + std::string(200, ')') + ";")});
    seeds.push_back({"long-sum", BytesOf("1+22+333+4444 /* a\nb */ + (5) // end")});
    return seeds;
}

}  // namespace

CORVANTA_FUZZ_TARGET(grammar_tables, RunTables, TableSeeds)
CORVANTA_FUZZ_TARGET(grammar_text, RunText, TextSeeds)
