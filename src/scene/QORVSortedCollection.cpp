/*
 * Implements a layer's prop membership, culling, ordering and drawing. Insertion holds the prop
 * through the owner and adds this collection to the prop's list. Removal only queues the prop, and
 * FlushPendingRemovals drops it. Sort, GatherPropsAtPoint and Clear flush first, and Draw flushes
 * last. Sort compares its inputs bytewise with the last ones and rebuilds only when they differ or
 * the collection is dirty. It gathers the visible props, then orders them by priority or through
 * IsoSorter on records copied out and back. Draw walks a strong-reference snapshot of the visible
 * list.
 */
#include "scene/QORVSortedCollection.h"

#include <algorithm>
#include <cstring>

#include "core/QORVProfiler.h"
#include "scene/DIVAProp.h"

namespace {

constexpr const char* kProfileSource = "src\\scene\\QORVSortedCollection.cpp";

template <class T>
void Erase(std::vector<T*>& list, const T* item)
{
    // Removes every copy of the item, not just the first.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool Lists(const std::vector<QORVSortedCollection*>& set, const QORVSortedCollection* collection)
{
    return std::find(set.begin(), set.end(), collection) != set.end();
}

using PropIterator = std::vector<DIVAProp*>::iterator;

void SortByPriority(PropIterator begin, PropIterator end, bool ascending)
{
    // std::sort is not stable, so props with equal priority come out in any order.
    if (ascending)
        std::sort(begin, end, [](const DIVAProp* a, const DIVAProp* b) { return a->Priority() < b->Priority(); });
    else
        std::sort(begin, end, [](const DIVAProp* a, const DIVAProp* b) { return a->Priority() > b->Priority(); });
}

}  // namespace

void QORVSortedCollection::GatherInputs::Fill(uint32_t sortMode, const ViewVolume& viewVolume,
                                             const Matrix4x4& matrix)
{
    // Zeroing the whole record first makes padding bytes equal, so the memcmp in Sort compares
    // only field values.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    std::memcpy(sortMatrix.m, matrix.m, sizeof sortMatrix.m);
    std::memcpy(&volume.bounds, &viewVolume.bounds, sizeof volume.bounds);
    std::memcpy(volume.corners, viewVolume.corners, sizeof volume.corners);
    std::memcpy(volume.planes, viewVolume.planes, sizeof volume.planes);
    volume.hasPlanes = viewVolume.hasPlanes;
    mode = sortMode;
}

QORVSortedCollection::QORVSortedCollection()
{
    Matrix4x4 identity;
    identity.MakeIdentity();
    ViewVolume volume;
    volume.InitFromMatrix(identity);
    // The first Sort called with SORT_NONE and identity inputs is skipped unless an insertion has
    // set dirty_.
    last_.Fill(SORT_NONE, volume, identity);
}

QORVSortedCollection::~QORVSortedCollection() { Clear(); }

// Membership ------------------------------------------------------------------------

void QORVSortedCollection::InsertProp(DIVALuaObject& owner, DIVAProp* prop)
{
    // A removed but not yet flushed prop is listed again and dropped from the queue. It is still a
    // member and still held, so it takes no second hold and no second entry.
    auto pending = std::find(pendingRemovals_.begin(), pendingRemovals_.end(), prop);
    if (pending != pendingRemovals_.end()) {
        prop->collections_.push_back(this);
        pendingRemovals_.erase(pending);
        return;
    }
    // Inserting a prop that already lists this collection does nothing.
    if (Lists(prop->collections_, this))
        return;
    // The latest inserter's owner is the one that flushes and Clear release through.
    owner_ = &owner;
    owner.HoldObject(prop);
    prop->collections_.push_back(this);
    // Example: with the counter at 0, the first prop without a priority gets 1 and the next gets
    // 2.
    if (!prop->HasPriority())
        prop->SetPriority(++priorityCounter_);
    // Forces the next Sort to rebuild even when its inputs are unchanged.
    dirty_ = true;
    members_.push_back(prop);
}

bool QORVSortedCollection::RemoveProp(DIVAProp* prop)
{
    auto listed = std::find(prop->collections_.begin(), prop->collections_.end(), this);
    if (listed == prop->collections_.end())
        return false;
    // Until the flush, the prop stays in members_ and visible_ and the owner still holds it.
    pendingRemovals_.push_back(prop);
    prop->collections_.erase(listed);
    return true;
}

// The release may destroy the prop: it leaves the lists first.
void QORVSortedCollection::FlushPendingRemovals()
{
    while (!pendingRemovals_.empty()) {
        DIVAProp* prop = pendingRemovals_.front();
        pendingRemovals_.erase(pendingRemovals_.begin());
        Erase(visible_, prop);
        Erase(members_, prop);
        owner_->ReleaseHeldObject(prop);
    }
}

void QORVSortedCollection::Clear()
{
    FlushPendingRemovals();
    std::vector<DIVAProp*> members;
    // Swapping the members out leaves members_ empty before any release runs. Each prop drops this
    // collection from its list and is then released.
    members.swap(members_);
    visible_.clear();
    for (DIVAProp* prop : members) {
        Erase(prop->collections_, this);
        owner_->ReleaseHeldObject(prop);
    }
}

// Culling and ordering ----------------------------------------------------------------

void QORVSortedCollection::Sort(uint32_t mode, const ViewVolume& volume, const Matrix4x4& sortMatrix)
{
    ProfileScope scope(Profiler(), "QORVSortedCollection::Sort", kProfileSource, __LINE__);
    FlushPendingRemovals();
    GatherInputs next;
    next.Fill(mode, volume, sortMatrix);
    // Equal inputs with nothing dirty keep the previous visible list and order.
    if (!dirty_ && std::memcmp(&next, &last_, sizeof last_) == 0)
        return;
    dirty_ = false;
    std::memcpy(static_cast<void*>(&last_), &next, sizeof last_);
    Gather(volume);
    OrderVisible(mode, sortMatrix);
}

void QORVSortedCollection::Gather(const ViewVolume& volume)
{
    ++gathers_;
    visible_.clear();
    for (DIVAProp* prop : members_) {
        // A prop is kept only if it passes the view test and is shown.
        if (prop->IsVisibleInView(volume) && prop->IsShown())
            visible_.push_back(prop);
    }
}

void QORVSortedCollection::OrderVisible(uint32_t mode, const Matrix4x4& sortMatrix)
{
    switch (mode) {
    case SORT_ISO_SLOW:
        // Unlike the iso modes, this mode has no empty check and sorts even an empty record set.
        TakeRecords();
        sorter_.SortIsoSlow(records_, sortMatrix);
        GiveRecords();
        break;
    case SORT_ISO:
    case SORT_ISO_DBG:
        if (visible_.empty())
            break;
        // The report is cleared only when this path runs, so an empty visible set leaves the
        // previous report in place.
        debugText_.clear();
        TakeRecords();
        sorter_.SortIso(records_, sortMatrix, mode == SORT_ISO_DBG ? &debugText_ : nullptr,
                        uint32_t(members_.size()));
        GiveRecords();
        break;
    case SORT_PRIORITY_ASCENDING:
    case SORT_PRIORITY_DESCENDING:
        SortByPriority(visible_.begin(), visible_.end(), mode == SORT_PRIORITY_ASCENDING);
        break;
    // SORT_NONE keeps the gather order, which is member order.
    default: break;
    }
}

void QORVSortedCollection::TakeRecords()
{
    // Records follow the visible order, and item points back at the prop.
    records_.resize(visible_.size());
    for (size_t i = 0; i < visible_.size(); ++i) {
        SortRecord& record = records_[i];
        record.bounds = visible_[i]->GetWorldBounds();
        record.priority = visible_[i]->Priority();
        record.name = visible_[i]->DebugName();
        record.item = visible_[i];
    }
}

void QORVSortedCollection::GiveRecords()
{
    for (size_t i = 0; i < records_.size(); ++i) {
        // The sorter has reordered the records, so visible_ takes their order, and each prop
        // stores its new priority.
        visible_[i] = static_cast<DIVAProp*>(records_[i].item);
        visible_[i]->StoreSortPriority(records_[i].priority);
    }
}

// Drawing ---------------------------------------------------------------------------

void QORVSortedCollection::Snapshot(const std::vector<DIVAProp*>& props,
                                    std::vector<StrongRef<DIVAProp>>& out) const
{
    out.clear();
    out.reserve(props.size());
    for (DIVAProp* prop : props)
        out.emplace_back(prop);
}

// The snapshot is taken out of its member for the walk, so that a draw
// reached again from inside a prop's draw walks a list of its own.
void QORVSortedCollection::Draw()
{
    ProfileScope scope(Profiler(), "QORVSortedCollection::Draw", kProfileSource, __LINE__);
    // Taking the buffer out reuses its capacity, and a nested Draw finds drawSnapshot_ empty and
    // builds its own.
    std::vector<StrongRef<DIVAProp>> snapshot = std::move(drawSnapshot_);
    Snapshot(visible_, snapshot);
    for (const StrongRef<DIVAProp>& prop : snapshot)
        prop->Draw(-1);
    snapshot.clear();
    // Clearing drops the holds before the buffer goes back. The flush then handles removals made
    // during the draw.
    drawSnapshot_ = std::move(snapshot);
    FlushPendingRemovals();
}

void QORVSortedCollection::DrawDebug()
{
    ProfileScope scope(Profiler(), "QORVSortedCollection::DrawDebug", kProfileSource, __LINE__);
    std::vector<StrongRef<DIVAProp>> snapshot = std::move(drawSnapshot_);
    Snapshot(visible_, snapshot);
    for (const StrongRef<DIVAProp>& prop : snapshot)
        prop->DrawDebug(-1);
    snapshot.clear();
    // Unlike Draw, this leaves pending removals queued.
    drawSnapshot_ = std::move(snapshot);
}

void QORVSortedCollection::GatherPropsAtPoint(float x, float y, float z, uint32_t mode, std::vector<DIVAProp*>& out)
{
    FlushPendingRemovals();
    switch (mode) {
    case SORT_ISO_SLOW:
    case SORT_ISO:
    case SORT_ISO_DBG:
        // The iso modes search only visible props, in draw order, and still skip unshown ones.
        for (DIVAProp* prop : visible_) {
            if (prop->Inside(x, y, z, 0.0f) && prop->IsShown())
                out.push_back(prop);
        }
        break;
    case SORT_PRIORITY_ASCENDING:
    case SORT_PRIORITY_DESCENDING: {
        // The priority modes search every member, culled and unshown ones included. Only the newly
        // appended part of out is sorted, and earlier entries stay as they were.
        const size_t first = out.size();
        for (DIVAProp* prop : members_) {
            if (prop->Inside(x, y, z, 0.0f))
                out.push_back(prop);
        }
        SortByPriority(out.begin() + ptrdiff_t(first), out.end(), mode == SORT_PRIORITY_ASCENDING);
        break;
    }
    default: break;
    }
}
