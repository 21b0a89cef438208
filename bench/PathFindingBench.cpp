// Path searches over generated grids: to the far corner of open fields (15%
// of the cells blocked) and of mazes, and to a target outside the grid, so
// that every reachable cell is expanded; with diagonals on and off and with
// each heuristic. The measured time is one whole findPath(-1) after init.
//
// Counters: expansions per second, the peak number of states, the time of a
// first findPath(100) slice, 32-bit hashes of the path and of the expansion
// order, and, where the quadratic literal reference runs (every search up to
// 128 x 128; at 256 x 256 the maze and the unreachable target with diagonals
// and Manhattan distances), its time. A search whose path or expansion order
// differs from the reference's is reported as an error, not timed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/GlobalsRegistry.h"
#include "rez/REZ.h"
#include "scene/DIVAGrid.h"
#include "scene/DIVAGridPathGraph.h"
#include "scene/DIVAPathFinder.h"
#include "support/LiteralPathSearch.h"
#include "support/PathMaps.h"

namespace {

struct Context {
    Context() { id = NewEngineContext(); }
    ~Context() { DeleteEngineContext(id); }
    int id;
};

enum MapKind { kOpen, kMaze, kUnreachable };
const char* const kKindNames[] = {"open", "maze", "unreachable"};
const char* const kHeuristicNames[] = {"manhattan", "diagonal", "euclidean"};

uint32_t Fnv1a(const std::vector<uint32_t>& ids)
{
    uint32_t hash = 2166136261u;
    for (uint32_t id : ids) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (id >> shift) & 0xFF;
            hash *= 16777619u;
        }
    }
    return hash;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Start (0, 0); the target is the far corner that the map keeps open, or a
// node beyond the grid.
void MakeMap(MapKind kind, int32_t size, TileMap& map, uint32_t& target)
{
    map = kind == kMaze ? Maze(size, size, 17) : OpenField(size, size, 17, 15);
    map.At(0, 0) = 1;
    const int32_t corner = kind == kMaze ? (size - 1) & ~1 : size - 1;
    map.At(corner, corner) = 1;
    target = kind == kUnreachable ? uint32_t(size * size) : uint32_t(corner + corner * size);
}

bool RunsReference(MapKind kind, int32_t size, bool diagonals, uint32_t heuristic)
{
    if (size <= 128)
        return true;
    return size == 256 && kind != kOpen && diagonals && heuristic == DIVAGridPathGraph::MANHATTAN_DISTANCE;
}

void SearchGrid(benchmark::State& state, MapKind kind, int32_t size, bool diagonals, uint32_t heuristic)
{
    Context context;

    TileMap map;
    uint32_t target = 0;
    MakeMap(kind, size, map, target);
    StrongRef<DIVAGrid> grid(new DIVAGrid);
    FillGrid(*grid.Get(), map);
    StrongRef<DIVAGridPathGraph> graph(new DIVAGridPathGraph);
    graph->SetGrid(grid.Get());
    StrongRef<DIVAPathFinder> finder(new DIVAPathFinder);
    finder->SetFlags(diagonals ? 0 : DIVAPathFinder::NO_DIAGONALS);
    finder->SetHeuristic(heuristic);

    // One recorded search for the hashes, the peak and the comparison.
    ExpansionLog log;
    StrongRef<RecordingPathGraph> recorder(new RecordingPathGraph(graph.Get(), log));
    finder->SetGraph(recorder.Get());
    finder->Init(0, target);
    finder->RunSearch(-1);
    const std::vector<uint32_t> order = log.Of(*finder.Get());
    const std::vector<uint32_t> path(finder->Path().begin(), finder->Path().end());
    finder->Init(0, target);
    finder->RunSearch(int32_t(order.size()));
    const uint32_t peak = finder->StateCount();

    if (RunsReference(kind, size, diagonals, heuristic)) {
        LiteralPathSearch reference(*finder.Get());
        reference.Init();
        const auto start = std::chrono::steady_clock::now();
        reference.RunSearch(-1);
        state.counters["reference_ms"] = MillisecondsSince(start);
        if (reference.Path() != path || log.Of(reference) != order) {
            state.SkipWithError("the search differs from the literal lists");
            return;
        }
    }
    finder->SetGraph(graph.Get());

    const int slices = 20;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < slices; ++i) {
        finder->Init(0, target);
        finder->RunSearch(100);
    }
    state.counters["slice100_ms"] = MillisecondsSince(start) / slices;

    for (auto _ : state) {
        finder->Init(0, target);
        benchmark::DoNotOptimize(finder->RunSearch(-1));
    }
    state.counters["expansions_per_s"] =
        benchmark::Counter(double(order.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["expansions"] = double(order.size());
    state.counters["peak_states"] = peak;
    state.counters["path_length"] = double(path.size());
    state.counters["path_hash"] = Fnv1a(path);
    state.counters["order_hash"] = Fnv1a(order);
}

void RegisterSearches()
{
    for (MapKind kind : {kOpen, kMaze, kUnreachable}) {
        for (int32_t size : {64, 128, 256, 512}) {
            for (bool diagonals : {true, false}) {
                for (uint32_t heuristic : {0u, 1u, 2u}) {
                    const std::string name = std::string("PathSearch/") + kKindNames[kind] + "/" +
                                             std::to_string(size) + (diagonals ? "/diagonals/" : "/sides/") +
                                             kHeuristicNames[heuristic];
                    benchmark::RegisterBenchmark(name.c_str(), SearchGrid, kind, size, diagonals, heuristic)
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
}

const bool registered = (RegisterSearches(), true);

}  // namespace
