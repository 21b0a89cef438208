/*
 * Tests GrammarTables::LoadCompiled, which fills symbol, character set, rule, DFA and LALR tables
 * plus header strings from a compiled grammar stream. Test files come from the ExpressionGrammar
 * fixture or are put together record by record with GrammarTableWriter. The tests cover reading
 * records in any order and later records overriding earlier ones, second loads with and without a
 * counts record, truncated input read as zeros, refused files clearing every table, and the
 * decoding of 16-bit strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GrammarTables.h"
#include "support/GrammarTableWriter.h"
#include "util/FixedBufferStream.h"
#include "util/MemoryStream.h"

namespace {

using W = GrammarTableWriter;
namespace EG = ExpressionGrammar;

// Returns LoadCompiled's result; when it is false, LoadFailure() explains why.
bool Load(GrammarTables& tables, const std::vector<uint8_t>& bytes)
{
    FixedBufferStream stream;
    stream.OpenReadOnly(bytes.data(), uint32_t(bytes.size()));
    return tables.LoadCompiled(stream);
}

// Symbols EOF and x, one character set, one DFA state and one LALR state:
// the least a file needs for its references to hold.
void WriteMinimal(W& w)
{
    w.Parameters("Min", "2", "Me", "Least", true, 1);
    // Counts' first and third arguments set the symbol and rule table sizes (two and one here).
    w.Counts(2, 1, 1, 1, 1);
    w.Initial(0, 0);
    w.Symbol(0, "EOF", SYMBOL_END).Symbol(1, "x", SYMBOL_TERMINAL);
}

TEST(GrammarTables, LoadsTheExpressionGrammarFromAMemoryStream)
{
    const std::vector<uint8_t> bytes = EG::Bytes();
    MemoryStream stream;
    ASSERT_EQ(stream.WriteBytes(bytes.data(), uint32_t(bytes.size())), bytes.size());
    // The cursor is rewound after writing so loading starts at the first byte; IsAtEnd then shows
    // that every byte was consumed.
    stream.SetCursor(0);

    GrammarTables g;
    ASSERT_TRUE(g.LoadCompiled(stream)) << g.LoadFailure();
    EXPECT_TRUE(stream.IsAtEnd());
    EXPECT_EQ(g.headerText, "Expression grammar tables");
    EXPECT_EQ(g.name, "Expressions");
    EXPECT_EQ(g.version, "1.0");
    EXPECT_EQ(g.author, "Tests");
    EXPECT_EQ(g.about, "Sums of numbers");
    EXPECT_FALSE(g.caseSensitive);
    EXPECT_EQ(g.startSymbol, EG::kProgram);
    EXPECT_EQ(g.symbols.Count(), uint32_t(EG::kSymbolCount));
    EXPECT_EQ(g.characterSets.Count(), 8u);
    EXPECT_EQ(g.rules.Count(), uint32_t(EG::kRuleCount));
    EXPECT_EQ(g.dfaStates.Count(), 12u);
    EXPECT_EQ(g.lalrStates.Count(), 12u);

    EXPECT_EQ(g.symbols[EG::kCommentStart].index, EG::kCommentStart);
    EXPECT_EQ(g.symbols[EG::kCommentStart].name, "Comment Start");
    EXPECT_EQ(g.symbols[EG::kCommentStart].kind, SYMBOL_COMMENT_START);
    EXPECT_EQ(g.characterSets[0], " \t\r\n");
    EXPECT_EQ(g.characterSets[5], "0123456789");

    // The rule Expr -> Expr + Term, whose body lists symbol indices in order.
    const ParserShortListEntry& plus = g.rules[EG::kExprPlus];
    EXPECT_EQ(plus.head, EG::kExpr);
    ASSERT_EQ(plus.body.Count(), 3u);
    EXPECT_EQ(plus.body[0], EG::kExpr);
    EXPECT_EQ(plus.body[1], EG::kPlus);
    EXPECT_EQ(plus.body[2], EG::kTerm);
    EXPECT_TRUE(g.rules[EG::kEndEmpty].body.Empty());

    const ParserWordListEntry& slash = g.dfaStates[7];
    EXPECT_EQ(slash.index, 7);
    EXPECT_FALSE(slash.accepting);
    ASSERT_EQ(slash.edges.Count(), 2u);
    // The second edge of DFA state 7 leads on character set 7 to state 10.
    EXPECT_EQ(slash.edges[1].charSet, 7);
    EXPECT_EQ(slash.edges[1].target, 10);
    EXPECT_TRUE(g.dfaStates[6].accepting);
    EXPECT_EQ(g.dfaStates[6].acceptedSymbol, EG::kNum);

    // In LALR state 2, action 2 reduces by the empty End rule on EOF.
    const ParserTripleListEntry& s2 = g.lalrStates[2];
    EXPECT_EQ(s2.index, 2);
    ASSERT_EQ(s2.actions.Count(), 4u);
    EXPECT_EQ(s2.actions[2].symbol, EG::kEof);
    EXPECT_EQ(s2.actions[2].action, LALR_REDUCE);
    EXPECT_EQ(s2.actions[2].target, EG::kEndEmpty);
}

// Records after the counts: any order, the later of two for one index wins,
// short tails give empty bodies, edges and actions, and entries beyond a
// record's layout or of an unknown record kind are passed over.
TEST(GrammarTables, RecordsAfterTheCountsFillTheTablesInAnyOrder)
{
    W w;
    // Counts come first; Parameters and Initial come last here, and the last Parameters argument
    // becomes startSymbol.
    w.Counts(2, 1, 2, 1, 1);
    w.Raw('L', {W::Int(0), W::Empty()});  // 3 entries: no actions
    w.Rule(1, 1, {0, 1});
    w.Raw('R', {W::Int(0), W::Int(1), W::Empty()});  // 4 entries: empty body
    w.Raw('D', {W::Int(0), W::Bool(true), W::Int(1), W::Empty()});  // 5 entries: no edges
    w.Symbol(1, "first", SYMBOL_TERMINAL);
    // A record of an unknown kind is skipped whole, so loading goes on past it.
    w.Raw('Q', {W::Int(9), W::Str("unknown kind"), W::Bool(true), W::Byte(3), W::Empty()});
    w.Symbol(1, "second", SYMBOL_NONTERMINAL);
    w.Symbol(0, "EOF", SYMBOL_END);
    w.CharSet(0, "ab");
    // A DFA record with one entry beyond its last whole edge.
    w.Raw('D', {W::Int(0), W::Bool(false), W::Int(0), W::Empty(), W::Int(0), W::Int(0), W::Empty(), W::Int(7)});
    w.Parameters("Late", "v", "a", "b", true, 1);
    w.Initial(0, 0);

    GrammarTables g;
    ASSERT_TRUE(Load(g, w.Data())) << g.LoadFailure();
    EXPECT_EQ(g.symbols[1].name, "second");
    EXPECT_EQ(g.symbols[1].kind, SYMBOL_NONTERMINAL);
    EXPECT_EQ(g.symbols[0].name, "EOF");
    EXPECT_TRUE(g.rules[0].body.Empty());
    EXPECT_EQ(g.rules[0].head, 1);
    EXPECT_EQ(g.rules[1].body.Count(), 2u);
    EXPECT_TRUE(g.lalrStates[0].actions.Empty());
    EXPECT_FALSE(g.dfaStates[0].accepting);
    ASSERT_EQ(g.dfaStates[0].edges.Count(), 1u);
    EXPECT_EQ(g.dfaStates[0].edges[0].target, 0);
    EXPECT_EQ(g.name, "Late");
    EXPECT_TRUE(g.caseSensitive);
    EXPECT_EQ(g.startSymbol, 1);
}

// A file with no counts record keeps the earlier tables and changes only the strings and entries
// it carries, so kPlus keeps "+" and all 12 LALR states remain. A file with counts rebuilds every
// table, leaving entries it does not fill empty.
TEST(GrammarTables, ASecondFileReplacesTablesOnlyWithItsOwnCounts)
{
    GrammarTables g;
    ASSERT_TRUE(Load(g, EG::Bytes()));

    W strings("Second header");
    strings.Parameters("Renamed", "2.0", "Other", "More", true, EG::kTerm);
    strings.Symbol(EG::kNum, "Number", SYMBOL_TERMINAL);
    ASSERT_TRUE(Load(g, strings.Data())) << g.LoadFailure();
    EXPECT_EQ(g.headerText, "Second header");
    EXPECT_EQ(g.name, "Renamed");
    EXPECT_EQ(g.startSymbol, EG::kTerm);
    EXPECT_EQ(g.symbols[EG::kNum].name, "Number");
    EXPECT_EQ(g.symbols[EG::kPlus].name, "+");
    EXPECT_EQ(g.lalrStates.Count(), 12u);

    W replaced;
    WriteMinimal(replaced);
    ASSERT_TRUE(Load(g, replaced.Data())) << g.LoadFailure();
    EXPECT_EQ(g.symbols.Count(), 2u);
    EXPECT_EQ(g.rules.Count(), 1u);
    EXPECT_TRUE(g.rules[0].body.Empty());
    EXPECT_TRUE(g.characterSets[0].empty());
}

// Missing trailing values read as zero, so the last action keeps its symbol and kind but gets
// target 0 instead of its real value.
TEST(GrammarTables, ATruncatedFileEndsWithZerosForWhatIsMissing)
{
    std::vector<uint8_t> bytes = EG::Bytes();
    // The last record ends: 'I' target (2 bytes), 'E'. Cut those four bytes.
    bytes.resize(bytes.size() - 4);
    GrammarTables g;
    ASSERT_TRUE(Load(g, bytes)) << g.LoadFailure();
    const ParserTripleListEntry& last = g.lalrStates[11];
    ASSERT_EQ(last.actions.Count(), 4u);
    EXPECT_EQ(last.actions[3].symbol, EG::kEof);
    EXPECT_EQ(last.actions[3].action, LALR_REDUCE);
    EXPECT_EQ(last.actions[3].target, 0);

    // Ending inside a record's type and count is the end of the file too.
    std::vector<uint8_t> cut = EG::Bytes();
    // A trailing record kind and count byte with nothing after them end the file; everything
    // before them is kept, including the real target.
    cut.push_back('M');
    cut.push_back(3);
    ASSERT_TRUE(Load(g, cut)) << g.LoadFailure();
    EXPECT_EQ(g.lalrStates[11].actions[3].target, EG::kTermParen);
}

TEST(GrammarTables, RefusesEveryCorruptVariant)
{
    // Each corrupt variant must be refused and must give a non-empty failure message.
    for (const EG::CorruptCase& c : EG::CorruptVariants()) {
        SCOPED_TRACE(c.name);
        GrammarTables g;
        EXPECT_FALSE(Load(g, c.bytes));
        EXPECT_FALSE(g.LoadFailure().empty());
    }
}

// The extra rule names symbol 15 in a 15-symbol table. Refusing it clears every table and string,
// including those from the earlier good load, and the next good load clears the failure text.
TEST(GrammarTables, ARefusedFileLeavesNoGrammar)
{
    GrammarTables g;
    ASSERT_TRUE(Load(g, EG::Bytes()));
    W bad;
    EG::WriteTables(bad);
    bad.Rule(EG::kTermNum, EG::kTerm, {EG::kSymbolCount});
    EXPECT_FALSE(Load(g, bad.Data()));
    EXPECT_EQ(g.LoadFailure(), "rule symbol 15 outside the 15 symbols");
    EXPECT_EQ(g.symbols.Count(), 0u);
    EXPECT_EQ(g.rules.Count(), 0u);
    EXPECT_EQ(g.lalrStates.Count(), 0u);
    EXPECT_EQ(g.dfaStates.Count(), 0u);
    EXPECT_TRUE(g.name.empty());
    EXPECT_TRUE(g.headerText.empty());

    ASSERT_TRUE(Load(g, EG::Bytes()));
    EXPECT_TRUE(g.LoadFailure().empty());
}

// A writer's output with no tables written, and empty input, are both refused.
TEST(GrammarTables, AFileWithoutTablesIsRefused)
{
    GrammarTables g;
    W headerOnly;
    EXPECT_FALSE(Load(g, headerOnly.Data()));
    EXPECT_FALSE(Load(g, {}));
}

// Each little-endian 16-bit unit keeps only its low byte, and units whose low byte is zero are
// dropped. Only a whole zero unit ends the string, so 0x0100 and 0x3000 vanish while 0x0141 gives
// 0x41.
TEST(GrammarTables, StringsKeepTheLowByteOfEachUnit)
{
    struct Case {
        const char* name;
        std::u16string units;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", u"abc", "abc"},
        {"high bits dropped", std::u16string{char16_t(0x0141), char16_t(0x2028)}, "A("},
        {"zero low byte dropped", std::u16string{u'a', char16_t(0x0100), char16_t(0x3000), u'b'}, "ab"},
        {"empty", u"", ""},
        {"longer than a chunk", std::u16string(3000, u'z'), std::string(3000, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare string, then the same as an entry with its type byte.
        std::vector<uint8_t> bytes;
        for (int copy = 0; copy < 2; ++copy) {
            // The second copy starts with the 'S' type byte that ReadStringEntry expects before
            // the string.
            if (copy == 1)
                bytes.push_back('S');
            for (char16_t unit : c.units) {
                bytes.push_back(uint8_t(unit));
                bytes.push_back(uint8_t(unit >> 8));
            }
            bytes.push_back(0);
            bytes.push_back(0);
        }
        FixedBufferStream stream;
        stream.OpenReadOnly(bytes.data(), uint32_t(bytes.size()));
        EXPECT_EQ(GrammarTables::ReadString(stream), c.expected);
        EXPECT_EQ(GrammarTables::ReadStringEntry(stream), c.expected);
        EXPECT_TRUE(stream.IsAtEnd());
    }

    // A string cut by the end of the stream ends there.
    const uint8_t cut[] = {'h', 0, 'i', 0, '!'};
    FixedBufferStream stream;
    stream.OpenReadOnly(cut, sizeof cut);
    EXPECT_EQ(GrammarTables::ReadString(stream), "hi");
}

}  // namespace
