/*
 * Exercises the engine's node graph: attribute access through the script bindings, how attribute
 * links reorder the shared NodeUpdateList, and how links and scheduling are torn down when a node
 * or the engine context goes. MakeNode builds script nodes with two attribute slots. ListOrder
 * walks the update list from First through NextInList, so order checks see the sequence an update
 * pass would walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/DIVAScriptNode.h"
#include "sim/NodeUpdateList.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

class DIVANodeTest : public EngineTest {
public:
    StrongRef<DIVAScriptNode> MakeNode()
    {
        StrongRef<DIVAScriptNode> node(new DIVAScriptNode);
        node->ReserveAttrs(2);
        return node;
    }

    std::vector<DIVANode*> ListOrder()
    {
        std::vector<DIVANode*> order;
        for (DIVANode* node = Registry<NodeUpdateList>()->First(); node; node = node->NextInList())
            order.push_back(node);
        return order;
    }
};

TEST_F(DIVANodeTest, MissingAttributesLogTheRegisteredMessage)
{
    // n has one attribute (index 0) and other none, so index 1 on n and index 0 on other are the
    // missing ones.
    ASSERT_EQ(Run("n = DIVAScriptNode.new(); n:reserveAttrs(1); other = DIVAScriptNode.new()"), "");
    struct Case {
        const char* call;
        const char* logged;
    } cases[] = {
        {"n:getAttr(1)", "No such attribute"},
        {"n:setAttr(1, 2)", "No such attribute"},
        {"n:setAttrLink(0, other, 0)", "No such attribute"},
        {"n:moveAttr(1, 1, 1)", "No such attribute"},
        {"n:seekAttr(1, 1, 1)", "No such attribute"},
    };
    for (const Case& c : cases) {
        StdoutCapture capture;
        // Wrapping each call in an assert on select('#') makes the run fail unless the call
        // returns no values; the log is checked separately.
        std::string error = Run(std::string("assert(select('#', ") + c.call + ") == 0)");
        std::string text = capture.Finish();
        EXPECT_EQ(error, "") << c.call;
        EXPECT_NE(text.find(c.logged), std::string::npos) << c.call << ": " << text;
    }
    // A present attribute logs nothing; timed moves return their driver.
    StdoutCapture capture;
    EXPECT_EQ(Run("n:setAttr(0, 2); assert(n:getAttr(0) == 2) "
                  "assert(n:moveAttr(0, 1, 0):getClassName() == 'DIVAEaseDriver') "
                  "assert(n:seekAttr(0, 1, 2):getClassName() == 'DIVAEaseDriver')"),
              "");
    EXPECT_EQ(capture.Finish(), "");
}

TEST_F(DIVANodeTest, NewLinkMovesTheDestinationRightAfterItsSource)
{
    // All three are scheduled as x, y, z. Linking x's attribute 0 to y's attribute 1 makes x a
    // destination of y, so x moves to just after y.
    auto x = MakeNode(), y = MakeNode(), z = MakeNode();
    x->RequestUpdate();
    y->RequestUpdate();
    z->RequestUpdate();
    x->LinkAttribute(0, y.Get(), 1);
    EXPECT_EQ(ListOrder(), (std::vector<DIVANode*>{y.Get(), x.Get(), z.Get()}));
    // Relinking the same destination attribute moves the link and the node.
    x->LinkAttribute(0, z.Get(), 1);
    EXPECT_EQ(ListOrder(), (std::vector<DIVANode*>{y.Get(), z.Get(), x.Get()}));
    EXPECT_EQ(y->OutgoingLinks(), nullptr);
    ASSERT_NE(z->OutgoingLinks(), nullptr);
    EXPECT_EQ(z->OutgoingLinks()->destination, x.Get());
    // The stored source attribute carries ATTR_READ_WRITE on top of index 1.
    EXPECT_EQ(z->OutgoingLinks()->sourceAttr, 1u | ATTR_READ_WRITE);
    EXPECT_TRUE(z->OutgoingLinks()->active);
    // A source behind an idle node is only placed when the node is scheduled.
    Registry<NodeUpdateList>()->UpdatePass();
    EXPECT_TRUE(ListOrder().empty());
    EXPECT_EQ(x->State(), NodeState::Idle);
}

TEST_F(DIVANodeTest, DestroyedNodeLeavesNoLinkBehind)
{
    auto a = MakeNode(), b = MakeNode(), c = MakeNode();
    // b reads from a, c reads from b and a reads from b, so b holds links in both directions
    // before it is destroyed.
    b->LinkAttribute(0, a.Get(), 0);
    b->LinkNode(a.Get());
    c->LinkAttribute(1, b.Get(), 0);
    c->LinkNode(b.Get());
    a->LinkAttribute(1, b.Get(), 1);
    Registry<NodeUpdateList>()->UpdatePass();
    // Dropping the last strong reference destroys b, and its links must leave both a's and c's
    // lists.
    b.Reset();
    EXPECT_EQ(a->OutgoingLinks(), nullptr);
    EXPECT_EQ(a->IncomingLinks(), nullptr);
    EXPECT_EQ(c->IncomingLinks(), nullptr);
    // Writing a's attribute and updating c must then run without reaching the destroyed b.
    a->SetAttrFloat(0, 1.0f);
    c->RequestUpdate();
    Registry<NodeUpdateList>()->UpdatePass();
}

TEST_F(DIVANodeTest, ContextEndReleasesScheduledNodes)
{
    auto a = MakeNode();
    a->RequestUpdate();
    EXPECT_EQ(a->State(), NodeState::Scheduled);
    // While scheduled, the update list holds a second strong reference.
    EXPECT_EQ(static_cast<CountedObject*>(a.Get())->StrongCount(), 2u);
    // Deleting the context releases that reference and returns the node to Idle; a fresh context
    // then takes the stored id.
    DeleteEngineContext(contextId_);
    contextId_ = NewEngineContext();
    EXPECT_EQ(a->State(), NodeState::Idle);
    EXPECT_EQ(static_cast<CountedObject*>(a.Get())->StrongCount(), 1u);
}

}  // namespace
