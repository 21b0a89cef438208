// The isometric orderings of QORVSortedCollection.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "scene/QORVSortedCollection.h"

namespace {

constexpr uint32_t kEntered = UINT32_MAX;  // reached by the walk, not yet numbered
constexpr int kErrorsWritten = 6;

// Sizes below which a set is sorted by insertion, and from which by radix.
constexpr uint32_t kInsertionBelow = 24;
constexpr uint32_t kRadixFrom = 512;

// Sort keys take NaN as an infinity and -0 as 0, so that a sort never meets
// an inconsistent comparison; numbers keep their order.
float KeyOf(float v)
{
    if (std::isnan(v))
        return std::numeric_limits<float>::infinity();
    return v == 0.0f ? 0.0f : v;
}

// The key's bits as an unsigned number in the order of the floats.
uint32_t OrderedBits(float key)
{
    uint32_t bits = std::bit_cast<uint32_t>(key);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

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
    TakeOrder(records, 0);
    if (report)
        Appendf(*report, "AllProps: %d, SortedProps: %d, Overlaps: %d, Errors: %d\n", int(memberCount),
                int(records.size()), int(overlaps), int(errors));
}

void IsoSorter::SortIsoSlow(std::vector<SortRecord>& records, const Matrix4x4& sortMatrix)
{
    BuildItems(records, sortMatrix, false);
    SortOverlappingPairwise(0, uint32_t(items_.size()));
    TakeOrder(records, 1);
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
        SortAlongAxis(task.begin, task.end, task.axis);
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

// Minimum ascending, equal minima by maximum descending, then the order the
// items had. Small sets are sorted in place by insertion; larger ones sort
// keys (by comparison with the old position, or by a radix sort of both
// bounds in one word), which the items then follow.
void IsoSorter::SortAlongAxis(uint32_t begin, uint32_t end, int axis)
{
    const uint32_t count = end - begin;
    IsoSortItem* items = items_.data() + begin;
    if (count < kInsertionBelow) {
        auto before = [axis](const IsoSortItem& a, const IsoSortItem& b) {
            float aMin = KeyOf(a.min[axis]), bMin = KeyOf(b.min[axis]);
            return aMin < bMin || (aMin == bMin && KeyOf(a.max[axis]) > KeyOf(b.max[axis]));
        };
        for (uint32_t i = 1; i < count; ++i) {
            if (!before(items[i], items[i - 1]))
                continue;
            IsoSortItem item = items[i];
            uint32_t j = i;
            for (; j > 0 && before(item, items[j - 1]); --j)
                items[j] = items[j - 1];
            items[j] = item;
        }
        return;
    }
    keys_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        keys_[i] = AxisKey{KeyOf(items[i].min[axis]), KeyOf(items[i].max[axis]), i};
    if (count < kRadixFrom) {
        std::sort(keys_.begin(), keys_.end(), [](const AxisKey& a, const AxisKey& b) {
            if (a.min != b.min)
                return a.min < b.min;
            if (a.max != b.max)
                return a.max > b.max;
            return a.rank < b.rank;
        });
    } else {
        RadixSortKeys();
    }
    spare_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        spare_[i] = items[keys_[i].rank];
    std::copy(spare_.begin(), spare_.end(), items);
}

// Least significant byte first; a byte that all keys share is skipped.
void IsoSorter::RadixSortKeys()
{
    const uint32_t count = uint32_t(keys_.size());
    words_.resize(count);
    wordsSpare_.resize(count);
    uint32_t histogram[8][256] = {};
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t word = uint64_t(OrderedBits(keys_[i].min)) << 32 | ~OrderedBits(keys_[i].max);
        words_[i] = RadixWord{word, keys_[i].rank};
        for (int b = 0; b < 8; ++b)
            ++histogram[b][(word >> (8 * b)) & 0xFF];
    }
    for (int b = 0; b < 8; ++b) {
        uint32_t* buckets = histogram[b];
        if (buckets[(words_[0].word >> (8 * b)) & 0xFF] == count)
            continue;
        uint32_t start = 0;
        for (int d = 0; d < 256; ++d) {
            uint32_t n = buckets[d];
            buckets[d] = start;
            start += n;
        }
        for (const RadixWord& entry : words_)
            wordsSpare_[buckets[(entry.word >> (8 * b)) & 0xFF]++] = entry;
        words_.swap(wordsSpare_);
    }
    for (uint32_t i = 0; i < count; ++i)
        keys_[i].rank = words_[i].rank;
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
            if (!(items_[i].min[axis] == first || items_[i].min[axis] < reach))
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
    const uint32_t count = end - begin;
    IsoSortItem* items = items_.data() + begin;
    AssignDepthOrder(items, count);
    spare_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        spare_[numbers_[i] - 1] = items[i];
    std::copy(spare_.begin(), spare_.end(), items);
}

// Node i's list holds, in ascending order, every j that i is in front of;
// each pair is looked at once, and both lists stay ascending because pairs
// come in order of their smaller index. The walk numbers a node after
// everything on its list, entering list entries in order and testing each for
// a visit only when it comes up, as a recursive walk would; a cycle is cut at
// the first node met again.
void IsoSorter::AssignDepthOrder(const IsoSortItem* items, uint32_t count)
{
    if (lists_.size() < count)
        lists_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        lists_[i].clear();
    for (uint32_t i = 0; i < count; ++i) {
        const IsoSortItem& a = items[i];
        for (uint32_t j = i + 1; j < count; ++j) {
            const IsoSortItem& b = items[j];
            if (b.tMin >= a.tMax || a.tMin >= b.tMax)
                continue;  // apart along y - x: neither is in front
            if (inFrontOf(a, b))
                lists_[i].push_back(j);
            if (inFrontOf(b, a))
                lists_[j].push_back(i);
        }
    }

    numbers_.assign(count, 0);
    uint32_t counter = 0;
    for (uint32_t root = 0; root < count; ++root) {
        if (numbers_[root] != 0)
            continue;
        numbers_[root] = kEntered;
        walk_.push_back({root, 0});
        while (!walk_.empty()) {
            WalkFrame& frame = walk_.back();
            const std::vector<uint32_t>& behind = lists_[frame.node];
            if (frame.nextEdge < behind.size()) {
                uint32_t next = behind[frame.nextEdge++];
                if (numbers_[next] == 0) {
                    numbers_[next] = kEntered;
                    walk_.push_back({next, 0});
                }
                continue;
            }
            numbers_[frame.node] = ++counter;
            walk_.pop_back();
        }
    }
}

void IsoSorter::TakeOrder(std::vector<SortRecord>& records, int32_t firstPriority)
{
    sorted_.resize(records.size());
    for (uint32_t i = 0; i < items_.size(); ++i) {
        sorted_[i] = records[items_[i].record];
        sorted_[i].priority = firstPriority + int32_t(i);
    }
    records.swap(sorted_);
}

// Runs before the separation, while the items are in record order.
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
