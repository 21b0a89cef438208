#pragma once
// The orders in which a layer's sorted collection draws its visible props:
// isometric, by their 3-D bounds, or by priority.
//
// The orderings work on SortRecords (a member's world bounds, its priority and
// the member), so they never touch a prop: the collection copies its visible
// props into records, orders them and writes the order back, and for the
// isometric modes the priorities, stored without marking the prop's
// collections (which would make every frame sort again).

#include <cstdint>
#include <string>
#include <vector>

#include "util/AxisAlignedBox.h"
#include "util/Matrix4x4.h"

enum SortMode : uint32_t {
    SORT_NONE,
    SORT_ISO_SLOW,
    SORT_ISO,
    SORT_ISO_DBG,
    SORT_PRIORITY_ASCENDING,
    SORT_PRIORITY_DESCENDING,
};

struct SortRecord {
    AxisAlignedBox bounds;
    int32_t priority = 0;
    const char* name = "";  // read by the SORT_ISO_DBG report only
    void* item = nullptr;
};

// A record's box with its diagonals s = x + y and t = y - x. Axis 0-2 index
// x, y and z.
struct IsoSortItem {
    float min[3];
    float max[3];
    float sMin, sMax;
    float tMin, tMax;
    uint32_t record;  // index among the records being sorted

    void Build(const AxisAlignedBox& box, uint32_t recordIndex);
};

// True when a must be drawn after b.
bool inFrontOf(const IsoSortItem& a, const IsoSortItem& b);

// Not stable: equal priorities come in any order.
void SortRecordsByPriority(std::vector<SortRecord>& records, bool ascending);

// The isometric orderings. Scratch memory is kept between calls; the graph's
// edge lists hold only the edges found, and every walk uses an explicit stack,
// so long chains and dense clusters cost neither stack depth nor n x n memory.
class IsoSorter {
public:
    // Axis separation with the pairwise graph for sets no axis splits. The
    // records end back to front with priorities 0..n-1. With a report, the
    // overlap report, the error check and the summary (which counts
    // memberCount props in all) are appended to it; an empty set writes none.
    void SortIso(std::vector<SortRecord>& records, const Matrix4x4& sortMatrix, std::string* report = nullptr,
                 uint32_t memberCount = 0);
    // The full graph over every record, unshrunk boxes; priorities 1..n.
    void SortIsoSlow(std::vector<SortRecord>& records, const Matrix4x4& sortMatrix);

private:
    struct AxisTask {
        uint32_t begin, end;
        uint8_t axis;
        uint8_t tried;  // bit per axis already failed on this set
    };
    // What an axis sort compares, in a small record of its own.
    struct AxisKey {
        float min, max;
        uint32_t rank;  // position before the sort, the last tie-break
    };
    struct RadixWord {
        uint64_t word;  // minimum, then the maximum's complement
        uint32_t rank;
    };
    struct WalkFrame {
        uint32_t node;
        uint32_t nextEdge;  // index into the node's list
    };

    void BuildItems(const std::vector<SortRecord>& records, const Matrix4x4& sortMatrix, bool shrink);
    void SeparateAlongAxes();
    void SortAlongAxis(uint32_t begin, uint32_t end, int axis);
    // Orders keys_ as SortAlongAxis says; only their items are kept.
    void RadixSortKeys();
    // Cuts items [begin, end), sorted along the axis, into runs; answers
    // whether the first run holds them all. Run starts go to runStarts_.
    bool CutRuns(uint32_t begin, uint32_t end, int axis);
    // Orders items [begin, end) by the depth-first numbering of their graph.
    void SortOverlappingPairwise(uint32_t begin, uint32_t end);
    // Numbers the graph over the items into numbers_ (1..count).
    void AssignDepthOrder(const IsoSortItem* items, uint32_t count);
    void TakeOrder(std::vector<SortRecord>& records, int32_t firstPriority);
    void ReportOverlaps(const std::vector<SortRecord>& records, std::string& report, uint32_t& overlaps) const;
    uint32_t ReportOrderErrors(const std::vector<SortRecord>& records, std::string& report) const;

    std::vector<IsoSortItem> items_;  // in their current order
    std::vector<IsoSortItem> spare_;
    std::vector<AxisKey> keys_;
    std::vector<RadixWord> words_;
    std::vector<RadixWord> wordsSpare_;
    std::vector<AxisTask> tasks_;
    std::vector<uint32_t> runStarts_;
    std::vector<std::vector<uint32_t>> lists_;  // per node, the nodes behind it
    std::vector<uint32_t> numbers_;  // 0 until the walk reaches the node
    std::vector<WalkFrame> walk_;
    std::vector<SortRecord> sorted_;
};
