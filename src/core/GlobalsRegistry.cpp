/*
 * Tracks the process's live registries in a lazily created set. Teardown hooks link themselves at
 * the head of the current registry's list when constructed and unlink only while that registry is
 * live. Destruction runs every hook's Finalize, then every Close, detaches the hooks, and drops
 * slot references from the highest index down. Store grows the slot array in steps of 32.
 */
#include "core/GlobalsRegistry.h"

#include <set>

namespace {
std::set<GlobalsRegistry*>* liveRegistries = nullptr;
}

RegistryTeardownHook::RegistryTeardownHook()
    : registry_(GlobalsRegistry::Current())
{
    if (registry_) {
        next_ = registry_->hooks_;
        registry_->hooks_ = this;
    }
}

RegistryTeardownHook::~RegistryTeardownHook()
{
    // A registry that was destroyed or unregistered may be gone, so its list is not touched.
    if (!registry_ || !GlobalsRegistry::IsLive(registry_))
        return;
    for (RegistryTeardownHook** link = &registry_->hooks_; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

GlobalsRegistry* GlobalsRegistry::Create()
{
    if (!liveRegistries)
        liveRegistries = new std::set<GlobalsRegistry*>;
    auto* registry = new GlobalsRegistry;
    liveRegistries->insert(registry);
    current_ = registry;
    return registry;
}

bool GlobalsRegistry::IsLive(GlobalsRegistry* registry)
{
    return liveRegistries && liveRegistries->count(registry) != 0;
}

void GlobalsRegistry::Unregister(GlobalsRegistry* registry)
{
    if (liveRegistries)
        liveRegistries->erase(registry);
}

void GlobalsRegistry::FinalizeAll()
{
    if (liveRegistries) {
        // Each is destroyed as the current registry, so that its hooks and
        // objects reach its own singletons.
        while (!liveRegistries->empty()) {
            GlobalsRegistry* registry = *liveRegistries->begin();
            // Erased before deletion, so IsLive is false for it during its own destruction.
            liveRegistries->erase(liveRegistries->begin());
            current_ = registry;
            delete registry;
        }
        delete liveRegistries;
        liveRegistries = nullptr;
    }
    current_ = nullptr;
}

GlobalsRegistry::~GlobalsRegistry()
{
    // From here on GetOrCreate refuses empty slots.
    tearingDown_ = true;
    for (RegistryTeardownHook* hook = hooks_; hook; hook = hook->next_)
        hook->Finalize();
    for (RegistryTeardownHook* hook = hooks_; hook; hook = hook->next_)
        hook->Close();
    for (RegistryTeardownHook* hook = hooks_; hook;) {
        RegistryTeardownHook* next = hook->next_;
        hook->registry_ = nullptr;  // the list is gone; destructors must not walk it
        hook->next_ = nullptr;
        hook = next;
    }
    hooks_ = nullptr;

    // Counts down without unsigned wrap. Each slot is emptied before its reference drops, so
    // destructors see it empty.
    for (uint32_t i = slots_.Count(); i-- > 0;) {
        CountedObject* counted = slots_[i].counted;
        slots_[i] = GlobalsSlot{nullptr, nullptr};
        if (counted && counted->PeekRefCountBlock())
            counted->DropStrongRef();
    }
    slots_.Clear();
}

void GlobalsRegistry::Store(uint32_t index, CountedObject* counted, void* object)
{
    // The smallest multiple of 32 strictly greater than index + 1.
    uint32_t needed = ((index + 1) / 32 + 1) * 32;
    uint32_t oldCount = slots_.Count();
    if (needed > oldCount) {
        slots_.Resize(needed);
        // The added slots are cleared explicitly, so Has reads them as empty.
        for (uint32_t i = oldCount; i < needed; ++i)
            slots_[i] = GlobalsSlot{nullptr, nullptr};
    }
    slots_[index] = GlobalsSlot{counted, object};
}
