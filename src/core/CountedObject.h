#pragma once
// Reference counting for engine objects. The count block is made lazily on
// the first strong hold or weak reference; it counts strong holds plus weak
// holders and may outlive its object (its owner is then null).

#include <cstdint>

#include "core/RTTIBase.h"

class CountedObject;

struct RefCountBlock {
    uint32_t holders = 0;  // strong holds plus weak holders
    uint32_t strong = 0;
    CountedObject* owner = nullptr;
};

class CountedObject : public RTTIBase {
public:
    CountedObject() = default;
    ~CountedObject() override;

    void AddStrongRef();
    void DropStrongRef();
    RefCountBlock* GetRefCountBlock();
    RefCountBlock* PeekRefCountBlock() const { return block_; }
    uint32_t StrongCount() const { return block_ ? block_->strong : 0; }

    // Called after the strong count changed. The base deletes the object when
    // the last strong hold goes.
    virtual void Released(uint32_t strongCount);
    virtual void Retained(uint32_t strongCount) {}

private:
    friend struct RefCountBlockAccess;
    void DetachBlock() { block_ = nullptr; }
    RefCountBlock* block_ = nullptr;
};

// Frees a block once its last holder let go, unlinking it from a live owner.
void ReleaseRefCountHolder(RefCountBlock* block);

// A reference that does not keep its object alive; Get answers null once the
// object is destroyed.
class WeakObjectRef {
public:
    WeakObjectRef() = default;
    explicit WeakObjectRef(CountedObject* object) { Set(object); }
    ~WeakObjectRef() { Reset(); }
    WeakObjectRef(const WeakObjectRef& other) { Set(other.Get()); }
    WeakObjectRef& operator=(const WeakObjectRef& other)
    {
        Set(other.Get());
        return *this;
    }

    void Set(CountedObject* object);
    CountedObject* Get() const;
    bool IsValid() const { return Get() != nullptr; }
    void Reset();

    // The referenced object as T (through its type record), or null.
    template <class T>
    T* GetAs() const
    {
        CountedObject* object = Get();
        return object ? object->CastTo<T>() : nullptr;
    }

private:
    mutable CountedObject* object_ = nullptr;
    mutable RefCountBlock* block_ = nullptr;
};

// A strong hold on a counted object for native owners; moves, never copies
// implicitly the count away.
template <class T>
class StrongRef {
public:
    StrongRef() = default;
    explicit StrongRef(T* object) { Reset(object); }
    StrongRef(const StrongRef& other) { Reset(other.object_); }
    StrongRef(StrongRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    StrongRef& operator=(const StrongRef& other)
    {
        Reset(other.object_);
        return *this;
    }
    StrongRef& operator=(StrongRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    ~StrongRef() { Reset(); }

    void Reset(T* object = nullptr)
    {
        if (object == object_)
            return;
        if (object)
            static_cast<CountedObject*>(object)->AddStrongRef();
        T* old = object_;
        object_ = object;
        if (old)
            static_cast<CountedObject*>(old)->DropStrongRef();
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};
