/*
 * Exercises GlobalsRegistry: type indices are fixed process-wide on the first IndexOf, slot
 * storage grows in blocks of 32, and teardown runs RegistryTeardownHook::Finalize before
 * destroying singletons from the highest index down, while an object with an extra strong
 * reference outlives its registry. Single<N> logs N into events when destroyed, and Hook logs
 * whether a singleton still exists when it runs. RegistryScope builds a registry and tears it down
 * the way a shut-down does.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/GlobalsRegistry.h"

namespace {

// A Single is only logged while this is set. Hook writes through it unconditionally, so it must be
// set whenever a Hook is finalized.
std::vector<int>* events;

template <int N>
struct Single : virtual CountedObject {
    static constexpr const char* kTypeName = "Single";
    Single() { DeclareTypeRecord<Single, RTTIBase>(this); }
    ~Single() override { if (events) events->push_back(N); }
};

struct Hook : RegistryTeardownHook, virtual CountedObject {
    static constexpr const char* kTypeName = "Hook";
    Hook() { DeclareTypeRecord<Hook, RTTIBase>(this); }
    // Logs -1 if Single<1> is still in the current registry, otherwise -2. This relies on teardown
    // making the registry current first, as RegistryScope does.
    void Finalize() override
    {
        // Every singleton still exists while hooks run.
        events->push_back(GlobalsRegistry::Has<Single<1>>(GlobalsRegistry::Current()) ? -1 : -2);
    }
};

// Distinct empty types whose only use is to use up indices.
template <int N>
struct Filler {};

// Touches fillers one at a time until the next free index leaves the given remainder mod 32. At
// most 31 touches are needed, so 64 fillers always suffice. For example, if the next index is 40
// (remainder 8), 22 touches bring it to 62, which has remainder 30.
template <size_t... I>
void TouchUntilIndexMod32(uint32_t remainder, std::index_sequence<I...>)
{
    using Touch = uint32_t (*)();
    Touch touches[] = {&GlobalsRegistry::IndexOf<Filler<int(I)>>...};
    for (Touch touch : touches) {
        if (GlobalsRegistry::NextGlobalIndex() % 32 == remainder)
            return;
        touch();
    }
}

struct RegistryScope {
    // Declared before registry, so the previous current registry is captured before Create runs.
    GlobalsRegistry* saved = GlobalsRegistry::Current();
    GlobalsRegistry* registry = GlobalsRegistry::Create();
    ~RegistryScope()
    {
        // The registry is unregistered, then made current while it is deleted so that hooks and
        // Has look at it, and finally the saved registry is restored.
        GlobalsRegistry::Unregister(registry);
        GlobalsRegistry::SetCurrent(registry);
        delete registry;
        GlobalsRegistry::SetCurrent(saved);
    }
};

TEST(GlobalsRegistry, SlotsGrowToTheNextMultipleOf32PastTheIndex)
{
    // This puts Single<30> and Single<31> at indices with remainders 30 and 31, the last two slots
    // of a 32-block.
    TouchUntilIndexMod32(30, std::make_index_sequence<64>());
    uint32_t index30 = GlobalsRegistry::IndexOf<Single<30>>();
    uint32_t index31 = GlobalsRegistry::IndexOf<Single<31>>();
    ASSERT_EQ(index30 % 32, 30u);
    ASSERT_EQ(index31, index30 + 1);

    RegistryScope scope;
    EXPECT_FALSE(GlobalsRegistry::Has<Single<30>>(scope.registry));
    EXPECT_EQ(GlobalsRegistry::Get<Single<30>>(scope.registry), nullptr);
    EXPECT_EQ(scope.registry->SlotCount(), 0u);
    GlobalsRegistry::GetOrCreate<Single<30>>(scope.registry);
    // With index30 = 62, the slot count becomes 64. Adding Single<31> at index 63 then grows it to
    // 96, because the growth goes past the index and not merely up to it.
    EXPECT_EQ(scope.registry->SlotCount(), (index30 / 32 + 1) * 32);
    GlobalsRegistry::GetOrCreate<Single<31>>(scope.registry);
    EXPECT_EQ(scope.registry->SlotCount(), (index30 / 32 + 2) * 32);
}

TEST(GlobalsRegistry, HooksRunFirstThenSlotsFromTheHighestIndexDown)
{
    std::vector<int> order;
    events = &order;
    {
        RegistryScope scope;
        GlobalsRegistry::GetOrCreate<Single<1>>(scope.registry);
        GlobalsRegistry::GetOrCreate<Single<2>>(scope.registry);
        GlobalsRegistry::GetOrCreate<Single<3>>(scope.registry);
        GlobalsRegistry::GetOrCreate<Hook>(scope.registry);
        // A second GetOrCreate returns the instance already stored rather than making a new one.
        EXPECT_EQ(GlobalsRegistry::GetOrCreate<Single<2>>(scope.registry),
                  GlobalsRegistry::Get<Single<2>>(scope.registry));
    }
    events = nullptr;
    // Indices were fixed in the order the types were first touched.
    EXPECT_EQ(order, (std::vector<int>{-1, 3, 2, 1}));
}

TEST(GlobalsRegistry, ObjectHeldElsewhereSurvivesTheRegistry)
{
    std::vector<int> order;
    events = &order;
    Single<4>* survivor;
    {
        RegistryScope scope;
        survivor = GlobalsRegistry::GetOrCreate<Single<4>>(scope.registry);
        // The extra strong reference keeps the object alive after its registry is deleted.
        // Dropping that reference is what destroys it and logs 4.
        survivor->AddStrongRef();
    }
    EXPECT_TRUE(order.empty());
    survivor->DropStrongRef();
    EXPECT_EQ(order, (std::vector<int>{4}));
    events = nullptr;
}

}  // namespace
