// The isometric orderings of QORVSortedCollection.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "scene/QORVSortedCollection.h"

namespace {

constexpr uint32_t kEntered = UINT32_MAX;  // reached by the walk, not yet numbered
constexpr int kErrorsWritten = 6;

// Orders NaN after every number, so that sorting never meets an inconsistent
// comparison; numbers compare as usual.
bool Below(float a, float b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

struct AxisOrder {
    int axis;
    // Minimum ascending, equal minima by maximum descending, then the order
    // the items had.
    bool operator()(const IsoSortItem& a, const IsoSortItem& b) const
    {
        if (Below(a.min[axis], b.min[axis]))
            return true;
        if (Below(b.min[axis], a.min[axis]))
            return false;
        if (Below(b.max[axis], a.max[axis]))
            return true;
        if (Below(a.max[axis], b.max[axis]))
            return false;
        return a.rank < b.rank;
    }
};

bool BoxesMeet(const IsoSortItem& a, const IsoSortItem& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.max[axis] < b.min[axis] || b.max[axis] < a.min[axis])
            return false;
    return true;
}

void Appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Appendf(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0)
        text.append(line, std::min<size_t>(size_t(length), sizeof line - 1));
}

void AppendBox(std::string& text, const char* name, const IsoSortItem& item)
{
    Appendf(text, "\t%s: (%.2f->%2f, %.2f->%.2f, %.2f->%.2f)\n", name, item.min[0], item.max[0], item.min[1],
            item.max[1], item.min[2], item.max[2]);
}

}  // namespace

void IsoSortItem::Build(const AxisAlignedBox& box, uint32_t recordIndex)
{
    min[0] = box.min.x;
    min[1] = box.min.y;
    min[2] = box.min.z;
    max[0] = box.max.x;
    max[1] = box.max.y;
    max[2] = box.max.z;
    sMin = box.min.x + box.min.y;
    sMax = box.max.x + box.max.y;
    tMin = box.min.y - box.max.x;
    tMax = box.max.y - box.min.x;
    record = recordIndex;
    rank = recordIndex;
}

bool inFrontOf(const IsoSortItem& a, const IsoSortItem& b)
{
    if (b.tMin >= a.tMax || a.tMin >= b.tMax)
        return false;
    if (b.sMin >= a.sMax)
        return false;
    if (a.sMin >= b.sMax)
        return true;
    if (a.min[0] >= b.max[0])
        return true;
    if (a.min[1] >= b.max[1])
        return true;
    if (b.min[0] >= a.max[0])
        return false;
    if (b.min[1] >= a.max[1])
        return false;
    if (a.min[2] >= b.max[2])
        return true;
    if (b.min[2] >= a.max[2])
        return false;
    return a.sMax > b.sMax;
}

void SortRecordsByPriority(std::vector<SortRecord>& records, bool ascending)
{
    if (ascending)
        std::sort(records.begin(), records.end(),
                  [](const SortRecord& a, const SortRecord& b) { return a.priority < b.priority; });
    else
        std::sort(records.begin(), records.end(),
                  [](const SortRecord& a, const SortRecord& b) { return a.priority > b.priority; });
}

void IsoSorter::BuildItems(const std::vector<SortRecord>& records, const Matrix4x4& sortMatrix, bool shrink)
{
    items_.resize(records.size());
    for (uint32_t i = 0; i < records.size(); ++i) {
        AxisAlignedBox box = records[i].bounds;
        box.TransformMatrix(sortMatrix);
        if (shrink)
            box.InsetByEpsilon();
        items_[i].Build(box, i);
    }
}

void IsoSorter::SortIso(std::vector<SortRecord>& records, const Matrix4x4& sortMatrix, std::string* report,
                        uint32_t memberCount)
{
    if (records.empty())
        return;
    BuildItems(records, sortMatrix, true);
    uint32_t overlaps = 0;
    if (report)
        ReportOverlaps(records, *report, overlaps);
    SeparateAlongAxes();
    uint32_t errors = report ? ReportOrderErrors(records, *report) : 0;
    TakeItemOrder(records, 0);
    if (report)
        Appendf(*report, "AllProps: %d, SortedProps: %d, Overlaps: %d, Errors: %d\n", int(memberCount),
                int(records.size()), int(overlaps), int(errors));
}

void IsoSorter::SortIsoSlow(std::vector<SortRecord>& records, const Matrix4x4& sortMatrix)
{
    BuildItems(records, sortMatrix, false);
    SortOverlappingPairwise(0, uint32_t(items_.size()));
    TakeItemOrder(records, 1);
}

// Each set is sorted along its axis and cut into runs; runs of two or more go
// on along the next axis with nothing tried, a set that stays whole goes on
// along the next axis untried on it, and a set all three axes failed on goes
// to the graph. Runs cover disjoint ranges, so the stack only decides which
// range is worked on first; it takes them in order.
void IsoSorter::SeparateAlongAxes()
{
    tasks_.clear();
    tasks_.push_back({0, uint32_t(items_.size()), 0, 0});
    while (!tasks_.empty()) {
        AxisTask task = tasks_.back();
        tasks_.pop_back();
        for (uint32_t i = task.begin; i < task.end; ++i)
            items_[i].rank = i;
        std::sort(items_.begin() + task.begin, items_.begin() + task.end, AxisOrder{task.axis});
        uint8_t next = uint8_t((task.axis + 1) % 3);
        if (CutRuns(task.begin, task.end, task.axis)) {
            uint8_t tried = uint8_t(task.tried | (1u << task.axis));
            if (tried & (1u << next))
                SortOverlappingPairwise(task.begin, task.end);
            else
                tasks_.push_back({task.begin, task.end, next, tried});
            continue;
        }
        for (size_t r = runStarts_.size(); r-- > 0;) {
            uint32_t runEnd = r + 1 < runStarts_.size() ? runStarts_[r + 1] : task.end;
            if (runEnd - runStarts_[r] >= 2)
                tasks_.push_back({runStarts_[r], runEnd, next, 0});
        }
    }
}

bool IsoSorter::CutRuns(uint32_t begin, uint32_t end, int axis)
{
    runStarts_.clear();
    uint32_t i = begin;
    while (i < end) {
        runStarts_.push_back(i);
        float first = items_[i].min[axis];
        float reach = items_[i].max[axis];
        for (++i; i < end; ++i) {
            float m = items_[i].min[axis];
            if (!(m == first || m < reach))
                break;
            reach = std::max(reach, items_[i].max[axis]);
        }
        if (runStarts_.size() == 1 && i == end)
            return true;
    }
    return false;
}

void IsoSorter::SortOverlappingPairwise(uint32_t begin, uint32_t end)
{
    AssignDepthOrder(begin, end);
    uint32_t count = end - begin;
    placed_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        placed_[numbers_[i] - 1] = items_[begin + i];
    std::copy(placed_.begin(), placed_.end(), items_.begin() + begin);
}

// Node i's list holds, in ascending order, every j that i is in front of.
// The walk numbers a node after everything on its list, entering list entries
// in order and testing each for a visit only when it comes up, as a recursive
// walk would; a cycle is cut at the first node met again.
void IsoSorter::AssignDepthOrder(uint32_t begin, uint32_t end)
{
    uint32_t count = end - begin;
    const IsoSortItem* items = items_.data() + begin;
    edgeStart_.resize(count + 1);
    edges_.clear();
    for (uint32_t i = 0; i < count; ++i) {
        edgeStart_[i] = uint32_t(edges_.size());
        for (uint32_t j = 0; j < count; ++j)
            if (j != i && inFrontOf(items[i], items[j]))
                edges_.push_back(j);
    }
    edgeStart_[count] = uint32_t(edges_.size());

    numbers_.assign(count, 0);
    uint32_t counter = 0;
    for (uint32_t root = 0; root < count; ++root) {
        if (numbers_[root] != 0)
            continue;
        numbers_[root] = kEntered;
        walk_.push_back({root, edgeStart_[root]});
        while (!walk_.empty()) {
            WalkFrame& frame = walk_.back();
            if (frame.nextEdge < edgeStart_[frame.node + 1]) {
                uint32_t behind = edges_[frame.nextEdge++];
                if (numbers_[behind] == 0) {
                    numbers_[behind] = kEntered;
                    walk_.push_back({behind, edgeStart_[behind]});
                }
                continue;
            }
            numbers_[frame.node] = ++counter;
            walk_.pop_back();
        }
    }
}

void IsoSorter::TakeItemOrder(std::vector<SortRecord>& records, int32_t firstPriority)
{
    sorted_.resize(records.size());
    for (uint32_t i = 0; i < items_.size(); ++i) {
        sorted_[i] = records[items_[i].record];
        sorted_[i].priority = firstPriority + int32_t(i);
    }
    records.swap(sorted_);
}

void IsoSorter::ReportOverlaps(const std::vector<SortRecord>& records, std::string& report, uint32_t& overlaps) const
{
    for (uint32_t i = 1; i < items_.size(); ++i) {
        for (uint32_t j = 0; j < i; ++j) {
            if (!BoxesMeet(items_[j], items_[i]))
                continue;
            const char* earlier = records[j].name;
            const char* later = records[i].name;
            Appendf(report, "%d) [%s] overlaps [%s]\n", 0, earlier, later);
            AppendBox(report, earlier, items_[j]);
            AppendBox(report, later, items_[i]);
            ++overlaps;
            break;
        }
    }
}

uint32_t IsoSorter::ReportOrderErrors(const std::vector<SortRecord>& records, std::string& report) const
{
    uint32_t errors = 0;
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const char* nameI = records[items_[i].record].name;
        for (uint32_t j = 0; j < i; ++j) {
            const char* nameJ = records[items_[j].record].name;
            bool iInFront = inFrontOf(items_[i], items_[j]);
            bool jInFront = inFrontOf(items_[j], items_[i]);
            if (nameI[0] == '!' && nameJ[0] == '!')
                Appendf(report, "inFrontOf( %s, %s ) == %d, inFrontOf( %s, %s ) == %d\n", nameI, nameJ, int(iInFront),
                        nameJ, nameI, int(jInFront));
            if (!jInFront)
                continue;
            if (errors < kErrorsWritten) {
                if (iInFront)
                    Appendf(report, "[%s] and [%s] are both in front?!\n", nameI, nameJ);
                else
                    Appendf(report, "[%s] (%d) should be in FRONT of [%s] (%d)\n", nameJ, int(j), nameI, int(i));
            }
            ++errors;
        }
    }
    return errors;
}
