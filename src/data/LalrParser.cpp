#include "data/LalrParser.h"

#include <cstring>
#include <utility>

#include "data/GrammarTables.h"
#include "util/LineCountingStream.h"

namespace {

void TakeChildren(SyntaxNode& node, std::vector<std::unique_ptr<SyntaxNode>>& into)
{
    for (std::unique_ptr<SyntaxNode>& child : node.children) {
        if (child)
            into.push_back(std::move(child));
    }
    node.children.Clear();
}

const DfaEdge* FindEdge(const GrammarTables& grammar, const ParserWordListEntry& state, uint8_t byte)
{
    for (const DfaEdge& edge : state.edges) {
        if (edge.charSet >= grammar.characterSets.Count())
            continue;
        const std::string& set = grammar.characterSets[edge.charSet];
        if (std::memchr(set.data(), byte, set.size()) != nullptr)
            return &edge;
    }
    return nullptr;
}

void SkipLine(StreamBase& stream)
{
    uint8_t byte;
    while (stream.ReadBytes(&byte, 1) == 1 && byte != '\n') {
    }
}

}  // namespace

SyntaxNode::~SyntaxNode()
{
    std::vector<std::unique_ptr<SyntaxNode>> pending;
    TakeChildren(*this, pending);
    while (!pending.empty()) {
        std::unique_ptr<SyntaxNode> node = std::move(pending.back());
        pending.pop_back();
        TakeChildren(*node, pending);
    }
}

std::unique_ptr<SyntaxNode> LalrParser::Fail()
{
    stack_.clear();
    marks_.clear();
    return nullptr;
}

std::unique_ptr<SyntaxNode> LalrParser::Parse(StreamBase& input)
{
    const GrammarTables& grammar = *grammar_;
    if (grammar.startSymbol >= grammar.symbols.Count() || grammar.initialDfaState >= grammar.dfaStates.Count() ||
        grammar.initialLalrState >= grammar.lalrStates.Count())
        return nullptr;

    LineCountingStream in(&input);
    const GrammarSymbol& startSymbol = grammar.symbols[grammar.startSymbol];
    stack_.clear();
    GrammarToken start;
    start.symbol = grammar.startSymbol;
    start.name = startSymbol.name;
    start.kind = startSymbol.kind;
    start.state = grammar.initialLalrState;
    stack_.push_back(std::move(start));
    currentState_ = grammar.initialLalrState;
    inputEnded_ = false;
    StartLookahead();

    // Block comments do not nest: the first comment end closes the comment.
    bool inComment = false;
    GrammarToken token;
    NextToken(token, in);
    for (;;) {
        if (inComment) {
            if (token.kind == SYMBOL_COMMENT_END)
                inComment = false;
            else if (token.kind == SYMBOL_END)
                return Fail();  // the input ends inside the comment
            NextToken(token, in);
            continue;
        }
        switch (token.kind) {
        case SYMBOL_WHITESPACE:
            break;
        case SYMBOL_COMMENT_START:
            inComment = true;
            break;
        case SYMBOL_COMMENT_LINE:
            SkipLine(in);
            break;
        case SYMBOL_NONTERMINAL:
        case SYMBOL_TERMINAL:
        case SYMBOL_END:
            switch (ParseToken(token)) {
            case PARSE_SHIFTED:
            case PARSE_GOTO:
                break;
            case PARSE_REDUCED:
                continue;  // the same lookahead again
            case PARSE_ACCEPTED: {
                std::unique_ptr<SyntaxNode> root = std::move(stack_.back().node);
                stack_.clear();
                marks_.clear();
                return root;
            }
            default:
                return Fail();
            }
            break;
        default:
            // Lexical errors, a comment end outside a comment and unknown
            // kinds: none of them can make progress.
            return Fail();
        }
        NextToken(token, in);
    }
}

void LalrParser::NextToken(GrammarToken& token, LineCountingStream& stream)
{
    const GrammarTables& grammar = *grammar_;
    token = GrammarToken();
    token.line = stream.line;
    if (stream.IsAtEnd()) {
        inputEnded_ = true;
        token.symbol = 0;
        token.kind = SYMBOL_END;
        token.text = "EOF";
        if (grammar.symbols.Count() != 0)
            token.name = grammar.symbols[0].name;
        return;
    }

    const uint32_t start = stream.GetCursor();
    const ParserWordListEntry* accepted = nullptr;
    uint32_t length = 0;
    uint32_t dfaState = grammar.initialDfaState;
    while (dfaState < grammar.dfaStates.Count()) {
        const ParserWordListEntry& state = grammar.dfaStates[dfaState];
        if (state.accepting) {
            accepted = &state;
            length = stream.GetCursor() - start;
        }
        uint8_t byte;
        if (stream.ReadBytes(&byte, 1) != 1)
            break;
        const DfaEdge* edge = FindEdge(grammar, state, byte);
        if (edge == nullptr)
            break;
        dfaState = edge->target;
    }

    // An empty match would be read again forever: it counts as no match.
    if (accepted != nullptr && length != 0 && accepted->acceptedSymbol < grammar.symbols.Count()) {
        const GrammarSymbol& symbol = grammar.symbols[accepted->acceptedSymbol];
        token.symbol = accepted->acceptedSymbol;
        token.name = symbol.name;
        token.kind = symbol.kind;
    } else {
        token.kind = SYMBOL_ERROR;
        length = 1;
    }
    if (stream.CanSeek())
        stream.SetCursor(start);
    token.line = stream.line;
    token.text = stream.ReadString(length);
}

const Pod6* LalrParser::FindAction(uint16_t state, uint16_t symbol) const
{
    if (state >= grammar_->lalrStates.Count())
        return nullptr;
    for (const Pod6& action : grammar_->lalrStates[state].actions) {
        if (action.symbol == symbol)
            return &action;
    }
    return nullptr;
}

void LalrParser::Push(GrammarToken& token, uint16_t state)
{
    token.state = currentState_;
    stack_.push_back(std::move(token));
    currentState_ = state;
}

ParseTokenResult LalrParser::ParseToken(GrammarToken& token)
{
    const Pod6* action = FindAction(currentState_, token.symbol);
    if (action == nullptr)
        return PARSE_ERROR;
    switch (action->action) {
    case LALR_SHIFT:
        // Once the input has ended the lookahead never changes: a shift is
        // one more step of the same run and is checked like a goto.
        if (inputEnded_ && !MarkGoto(stack_.size(), action->target))
            return PARSE_ERROR;
        if (token.kind == SYMBOL_TERMINAL) {
            auto node = std::make_unique<SyntaxNode>();
            node->id = token.symbol;
            node->line = token.line;
            node->name = token.name;
            node->text = token.text;
            token.node = std::move(node);
        }
        Push(token, action->target);
        if (!inputEnded_)
            StartLookahead();
        return PARSE_SHIFTED;
    case LALR_REDUCE:
        return Reduce(action->target, token) ? PARSE_REDUCED : PARSE_ERROR;
    case LALR_GOTO:
        Push(token, action->target);
        StartLookahead();
        return PARSE_GOTO;
    case LALR_ACCEPT:
        return PARSE_ACCEPTED;
    default:
        return PARSE_ERROR;
    }
}

// Pops the rule's body (or, for an empty rule, makes the placeholder child)
// and pushes the head with its goto. A token shifted without a node (not a
// terminal) leaves its child empty. False when the tables do not fit the
// stack: a body longer than the stack, a first child missing (the node takes
// its line), a head without a goto, or a cycle of reductions.
bool LalrParser::Reduce(uint16_t ruleIndex, const GrammarToken& lookahead)
{
    const GrammarTables& grammar = *grammar_;
    if (ruleIndex >= grammar.rules.Count())
        return false;
    const ParserShortListEntry& rule = grammar.rules[ruleIndex];
    if (rule.head >= grammar.symbols.Count())
        return false;
    const GrammarSymbol& head = grammar.symbols[rule.head];

    auto node = std::make_unique<SyntaxNode>();
    node->id = ruleIndex;
    node->name = head.name;
    const uint32_t n = rule.body.Count();
    if (n > 0) {
        // The bottom token marks the start symbol and is never popped.
        if (n >= stack_.size())
            return false;
        const size_t first = stack_.size() - n;
        if (!stack_[first].node)
            return false;
        node->children.Init(n);
        for (uint32_t k = 0; k < n; ++k)
            node->children[k] = std::move(stack_[first + k].node);
        node->line = node->children[0]->line;
        currentState_ = stack_[first].state;
        stack_.resize(first);
    } else {
        auto placeholder = std::make_unique<SyntaxNode>();
        placeholder->id = 0;
        placeholder->line = lookahead.line;
        placeholder->name = lookahead.name;
        placeholder->text = lookahead.text;
        node->line = placeholder->line;
        node->children.Init(1);
        node->children[0] = std::move(placeholder);
    }

    const Pod6* go = FindAction(currentState_, rule.head);
    if (go == nullptr || go->action != LALR_GOTO || go->target >= grammar.lalrStates.Count())
        return false;
    if (!MarkGoto(stack_.size(), go->target))
        return false;
    GrammarToken headToken;
    headToken.symbol = rule.head;
    headToken.name = head.name;
    headToken.kind = head.kind;
    headToken.line = node->line;
    headToken.node = std::move(node);
    Push(headToken, go->target);
    return true;
}

// Reductions on one lookahead depend only on the LALR states on the stack,
// so a repeat proves that they never end. The goto about to push `state` at
// `position` repeats an earlier one when an earlier goto pushed the same
// state at the same position with everything below left in place, or at a
// lower position that has stayed on the stack since. Checking pushes against
// these marks catches every endless run of reductions and nothing else.
void LalrParser::StartLookahead()
{
    marks_.clear();
    marks_.push_back({stack_.size() - 1, currentState_, true});
}

bool LalrParser::MarkGoto(size_t position, uint16_t state)
{
    // Positions above the new one are gone; the new one itself was popped.
    size_t kept = 0;
    for (const ReductionMark& mark : marks_) {
        if (mark.position <= position)
            marks_[kept++] = mark;
    }
    marks_.resize(kept);
    for (ReductionMark& mark : marks_) {
        if (mark.position == position)
            mark.intact = false;
    }
    for (const ReductionMark& mark : marks_) {
        if (mark.state == state && (mark.position == position || mark.intact))
            return false;
    }
    marks_.push_back({position, state, true});
    return true;
}
