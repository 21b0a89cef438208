/*
 * Implements the shared count block behind CountedObject, WeakObjectRef and StrongRef. A strong
 * hold raises both strong and holders, while a weak reference raises only holders. The block is
 * freed when holders reaches zero, and whichever side goes first unlinks the other: the object's
 * destructor nulls the block's owner, and freeing the block while its owner lives nulls that
 * owner's block_.
 */
#include "core/CountedObject.h"

// Lets the free function reach the private DetachBlock through the class's friend declaration.
struct RefCountBlockAccess {
    static void Detach(CountedObject* owner) { owner->DetachBlock(); }
};

CountedObject::~CountedObject()
{
    if (block_)
        block_->owner = nullptr;
}

RefCountBlock* CountedObject::GetRefCountBlock()
{
    if (!block_) {
        block_ = new RefCountBlock;
        block_->owner = this;
    }
    return block_;
}

void CountedObject::AddStrongRef()
{
    RefCountBlock* block = GetRefCountBlock();
    ++block->strong;
    ++block->holders;
    if (block->owner)
        block->owner->Retained(block->strong);
}

void CountedObject::DropStrongRef()
{
    RefCountBlock* block = block_;
    if (!block)
        return;
    if (block->strong > 0)
        --block->strong;
    if (block->owner)
        block->owner->Released(block->strong);  // may destroy this object
    // Uses the block held in a local because Released may have deleted the object. This hold's
    // count in holders keeps the block alive until this point.
    ReleaseRefCountHolder(block);
}

void CountedObject::Released(uint32_t strongCount)
{
    if (strongCount == 0)
        delete this;
}

void ReleaseRefCountHolder(RefCountBlock* block)
{
    if (block->holders > 0)
        --block->holders;
    if (block->holders == 0) {
        if (block->owner)
            RefCountBlockAccess::Detach(block->owner);
        delete block;
    }
}

void WeakObjectRef::Set(CountedObject* object)
{
    // Skips re-setting the same object only while it is still alive; a dead target falls through
    // to Reset.
    if (object == object_ && (object == nullptr || (block_ && block_->owner)))
        return;
    Reset();
    if (object) {
        object_ = object;
        block_ = object->GetRefCountBlock();
        ++block_->holders;
    }
}

CountedObject* WeakObjectRef::Get() const
{
    if (block_ && block_->owner)
        return object_;
    // Drops a dead target's holder as soon as it is seen, so the block can be freed once every
    // other holder lets go.
    const_cast<WeakObjectRef*>(this)->Reset();
    return nullptr;
}

void WeakObjectRef::Reset()
{
    if (block_)
        ReleaseRefCountHolder(block_);
    object_ = nullptr;
    block_ = nullptr;
}
