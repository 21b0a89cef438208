#pragma once
// Writes compiled grammar table files for tests: the header string, then
// records of typed entries. Records are written exactly as asked, in the
// order asked, so broken files are as easy to make as sound ones.

#include <cstdint>
#include <string>
#include <vector>

class GrammarTableWriter {
public:
    struct Entry {
        char type;             // 'E', 'b', 'B', 'I' or 'S' (or any byte, to break a file)
        uint16_t value;        // 'b', 'B', 'I'
        std::u16string text;   // 'S'
    };
    using Record = std::vector<Entry>;

    struct Edge {
        uint16_t charSet;
        uint16_t target;
    };
    struct Action {
        uint16_t symbol;
        uint16_t type;
        uint16_t target;
    };

    static Entry Empty() { return {'E', 0, {}}; }
    static Entry Byte(uint8_t v) { return {'b', v, {}}; }
    static Entry Bool(bool v) { return {'B', uint16_t(v ? 1 : 0), {}}; }
    static Entry Int(uint16_t v) { return {'I', v, {}}; }
    static Entry Str(const std::string& s);
    static Entry Units(std::u16string s) { return {'S', 0, std::move(s)}; }

    explicit GrammarTableWriter(const std::string& header = "Expression grammar tables");

    GrammarTableWriter& Parameters(const std::string& name, const std::string& version, const std::string& author,
                                   const std::string& about, bool caseSensitive, uint16_t startSymbol);
    GrammarTableWriter& Counts(uint16_t symbols, uint16_t charSets, uint16_t rules, uint16_t dfaStates,
                               uint16_t lalrStates);
    GrammarTableWriter& Initial(uint16_t dfaState, uint16_t lalrState);
    GrammarTableWriter& Symbol(uint16_t index, const std::string& name, uint16_t kind);
    GrammarTableWriter& CharSet(uint16_t index, const std::string& characters);
    GrammarTableWriter& Rule(uint16_t index, uint16_t head, const std::vector<uint16_t>& body);
    GrammarTableWriter& DfaState(uint16_t index, bool accepting, uint16_t acceptedSymbol,
                                 const std::vector<Edge>& edges);
    GrammarTableWriter& LalrState(uint16_t index, const std::vector<Action>& actions);

    // A record of kind `kind` with the given entries after the kind letter;
    // the entry count is the true one unless `statedCount` is given.
    GrammarTableWriter& Raw(char kind, const Record& entries, int statedCount = -1);
    GrammarTableWriter& Append(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& Data() const { return data_; }

private:
    void PutByte(uint8_t v) { data_.push_back(v); }
    void PutU16(uint16_t v);
    void PutUnits(const std::u16string& s);

    std::vector<uint8_t> data_;
};

// A tiny expression grammar, written out by hand: numbers, '+', parentheses
// and an optional ';' at the end, with white space, line comments ("//") and
// block comments ("/*", "*/").
//
//   0 <Program> ::= <Expr> <End>
//   1 <End>     ::= ';'
//   2 <End>     ::=                   (empty)
//   3 <Expr>    ::= <Expr> '+' <Term>
//   4 <Expr>    ::= <Term>
//   5 <Term>    ::= '(' <Expr> ')'
//   6 <Term>    ::= Num
namespace ExpressionGrammar {

enum Symbol : uint16_t {
    kEof, kError, kWhitespace, kCommentEnd, kCommentLine, kCommentStart,
    kLParen, kRParen, kPlus, kSemicolon, kNum,
    kEnd, kExpr, kProgram, kTerm,
    kSymbolCount
};

enum CharSet : uint16_t {
    kSpaceSet, kLParenSet, kRParenSet, kPlusSet, kSemicolonSet, kDigitSet, kSlashSet, kStarSet,
    kCharSetCount
};

enum Rule : uint16_t {
    kProgramRule, kEndSemicolon, kEndEmpty, kExprPlus, kExprTerm, kTermParen, kTermNum,
    kRuleCount
};

// Writes every table of the grammar: parameters, counts, initial states,
// then each table's records in index order.
void WriteTables(GrammarTableWriter& writer);
std::vector<uint8_t> Bytes();

struct CorruptCase {
    const char* name;
    std::vector<uint8_t> bytes;
};
// Files the loader must refuse, each with one fault.
std::vector<CorruptCase> CorruptVariants();

}  // namespace ExpressionGrammar
