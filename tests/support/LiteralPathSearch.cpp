/*
 * Runs a best-first search over node ids, with every state owned by the object in one of two
 * singly linked lists: open states not yet taken and closed ones already expanded. RunSearch seeds
 * the start node once, then repeatedly moves the lowest-score open state to the closed list and
 * asks the finder's graph to expand it. Reaching the target turns that state's parent chain into
 * path_ and frees every state.
 */
#include "support/LiteralPathSearch.h"

LiteralPathSearch::~LiteralPathSearch()
{
    FreeStates();
}

void LiteralPathSearch::FreeStates()
{
    for (State* list : {open_, closed_}) {
        while (list) {
            State* next = list->next;
            delete list;
            list = next;
        }
    }
    open_ = closed_ = nullptr;
}

void LiteralPathSearch::Init()
{
    current_ = nullptr;
    started_ = false;
    path_.clear();
    FreeStates();
}

void LiteralPathSearch::AddOpenState(float score, uint32_t nodeId)
{
    // Pushed at the front with current_ as parent; current_ is null for the seed, so the start
    // state ends every parent chain.
    open_ = new State{nodeId, current_, open_, score};
}

bool LiteralPathSearch::IsKnownState(uint32_t nodeId) const
{
    for (const State* list : {open_, closed_}) {
        for (const State* s = list; s; s = s->next) {
            if (s->nodeId == nodeId)
                return true;
        }
    }
    return false;
}

LiteralPathSearch::State* LiteralPathSearch::TakeBestOpenState()
{
    State* best = open_;
    // Strict < keeps the earliest-listed of equal scores; open_ must be non-null, which
    // RunSearch's loop condition ensures.
    for (State* s = open_->next; s; s = s->next) {
        if (s->score < best->score)
            best = s;
    }
    State* rebuilt = nullptr;
    // Moving each other state to the front of rebuilt reverses their order in open_.
    for (State* s = open_; s;) {
        State* next = s->next;
        if (s == best) {
            s->next = closed_;
            closed_ = s;
        } else {
            s->next = rebuilt;
            rebuilt = s;
        }
        s = next;
    }
    open_ = rebuilt;
    return best;
}

bool LiteralPathSearch::RunSearch(int32_t iterations)
{
    if (!started_) {
        started_ = true;
        AddOpenState(0.0f, finder_.Start());
    }
    // Zero or negative iterations run until the target is found or no open state is left.
    const bool unlimited = iterations <= 0;
    while (open_ && (iterations > 0 || unlimited)) {
        State* best = TakeBestOpenState();
        // Set before expansion, so states added through AddOpenState during ExpandNode get best as
        // their parent.
        current_ = best;
        if (best->nodeId == finder_.Target()) {
            StorePath(best);
            return false;
        }
        if (PathGraph* graph = finder_.Graph())
            graph->ExpandNode(*this, best->nodeId);
        --iterations;
    }
    // true means further calls can continue; false means the target was found or the open list ran
    // dry, and later calls keep returning false because started_ stays true.
    return open_ != nullptr;
}

void LiteralPathSearch::StorePath(State* final)
{
    size_t length = 0;
    for (State* s = final; s; s = s->parent)
        ++length;
    path_.assign(length, 0);
    // Filled from the end so path_ runs from the start node to the target: a chain start, 5, 9
    // gives length 3 and path [start, 5, 9].
    for (State* s = final; s; s = s->parent)
        path_[--length] = s->nodeId;
    FreeStates();
    current_ = nullptr;
}

std::vector<std::pair<uint32_t, float>> LiteralPathSearch::OpenList() const
{
    std::vector<std::pair<uint32_t, float>> list;
    for (const State* s = open_; s; s = s->next)
        list.emplace_back(s->nodeId, s->score);
    return list;
}

uint32_t LiteralPathSearch::StateCount() const
{
    uint32_t count = 0;
    for (const State* list : {open_, closed_}) {
        for (const State* s = list; s; s = s->next)
            ++count;
    }
    return count;
}

RecordingPathGraph::RecordingPathGraph(PathGraph* inner, ExpansionLog& log) : inner_(inner), log_(log)
{
    DeclareTypeRecord<RecordingPathGraph, PathGraph>(this);
}

void RecordingPathGraph::ExpandNode(PathSearch& search, uint32_t nodeId)
{
    // The node is logged before the inner graph runs; with no inner graph, the expansion is only
    // recorded.
    log_.Of(search).push_back(nodeId);
    if (inner_)
        inner_->ExpandNode(search, nodeId);
}
