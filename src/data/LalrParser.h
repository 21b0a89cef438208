#pragma once
// A table-driven parser for the grammars of GrammarTables: a lexer that runs
// the grammar's DFA over the input bytes (longest match) and an LALR(1)
// driver that makes a SyntaxNode for every shifted terminal and every
// reduction. One LalrParser serves one parse.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/DynArray.h"

class GrammarTables;
class LineCountingStream;
class StreamBase;
struct Pod6;

// A node of the syntax tree. A terminal node has its symbol's index as id and
// the matched text; a nonterminal node has the index of the rule that made
// it, the rule head's name and no text. The placeholder child of an empty
// rule has id 0 and the lookahead's line, name and text.
struct SyntaxNode {
    SyntaxNode() = default;
    // Frees the subtree without recursion, so any depth of nesting is safe.
    ~SyntaxNode();
    SyntaxNode(const SyntaxNode&) = delete;
    SyntaxNode& operator=(const SyntaxNode&) = delete;

    uint16_t id = 0;
    uint32_t line = 0;  // the input line (from 1) of the node's first token
    std::string name;
    std::string text;
    // Null where the rule's body had a token shifted without a node (a symbol
    // that is not a terminal); never the first child.
    DynArray<std::unique_ptr<SyntaxNode>> children;
};

struct GrammarToken {
    uint16_t symbol = 0;
    std::string name;
    uint16_t kind = 0;
    std::string text;
    uint16_t state = 0;  // the LALR state current when the token was pushed
    // Owned while the token lives; a reduction moves it into its parent, so
    // a failed parse frees every node it made.
    std::unique_ptr<SyntaxNode> node;
    uint32_t line = 0;
};

enum ParseTokenResult : int {
    PARSE_ERROR = 0,
    PARSE_SHIFTED = 1,
    PARSE_REDUCED = 2,
    PARSE_GOTO = 3,
    PARSE_ACCEPTED = 4,
};

class LalrParser {
public:
    explicit LalrParser(const GrammarTables* grammar) : grammar_(grammar) {}
    LalrParser(const LalrParser&) = delete;
    LalrParser& operator=(const LalrParser&) = delete;

    // Parses the stream from its cursor to its end. The root of the tree, or
    // null on any lexical or syntax error (no message).
    std::unique_ptr<SyntaxNode> Parse(StreamBase& input);

    // Reads the longest input that ends in an accepting DFA state; a byte
    // that starts no token gives a one-byte error token.
    void NextToken(GrammarToken& token, LineCountingStream& stream);

    // Feeds one token to the LALR driver. On shift and goto the token is
    // moved onto the stack; on reduce it stays the caller's, to be fed again.
    ParseTokenResult ParseToken(GrammarToken& token);

private:
    // A pushed goto state and where it lies on the stack, kept for the
    // reductions made on one lookahead (see Reduce).
    struct ReductionMark {
        size_t position;
        uint16_t state;
        bool intact;  // the position has not been popped since the mark
    };

    const Pod6* FindAction(uint16_t state, uint16_t symbol) const;
    bool Reduce(uint16_t ruleIndex, const GrammarToken& lookahead);
    bool MarkGoto(size_t position, uint16_t state);
    void StartLookahead();
    void Push(GrammarToken& token, uint16_t state);
    std::unique_ptr<SyntaxNode> Fail();

    uint16_t currentState_ = 0;
    // The lexer has handed out the end of input, which it gives from now on.
    bool inputEnded_ = false;
    const GrammarTables* grammar_;
    std::vector<GrammarToken> stack_;
    std::vector<ReductionMark> marks_;
};
