#pragma once
// Per-context home of every singleton and class holder. Each type owns one
// slot index, the same in every registry of the process, fixed the first time
// any accessor of that type runs. The registry holds one strong reference on
// each stored object and drops them from the highest index down when its
// context ends, after running the teardown hooks.

#include <cstdint>

#include "core/CountedObject.h"
#include "util/DynArray.h"

struct GlobalsSlot {
    CountedObject* counted;  // the part through which the registry holds it
    void* object;            // the object as its own class; null when empty
};

class GlobalsRegistry;

// A node of the registry's teardown list; Finalize runs before any slot is
// released, so every singleton still exists while it runs. Close runs after
// every hook's Finalize, still before any slot is released: the script
// runtime ends Lua there, so that no finalizer meets a released singleton.
class RegistryTeardownHook {
public:
    RegistryTeardownHook();
    virtual ~RegistryTeardownHook();
    virtual void Finalize() {}
    virtual void Close() {}

private:
    friend class GlobalsRegistry;
    RegistryTeardownHook* next_ = nullptr;
    GlobalsRegistry* registry_ = nullptr;
};

// Base of registry singletons that have no script class.
template <class T>
class RegistrySingleton : public virtual CountedObject {
};

class GlobalsRegistry {
public:
    // A new empty registry, entered in the set of live registries and made current.
    static GlobalsRegistry* Create();
    // Destroys every registry still alive; clears the current registry.
    static void FinalizeAll();
    // Erases a registry from the live set (its owner destroys it).
    static void Unregister(GlobalsRegistry* registry);
    static bool IsLive(GlobalsRegistry* registry);

    static GlobalsRegistry* Current() { return current_; }
    static void SetCurrent(GlobalsRegistry* registry) { current_ = registry; }

    ~GlobalsRegistry();
    GlobalsRegistry(const GlobalsRegistry&) = delete;
    GlobalsRegistry& operator=(const GlobalsRegistry&) = delete;

    template <class T>
    static uint32_t IndexOf()
    {
        static const uint32_t index = nextGlobalIndex_++;
        return index;
    }

    template <class T>
    static bool Has(GlobalsRegistry* registry)
    {
        uint32_t i = IndexOf<T>();
        return i < registry->slots_.Count() && registry->slots_[i].object != nullptr;
    }

    template <class T>
    static T* Get(GlobalsRegistry* registry)
    {
        uint32_t i = IndexOf<T>();
        if (i >= registry->slots_.Count())
            return nullptr;
        return static_cast<T*>(registry->slots_[i].object);
    }

    // Null for an empty slot while the registry is being destroyed: a slot
    // made then would never be released.
    template <class T>
    static T* GetOrCreate(GlobalsRegistry* registry)
    {
        uint32_t i = IndexOf<T>();  // before construction: see the header comment
        if (Has<T>(registry))
            return static_cast<T*>(registry->slots_[i].object);
        if (registry->tearingDown_)
            return nullptr;
        T* object = new T();
        CountedObject* counted = static_cast<CountedObject*>(object);
        counted->AddStrongRef();
        registry->Store(i, counted, object);
        return object;
    }

    uint32_t SlotCount() const { return slots_.Count(); }
    const GlobalsSlot& Slot(uint32_t i) const { return slots_[i]; }
    RegistryTeardownHook* FirstHook() const { return hooks_; }
    bool TearingDown() const { return tearingDown_; }

    static uint32_t NextGlobalIndex() { return nextGlobalIndex_; }

private:
    friend class RegistryTeardownHook;
    GlobalsRegistry() = default;
    void Store(uint32_t index, CountedObject* counted, void* object);

    DynArray<GlobalsSlot> slots_;
    RegistryTeardownHook* hooks_ = nullptr;
    bool tearingDown_ = false;

    static inline uint32_t nextGlobalIndex_ = 0;
    static inline GlobalsRegistry* current_ = nullptr;
};

// Shorthands on the current registry, the one engine code always uses.
template <class T>
T* Registry() { return GlobalsRegistry::Get<T>(GlobalsRegistry::Current()); }
template <class T>
bool RegistryHas() { return GlobalsRegistry::Current() && GlobalsRegistry::Has<T>(GlobalsRegistry::Current()); }
template <class T>
T* RegistryGetOrCreate() { return GlobalsRegistry::GetOrCreate<T>(GlobalsRegistry::Current()); }
