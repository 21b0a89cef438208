#include <gtest/gtest.h>

#include "core/RetainedRef.h"
#include "core/ScriptBinding.h"
#include "support/EngineFixture.h"

namespace {

int objectsAlive = 0;

// An object that may hold another through a RetainedRef of its own.
class HeldThing : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(HeldThing)

    HeldThing()
    {
        DeclareTypeRecord<HeldThing, DIVALuaObject>(this);
        ++objectsAlive;
    }
    ~HeldThing() override { --objectsAlive; }

    RetainedRef<HeldThing> member{*this};
};

class RetainedRefTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        objectsAlive = 0;
    }
};

}  // namespace

TEST_F(RetainedRefTest, MemberLivesWhileHeldAndIsReleasedOnReplaceAndDeath)
{
    {
        StrongRef<HeldThing> owner(new HeldThing);
        auto* first = new HeldThing;
        owner->member.Set(first);
        owner->member.Set(first);  // the current object again: no second hold
        EXPECT_EQ(first->StrongCount(), 1u);
        EXPECT_EQ(owner->member.Get(), first);

        owner->member.Set(new HeldThing);  // the first one's only hold goes
        EXPECT_EQ(objectsAlive, 2);
        owner->member.Set(nullptr);
        EXPECT_EQ(owner->member.Get(), nullptr);
        EXPECT_EQ(objectsAlive, 1);
        owner->member.Set(new HeldThing);
    }
    EXPECT_EQ(objectsAlive, 0) << "the owner's death releases its member";
}

// The new object is held before the old one goes, so an object that only the
// old member keeps alive survives being set in its place.
TEST_F(RetainedRefTest, SettingWhatOnlyTheOldMemberKeepsIsSafe)
{
    StrongRef<HeldThing> owner(new HeldThing);
    auto* outer = new HeldThing;
    auto* inner = new HeldThing;
    outer->member.Set(inner);
    owner->member.Set(outer);
    owner->member.Set(inner);
    EXPECT_EQ(objectsAlive, 2);
    EXPECT_EQ(owner->member.Get(), inner);
    EXPECT_EQ(inner->StrongCount(), 1u);
}
