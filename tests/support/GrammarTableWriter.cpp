/*
 * Serialises grammar tables as records. Each record is 'M', a little-endian 16-bit entry count and
 * a 'b' entry holding the record kind, then typed entries: 'b' and 'B' carry one byte, 'I' 16
 * bits, 'S' a zero-terminated UTF-16 string, and any other type byte carries nothing. The typed
 * helpers build entry lists and pass them to Raw. ExpressionGrammar writes the complete tables of
 * a small grammar for sums of numbers, and corrupt variants that each add one bad record after
 * them.
 */
#include "support/GrammarTableWriter.h"

#include "data/GrammarTables.h"

// Each byte is widened to one UTF-16 unit, so UTF-8 input is not decoded and stays one unit per
// byte.
GrammarTableWriter::Entry GrammarTableWriter::Str(const std::string& s)
{
    std::u16string units;
    for (unsigned char c : s)
        units.push_back(char16_t(c));
    return {'S', 0, units};
}

GrammarTableWriter::GrammarTableWriter(const std::string& header)
{
    // The header is a zero-terminated string written before any record.
    PutUnits(Str(header).text);
}

void GrammarTableWriter::PutU16(uint16_t v)
{
    // Low byte first.
    PutByte(uint8_t(v));
    PutByte(uint8_t(v >> 8));
}

void GrammarTableWriter::PutUnits(const std::u16string& s)
{
    for (char16_t unit : s)
        PutU16(uint16_t(unit));
    PutU16(0);
}

GrammarTableWriter& GrammarTableWriter::Raw(char kind, const Record& entries, int statedCount)
{
    PutByte('M');
    // A stated count of zero or more overrides the real one, for corrupt records. The default
    // counts the kind entry too: Initial writes two entries, so its count is 3.
    PutU16(statedCount >= 0 ? uint16_t(statedCount) : uint16_t(entries.size() + 1));
    PutByte('b');
    PutByte(uint8_t(kind));
    for (const Entry& e : entries) {
        PutByte(uint8_t(e.type));
        switch (e.type) {
        case 'b':
        case 'B':
            // Only the low byte of the value is written.
            PutByte(uint8_t(e.value));
            break;
        case 'I':
            PutU16(e.value);
            break;
        case 'S':
            PutUnits(e.text);
            break;
        default:
            break;
        }
    }
    return *this;
}

GrammarTableWriter& GrammarTableWriter::Append(const std::vector<uint8_t>& bytes)
{
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

GrammarTableWriter& GrammarTableWriter::Parameters(const std::string& name, const std::string& version,
                                                   const std::string& author, const std::string& about,
                                                   bool caseSensitive, uint16_t startSymbol)
{
    // Four strings, a boolean and the start symbol: 6 entries, so a count of 7.
    return Raw('P', {Str(name), Str(version), Str(author), Str(about), Bool(caseSensitive), Int(startSymbol)});
}

GrammarTableWriter& GrammarTableWriter::Counts(uint16_t symbols, uint16_t charSets, uint16_t rules,
                                               uint16_t dfaStates, uint16_t lalrStates)
{
    return Raw('T', {Int(symbols), Int(charSets), Int(rules), Int(dfaStates), Int(lalrStates)});
}

GrammarTableWriter& GrammarTableWriter::Initial(uint16_t dfaState, uint16_t lalrState)
{
    return Raw('I', {Int(dfaState), Int(lalrState)});
}

GrammarTableWriter& GrammarTableWriter::Symbol(uint16_t index, const std::string& name, uint16_t kind)
{
    return Raw('S', {Int(index), Str(name), Int(kind)});
}

GrammarTableWriter& GrammarTableWriter::CharSet(uint16_t index, const std::string& characters)
{
    return Raw('C', {Int(index), Str(characters)});
}

GrammarTableWriter& GrammarTableWriter::Rule(uint16_t index, uint16_t head, const std::vector<uint16_t>& body)
{
    // Index, head and an Empty entry, then one Int per body symbol; an empty body, as in
    // kEndEmpty, leaves three.
    Record r{Int(index), Int(head), Empty()};
    for (uint16_t symbol : body)
        r.push_back(Int(symbol));
    return Raw('R', r);
}

GrammarTableWriter& GrammarTableWriter::DfaState(uint16_t index, bool accepting, uint16_t acceptedSymbol,
                                                 const std::vector<Edge>& edges)
{
    // Each edge adds three entries. State 7 with two edges has 4 + 6 = 10 entries and a count of
    // 11.
    Record r{Int(index), Bool(accepting), Int(acceptedSymbol), Empty()};
    for (const Edge& e : edges) {
        r.push_back(Int(e.charSet));
        r.push_back(Int(e.target));
        r.push_back(Empty());
    }
    return Raw('D', r);
}

GrammarTableWriter& GrammarTableWriter::LalrState(uint16_t index, const std::vector<Action>& actions)
{
    // Each action adds four entries: symbol, type, target and an Empty.
    Record r{Int(index), Empty()};
    for (const Action& a : actions) {
        r.push_back(Int(a.symbol));
        r.push_back(Int(a.type));
        r.push_back(Int(a.target));
        r.push_back(Empty());
    }
    return Raw('L', r);
}

namespace ExpressionGrammar {

namespace {

// These match the states written below, indices 0 to 11. An index of 12 is already past the count.
constexpr uint16_t kDfaStateCount = 12;
constexpr uint16_t kLalrStateCount = 12;

void WriteSymbols(GrammarTableWriter& w)
{
    w.Symbol(kEof, "EOF", SYMBOL_END)
        .Symbol(kError, "Error", SYMBOL_ERROR)
        .Symbol(kWhitespace, "Whitespace", SYMBOL_WHITESPACE)
        .Symbol(kCommentEnd, "Comment End", SYMBOL_COMMENT_END)
        .Symbol(kCommentLine, "Comment Line", SYMBOL_COMMENT_LINE)
        .Symbol(kCommentStart, "Comment Start", SYMBOL_COMMENT_START)
        .Symbol(kLParen, "(", SYMBOL_TERMINAL)
        .Symbol(kRParen, ")", SYMBOL_TERMINAL)
        .Symbol(kPlus, "+", SYMBOL_TERMINAL)
        .Symbol(kSemicolon, ";", SYMBOL_TERMINAL)
        .Symbol(kNum, "Num", SYMBOL_TERMINAL)
        .Symbol(kEnd, "End", SYMBOL_NONTERMINAL)
        .Symbol(kExpr, "Expr", SYMBOL_NONTERMINAL)
        .Symbol(kProgram, "Program", SYMBOL_NONTERMINAL)
        .Symbol(kTerm, "Term", SYMBOL_NONTERMINAL);
}

void WriteCharSets(GrammarTableWriter& w)
{
    // Whitespace covers space, tab, carriage return and line feed.
    w.CharSet(kSpaceSet, " \t\r\n")
        .CharSet(kLParenSet, "(")
        .CharSet(kRParenSet, ")")
        .CharSet(kPlusSet, "+")
        .CharSet(kSemicolonSet, ";")
        .CharSet(kDigitSet, "0123456789")
        .CharSet(kSlashSet, "/")
        .CharSet(kStarSet, "*");
}

void WriteRules(GrammarTableWriter& w)
{
    w.Rule(kProgramRule, kProgram, {kExpr, kEnd})
        .Rule(kEndSemicolon, kEnd, {kSemicolon})
        .Rule(kEndEmpty, kEnd, {})
        .Rule(kExprPlus, kExpr, {kExpr, kPlus, kTerm})
        .Rule(kExprTerm, kExpr, {kTerm})
        .Rule(kTermParen, kTerm, {kLParen, kExpr, kRParen})
        .Rule(kTermNum, kTerm, {kNum});
}

// State 0 starts every token; "/" and "*" alone accept nothing.
void WriteDfa(GrammarTableWriter& w)
{
    w.DfaState(0, false, 0,
               {{kSpaceSet, 1}, {kLParenSet, 2}, {kRParenSet, 3}, {kPlusSet, 4}, {kSemicolonSet, 5},
                {kDigitSet, 6}, {kSlashSet, 7}, {kStarSet, 8}})
        .DfaState(1, true, kWhitespace, {{kSpaceSet, 1}})
        .DfaState(2, true, kLParen, {})
        .DfaState(3, true, kRParen, {})
        .DfaState(4, true, kPlus, {})
        .DfaState(5, true, kSemicolon, {})
        .DfaState(6, true, kNum, {{kDigitSet, 6}})
        .DfaState(7, false, 0, {{kSlashSet, 9}, {kStarSet, 10}})
        .DfaState(8, false, 0, {{kSlashSet, 11}})
        .DfaState(9, true, kCommentLine, {})
        .DfaState(10, true, kCommentStart, {})
        .DfaState(11, true, kCommentEnd, {});
}

// The LR(0) item sets of the grammar with FOLLOW-set lookaheads.
void WriteLalr(GrammarTableWriter& w)
{
    const uint16_t shift = LALR_SHIFT, reduce = LALR_REDUCE, go = LALR_GOTO, accept = LALR_ACCEPT;
    // Reduces on every symbol that can follow Expr (";", "+", ")" and EOF), which Term shares.
    // Used by the states that end an Expr or a Term.
    auto reduceOnFollowOfExpr = [&](uint16_t rule) {
        return std::vector<GrammarTableWriter::Action>{
            {kSemicolon, reduce, rule}, {kPlus, reduce, rule}, {kRParen, reduce, rule}, {kEof, reduce, rule}};
    };
    // Trace of "1;": state 0 shifts Num to 5; ";" reduces kTermNum, and Term goes from 0 to 3; ";"
    // reduces kExprTerm, and Expr goes to 2; ";" shifts to 8. EOF then reduces kEndSemicolon, and
    // End goes to 6. EOF reduces kProgramRule, Program goes to 1, and EOF accepts there. Without
    // ";", state 2 reduces an empty End on EOF.
    w.LalrState(0, {{kLParen, shift, 4}, {kNum, shift, 5}, {kProgram, go, 1}, {kExpr, go, 2}, {kTerm, go, 3}})
        .LalrState(1, {{kEof, accept, 0}})
        .LalrState(2, {{kPlus, shift, 7}, {kSemicolon, shift, 8}, {kEof, reduce, kEndEmpty}, {kEnd, go, 6}})
        .LalrState(3, reduceOnFollowOfExpr(kExprTerm))
        .LalrState(4, {{kLParen, shift, 4}, {kNum, shift, 5}, {kExpr, go, 9}, {kTerm, go, 3}})
        .LalrState(5, reduceOnFollowOfExpr(kTermNum))
        .LalrState(6, {{kEof, reduce, kProgramRule}})
        .LalrState(7, {{kLParen, shift, 4}, {kNum, shift, 5}, {kTerm, go, 10}})
        .LalrState(8, {{kEof, reduce, kEndSemicolon}})
        .LalrState(9, {{kRParen, shift, 11}, {kPlus, shift, 7}})
        .LalrState(10, reduceOnFollowOfExpr(kExprPlus))
        .LalrState(11, reduceOnFollowOfExpr(kTermParen));
}

// The valid tables come first, so each variant differs from Bytes only by the record that follows.
std::vector<uint8_t> WithExtra(void (*extra)(GrammarTableWriter&))
{
    GrammarTableWriter w;
    WriteTables(w);
    extra(w);
    return w.Data();
}

}  // namespace

void WriteTables(GrammarTableWriter& w)
{
    // Not case sensitive; the start symbol is Program.
    w.Parameters("Expressions", "1.0", "Tests", "Sums of numbers", false, kProgram);
    // The counts come before any table record; the last corrupt case depends on this order.
    w.Counts(kSymbolCount, kCharSetCount, kRuleCount, kDfaStateCount, kLalrStateCount);
    w.Initial(0, 0);
    WriteSymbols(w);
    WriteCharSets(w);
    WriteRules(w);
    WriteDfa(w);
    WriteLalr(w);
}

std::vector<uint8_t> Bytes()
{
    GrammarTableWriter w;
    WriteTables(w);
    return w.Data();
}

std::vector<CorruptCase> CorruptVariants()
{
    using W = GrammarTableWriter;
    // Bad values sit at or past the counts (12, 40, 99, 300, kSymbolCount). In "record of no
    // entries" the stated count is 0, although the kind entry is still written. The unknown type
    // 'x' is written with no payload.
    std::vector<CorruptCase> cases = {
        {"symbol index past the count", WithExtra([](W& w) { w.Symbol(kSymbolCount, "X", SYMBOL_TERMINAL); })},
        {"character set index past the count", WithExtra([](W& w) { w.CharSet(kCharSetCount, "x"); })},
        {"rule index past the count", WithExtra([](W& w) { w.Rule(kRuleCount, kExpr, {kNum}); })},
        {"DFA state index past the count", WithExtra([](W& w) { w.DfaState(kDfaStateCount, false, 0, {}); })},
        {"LALR state index past the count", WithExtra([](W& w) { w.LalrState(kLalrStateCount, {}); })},
        {"rule head past the symbols", WithExtra([](W& w) { w.Rule(kTermNum, kSymbolCount, {kNum}); })},
        {"rule body symbol past the symbols", WithExtra([](W& w) { w.Rule(kTermNum, kTerm, {40}); })},
        {"accepted symbol past the symbols", WithExtra([](W& w) { w.DfaState(2, true, 99, {}); })},
        {"DFA edge set past the sets", WithExtra([](W& w) { w.DfaState(1, true, kWhitespace, {{kCharSetCount, 1}}); })},
        {"DFA edge target past the states", WithExtra([](W& w) { w.DfaState(1, true, kWhitespace, {{0, 12}}); })},
        {"LALR action symbol past the symbols",
         WithExtra([](W& w) { w.LalrState(1, {{kSymbolCount, LALR_ACCEPT, 0}}); })},
        {"shift target past the states", WithExtra([](W& w) { w.LalrState(7, {{kNum, LALR_SHIFT, 12}}); })},
        {"goto target past the states", WithExtra([](W& w) { w.LalrState(7, {{kTerm, LALR_GOTO, 300}}); })},
        {"reduced rule past the rules", WithExtra([](W& w) { w.LalrState(8, {{kEof, LALR_REDUCE, kRuleCount}}); })},
        {"start symbol past the symbols",
         WithExtra([](W& w) { w.Parameters("E", "1", "T", "A", false, kSymbolCount); })},
        {"initial DFA state past the states", WithExtra([](W& w) { w.Initial(kDfaStateCount, 0); })},
        {"initial LALR state past the states", WithExtra([](W& w) { w.Initial(0, kLalrStateCount); })},
        {"later counts leave the start symbol outside",
         WithExtra([](W& w) { w.Counts(5, kCharSetCount, kRuleCount, kDfaStateCount, kLalrStateCount); })},
        {"DFA record shorter than its layout", WithExtra([](W& w) { w.Raw('D', {W::Int(0)}); })},
        {"rule record shorter than its layout", WithExtra([](W& w) { w.Raw('R', {W::Int(0), W::Int(kProgram)}); })},
        {"LALR record shorter than its layout", WithExtra([](W& w) { w.Raw('L', {W::Int(0)}); })},
        {"parameters record shorter than its layout", WithExtra([](W& w) { w.Raw('P', {W::Str("x")}); })},
        {"record of no entries", WithExtra([](W& w) { w.Raw('S', {}, 0); })},
        {"entry of unknown type after the layout",
         WithExtra([](W& w) { w.Raw('S', {W::Int(0), W::Str("EOF"), W::Int(SYMBOL_END), {'x', 0, {}}}); })},
    };
    // A table record before any counts: its table is still empty.
    GrammarTableWriter early;
    // A complete, valid set of tables follows this one record, so only its place before the counts
    // makes it wrong.
    early.Symbol(0, "EOF", SYMBOL_END);
    WriteTables(early);
    cases.push_back({"table record before the counts", early.Data()});
    return cases;
}

}  // namespace ExpressionGrammar
