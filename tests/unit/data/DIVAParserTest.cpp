#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DIVAParser.h"
#include "support/GrammarTableWriter.h"
#include "util/FixedBufferStream.h"
#include "util/MemoryStream.h"

namespace {

using W = GrammarTableWriter;
namespace EG = ExpressionGrammar;

bool LoadRules(DIVAParser& parser, const std::vector<uint8_t>& bytes)
{
    FixedBufferStream stream;
    stream.OpenReadOnly(bytes.data(), uint32_t(bytes.size()));
    return parser.LoadRules(stream);
}

// Records the callbacks as lines of text: "start id line name", "end id",
// "term id line text".
struct Recorder {
    std::vector<std::string> events;
    bool withLines = true;

    void Attach(DIVAParser& parser)
    {
        parser.SetCallbacks(
            [this](uint16_t id, uint32_t line, const std::string& name) {
                events.push_back("start " + std::to_string(id) + Line(line) + " " + name);
            },
            [this](uint16_t id) { events.push_back("end " + std::to_string(id)); },
            [this](uint16_t id, uint32_t line, const std::string& text) {
                events.push_back("term " + std::to_string(id) + Line(line) + " " + text);
            });
    }
    std::string Line(uint32_t line) const { return withLines ? " " + std::to_string(line) : ""; }
};

class ExpressionParser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadRules(parser, EG::Bytes())) << parser.Grammar().LoadFailure();
        recorder.Attach(parser);
    }

    std::vector<std::string> Walk(const std::string& text)
    {
        recorder.events.clear();
        EXPECT_TRUE(parser.LoadString(text)) << text;
        parser.Traverse();
        return recorder.events;
    }

    DIVAParser parser;
    Recorder recorder;
};

TEST_F(ExpressionParser, NestedParenthesesAndCommentsGiveTheExactWalk)
{
    const std::string text =
        "(1 + (22)) // first\n"
        "/* block\n"
        " comment */ + 3\n";
    const std::vector<std::string> expected = {
        "start 0 1 Program",
        "start 3 1 Expr",
        "start 4 1 Expr",
        "start 5 1 Term",
        "term 6 1 (",
        "start 3 1 Expr",
        "start 4 1 Expr",
        "start 6 1 Term",
        "term 10 1 1",
        "end 6",
        "end 4",
        "term 8 1 +",
        "start 5 1 Term",
        "term 6 1 (",
        "start 4 1 Expr",
        "start 6 1 Term",
        "term 10 1 22",
        "end 6",
        "end 4",
        "term 7 1 )",
        "end 5",
        "end 3",
        "term 7 1 )",
        "end 5",
        "end 4",
        "term 8 3 +",
        "start 6 3 Term",
        "term 10 3 3",
        "end 6",
        "end 3",
        "start 2 4 End",
        "term 0 4 EOF",
        "end 2",
        "end 0",
    };
    EXPECT_EQ(Walk(text), expected);
}

TEST_F(ExpressionParser, WhiteSpaceAndCommentsMakeNoNodes)
{
    recorder.withLines = false;
    const std::vector<std::string> bare = Walk("1+2");
    ASSERT_FALSE(bare.empty());
    const char* const spaced[] = {
        " 1 + 2 ",
        "\t1\r\n+\n\n2\n",
        "1/*a*/+2",
        "/* (9 + */ 1 + 2",
        "1 // a comment ( +\n+2",
        "1+2// a last line without a line feed",
        "1+2/* a comment ends the input */",
    };
    for (const char* text : spaced) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Walk(text), bare);
    }
}

TEST_F(ExpressionParser, EmptyRuleGetsThePlaceholderChild)
{
    EXPECT_EQ(Walk("7"), (std::vector<std::string>{
                             "start 0 1 Program", "start 4 1 Expr", "start 6 1 Term", "term 10 1 7", "end 6",
                             "end 4", "start 2 1 End", "term 0 1 EOF", "end 2", "end 0"}));
    // The same rule's other alternative has a real child.
    EXPECT_EQ(Walk("7\n;"), (std::vector<std::string>{
                                "start 0 1 Program", "start 4 1 Expr", "start 6 1 Term", "term 10 1 7", "end 6",
                                "end 4", "start 1 2 End", "term 9 2 ;", "end 1", "end 0"}));
}

// Compiled tables hold sets with characters beyond Latin-1: Unicode spaces,
// "any character" ranges. Their low bytes must not become ASCII characters.
TEST(DIVAParser, CharactersAboveLatin1MatchNoInputByte)
{
    DIVAParser stock;
    Recorder stockWalk;
    ASSERT_TRUE(LoadRules(stock, EG::Bytes()));
    stockWalk.Attach(stock);

    W w;
    EG::WriteTables(w);
    // U+2028 and U+2029 end in the bytes of '(' and ')'; U+012B and U+0131
    // in those of '+' and '1'.
    w.Raw('C', {W::Int(EG::kSpaceSet), W::Units(u" \t\r\n\u00A0\u2028\u2029\u3000")});
    w.Raw('C', {W::Int(EG::kSemicolonSet), W::Units(u"\u012B\u0131")});
    DIVAParser wide;
    Recorder wideWalk;
    ASSERT_TRUE(LoadRules(wide, w.Data())) << wide.Grammar().LoadFailure();
    wideWalk.Attach(wide);
    EXPECT_EQ(wide.Grammar().characterSets[EG::kSpaceSet], " \t\r\n\xA0");
    EXPECT_EQ(wide.Grammar().characterSets[EG::kSemicolonSet], "");

    for (const char* text : {"(1)", "((2)+3)", "1+\xA0(1)", "4+1"}) {
        SCOPED_TRACE(text);
        std::string stockText = text;
        for (char& c : stockText)
            c = c == '\xA0' ? ' ' : c;
        ASSERT_TRUE(stock.LoadString(stockText));
        ASSERT_TRUE(wide.LoadString(text));
        stockWalk.events.clear();
        wideWalk.events.clear();
        stock.Traverse();
        wide.Traverse();
        EXPECT_EQ(wideWalk.events, stockWalk.events);
    }
    // A set of such characters only matches nothing.
    EXPECT_FALSE(wide.LoadString("1;"));
}

TEST_F(ExpressionParser, ASyntaxErrorLeavesNoTree)
{
    const char* const broken[] = {
        "",            // no expression
        "1+",          // ends too early
        "(1",          // unclosed
        "1)",          // stray close
        "1 2",         // two numbers
        "1 ; ;",       // two ends
        "x",           // no token starts with x
        "1 / 2",       // '/' alone accepts nothing
        "1 /* open",   // the input ends inside a block comment
        "1 */ + 2",    // a comment end outside a comment
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(parser.LoadString("1+2"));
        ASSERT_NE(parser.Tree(), nullptr);
        EXPECT_FALSE(parser.LoadString(text));
        EXPECT_EQ(parser.Tree(), nullptr);
        recorder.events.clear();
        parser.Traverse();
        EXPECT_TRUE(recorder.events.empty());
    }
    // A zero byte in the text is input like any other: no token starts with it.
    EXPECT_FALSE(parser.LoadString(std::string("1\0", 2)));
}

TEST_F(ExpressionParser, ParsesAStreamFromItsCursor)
{
    MemoryStream stream;
    const std::string text = "ignored(4)";
    stream.WriteBytes(text.data(), uint32_t(text.size()));
    stream.SetCursor(7);
    recorder.withLines = false;
    ASSERT_TRUE(parser.LoadStream(stream));
    parser.Traverse();
    const std::vector<std::string> walked = recorder.events;
    EXPECT_EQ(walked, Walk("(4)"));
}

TEST(DIVAParser, TraverseWithoutATreeCallsNothing)
{
    DIVAParser parser;
    Recorder recorder;
    recorder.Attach(parser);
    parser.Traverse();
    // No grammar: nothing parses.
    EXPECT_FALSE(parser.LoadString("1"));
    parser.Traverse();
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ExpressionParser, MissingCallbacksAreSkipped)
{
    std::vector<uint16_t> terminals;
    parser.SetCallbacks(nullptr, nullptr, [&](uint16_t id, uint32_t, const std::string&) { terminals.push_back(id); });
    ASSERT_TRUE(parser.LoadString("(5)"));
    parser.Traverse();
    EXPECT_EQ(terminals, (std::vector<uint16_t>{EG::kLParen, EG::kNum, EG::kRParen, 0}));
}

TEST_F(ExpressionParser, LoadingRulesKeepsTheTree)
{
    ASSERT_TRUE(parser.LoadString("1"));
    const SyntaxNode* tree = parser.Tree();
    W other;
    EG::WriteTables(other);
    other.Symbol(EG::kNum, "Number", SYMBOL_TERMINAL);
    ASSERT_TRUE(LoadRules(parser, other.Data()));
    EXPECT_EQ(parser.Tree(), tree);
}

// A callback that reloads the parser mid-walk: the walk finishes on the tree
// it started on, and the new tree stays.
TEST_F(ExpressionParser, CallbacksMayReloadDuringAWalk)
{
    ASSERT_TRUE(parser.LoadString("(1+2)+3"));
    std::vector<std::string> texts;
    int reloads = 0;
    parser.SetCallbacks(nullptr, nullptr, [&](uint16_t, uint32_t, const std::string& text) {
        texts.push_back(text);
        if (reloads++ == 0) {
            parser.LoadString("9");
            parser.SetCallbacks(nullptr, nullptr, [&](uint16_t, uint32_t, const std::string& t) { texts.push_back(t); });
        }
    });
    parser.Traverse();
    EXPECT_EQ(texts, (std::vector<std::string>{"(", "1", "+", "2", ")", "+", "3", "EOF"}));
    texts.clear();
    parser.Traverse();
    EXPECT_EQ(texts, (std::vector<std::string>{"9", "EOF"}));
}

TEST_F(ExpressionParser, DeepNestingNeedsNoNativeRecursion)
{
    constexpr int kDepth = 50000;
    const std::string text = std::string(kDepth, '(') + "1" + std::string(kDepth, ')');
    ASSERT_TRUE(parser.LoadString(text));
    size_t terminals = 0, starts = 0, ends = 0;
    parser.SetCallbacks([&](uint16_t, uint32_t, const std::string&) { ++starts; },
                        [&](uint16_t) { ++ends; },
                        [&](uint16_t, uint32_t, const std::string&) { ++terminals; });
    parser.Traverse();
    EXPECT_EQ(terminals, size_t(2 * kDepth + 2));  // parentheses, the number, the placeholder
    EXPECT_EQ(starts, ends);
    EXPECT_EQ(starts, size_t(2 * kDepth + 4));     // Expr and Term per level and inside, Program, End
    EXPECT_FALSE(parser.LoadString(text + ")"));  // and the failed parse frees its nodes
}

// Tables whose indices hold but that cannot parse: each ends the parse
// instead of feeding the same input forever.
TEST(DIVAParser, TablesThatCannotProgressEndTheParse)
{
    // Symbols: 0 EOF, 1 x, 2 A, 3 B; the DFA reads one x.
    auto base = [](W& w, uint16_t rules, uint16_t lalrStates) {
        w.Parameters("Loops", "1", "T", "", false, 2);
        w.Counts(4, 1, rules, 2, lalrStates);
        w.Initial(0, 0);
        w.Symbol(0, "EOF", SYMBOL_END).Symbol(1, "x", SYMBOL_TERMINAL);
        w.Symbol(2, "A", SYMBOL_NONTERMINAL).Symbol(3, "B", SYMBOL_NONTERMINAL);
        w.CharSet(0, "x");
        w.DfaState(0, false, 0, {{0, 1}}).DfaState(1, true, 1, {});
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> tables;
        const char* input;
    };
    std::vector<Case> cases;
    {
        // A ::= x, B ::= A, A ::= B: the two unit rules reduce in a ring.
        W w;
        base(w, 3, 4);
        w.Rule(0, 2, {1}).Rule(1, 3, {2}).Rule(2, 2, {3});
        w.LalrState(0, {{1, LALR_SHIFT, 1}, {2, LALR_GOTO, 2}, {3, LALR_GOTO, 3}});
        w.LalrState(1, {{0, LALR_REDUCE, 0}});
        w.LalrState(2, {{0, LALR_REDUCE, 1}});
        w.LalrState(3, {{0, LALR_REDUCE, 2}});
        cases.push_back({"unit reductions in a ring", w.Data(), "x"});
    }
    {
        // A ::= (empty), whose goto comes back to the same state.
        W w;
        base(w, 1, 1);
        w.Rule(0, 2, {});
        w.LalrState(0, {{0, LALR_REDUCE, 0}, {2, LALR_GOTO, 0}});
        cases.push_back({"empty reductions piling up", w.Data(), ""});
    }
    {
        // A ::= (empty) twice, then A ::= A A: the stack rises and falls.
        W w;
        base(w, 2, 3);
        w.Rule(0, 2, {}).Rule(1, 2, {2, 2});
        w.LalrState(0, {{0, LALR_REDUCE, 0}, {2, LALR_GOTO, 1}});
        w.LalrState(1, {{0, LALR_REDUCE, 0}, {2, LALR_GOTO, 2}});
        w.LalrState(2, {{0, LALR_REDUCE, 1}});
        cases.push_back({"reductions rising and falling", w.Data(), ""});
    }
    {
        // A reduction whose head has no goto.
        W w;
        base(w, 1, 2);
        w.Rule(0, 2, {1});
        w.LalrState(0, {{1, LALR_SHIFT, 1}});
        w.LalrState(1, {{0, LALR_REDUCE, 0}});
        cases.push_back({"head without a goto", w.Data(), "x"});
    }
    {
        // A body longer than the stack.
        W w;
        base(w, 1, 2);
        w.Rule(0, 2, {1, 1, 1});
        w.LalrState(0, {{1, LALR_SHIFT, 1}, {2, LALR_GOTO, 0}});
        w.LalrState(1, {{0, LALR_REDUCE, 0}});
        cases.push_back({"body longer than the stack", w.Data(), "x"});
    }
    {
        // An action type the parser does not know.
        W w;
        base(w, 1, 1);
        w.Rule(0, 2, {1});
        w.LalrState(0, {{1, 9, 0}});
        cases.push_back({"unknown action", w.Data(), "x"});
    }
    {
        // The DFA accepts the empty input before any byte.
        W w;
        base(w, 1, 1);
        w.DfaState(0, true, 1, {{0, 1}});
        w.Rule(0, 2, {1});
        w.LalrState(0, {{1, LALR_SHIFT, 0}});
        cases.push_back({"empty token", w.Data(), "y"});
    }
    {
        // The DFA delivers a symbol of an unknown kind.
        W w;
        base(w, 1, 1);
        w.Symbol(1, "x", 9);
        w.Rule(0, 2, {1});
        w.LalrState(0, {{1, LALR_SHIFT, 0}});
        cases.push_back({"token of an unknown kind", w.Data(), "x"});
    }
    {
        // Once the input has ended every token is the end again: shifting
        // it onto the same state grows the stack forever.
        W w;
        base(w, 1, 1);
        w.Rule(0, 2, {1});
        w.LalrState(0, {{0, LALR_SHIFT, 0}});
        cases.push_back({"end of input shifted forever", w.Data(), ""});
    }
    {
        // The end shifted between empty reductions that lead back to the start.
        W w;
        base(w, 1, 2);
        w.Rule(0, 2, {});
        w.LalrState(0, {{0, LALR_SHIFT, 1}});
        w.LalrState(1, {{0, LALR_REDUCE, 0}, {2, LALR_GOTO, 0}});
        cases.push_back({"end of input shifted in a ring", w.Data(), ""});
    }
    {
        // A ::= x, A ::= A EOF: the end is shifted and reduced away again.
        W w;
        base(w, 2, 4);
        w.Rule(0, 2, {1}).Rule(1, 2, {2, 0});
        w.LalrState(0, {{1, LALR_SHIFT, 1}, {2, LALR_GOTO, 2}});
        w.LalrState(1, {{0, LALR_REDUCE, 0}});
        w.LalrState(2, {{0, LALR_SHIFT, 3}});
        w.LalrState(3, {{0, LALR_REDUCE, 1}});
        cases.push_back({"end of input shifted and reduced", w.Data(), "x"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DIVAParser parser;
        ASSERT_TRUE(LoadRules(parser, c.tables)) << parser.Grammar().LoadFailure();
        EXPECT_FALSE(parser.LoadString(c.input));
        EXPECT_EQ(parser.Tree(), nullptr);
    }
}

// The end of input may be shifted when the tables go on to an end: only a
// run that would repeat itself is cut short.
TEST(DIVAParser, AShiftOfTheEndOfInputThatLeadsToAnEndParses)
{
    // Symbols: 0 EOF, 1 A. A ::= (empty) after the end is shifted, then accept.
    W w;
    w.Parameters("End", "1", "T", "", false, 1);
    w.Counts(2, 1, 1, 1, 3);
    w.Initial(0, 0);
    w.Symbol(0, "EOF", SYMBOL_END).Symbol(1, "A", SYMBOL_NONTERMINAL);
    w.DfaState(0, false, 0, {});
    w.Rule(0, 1, {});
    w.LalrState(0, {{0, LALR_SHIFT, 1}});
    w.LalrState(1, {{0, LALR_REDUCE, 0}, {1, LALR_GOTO, 2}});
    w.LalrState(2, {{0, LALR_ACCEPT, 0}});
    DIVAParser parser;
    ASSERT_TRUE(LoadRules(parser, w.Data())) << parser.Grammar().LoadFailure();
    Recorder recorder;
    recorder.Attach(parser);
    ASSERT_TRUE(parser.LoadString(""));
    parser.Traverse();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 0 1 A", "term 0 1 EOF", "end 0"}));
}

// A token of a symbol that is not a terminal is shifted without a node: its
// place among the children stays empty and the walk passes over it.
TEST(DIVAParser, ATokenShiftedWithoutANodeLeavesAnEmptyChild)
{
    // Symbols: 0 EOF, 1 x (terminal), 2 y (lexed, but of the nonterminal
    // kind), 3 A. A ::= the two tokens in the order given.
    auto tables = [](uint16_t first, uint16_t second) {
        W w;
        w.Parameters("Holes", "1", "T", "", false, 3);
        w.Counts(4, 2, 1, 3, 4);
        w.Initial(0, 0);
        w.Symbol(0, "EOF", SYMBOL_END).Symbol(1, "x", SYMBOL_TERMINAL);
        w.Symbol(2, "y", SYMBOL_NONTERMINAL).Symbol(3, "A", SYMBOL_NONTERMINAL);
        w.CharSet(0, "x").CharSet(1, "y");
        w.DfaState(0, false, 0, {{0, 1}, {1, 2}}).DfaState(1, true, 1, {}).DfaState(2, true, 2, {});
        w.Rule(0, 3, {first, second});
        w.LalrState(0, {{first, LALR_SHIFT, 1}, {3, LALR_GOTO, 3}});
        w.LalrState(1, {{second, LALR_SHIFT, 2}});
        w.LalrState(2, {{0, LALR_REDUCE, 0}});
        w.LalrState(3, {{0, LALR_ACCEPT, 0}});
        return w.Data();
    };
    DIVAParser parser;
    ASSERT_TRUE(LoadRules(parser, tables(1, 2))) << parser.Grammar().LoadFailure();
    Recorder recorder;
    recorder.Attach(parser);
    ASSERT_TRUE(parser.LoadString("xy"));
    ASSERT_EQ(parser.Tree()->children.Count(), 2u);
    EXPECT_EQ(parser.Tree()->children[1], nullptr);
    parser.Traverse();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 0 1 A", "term 1 1 x", "end 0"}));

    // The node's line comes from its first child: without one the parse fails.
    ASSERT_TRUE(LoadRules(parser, tables(2, 1))) << parser.Grammar().LoadFailure();
    EXPECT_FALSE(parser.LoadString("yx"));
}

}  // namespace
