#pragma once
// A greedy best-first search between two nodes of a path graph, run a
// bounded number of expansions per call. A state's score is its last step's
// weighted cost plus the weighted estimate to the target; the path that led
// to it is not counted, and a node is scored once, by the first expansion
// that reaches it.
//
// The open list behaves exactly as a singly linked list that the search
// works on literally: the best state is the first one from the head with the
// strictly lowest score; taking it rebuilds the rest of the list in reverse
// order; new states are pushed at the head. PathOpenList gives the same
// order in logarithmic time per step (see there).

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/RetainedRef.h"
#include "core/ScriptBinding.h"
#include "scene/DIVAPathTerrainDeck.h"
#include "scene/PathGraph.h"
#include "util/DynArray.h"


struct PathState {
    uint32_t nodeId = 0;
    int32_t parent = -1;  // index among the search's states; -1 for none
    float score = 0.0f;
    int32_t slot = 0;  // place on the open list's line (PathOpenList)
    int32_t prev = -1;  // neighbours among the open states of the same score
    int32_t next = -1;
    bool open = false;
};

// The open states of a search. Every state pushed gets a slot on a line of
// integers: states pushed while the head is the low end of the line get the
// next slot below all others, otherwise the next slot above. Reversing the
// list then only swaps which end is the head, and "first from the head" means
// the lowest or the highest slot.
//
// States of equal score form a bucket, linked in slot order: a new state has
// the lowest or the highest slot of all, so it joins its bucket at one end,
// and the best state is one end of the lowest bucket. A heap holds the
// buckets' scores, a hash table finds a score's bucket. A NaN score is never
// lower than another, so NaN states stay out of the buckets and are taken
// only when one stands at the head.
class PathOpenList {
public:
    explicit PathOpenList(std::vector<PathState>& states) : states_(states) {}

    void Clear();
    bool Empty() const { return count_ == 0; }
    uint32_t Count() const { return count_; }
    // The state (an index into the states) goes to the head.
    void PushHead(uint32_t state);
    // Removes the first state from the head with the strictly lowest score,
    // reverses the rest, and returns it. The list must not be empty.
    uint32_t TakeBest();
    // The open states from the head on.
    std::vector<uint32_t> FromHead() const;

private:
    struct Bucket {
        int32_t first;  // lowest slot
        int32_t last;   // highest slot
    };

    uint32_t SlotState(int32_t slot) const { return slot < 0 ? below_[size_t(-1 - slot)] : above_[size_t(slot)]; }
    uint32_t HeadState();
    void Take(uint32_t state);
    void Unlink(uint32_t state, uint32_t bucket);
    // The bucket of a score key, made (and its key put on the heap) when missing.
    uint32_t BucketOf(uint32_t key);
    void DropLowestBucket();
    // Hash table of score keys: the slot of the key, or of the empty place where it goes.
    size_t Home(uint32_t key) const;
    size_t TablePlace(uint32_t key) const;
    void GrowTable();

    std::vector<PathState>& states_;
    std::vector<uint32_t> below_;  // slot -1 - i
    std::vector<uint32_t> above_;  // slot i
    std::vector<Bucket> buckets_;
    std::vector<uint32_t> freeBuckets_;
    std::vector<uint64_t> scores_;       // 4-ary min-heap of (score key << 32 | bucket)
    std::vector<uint64_t> table_;        // (score key << 32 | bucket), or kEmptyPlace
    uint32_t tableCount_ = 0;
    uint32_t tableBits_ = 0;  // table size is 1 << tableBits_
    int32_t low_ = 0;  // no open state lies outside [low_, high_]
    int32_t high_ = 0;
    uint32_t count_ = 0;
    uint32_t nanCount_ = 0;
    bool headIsLow_ = true;
};

// The node ids that have a state: a bit per id below a bound, a hash set above.
class KnownNodes {
public:
    bool Contains(uint32_t id) const
    {
        if (id < kDenseIds)
            return size_t(id >> 6) < bits_.size() && (bits_[id >> 6] >> (id & 63) & 1) != 0;
        return sparse_.count(id) != 0;
    }
    void Insert(uint32_t id)
    {
        if (id < kDenseIds && size_t(id >> 6) < bits_.size())
            bits_[id >> 6] |= uint64_t(1) << (id & 63);
        else
            InsertSlow(id);
    }
    // Forgets the ids of these states.
    void Clear(const std::vector<PathState>& states);

private:
    static constexpr uint32_t kDenseIds = 1u << 24;

    void InsertSlow(uint32_t id);

    std::vector<uint64_t> bits_;
    std::unordered_set<uint32_t> sparse_;
};

class DIVAPathFinder : public virtual DIVALuaObject, public PathSearch {
    DIVA_FACTORY_CLASS(DIVAPathFinder)

    static constexpr uint32_t NO_DIAGONALS = 1;

    struct TerrainWeight {
        float change;
        float mean;
    };

    DIVAPathFinder();
    ~DIVAPathFinder() override;

    // Start and target, 0-based; forgets the path and every state.
    void Init(uint32_t start, uint32_t target);
    // Runs up to `iterations` expansions (any number when it is 0 or less);
    // true while the search goes on.
    bool RunSearch(int32_t iterations);

    void AddOpenState(float score, uint32_t nodeId) final
    {
        states_.push_back({nodeId, current_, score});
        known_.Insert(nodeId);
        open_.PushHead(uint32_t(states_.size() - 1));
    }
    bool IsKnownState(uint32_t nodeId) const final { return known_.Contains(nodeId); }
    const DIVAPathFinder& Finder() const final { return *this; }
    // The extra cost of a move between two tiles from their terrains' vectors.
    float TerrainCost(float moveCost, uint32_t fromTile, uint32_t toTile) const;

    PathGraph* Graph() const { return graph_.Get(); }
    void SetGraph(PathGraph* graph) { graph_.Set(graph); }
    DIVAPathTerrainDeck* TerrainDeck() const { return terrainDeck_.Get(); }
    void SetTerrainDeck(DIVAPathTerrainDeck* deck) { terrainDeck_.Set(deck); }
    // Zeroed weights; a count whose bytes do not fit 32 bits leaves none.
    void ReserveTerrainWeights(uint32_t count);
    uint32_t TerrainWeightCount() const { return weights_.Count(); }
    // Nothing for an index outside the weights.
    void SetTerrainWeight(uint32_t index, TerrainWeight weight);

    uint32_t Start() const { return start_; }
    uint32_t Target() const { return target_; }
    uint32_t Mask() const { return mask_; }
    uint32_t Heuristic() const { return heuristic_; }
    void SetHeuristic(uint32_t heuristic) { heuristic_ = heuristic; }
    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    float GWeight() const { return gWeight_; }
    float HWeight() const { return hWeight_; }
    void SetWeights(float g, float h)
    {
        gWeight_ = g;
        hWeight_ = h;
    }

    const DynArray<uint32_t>& Path() const { return path_; }
    // The states held now (open and closed) and the open ones from the head on.
    uint32_t StateCount() const { return uint32_t(states_.size()); }
    std::vector<PathState> OpenStates() const;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int findPath(lua_State* L);
    static int getGraph(lua_State* L);
    static int getPathEntry(lua_State* L);
    static int getPathSize(lua_State* L);
    static int init(lua_State* L);
    static int reserveTerrainWeights(lua_State* L);
    static int setFlags(lua_State* L);
    static int setGraph(lua_State* L);
    static int setHeuristic(lua_State* L);
    static int setTerrainDeck(lua_State* L);
    static int setTerrainScale(lua_State* L);
    static int setWeight(lua_State* L);

private:
    // The first state from the head with the strictly lowest score, taken
    // off the open list; the rest of the list is then in reverse order.
    uint32_t TakeBestOpenState() { return open_.TakeBest(); }
    void StorePath(uint32_t finalState);
    void FreeStates();

    RetainedRef<DIVAPathTerrainDeck> terrainDeck_{*this};
    RetainedRef<PathGraph> graph_{*this};
    DynArray<TerrainWeight> weights_;
    DynArray<uint32_t> path_;
    std::vector<PathState> states_;
    PathOpenList open_{states_};
    KnownNodes known_;
    uint32_t start_ = 0;
    uint32_t target_ = 0;
    int32_t current_ = -1;  // the state being expanded
    bool started_ = false;  // the start state was pushed since Init
    uint32_t mask_ = 0xFFFFFFFF;
    uint32_t heuristic_ = 0;
    uint32_t flags_ = 0;
    float gWeight_ = 1.0f;
    float hWeight_ = 1.0f;
};
