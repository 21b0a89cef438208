#pragma once
// The graph a path search walks: expanding a node offers its neighbours to
// the search, each scored once. Graphs are engine objects that scripts hold
// (the grid graph), but the base itself is not script-visible.

#include <cstdint>

#include "core/DIVALuaObject.h"

class DIVAPathFinder;

// What an expansion sees of the search that runs it: the states known so far
// and the finder whose weights, heuristic, flags, mask, terrain and target
// apply.
class PathSearch {
public:
    // A new open state whose parent is the state being expanded.
    virtual void AddOpenState(float score, uint32_t nodeId) = 0;
    // Whether a state of the node is open or closed.
    virtual bool IsKnownState(uint32_t nodeId) const = 0;
    virtual const DIVAPathFinder& Finder() const = 0;

protected:
    ~PathSearch() = default;
};

class PathGraph : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "PathGraph";

    virtual void ExpandNode(PathSearch& search, uint32_t nodeId) = 0;

protected:
    PathGraph();
};
