/*
 * Runs the path search and turns its result into a path, prices moves by terrain, and exposes all
 * of it to Lua. Init records start and target and drops every state; RunSearch pushes the start
 * state once, then takes the best open state again and again and hands its node to the graph,
 * whose expansion calls back into AddOpenState and IsKnownState. Reaching the target stores the
 * path and frees the states, so later calls return false until Init. Script methods take and give
 * node ids and indices 1-based and convert them to the 0-based ids used here.
 */
#include "scene/DIVAPathFinder.h"

#include <algorithm>
#include <new>

#include "scene/DIVAGrid.h"
#include "scene/DIVAGridPathGraph.h"
#include "scene/DIVAPathTerrainDeck.h"

namespace {

// Upper bound on the terrain weights' size in bytes, so a count whose bytes need more than 32 bits
// is refused.
constexpr uint64_t kMaxBytes = 0xFFFFFFFFu;
// Capacity in states above which FreeStates gives the storage back instead of keeping it.
constexpr size_t kKeptStates = 1 << 16;

}  // namespace

DIVAPathFinder::DIVAPathFinder()
{
    DeclareTypeRecord<DIVAPathFinder, DIVALuaObject>(this);
}

DIVAPathFinder::~DIVAPathFinder() = default;

// The storage of a small search is kept for the next one.
void DIVAPathFinder::FreeStates()
{
    // Must run before states_ is cleared, since it reads the states' node ids to know which ids to
    // forget.
    known_.Clear(states_);
    open_.Clear();
    states_.clear();
    if (states_.capacity() > kKeptStates)
        std::vector<PathState>().swap(states_);
}

void DIVAPathFinder::Init(uint32_t start, uint32_t target)
{
    start_ = start;
    target_ = target;
    // AddOpenState uses current_ as the new state's parent, so the start state gets parent -1 and
    // ends the chain that StorePath follows.
    current_ = -1;
    // Makes the next RunSearch push the start state with score 0.
    started_ = false;
    path_.Clear();
    FreeStates();
}

bool DIVAPathFinder::RunSearch(int32_t iterations)
{
    if (!started_) {
        started_ = true;
        AddOpenState(0.0f, start_);
    }
    // A findPath call without a count reads -1 here, so it runs until the target is reached or the
    // open list is empty.
    const bool unlimited = iterations <= 0;
    while (!open_.Empty() && (iterations > 0 || unlimited)) {
        const uint32_t best = TakeBestOpenState();
        current_ = int32_t(best);
        if (states_[best].nodeId == target_) {
            // StorePath also frees the states and empties the open list, so any further RunSearch
            // returns false at once.
            StorePath(best);
            return false;
        }
        // Without a graph the taken state adds nothing, so the open list only drains.
        if (PathGraph* graph = graph_.Get())
            graph->ExpandNode(*this, states_[best].nodeId);
        if (!unlimited)
            --iterations;
    }
    // False either after the target was found or when no open state is left; in the second case
    // the path stays empty, which is how a failed search shows.
    return !open_.Empty();
}

// Follows the parent chain twice: once to count, once to fill from the end, so the path runs start
// to target. For states 5 → 2 → 0 → -1, length is 3 and entries 0, 1, 2 hold the nodes of states
// 0, 2, 5.
void DIVAPathFinder::StorePath(uint32_t finalState)
{
    uint32_t length = 0;
    for (int32_t s = int32_t(finalState); s >= 0; s = states_[uint32_t(s)].parent)
        ++length;
    path_.Init(length);
    uint32_t entry = length;
    for (int32_t s = int32_t(finalState); s >= 0; s = states_[uint32_t(s)].parent)
        path_[--entry] = states_[uint32_t(s)].nodeId;
    FreeStates();
}

std::vector<PathState> DIVAPathFinder::OpenStates() const
{
    std::vector<PathState> open;
    for (uint32_t state : open_.FromHead())
        open.push_back(states_[state]);
    return open;
}

// Tiles that are 0 or have the top bit set cost nothing; the low 28 bits choose the terrain. With
// one component f = 1, t = 3, change 0.5, mean 2 and moveCost 1: (2·0.5 + 2·2)·1 = 5.
float DIVAPathFinder::TerrainCost(float moveCost, uint32_t fromTile, uint32_t toTile) const
{
    const DIVAPathTerrainDeck* deck = terrainDeck_.Get();
    if (!deck || int32_t(fromTile) <= 0 || int32_t(toTile) <= 0)
        return 0.0f;
    const uint32_t fromTerrain = fromTile & 0x0FFFFFFF;
    const uint32_t toTerrain = toTile & 0x0FFFFFFF;
    if (!deck->HasTerrain(fromTerrain) || !deck->HasTerrain(toTerrain))
        return 0.0f;
    // Only components present both in the deck's vectors and among the weights count.
    const uint32_t n = std::min(deck->VectorSize(), weights_.Count());
    const float* f = deck->Vector(fromTerrain);
    const float* t = deck->Vector(toTerrain);
    float cost = 0.0f;
    for (uint32_t k = 0; k < n; ++k)
        cost += ((t[k] - f[k]) * weights_[k].change + (t[k] + f[k]) * 0.5f * weights_[k].mean) * moveCost;
    return cost;
}

void DIVAPathFinder::ReserveTerrainWeights(uint32_t count)
{
    // Cleared first, so a refused count or a failed allocation leaves zero weights.
    weights_.Clear();
    if (uint64_t(count) * sizeof(TerrainWeight) > kMaxBytes)
        return;
    try {
        weights_.Init(count);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::fill(weights_.begin(), weights_.end(), TerrainWeight{0.0f, 0.0f});
}

void DIVAPathFinder::SetTerrainWeight(uint32_t index, TerrainWeight weight)
{
    if (index < weights_.Count())
        weights_[index] = weight;
}

// Script methods ------------------------------------------------------------------

int DIVAPathFinder::findPath(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "U");
    if (!self)
        return 0;
    lua_pushboolean(L, self->RunSearch(view.ReadInt32(2, -1)));
    return 1;
}

int DIVAPathFinder::getGraph(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "U");
    if (!self || !self->Graph())
        return 0;
    view.PushObject(self->Graph());
    return 1;
}

int DIVAPathFinder::getPathEntry(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "UN");
    if (!self)
        return 0;
    // Index 0 wraps to the largest value and fails the range check below, giving no result.
    const uint32_t index = view.ReadUInt32(2, 1) - 1u;
    if (index >= self->Path().Count())
        return 0;
    // Node ids are returned 1-based.
    lua_pushnumber(L, double(self->Path()[index]) + 1.0);
    return 1;
}

int DIVAPathFinder::getPathSize(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "U");
    if (!self)
        return 0;
    view.PushUInt(self->Path().Count());
    return 1;
}

int DIVAPathFinder::init(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "UNN");
    if (self)
        self->Init(uint32_t(view.ReadInt32(2, 1)) - 1u, uint32_t(view.ReadInt32(3, 1)) - 1u);
    return 0;
}

int DIVAPathFinder::reserveTerrainWeights(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "UN");
    if (self)
        self->ReserveTerrainWeights(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAPathFinder::setFlags(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "U");
    if (self)
        self->SetFlags(view.ReadUInt32(2, 0));
    return 0;
}

// A grid gets a graph of its own; a grid graph is taken as it is; anything
// else leaves the finder without a graph.
int DIVAPathFinder::setGraph(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "U");
    if (!self)
        return 0;
    self->SetGraph(nullptr);
    if (DIVAGrid* grid = view.GetObject<DIVAGrid>(2, false)) {
        StrongRef<DIVAGridPathGraph> graph(new DIVAGridPathGraph);
        graph->SetGrid(grid);
        self->SetGraph(graph.Get());
    } else if (DIVAGridPathGraph* graph = view.GetObject<DIVAGridPathGraph>(2, false)) {
        self->SetGraph(graph);
    }
    return 0;
}

int DIVAPathFinder::setHeuristic(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "U");
    if (self)
        self->SetHeuristic(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAPathFinder::setTerrainDeck(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "U");
    if (self)
        self->SetTerrainDeck(view.GetObject<DIVAPathTerrainDeck>(2));
    return 0;
}

int DIVAPathFinder::setTerrainScale(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "UNNN");
    if (self)
        self->SetTerrainWeight(view.ReadUInt32(2, 1) - 1u, {view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f)});
    return 0;
}

int DIVAPathFinder::setWeight(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathFinder* self = ScriptSelf<DIVAPathFinder>(view, "U");
    if (self)
        self->SetWeights(view.ReadFloat(2, 1.0f), view.ReadFloat(3, 1.0f));
    return 0;
}

void DIVAPathFinder::RegisterScriptMethods(LuaStackView& view)
{
    // The table ends with a null pair, as luaL_register requires.
    static const luaL_Reg methods[] = {
        {"findPath", &DIVAPathFinder::findPath},
        {"getGraph", &DIVAPathFinder::getGraph},
        {"getPathEntry", &DIVAPathFinder::getPathEntry},
        {"getPathSize", &DIVAPathFinder::getPathSize},
        {"init", &DIVAPathFinder::init},
        {"reserveTerrainWeights", &DIVAPathFinder::reserveTerrainWeights},
        {"setFlags", &DIVAPathFinder::setFlags},
        {"setGraph", &DIVAPathFinder::setGraph},
        {"setHeuristic", &DIVAPathFinder::setHeuristic},
        {"setTerrainDeck", &DIVAPathFinder::setTerrainDeck},
        {"setTerrainScale", &DIVAPathFinder::setTerrainScale},
        {"setWeight", &DIVAPathFinder::setWeight},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
