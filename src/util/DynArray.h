#pragma once
// The engine's fixed-size array: a count and one heap block of exactly that
// many elements, sized by its owner. No spare capacity, no push.
//
// Plain elements (trivial types) are left uninitialised by Init and by the
// growth of Resize; owners that need zeros write them. Class elements are
// default-constructed in index order and destroyed last to first.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <class T>
class DynArray {
public:
    DynArray() = default;
    ~DynArray() { Clear(); }

    DynArray(const DynArray&) = delete;
    DynArray& operator=(const DynArray&) = delete;

    DynArray(DynArray&& other) noexcept : count_(other.count_), storage_(other.storage_)
    {
        other.count_ = 0;
        other.storage_ = nullptr;
    }
    DynArray& operator=(DynArray&& other) noexcept
    {
        if (this != &other) {
            Clear();
            std::swap(count_, other.count_);
            std::swap(storage_, other.storage_);
        }
        return *this;
    }

    // Drops the contents, then allocates `count` elements (none for 0).
    // On allocation failure the exception propagates and the array stays empty.
    void Init(uint32_t count)
    {
        Clear();
        if (count == 0)
            return;
        storage_ = Alloc(count);
        count_ = count;
    }

    // Init for counts whose bytes fit in 32 bits; a larger count, or one that
    // cannot be had, leaves the array empty and answers false.
    bool InitWithin32Bits(uint32_t count)
    {
        Clear();
        if (uint64_t(count) * sizeof(T) > 0xFFFFFFFFu)
            return false;
        try {
            Init(count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Reallocates to `count` elements keeping the first min(old, count);
    // elements beyond the old count are uninitialised. Plain elements only.
    void Resize(uint32_t count)
    {
        static_assert(kPlain, "Resize keeps plain elements only");
        T* old = storage_;
        uint32_t oldCount = count_;
        storage_ = nullptr;
        count_ = 0;
        if (count != 0) {
            try {
                storage_ = Alloc(count);
            } catch (...) {
                ::operator delete(old);
                throw;
            }
            count_ = count;
            if (old != nullptr && oldCount != 0)
                std::memcpy(static_cast<void*>(storage_), old, sizeof(T) * std::min(oldCount, count));
        }
        ::operator delete(old);
    }

    void Clear()
    {
        if (count_ != 0 && storage_ != nullptr)
            Free(storage_);
        count_ = 0;
        storage_ = nullptr;
    }

    uint32_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    T* Data() { return storage_; }
    const T* Data() const { return storage_; }

    T& operator[](uint32_t i) { return storage_[i]; }
    const T& operator[](uint32_t i) const { return storage_[i]; }

    T* begin() { return storage_; }
    T* end() { return storage_ + count_; }
    const T* begin() const { return storage_; }
    const T* end() const { return storage_ + count_; }

private:
    static constexpr bool kPlain = std::is_trivial_v<T>;

    static T* Alloc(uint32_t count)
    {
        if constexpr (kPlain)
            return static_cast<T*>(::operator new(sizeof(T) * size_t(count)));
        else
            return new T[count];  // built in index order; destroyed last to first
    }

    static void Free(T* storage)
    {
        if constexpr (kPlain)
            ::operator delete(storage);
        else
            delete[] storage;
    }

    uint32_t count_ = 0;
    T* storage_ = nullptr;
};
