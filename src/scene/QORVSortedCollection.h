#pragma once
// A layer's props: membership with deferred removal, culling against the
// view, and the orders in which the visible props draw: isometric, by their
// 3-D bounds, or by priority.
//
// The orderings work on SortRecords (a member's world bounds, its priority and
// the member), so they never touch a prop: the collection copies its visible
// props into records, orders them and writes the order back, and for the
// isometric modes the priorities, stored without marking the prop's
// collections (which would make every frame sort again).

#include <cstdint>
#include <string>
#include <vector>

#include "core/CountedObject.h"
#include "util/AxisAlignedBox.h"
#include "util/Matrix4x4.h"
#include "util/ViewVolume.h"

class DIVALuaObject;
class DIVAProp;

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

// Invariants: every member lists this collection in its collection set unless
// it is among the pending removals, and the owner holds every member from its
// insertion to the flush that lets it go. The visible list is a subset of the
// members.
class QORVSortedCollection {
public:
    QORVSortedCollection();
    ~QORVSortedCollection();
    QORVSortedCollection(const QORVSortedCollection&) = delete;
    QORVSortedCollection& operator=(const QORVSortedCollection&) = delete;

    // The owner holds the prop; an unset priority takes the next counter value.
    void InsertProp(DIVALuaObject& owner, DIVAProp* prop);
    // False when the prop does not list this collection. The prop stays a
    // member, and drawable, until the next flush.
    bool RemoveProp(DIVAProp* prop);
    void FlushPendingRemovals();
    void Clear();

    // Culls and orders; skipped while nothing changed since the last call.
    void Sort(uint32_t mode, const ViewVolume& volume, const Matrix4x4& sortMatrix);
    void Draw();
    void DrawDebug();
    // Modes 1-3: visible props in draw order; 4 and 5: members by priority.
    void GatherPropsAtPoint(float x, float y, float z, uint32_t mode, std::vector<DIVAProp*>& out);

    void MarkDirty() { dirty_ = true; }
    const std::vector<DIVAProp*>& Members() const { return members_; }
    const std::vector<DIVAProp*>& Visible() const { return visible_; }
    const std::string& DebugText() const { return debugText_; }
    // How many sorts rebuilt the visible list.
    uint32_t GatherCount() const { return gathers_; }

private:
    // The inputs of a gather, compared bytewise: Fill zeroes the record and
    // copies field by field, so padding never makes equal inputs differ.
    struct GatherInputs {
        Matrix4x4 sortMatrix;
        ViewVolume volume;
        uint32_t mode;

        void Fill(uint32_t sortMode, const ViewVolume& viewVolume, const Matrix4x4& matrix);
    };

    void Gather(const ViewVolume& volume);
    void OrderVisible(uint32_t mode, const Matrix4x4& sortMatrix);
    // The visible list as records in order, and back with the records'
    // priorities.
    void TakeRecords();
    void GiveRecords();
    // Held for the length of a walk, so a draw that clears the collection
    // frees nothing being walked.
    void Snapshot(const std::vector<DIVAProp*>& props, std::vector<StrongRef<DIVAProp>>& out) const;

    bool dirty_ = false;
    DIVALuaObject* owner_ = nullptr;
    std::vector<DIVAProp*> visible_;
    std::vector<DIVAProp*> members_;
    std::vector<DIVAProp*> pendingRemovals_;
    std::vector<StrongRef<DIVAProp>> drawSnapshot_;
    GatherInputs last_;
    int32_t priorityCounter_ = 0;
    std::string debugText_;
    uint32_t gathers_ = 0;
    std::vector<SortRecord> records_;
    IsoSorter sorter_;
};
