/*
 * Answers casts and derivation tests from a flat list of every base record with its byte offset.
 * The list is built once per class by walking the declared bases on the first object it is asked
 * about, and the last cast's target and offset are cached.
 */
#include "core/RTTIBase.h"

RTTIBase::RTTIBase()
    : typeRecord_(&TypeRecordOf<RTTIBase>()), castPointer_(this)
{
    typeRecord_->MarkDeclared();  // the root has no bases
}

void TypeRecord::DeclareBase(BaseLink* link)
{
    if (declaredCount_ < kMaxBases)
        declaredBases_[declaredCount_++] = link;
}

void TypeRecord::Flatten(void* p)
{
    if (flattenedDone_)
        return;
    CollectBases(this, p, 0);
    flattenedDone_ = true;
}

// Depth-first, in declaration order; a base reached twice (a virtual base
// through two paths) keeps its first offset.
void TypeRecord::CollectBases(TypeRecord* record, void* p, intptr_t offset)
{
    // The record itself is not listed; a cast to it is answered before any lookup.
    if (record != this) {
        for (uint32_t i = 0; i < flattenedCount_; ++i)
            if (flattened_[i] == record)
                return;
        if (flattenedCount_ == kMaxBases)
            return;
        flattened_[flattenedCount_] = record;
        offsets_[flattenedCount_] = offset;
        ++flattenedCount_;
    }
    for (uint32_t i = 0; i < record->declaredCount_; ++i) {
        BaseLink* link = record->declaredBases_[i];
        // Offsets add up along the path: with B at 8 in C and A at 4 in B, A lands at 12 in C.
        intptr_t d = link->GetOffset(p);
        CollectBases(link->BaseRecord(), static_cast<char*>(p) + d, offset + d);
    }
}

void* TypeRecord::CastPointer(TypeRecord* target, void* p)
{
    if (target == this)
        return p;
    // Repeated casts to one base hit the cache without scanning the list.
    if (target == lastTarget_ && p)
        return static_cast<char*>(p) + lastOffset_;
    Flatten(p);
    for (uint32_t i = 0; i < flattenedCount_; ++i) {
        if (flattened_[i] == target) {
            if (flattenedDone_) {
                lastTarget_ = target;
                lastOffset_ = offsets_[i];
            }
            return static_cast<char*>(p) + offsets_[i];
        }
    }
    return nullptr;
}

bool TypeRecord::DerivesFrom(TypeRecord* target, void* p)
{
    if (target == this)
        return true;
    Flatten(p);
    for (uint32_t i = 0; i < flattenedCount_; ++i)
        if (flattened_[i] == target)
            return true;
    return false;
}
