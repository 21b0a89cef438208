#include "divacore/DIVAParser.h"

#include <utility>
#include <vector>

#include "util/FixedBufferStream.h"

DIVAParser::DIVAParser()
{
    DeclareTypeRecord<DIVAParser, RTTIBase>(this);
}

DIVAParser::~DIVAParser() = default;

bool DIVAParser::LoadRules(StreamBase& stream)
{
    return grammar_.LoadCompiled(stream);
}

bool DIVAParser::LoadStream(StreamBase& input)
{
    LalrParser parser(&grammar_);
    tree_ = parser.Parse(input);
    return tree_ != nullptr;
}

bool DIVAParser::LoadString(std::string_view text)
{
    // Stream lengths are 32-bit, all bits set meaning unknown.
    if (text.size() >= kStreamUnknownLength) {
        tree_.reset();
        return false;
    }
    FixedBufferStream stream;
    stream.OpenReadOnly(text.data(), uint32_t(text.size()));
    return LoadStream(stream);
}

void DIVAParser::SetCallbacks(StartCallback start, EndCallback end, TerminalCallback terminal)
{
    start_ = std::move(start);
    end_ = std::move(end);
    terminal_ = std::move(terminal);
}

void DIVAParser::Traverse()
{
    std::shared_ptr<const SyntaxNode> tree = tree_;
    Traverse(tree.get());
}

// Iterative, so the depth of the tree never reaches the native stack.
void DIVAParser::Traverse(const SyntaxNode* node)
{
    if (node == nullptr)
        return;
    struct Visit {
        const SyntaxNode* node;
        uint32_t nextChild;
    };
    std::vector<Visit> path;
    auto enter = [&](const SyntaxNode* n) {
        if (n->children.Empty()) {
            OnTerminal(*n);
            return;
        }
        OnStartNonterminal(*n);
        path.push_back({n, 0});
    };
    enter(node);
    while (!path.empty()) {
        Visit& visit = path.back();
        if (visit.nextChild == visit.node->children.Count()) {
            const SyntaxNode* done = visit.node;
            path.pop_back();
            OnEndNonterminal(*done);
            continue;
        }
        const SyntaxNode* child = visit.node->children[visit.nextChild++].get();
        if (child != nullptr)
            enter(child);
    }
}

// Each callback runs on a copy, so a callback that replaces the callbacks
// does not destroy itself while it runs.
void DIVAParser::OnStartNonterminal(const SyntaxNode& node)
{
    if (StartCallback callback = start_)
        callback(node.id, node.line, node.name);
}

void DIVAParser::OnEndNonterminal(const SyntaxNode& node)
{
    if (EndCallback callback = end_)
        callback(node.id);
}

void DIVAParser::OnTerminal(const SyntaxNode& node)
{
    if (TerminalCallback callback = terminal_)
        callback(node.id, node.line, node.text);
}
