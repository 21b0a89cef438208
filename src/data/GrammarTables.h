#pragma once
// A grammar compiled into tables by an outside grammar builder: a DFA over
// character sets for the lexer and LALR(1) action tables for the parser.
// The file is a little-endian stream of self-describing records (see
// GrammarTables.cpp). Every index held here is checked against its table
// when a file loads, so a loaded grammar never points outside its arrays.

#include <cstdint>
#include <string>

#include "util/DynArray.h"

class StreamBase;

// Symbol kinds.
enum : uint16_t {
    SYMBOL_NONTERMINAL = 0,
    SYMBOL_TERMINAL = 1,
    SYMBOL_WHITESPACE = 2,
    SYMBOL_END = 3,
    SYMBOL_COMMENT_START = 4,
    SYMBOL_COMMENT_END = 5,
    SYMBOL_COMMENT_LINE = 6,
    SYMBOL_ERROR = 7,
};

// LALR action types.
enum : uint16_t {
    LALR_SHIFT = 1,
    LALR_REDUCE = 2,
    LALR_GOTO = 3,
    LALR_ACCEPT = 4,
};

struct GrammarSymbol {
    uint16_t index = 0;
    std::string name;
    uint16_t kind = 0;
};

// A rule: the nonterminal it produces and its body of symbol indices.
struct ParserShortListEntry {
    uint16_t head = 0;
    DynArray<uint16_t> body;
};

struct DfaEdge {
    uint16_t charSet;
    uint16_t target;
};

// A DFA state with its edges in file order.
struct ParserWordListEntry {
    uint16_t index = 0;
    bool accepting = false;
    uint16_t acceptedSymbol = 0;
    DynArray<DfaEdge> edges;
};

// One LALR action: on `symbol`, do `action` with `target` (a state for shift
// and goto, a rule for reduce).
struct Pod6 {
    uint16_t symbol;
    uint16_t action;
    uint16_t target;
};

// An LALR state with its actions in file order.
struct ParserTripleListEntry {
    uint16_t index = 0;
    DynArray<Pod6> actions;
};

class GrammarTables {
public:
    GrammarTables() = default;
    GrammarTables(const GrammarTables&) = delete;
    GrammarTables& operator=(const GrammarTables&) = delete;

    // Reads a compiled grammar from the stream's cursor to its end. Records
    // change only what they carry, so a file without a table-count record
    // fills the tables already present. Returns false, with every field
    // emptied and LoadFailure() saying why, when a record or the finished
    // tables refer outside a table.
    bool LoadCompiled(StreamBase& stream);
    const std::string& LoadFailure() const { return loadFailure_; }

    // UTF-16LE code units up to a zero unit (or a failed read), one byte per
    // unit: its low eight bits. Units whose low byte is zero are dropped, so
    // the strings never hold a zero byte and no character set matches one.
    static std::string ReadString(StreamBase& stream);
    // A character set: the lexer matches single input bytes, which no
    // character above U+00FF can be, so such units are dropped.
    static std::string ReadCharacterSet(StreamBase& stream);
    // The entry-type byte, then the string.
    static std::string ReadStringEntry(StreamBase& stream);

    // Back to the constructed state: empty strings and tables, zero numbers.
    void Reset();

    std::string headerText;
    std::string name;
    std::string version;
    std::string author;
    std::string about;
    bool caseSensitive = false;  // kept; the lexer matches bytes as they are
    uint16_t startSymbol = 0;
    uint16_t initialDfaState = 0;
    uint16_t initialLalrState = 0;
    DynArray<GrammarSymbol> symbols;
    DynArray<std::string> characterSets;
    DynArray<ParserShortListEntry> rules;
    DynArray<ParserWordListEntry> dfaStates;
    DynArray<ParserTripleListEntry> lalrStates;

private:
    bool ReadRecord(StreamBase& stream, uint32_t count);
    bool CheckReferences();
    bool Fail(std::string reason);

    std::string loadFailure_;
};
