#pragma once
// The path finder's search written with its two literal singly linked lists:
// a linear scan for the best open state, the open list rebuilt in reverse
// after each pick, a scan of both lists for known nodes. It is quadratic and
// kept only to check the engine's search against: both take the graph, the
// settings, the start and the target from the same DIVAPathFinder, so they
// must expand the same nodes in the same order and store the same path.
//
// RecordingPathGraph sits between a finder and its graph and records, in an
// ExpansionLog that several recorders may share, the nodes each search expands.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CountedObject.h"
#include "scene/DIVAPathFinder.h"

class LiteralPathSearch : public PathSearch {
public:
    explicit LiteralPathSearch(const DIVAPathFinder& finder) : finder_(finder) {}
    ~LiteralPathSearch();
    LiteralPathSearch(const LiteralPathSearch&) = delete;
    LiteralPathSearch& operator=(const LiteralPathSearch&) = delete;

    // As DIVAPathFinder::Init; start and target are the finder's.
    void Init();
    bool RunSearch(int32_t iterations);

    void AddOpenState(float score, uint32_t nodeId) override;
    bool IsKnownState(uint32_t nodeId) const override;
    const DIVAPathFinder& Finder() const override { return finder_; }

    const std::vector<uint32_t>& Path() const { return path_; }
    // (node, score) from the head on.
    std::vector<std::pair<uint32_t, float>> OpenList() const;
    uint32_t StateCount() const;

private:
    struct State {
        uint32_t nodeId;
        State* parent;
        State* next;
        float score;
    };

    State* TakeBestOpenState();
    void StorePath(State* final);
    void FreeStates();

    const DIVAPathFinder& finder_;
    State* open_ = nullptr;
    State* closed_ = nullptr;
    State* current_ = nullptr;
    bool started_ = false;  // stands for a current state that StorePath freed
    std::vector<uint32_t> path_;
};

struct ExpansionLog {
    std::unordered_map<const PathSearch*, std::vector<uint32_t>> bySearch;

    std::vector<uint32_t>& Of(const PathSearch& search) { return bySearch[&search]; }
};

class RecordingPathGraph : public PathGraph {
public:
    static constexpr const char* kTypeName = "RecordingPathGraph";
    const char* ClassName() const override { return kTypeName; }

    // The log must outlive the recorder.
    RecordingPathGraph(PathGraph* inner, ExpansionLog& log);

    void ExpandNode(PathSearch& search, uint32_t nodeId) override;

private:
    StrongRef<PathGraph> inner_;
    ExpansionLog& log_;
};
