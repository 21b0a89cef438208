// The isometric sort of a layer's visible props (SORT_ISO) over a tile map:
// tile-aligned blocks, items and floor decals, stacks, a few props walking
// between tiles and a dense cluster of overlapping props. Before timing, each
// size checks that the engine's order equals the one a plain, recursive
// reading of the sort's steps gives. Time is per sort of all N props.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "scene/QORVSortedCollection.h"

namespace {

// About 2% of the props walk between tiles and 2% crowd a 3 x 3 tile patch;
// the rest sit on their tiles, some stacked on a block.
std::vector<SortRecord> TileMapScene(int count, uint32_t seed)
{
    // A fixed seed makes each size's scene, and so the order it sorts to, the same on every run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // For 1000 props sqrt(900) is 30, so side is 31: 961 tiles, a little under one prop per tile.
    const int side = int(std::sqrt(count * 0.9)) + 1;
    std::uniform_int_distribution<int> tile(0, side - 1);
    // The height reached so far on each tile; operator[] starts an unseen tile at 0, so its first
    // block sits on the floor.
    std::map<std::pair<int, int>, float> stackTops;
    std::vector<SortRecord> records(static_cast<size_t>(count));
    auto set = [](SortRecord& record, float x, float w, float y, float d, float z, float h) {
        record.bounds.min = Vec3{x, y, z};
        record.bounds.max = Vec3{x + w, y + d, z + h};
    };
    for (int k = 0; k < count; ++k) {
        SortRecord& record = records[size_t(k)];
        // Each record points at itself, so item serves only as an identity; copies of records keep
        // pointing into the original vector, which SortIso keeps alive as scene.
        record.item = &record;
        float kind = unit(random);
        // The cluster: centre + 3 * unit puts each origin in a 3 x 3 tile patch around the middle
        // tile, at heights from 0 to 1.5.
        if (kind < 0.02f) {
            float centre = float(side / 2);
            set(record, centre + 3 * unit(random), 0.3f + 0.7f * unit(random), centre + 3 * unit(random),
                0.3f + 0.7f * unit(random), 1.5f * unit(random), 0.5f + unit(random));
            continue;
        }
        // tx and ty are drawn only after the cluster case, so a change to that branch shifts every
        // later tile.
        int tx = tile(random), ty = tile(random);
        if (kind < 0.04f) {
            set(record, float(tx) + unit(random), 0.5f, float(ty) + unit(random), 0.5f, 0.0f, 1.6f);
            continue;
        }
        float& top = stackTops[{tx, ty}];
        float shape = unit(random);
        // Of the remaining props, 30% are full-tile blocks that raise the stack, 50% are smaller
        // items on the current top that leave it as it is, and 20% are zero-height decals on the
        // floor.
        if (shape < 0.3f) {
            float height = 0.5f + 1.5f * unit(random);
            set(record, float(tx), 1.0f, float(ty), 1.0f, top, height);
            top += height;
        } else if (shape < 0.8f) {
            float w = 0.2f + 0.6f * unit(random), d = 0.2f + 0.6f * unit(random);
            set(record, float(tx) + (1 - w) * unit(random), w, float(ty) + (1 - d) * unit(random), d, top,
                0.2f + unit(random));
        } else {
            set(record, float(tx), 1.0f, float(ty), 1.0f, 0.0f, 0.0f);
        }
    }
    return records;
}

// The sort's steps read plainly: recursion, a stable sort per axis, a full
// list per node and a recursive numbering.
namespace reference {

struct Item {
    // Box corners per axis, the box's extent along x + y (s) and along y - x (t), and the index of
    // its record.
    float lo[3], hi[3];
    float s0, s1, t0, t1;
    int record;
};

bool InFront(const Item& a, const Item& b)
{
    // Props whose t ranges don't overlap have no relation either way; after that the s ranges
    // decide, then separation on x or y, then on z, and a full overlap falls back to the larger
    // s1.
    if (b.t0 >= a.t1 || a.t0 >= b.t1)
        return false;
    if (b.s0 >= a.s1)
        return false;
    if (a.s0 >= b.s1)
        return true;
    if (a.lo[0] >= b.hi[0] || a.lo[1] >= b.hi[1])
        return true;
    if (b.lo[0] >= a.hi[0] || b.lo[1] >= a.hi[1])
        return false;
    if (a.lo[2] >= b.hi[2])
        return true;
    if (b.lo[2] >= a.hi[2])
        return false;
    return a.s1 > b.s1;
}

struct Node {
    const Item* item;  // null once visited
    int priority = 0;
    std::vector<Node*> behind;
};

void Number(Node& node, int& counter)
{
    // Clearing item before recursing marks the node visited, so a cycle of InFront relations ends;
    // the node is numbered after every unvisited node in its behind list.
    node.item = nullptr;
    for (Node* other : node.behind)
        if (other->item)
            Number(*other, counter);
    node.priority = ++counter;
}

std::vector<Item> Pairwise(const std::vector<Item>& items)
{
    std::vector<Node> nodes(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        nodes[i].item = &items[i];
    // Every ordered pair is tested, which is quadratic; it runs only when no axis splits the
    // items.
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = 0; j < items.size(); ++j)
            if (i != j && InFront(items[i], items[j]))
                nodes[i].behind.push_back(&nodes[j]);
    int counter = 0;
    // Each node is numbered once, from 1 to n, so priority - 1 is a position in ordered.
    for (Node& node : nodes)
        if (node.item)
            Number(node, counter);
    std::vector<Item> ordered(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        ordered[size_t(nodes[i].priority - 1)] = items[i];
    return ordered;
}

std::vector<Item> Separate(std::vector<Item> items, int axis, unsigned tried)
{
    // Lower starts come first; an equal start puts the longer interval first, so the run's reach
    // begins at its farthest end.
    std::stable_sort(items.begin(), items.end(), [axis](const Item& a, const Item& b) {
        return a.lo[axis] < b.lo[axis] || (a.lo[axis] == b.lo[axis] && a.hi[axis] > b.hi[axis]);
    });
    std::vector<std::vector<Item>> runs;
    float first = 0, reach = 0;
    for (const Item& item : items) {
        // An item joins the run if it starts where the run started or before the farthest end so
        // far: [0,1], [0.5,2], [2,3] give runs {[0,1], [0.5,2]} and {[2,3]}, since 2 is not below
        // the reach 2.
        if (runs.empty() || !(item.lo[axis] == first || item.lo[axis] < reach)) {
            runs.emplace_back();
            first = item.lo[axis];
            reach = item.hi[axis];
        } else {
            reach = std::max(reach, item.hi[axis]);
        }
        runs.back().push_back(item);
    }
    int next = (axis + 1) % 3;
    // A single run means this axis separates nothing; it is marked tried and the next axis is
    // tried, and Pairwise runs only once all three have failed.
    if (runs.size() == 1) {
        tried |= 1u << axis;
        return (tried & (1u << next)) ? Pairwise(items) : Separate(items, next, tried);
    }
    std::vector<Item> ordered;
    for (auto& run : runs) {
        // Each run of several items starts afresh on the next axis, with no axes marked tried.
        if (run.size() > 1)
            run = Separate(run, next, 0);
        ordered.insert(ordered.end(), run.begin(), run.end());
    }
    return ordered;
}

std::vector<void*> Order(const std::vector<SortRecord>& records)
{
    std::vector<Item> items;
    for (size_t i = 0; i < records.size(); ++i) {
        AxisAlignedBox box = records[i].bounds;
        // The reference reads the boxes after InsetByEpsilon, not the raw bounds.
        box.InsetByEpsilon();
        Item item{{box.min.x, box.min.y, box.min.z}, {box.max.x, box.max.y, box.max.z},
                  box.min.x + box.min.y, box.max.x + box.max.y, box.min.y - box.max.x, box.max.y - box.min.x,
                  int(i)};
        items.push_back(item);
    }
    std::vector<void*> order;
    for (const Item& item : Separate(items, 0, 0))
        order.push_back(records[size_t(item.record)].item);
    return order;
}

}  // namespace reference

void SortIso(benchmark::State& state)
{
    const std::vector<SortRecord> scene = TileMapScene(int(state.range(0)), 20240601);
    Matrix4x4 identity;
    identity.MakeIdentity();
    IsoSorter sorter;
    std::vector<SortRecord> records = scene;
    sorter.SortIso(records, identity);
    // Built from the untouched scene, not from records, which the sorter has already reordered.
    std::vector<void*> expected = reference::Order(scene);
    for (size_t i = 0; i < records.size(); ++i) {
        // The engine must give the same item at each position and number the positions from 0.
        if (records[i].item != expected[i] || records[i].priority != int32_t(i)) {
            state.SkipWithError("the order differs from the plain reading of the sort");
            return;
        }
    }
    // On a busy machine the mean carries other processes' time slices; the
    // fastest sort is reported beside it.
    double fastest = 1e30;
    for (auto _ : state) {
        // Restoring the unsorted copy is left out of the time, so every timed sort starts from the
        // same input.
        state.PauseTiming();
        records = scene;
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        sorter.SortIso(records, identity);
        benchmark::DoNotOptimize(records.data());
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["fastest_ms"] = fastest;
}
BENCHMARK(SortIso)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
