// The path finder's open list and its set of known nodes.

#include <algorithm>
#include <bit>
#include <cmath>

#include "scene/DIVAPathFinder.h"

namespace {

// No score maps to it: it would be a NaN's key.
constexpr uint64_t kEmptyPlace = ~uint64_t(0);
constexpr size_t kFirstTableSize = 64;

// The score's bits mapped so that unsigned order is float order; -0 and 0 are
// one score. Not for NaN.
uint32_t ScoreKey(float score)
{
    const uint32_t bits = std::bit_cast<uint32_t>(score == 0.0f ? 0.0f : score);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// A 4-ary min-heap of words: shallower than a binary one, and its four
// children share a cache line.
void HeapPush(std::vector<uint64_t>& heap, uint64_t value)
{
    size_t i = heap.size();
    heap.push_back(value);
    while (i > 0) {
        const size_t parent = (i - 1) / 4;
        if (heap[parent] <= value)
            break;
        heap[i] = heap[parent];
        i = parent;
    }
    heap[i] = value;
}

void HeapPop(std::vector<uint64_t>& heap)
{
    const uint64_t value = heap.back();
    heap.pop_back();
    const size_t n = heap.size();
    if (n == 0)
        return;
    size_t i = 0;
    for (;;) {
        const size_t first = 4 * i + 1;
        if (first >= n)
            break;
        size_t best = first;
        const size_t end = std::min(first + 4, n);
        for (size_t c = first + 1; c < end; ++c)
            best = heap[c] < heap[best] ? c : best;
        if (value <= heap[best])
            break;
        heap[i] = heap[best];
        i = best;
    }
    heap[i] = value;
}

uint32_t KeyOf(uint64_t entry) { return uint32_t(entry >> 32); }
uint32_t BucketOfEntry(uint64_t entry) { return uint32_t(entry); }
uint64_t Entry(uint32_t key, uint32_t bucket) { return uint64_t(key) << 32 | bucket; }

}  // namespace

void PathOpenList::Clear()
{
    below_.clear();
    above_.clear();
    buckets_.clear();
    freeBuckets_.clear();
    scores_.clear();
    table_.clear();
    tableCount_ = 0;
    tableBits_ = 0;
    low_ = high_ = 0;
    count_ = nanCount_ = 0;
    headIsLow_ = true;
}

// Fibonacci hashing: the top bits of the product mix every bit of the key,
// and scores that are small integers differ only in their high bits.
size_t PathOpenList::Home(uint32_t key) const
{
    return size_t((uint64_t(key) * 0x9E3779B97F4A7C15u) >> (64 - tableBits_));
}

size_t PathOpenList::TablePlace(uint32_t key) const
{
    const size_t mask = table_.size() - 1;
    size_t place = Home(key);
    while (table_[place] != kEmptyPlace && KeyOf(table_[place]) != key)
        place = (place + 1) & mask;
    return place;
}

void PathOpenList::GrowTable()
{
    std::vector<uint64_t> old(std::max(kFirstTableSize, table_.size() * 2), kEmptyPlace);
    old.swap(table_);
    tableBits_ = uint32_t(std::countr_zero(table_.size()));
    for (uint64_t entry : old) {
        if (entry != kEmptyPlace)
            table_[TablePlace(KeyOf(entry))] = entry;
    }
}

uint32_t PathOpenList::BucketOf(uint32_t key)
{
    if ((tableCount_ + 1) * 2 > table_.size())
        GrowTable();
    const size_t place = TablePlace(key);
    if (table_[place] != kEmptyPlace)
        return BucketOfEntry(table_[place]);
    uint32_t bucket;
    if (freeBuckets_.empty()) {
        bucket = uint32_t(buckets_.size());
        buckets_.push_back({-1, -1});
    } else {
        bucket = freeBuckets_.back();
        freeBuckets_.pop_back();
        buckets_[bucket] = {-1, -1};
    }
    table_[place] = Entry(key, bucket);
    ++tableCount_;
    HeapPush(scores_, Entry(key, bucket));
    return bucket;
}

// Removes the heap's top bucket and its key, keeping every other key
// reachable from its home place (backward-shift deletion).
void PathOpenList::DropLowestBucket()
{
    const uint64_t top = scores_.front();
    HeapPop(scores_);
    freeBuckets_.push_back(BucketOfEntry(top));
    const size_t mask = table_.size() - 1;
    size_t hole = TablePlace(KeyOf(top));
    table_[hole] = kEmptyPlace;
    --tableCount_;
    for (size_t place = (hole + 1) & mask; table_[place] != kEmptyPlace; place = (place + 1) & mask) {
        const size_t home = Home(KeyOf(table_[place]));
        // The entry may fill the hole when its home does not lie after the
        // hole on its way round to the entry.
        if (((place - home) & mask) >= ((place - hole) & mask)) {
            table_[hole] = table_[place];
            table_[place] = kEmptyPlace;
            hole = place;
        }
    }
}

void PathOpenList::PushHead(uint32_t state)
{
    int32_t slot;
    if (headIsLow_) {
        below_.push_back(state);
        slot = -int32_t(below_.size());
        low_ = slot;
    } else {
        above_.push_back(state);
        slot = int32_t(above_.size()) - 1;
        high_ = slot;
    }
    if (count_ == 0)
        low_ = high_ = slot;
    PathState& s = states_[state];
    s.slot = slot;
    s.open = true;
    s.prev = s.next = -1;
    ++count_;
    if (std::isnan(s.score)) {
        ++nanCount_;
        return;
    }
    Bucket& bucket = buckets_[BucketOf(ScoreKey(s.score))];
    if (bucket.first < 0) {
        bucket.first = bucket.last = int32_t(state);
    } else if (headIsLow_) {
        s.next = bucket.first;
        states_[uint32_t(bucket.first)].prev = int32_t(state);
        bucket.first = int32_t(state);
    } else {
        s.prev = bucket.last;
        states_[uint32_t(bucket.last)].next = int32_t(state);
        bucket.last = int32_t(state);
    }
}

// The slots between the bounds are walked once: they only ever move inwards
// past states that left, or outwards to a new state.
uint32_t PathOpenList::HeadState()
{
    if (headIsLow_) {
        while (!states_[SlotState(low_)].open)
            ++low_;
        return SlotState(low_);
    }
    while (!states_[SlotState(high_)].open)
        --high_;
    return SlotState(high_);
}

void PathOpenList::Take(uint32_t state)
{
    states_[state].open = false;
    --count_;
    headIsLow_ = !headIsLow_;
}

void PathOpenList::Unlink(uint32_t state, uint32_t bucket)
{
    PathState& s = states_[state];
    Bucket& b = buckets_[bucket];
    if (s.prev >= 0)
        states_[uint32_t(s.prev)].next = s.next;
    else
        b.first = s.next;
    if (s.next >= 0)
        states_[uint32_t(s.next)].prev = s.prev;
    else
        b.last = s.prev;
}

uint32_t PathOpenList::TakeBest()
{
    if (nanCount_ != 0) {
        const uint32_t head = HeadState();
        if (std::isnan(states_[head].score)) {
            --nanCount_;
            Take(head);
            return head;
        }
    }
    const uint32_t bucket = BucketOfEntry(scores_.front());
    const uint32_t state = uint32_t(headIsLow_ ? buckets_[bucket].first : buckets_[bucket].last);
    Unlink(state, bucket);
    if (buckets_[bucket].first < 0)
        DropLowestBucket();
    Take(state);
    return state;
}

std::vector<uint32_t> PathOpenList::FromHead() const
{
    std::vector<uint32_t> order;
    if (count_ == 0)
        return order;
    for (int32_t slot = low_; slot <= high_; ++slot) {
        if (states_[SlotState(slot)].open)
            order.push_back(SlotState(slot));
    }
    if (!headIsLow_)
        std::reverse(order.begin(), order.end());
    return order;
}

void KnownNodes::InsertSlow(uint32_t id)
{
    if (id >= kDenseIds) {
        sparse_.insert(id);
        return;
    }
    const size_t word = id >> 6;
    if (word >= bits_.size())
        bits_.resize(std::max(word + 1, bits_.size() * 2));
    bits_[word] |= uint64_t(1) << (id & 63);
}

void KnownNodes::Clear(const std::vector<PathState>& states)
{
    for (const PathState& state : states) {
        if (state.nodeId < kDenseIds)
            bits_[state.nodeId >> 6] = 0;
    }
    sparse_.clear();
}
