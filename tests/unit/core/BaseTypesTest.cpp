/*
 * Exercises three base pieces: the type records that let RTTIBase::CastTo and IsA walk a class's
 * declared bases, the strong and weak reference counting of CountedObject, and DynArray's sizing
 * and element destruction. The Left/Right/Bottom diamond shares one virtual CountedObject base, so
 * each cast must land on the right base subobject while RTTIBase appears only once in Bottom's
 * flattened list. Each constructor passes DeclareTypeRecord its own class first and then the bases
 * it lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/CountedObject.h"
#include "core/GlobalsRegistry.h"
#include "util/DynArray.h"

namespace {

// A small diamond: Left and Right share the virtual CountedObject base, and
// Bottom derives from both.
struct Left : virtual CountedObject {
    static constexpr const char* kTypeName = "Left";
    Left() { DeclareTypeRecord<Left, RTTIBase>(this); }
    int left = 1;
};
struct Right : virtual CountedObject {
    static constexpr const char* kTypeName = "Right";
    Right() { DeclareTypeRecord<Right, RTTIBase>(this); }
    int right = 2;
};
struct Bottom : Left, Right {
    static constexpr const char* kTypeName = "Bottom";
    // Bottom lists its two direct bases; RTTIBase is reached only through them.
    Bottom() { DeclareTypeRecord<Bottom, Left, Right>(this); }
    int bottom = 3;
};
struct Unrelated : virtual CountedObject {
    static constexpr const char* kTypeName = "Unrelated";
    Unrelated() { DeclareTypeRecord<Unrelated, RTTIBase>(this); }
};

TEST(TypeRecord, CastsThroughVirtualAndNonVirtualBases)
{
    Bottom b;
    RTTIBase* root = &b;
    EXPECT_EQ(root->CastTo<Bottom>(), &b);
    // static_cast computes the address of each base subobject inside b, so CastTo must return that
    // same adjusted pointer, not &b itself.
    EXPECT_EQ(root->CastTo<Left>(), static_cast<Left*>(&b));
    EXPECT_EQ(root->CastTo<Right>(), static_cast<Right*>(&b));
    // Reading a field through the cast pointer confirms the adjustment lands on Right's real data,
    // which holds 2.
    EXPECT_EQ(root->CastTo<Right>()->right, 2);
    EXPECT_EQ(root->CastTo<RTTIBase>(), root);
    EXPECT_EQ(root->CastTo<Unrelated>(), nullptr);
    EXPECT_TRUE(root->IsA<Left>());
    EXPECT_FALSE(root->IsA<Unrelated>());
    // RTTIBase is reached through both Left and Right but listed once.
    EXPECT_EQ(TypeRecordOf<Bottom>().FlattenedCount(), 3u);
}

TEST(TypeRecord, CastToOwnClassNeedsNoFlattening)
{
    Unrelated u;
    EXPECT_EQ(u.CastTo<Unrelated>(), &u);
    // A cast to the object's own class is answered without building the flattened list, which
    // stays empty.
    EXPECT_EQ(TypeRecordOf<Unrelated>().FlattenedCount(), 0u);
}

// Tracked sets the flag it is given when destroyed, so a test can observe destruction without
// touching the freed object.
struct Tracked : virtual CountedObject {
    static constexpr const char* kTypeName = "Tracked";
    explicit Tracked(bool* destroyed) : destroyed_(destroyed) { DeclareTypeRecord<Tracked, RTTIBase>(this); }
    ~Tracked() override { *destroyed_ = true; }
    bool* destroyed_;
};

// Two adds and one drop leave one strong hold, so the object lives and the weak ref resolves; the
// second drop destroys it and the weak ref then reports null and invalid.
TEST(CountedObject, LastStrongHoldDestroysAndWeakRefSeesNull)
{
    bool destroyed = false;
    auto* t = new Tracked(&destroyed);
    // The weak ref is taken before any strong hold exists.
    WeakObjectRef weak(t);
    t->AddStrongRef();
    t->AddStrongRef();
    t->DropStrongRef();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(weak.GetAs<Tracked>(), t);
    t->DropStrongRef();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak.IsValid());
}

TEST(CountedObject, DropWithoutBlockDoesNothing)
{
    bool destroyed = false;
    // t lives on the stack and never gained a strong hold, so it has no count block; dropping must
    // then neither delete it nor create a block.
    Tracked t(&destroyed);
    t.DropStrongRef();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(t.PeekRefCountBlock(), nullptr);
}

// Init(0) and Resize(0) both leave no storage, so Data() is null; Resize keeps the leading
// elements, so shrinking from 4 to 2 keeps 0 and 10 and growing to 5 keeps them again.
TEST(DynArray, InitClearAndResize)
{
    DynArray<uint32_t> a;
    a.Init(0);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Data(), nullptr);
    a.Init(4);
    for (uint32_t i = 0; i < 4; ++i)
        a[i] = i * 10;
    a.Resize(2);
    ASSERT_EQ(a.Count(), 2u);
    EXPECT_EQ(a[1], 10u);
    a.Resize(5);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[1], 10u);
    a.Resize(0);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Data(), nullptr);
}

// Global so Element's destructor can record ids; while it is null, destructions record nothing.
std::vector<int>* destructionOrder;
struct Element {
    int id = 0;
    ~Element() { if (destructionOrder) destructionOrder->push_back(id); }
};

// Init(3) and ids 0, 1, 2; leaving the inner scope must destroy them as 2, 1, 0.
TEST(DynArray, ClassElementsAreDestroyedLastToFirst)
{
    std::vector<int> order;
    destructionOrder = &order;
    {
        DynArray<Element> a;
        a.Init(3);
        for (uint32_t i = 0; i < 3; ++i)
            a[i].id = int(i);
    }
    // Cleared before the check so later Element destructions do not write into the local vector
    // after it is gone.
    destructionOrder = nullptr;
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

}  // namespace
