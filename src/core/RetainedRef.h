#pragma once
// A member object that its owner holds for its Lua side
// (DIVALuaObject::HoldObject). Setting holds the new object before the old
// one is released, so setting the current object again, or an object that
// only the old one keeps alive, is safe. The member is released when the
// RetainedRef dies, before the owner's DIVALuaObject part does.

#include "core/DIVALuaObject.h"

template <class T>
class RetainedRef {
public:
    explicit RetainedRef(DIVALuaObject& owner) : owner_(owner) {}
    ~RetainedRef() { Set(nullptr); }

    RetainedRef(const RetainedRef&) = delete;
    RetainedRef& operator=(const RetainedRef&) = delete;

    T* Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    T* operator->() const { return object_; }

    // Nothing when `object` is the current one; null releases the member.
    void Set(T* object) { Set(object_, owner_, object); }

    // The same for a member kept as a plain pointer that `owner` holds.
    static void Set(T*& member, DIVALuaObject& owner, T* object)
    {
        if (object == member)
            return;
        owner.HoldObject(object);
        T* old = member;
        member = object;
        owner.ReleaseHeldObject(old);
    }

private:
    DIVALuaObject& owner_;
    T* object_ = nullptr;
};
