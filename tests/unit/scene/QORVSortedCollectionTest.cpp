#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scene/QORVSortedCollection.h"

namespace {

struct Box {
    const char* name;
    float x0, x1, y0, y1, z0, z1;
};

Matrix4x4 Identity()
{
    Matrix4x4 m;
    m.MakeIdentity();
    return m;
}

SortRecord RecordOf(const Box& box)
{
    SortRecord record;
    record.bounds.min = Vec3{box.x0, box.y0, box.z0};
    record.bounds.max = Vec3{box.x1, box.y1, box.z1};
    record.name = box.name;
    return record;
}

std::vector<SortRecord> RecordsOf(const std::vector<Box>& boxes)
{
    std::vector<SortRecord> records;
    for (const Box& box : boxes)
        records.push_back(RecordOf(box));
    return records;
}

std::string NamesOf(const std::vector<SortRecord>& records)
{
    std::string names;
    for (const SortRecord& record : records)
        names += record.name;
    return names;
}

IsoSortItem ItemOf(const Box& box)
{
    IsoSortItem item;
    item.Build(RecordOf(box).bounds, 0);
    return item;
}

// Runs the work on a thread whose stack is far smaller than the default.
void RunOnStackOf(size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto entry = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(IsoSort, InFrontOfDecidesByTheFirstStepThatApplies)
{
    const struct {
        Box a, b;
        bool aInFront;
        const char* step;
    } rows[] = {
        {{"a", 0, 1, 5, 6, 0, 9}, {"b", 5, 6, 0, 1, 0, 9}, false, "apart along y - x"},
        {{"a", 0, 1, 0, 1, 0, 9}, {"b", 1, 2, 1, 2, 0, 1}, false, "b wholly beyond on x + y"},
        {{"a", 1, 2, 1, 2, 0, 1}, {"b", 0, 1, 0, 1, 0, 9}, true, "a wholly beyond on x + y"},
        {{"a", 2, 3, 0, 2, 0, 1}, {"b", 0, 2, 1, 3, 0, 1}, true, "a beyond on x"},
        {{"a", 0, 2, 2, 3, 0, 1}, {"b", 1, 3, 0, 2, 0, 1}, true, "a beyond on y"},
        {{"a", 0, 2, 1, 3, 0, 1}, {"b", 2, 3, 0, 2, 0, 1}, false, "b beyond on x"},
        {{"a", 1, 3, 0, 2, 0, 1}, {"b", 0, 2, 2, 3, 0, 1}, false, "b beyond on y"},
        {{"a", 0, 2, 0, 2, 1, 2}, {"b", 1, 3, 1, 3, 0, 1}, true, "a above"},
        {{"a", 1, 3, 1, 3, 0, 1}, {"b", 0, 2, 0, 2, 1, 2}, false, "b above"},
        {{"a", 0, 3, 0, 3, 0, 1}, {"b", 1, 2, 1, 2, 0, 1}, true, "larger x + y reach"},
        {{"a", 1, 2, 1, 2, 0, 1}, {"b", 0, 3, 0, 3, 0, 1}, false, "smaller x + y reach"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(inFrontOf(ItemOf(row.a), ItemOf(row.b)), row.aInFront) << row.step;
}

// A floor slab F, a crate C resting on it and a pillar P on its far edge: no
// axis splits them, so the order comes from the graph.
TEST(IsoSort, ThreeBoxesTakeTheSameOrderWhateverTheirInsertionOrder)
{
    std::vector<Box> boxes = {
        {"F", 0, 4, 0, 4, 0, 0.5f},
        {"C", 1, 2, 1, 2, 0.5f, 1.5f},
        {"P", 3, 4, 0, 1, 0, 3},
    };
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.name[0] < b.name[0]; });
    IsoSorter sorter;
    do {
        std::vector<SortRecord> records = RecordsOf(boxes);
        sorter.SortIso(records, Identity());
        std::string inserted;
        for (const Box& box : boxes)
            inserted += box.name;
        EXPECT_EQ(NamesOf(records), "PFC") << "inserted " << inserted;
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].priority, int32_t(i)) << "inserted " << inserted;
    } while (std::next_permutation(boxes.begin(), boxes.end(),
                                   [](const Box& a, const Box& b) { return a.name[0] < b.name[0]; }));
}

// Boxes that touch on x are apart once shrunk; the sort matrix applies first.
TEST(IsoSort, AxisRunsSplitTouchingBoxesAfterTheSortMatrix)
{
    std::vector<SortRecord> records = RecordsOf({{"b", 1, 2, 0, 1, 0, 1}, {"a", 0, 1, 0, 1, 0, 1}});
    IsoSorter sorter;
    std::string report;
    sorter.SortIso(records, Identity(), &report, 2);
    EXPECT_EQ(NamesOf(records), "ab");
    EXPECT_EQ(report, "AllProps: 2, SortedProps: 2, Overlaps: 0, Errors: 0\n");

    // Mirrored on x, b lies before a.
    Matrix4x4 mirror = Identity();
    mirror.m[0] = -1;
    sorter.SortIso(records, mirror);
    EXPECT_EQ(NamesOf(records), "ba");
}

// A in front of B, B of C and C of A, with no axis to split them. The walk
// starts at B (first along z, the last axis tried), reaches C, then A, and
// cuts the cycle at B.
TEST(IsoSort, CycleIsOrderedAndCountedAsAnError)
{
    const std::vector<Box> boxes = {
        {"A", 1, 2, 0, 2, 0, 1},
        {"B", 0, 1, 1, 2, 0, 3},
        {"C", 0, 2, 0, 1, 1, 2},
    };
    EXPECT_TRUE(inFrontOf(ItemOf(boxes[0]), ItemOf(boxes[1])));
    EXPECT_TRUE(inFrontOf(ItemOf(boxes[1]), ItemOf(boxes[2])));
    EXPECT_TRUE(inFrontOf(ItemOf(boxes[2]), ItemOf(boxes[0])));

    for (const auto& order : {std::vector<int>{0, 1, 2}, {2, 1, 0}, {1, 0, 2}}) {
        std::vector<SortRecord> records;
        for (int i : order)
            records.push_back(RecordOf(boxes[size_t(i)]));
        IsoSorter sorter;
        std::string report = "left from the last sort";
        sorter.SortIso(records, Identity(), &report, 5);
        EXPECT_EQ(NamesOf(records), "ACB");
        EXPECT_EQ(report, "left from the last sort"
                          "[A] (0) should be in FRONT of [B] (2)\n"
                          "AllProps: 5, SortedProps: 3, Overlaps: 0, Errors: 1\n");
    }
}

TEST(IsoSort, DebugReportWritesOverlapsAndMarkedPairs)
{
    std::vector<SortRecord> records = RecordsOf({{"!low", 0, 2, 0, 2, 0, 1}, {"!high", 1, 3, 1, 3, 0, 1}});
    IsoSorter sorter;
    std::string report;
    sorter.SortIso(records, Identity(), &report, 2);
    EXPECT_EQ(NamesOf(records), "!low!high");
    EXPECT_EQ(report,
              "0) [!low] overlaps [!high]\n"
              "\t!low: (0.00->1.999900, 0.00->2.00, 0.00->1.00)\n"
              "\t!high: (1.00->2.999900, 1.00->3.00, 0.00->1.00)\n"
              "inFrontOf( !high, !low ) == 1, inFrontOf( !low, !high ) == 0\n"
              "AllProps: 2, SortedProps: 2, Overlaps: 1, Errors: 0\n");
}

// Without an axis pass, c, unrelated to a and b, is numbered first; b, in
// front of a, after a.
TEST(IsoSort, SlowSortNumbersFromOneOverTheWholeGraph)
{
    std::vector<SortRecord> records =
        RecordsOf({{"c", 4, 5, 0, 1, 0, 1}, {"b", 1, 2, 0, 1, 0, 1}, {"a", 0, 1, 0, 1, 0, 1}});
    IsoSorter sorter;
    sorter.SortIsoSlow(records, Identity());
    EXPECT_EQ(NamesOf(records), "cab");
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].priority, int32_t(i + 1));
}

// A chain of 4,000 boxes, each overlapping its neighbours on x, which no axis
// splits and whose graph is one path 4,000 nodes deep; then 2,500 boxes of
// which each axis in turn splits off one, 2,500 levels deep. Either walk done
// by recursion needs more than the thread's 64 KiB.
TEST(IsoSort, LongChainsSortOnASmallStack)
{
    const int chain = 4000;
    std::vector<SortRecord> chained;
    for (int i = chain - 1; i >= 0; --i) {
        SortRecord record;
        record.bounds.min = Vec3{float(i), 0, -float(i)};
        record.bounds.max = Vec3{float(i + 2), 1, 1000};
        record.item = reinterpret_cast<void*>(intptr_t(i));
        chained.push_back(record);
    }
    const int peeled = 2500;
    std::vector<SortRecord> peel;
    for (int k = peeled - 1; k >= 0; --k) {
        float lo = float(k), far = float(peeled + 10);
        SortRecord record;
        record.bounds.min = Vec3{lo, lo, lo};
        record.bounds.max = Vec3{k % 3 == 0 ? lo + 0.5f : far, k % 3 == 1 ? lo + 0.5f : far, k % 3 == 2 ? lo + 0.5f : far};
        record.item = reinterpret_cast<void*>(intptr_t(k));
        peel.push_back(record);
    }

    RunOnStackOf(64 * 1024, [&] {
        IsoSorter sorter;
        sorter.SortIso(chained, Identity());
        sorter.SortIso(peel, Identity());
    });
    for (int i = 0; i < chain; ++i)
        ASSERT_EQ(chained[size_t(i)].item, reinterpret_cast<void*>(intptr_t(i))) << "chain position " << i;
    for (int k = 0; k < peeled; ++k)
        ASSERT_EQ(peel[size_t(k)].item, reinterpret_cast<void*>(intptr_t(k))) << "peel position " << k;
}

// Bounds that are not numbers order nowhere in particular, but every record
// comes back once and nothing reads outside the items.
TEST(IsoSort, NaNBoundsKeepEveryRecord)
{
    const float nan = std::nanf("");
    std::vector<SortRecord> records;
    for (int i = 0; i < 64; ++i) {
        SortRecord record;
        float v = i % 3 == 0 ? nan : float(i % 7);
        record.bounds.min = Vec3{v, float(i % 5), v};
        record.bounds.max = Vec3{v + 1, i % 2 ? nan : float(i % 5 + 2), 1};
        record.item = reinterpret_cast<void*>(intptr_t(i));
        records.push_back(record);
    }
    IsoSorter sorter;
    std::string report;
    sorter.SortIso(records, Identity(), &report, 64);
    std::vector<intptr_t> items;
    for (const SortRecord& record : records)
        items.push_back(reinterpret_cast<intptr_t>(record.item));
    std::sort(items.begin(), items.end());
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(items[size_t(i)], i);
}

TEST(PrioritySort, OrdersBySignedPriority)
{
    std::vector<SortRecord> records(4);
    const int32_t priorities[] = {3, INT32_MIN, -2, 7};
    const char* names[] = {"c", "a", "b", "d"};
    for (size_t i = 0; i < 4; ++i) {
        records[i].priority = priorities[i];
        records[i].name = names[i];
    }
    SortRecordsByPriority(records, true);
    EXPECT_EQ(NamesOf(records), "abcd");
    SortRecordsByPriority(records, false);
    EXPECT_EQ(NamesOf(records), "dcba");
}

}  // namespace
