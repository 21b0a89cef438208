/*
 * Tests HeldObjectArray, a fixed-size array of strong holds owned by a parent script object.
 * TestChild counts live instances in childrenAlive, so each step can check exactly which children
 * are alive; the fixture resets the count after the engine starts.
 */
#include <gtest/gtest.h>

#include "core/HeldObjectArray.h"
#include "core/ScriptBinding.h"
#include "support/EngineFixture.h"

namespace {

int childrenAlive = 0;

class TestChild : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(TestChild)

    TestChild()
    {
        DeclareTypeRecord<TestChild, DIVALuaObject>(this);
        ++childrenAlive;
    }
    ~TestChild() override { --childrenAlive; }
};

class TestParent : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(TestParent)

    TestParent() { DeclareTypeRecord<TestParent, DIVALuaObject>(this); }

    // Built with its owner, *this, so the holds end when the parent is destroyed.
    HeldObjectArray<TestChild> children{*this};
};

class HeldObjectArrayTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        childrenAlive = 0;
    }
};

// Native holds only: a child lives exactly while the array holds it.
TEST_F(HeldObjectArrayTest, EntriesLiveWhileHeld)
{
    {
        // The StrongRef keeps the parent, and with it the array, alive until the scope ends.
        StrongRef<TestParent> parent(new TestParent);
        auto& children = parent->children;
        // New slots start out null.
        children.Resize(3);
        EXPECT_EQ(children.Count(), 3u);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(children.Get(i), nullptr) << i;

        auto* first = new TestChild;
        auto* second = new TestChild;
        EXPECT_TRUE(children.Hold(0, first));
        EXPECT_TRUE(children.Hold(0, first));  // holding it again keeps it
        // The count of 1 shows a repeated Hold of the same object does not add a second hold.
        EXPECT_EQ(first->StrongCount(), 1u);
        EXPECT_TRUE(children.Hold(1, second));
        EXPECT_EQ(childrenAlive, 2);

        auto* stray = new TestChild;
        // keep holds stray so it outlives the refused Hold; its count staying at 1 shows the array
        // took no hold.
        StrongRef<TestChild> keep(stray);
        EXPECT_FALSE(children.Hold(3, stray));  // out of range holds nothing
        EXPECT_EQ(stray->StrongCount(), 1u);
        EXPECT_EQ(children.Get(3), nullptr);

        EXPECT_TRUE(children.Hold(0, new TestChild));  // replacing releases the old one
        EXPECT_EQ(childrenAlive, 3);
        children.Release(1);
        EXPECT_EQ(children.Get(1), nullptr);
        EXPECT_EQ(childrenAlive, 2);

        // The one child still alive afterwards is stray, held by keep; the child in slot 0 is
        // released too.
        children.Resize(1);  // releases everything
        EXPECT_EQ(childrenAlive, 1);
        // This child is freed when the parent goes, and stray when keep goes, bringing the count
        // to zero.
        children.Hold(0, new TestChild);
    }
    EXPECT_EQ(childrenAlive, 0);  // the array releases with its owner
}

}  // namespace
