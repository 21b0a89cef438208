#pragma once
// A fixed-size table of child objects that an owner holds for its Lua side
// (DIVALuaObject::HoldObject): each entry is null or held by the owner, and
// every held entry is released when it is replaced, when the table is resized
// and when the table dies (before the owner's DIVALuaObject part does).

#include <cstdint>

#include "core/DIVALuaObject.h"
#include "core/RetainedRef.h"
#include "util/DynArray.h"

template <class T>
class HeldObjectArray {
public:
    explicit HeldObjectArray(DIVALuaObject& owner) : owner_(owner) {}
    ~HeldObjectArray() { Resize(0); }

    HeldObjectArray(const HeldObjectArray&) = delete;
    HeldObjectArray& operator=(const HeldObjectArray&) = delete;

    uint32_t Count() const { return items_.Count(); }
    // Null for an empty entry or an index out of range.
    T* Get(uint32_t index) const { return index < items_.Count() ? items_[index] : nullptr; }
    // The Count() entries in order, empty ones null.
    T* const* Data() const { return items_.Data(); }

    // Releases every entry, then gives the table `count` empty entries.
    void Resize(uint32_t count)
    {
        for (uint32_t i = 0; i < items_.Count(); ++i)
            Release(i);
        items_.Init(count);
        for (T*& item : items_)
            item = nullptr;
    }

    // Resize for counts whose bytes fit in 32 bits; a larger count, or one
    // that cannot be had, leaves the table empty and answers false.
    bool ResizeWithin32Bits(uint32_t count)
    {
        Resize(0);
        if (!items_.InitWithin32Bits(count))
            return false;
        for (T*& item : items_)
            item = nullptr;
        return true;
    }

    // Holds `object` (may be null) at `index`, releasing what was there;
    // false, holding nothing, when `index` is out of range.
    bool Hold(uint32_t index, T* object)
    {
        if (index >= items_.Count())
            return false;
        RetainedRef<T>::Set(items_[index], owner_, object);
        return true;
    }

    void Release(uint32_t index)
    {
        if (index >= items_.Count())
            return;
        T* item = items_[index];
        items_[index] = nullptr;
        owner_.ReleaseHeldObject(item);
    }

private:
    DIVALuaObject& owner_;
    DynArray<T*> items_;
};
