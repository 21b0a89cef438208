/*
 * Exercises the action tree that DIVAActionMgr walks: each RecordingAction appends its name, pass
 * and step to the fixture's journal when updated, and Walk runs one manager update and returns
 * those records. The tests cover when newly started actions run, throttles, blocking and its
 * release on stop or destruction, profiling against the fake clock, refused attachments and
 * removal during a walk. Raw pointers from Make stay valid because the fixture keeps a strong
 * reference to each action it made until TearDown or an explicit clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/DIVAAction.h"
#include "sim/DIVAActionMgr.h"
#include "support/EngineFixture.h"
#include "support/RecordingAction.h"
#include "support/StdoutCapture.h"

namespace {

// 1/64 s is 15.625 ms, which the profiling log prints as 15.62 ms.
constexpr float kStep = 1.0f / 64;

using Journal = std::vector<UpdateRecord>;

// Walks of the action tree straight through the manager, one per "step".
class ActionTreeTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        manager = Registry<DIVAActionMgr>();
        // Tests attach under this root unless they pass another parent.
        root = manager->GetOrCreateRoot();
    }

    void TearDown() override
    {
        // The test's references are dropped before the base fixture tears the engine down.
        actions.clear();
        EngineTest::TearDown();
    }

    RecordingAction* Make(const std::string& name)
    {
        // The action is not attached yet; it shares journal with every other action made here.
        actions.push_back(RecordingAction::Make(name, journal));
        return actions.back().Get();
    }

    RecordingAction* Start(const std::string& name, DIVAAction* parent = nullptr)
    {
        RecordingAction* action = Make(name);
        action->Attach(parent ? parent : root);
        return action;
    }

    // One walk; answers what it recorded.
    Journal Walk(float step = kStep)
    {
        // Cleared first so the copy returned holds only this walk's records.
        journal.clear();
        manager->Update(step);
        return journal;
    }

    DIVAActionMgr* manager = nullptr;
    DIVAAction* root = nullptr;
    Journal journal;
    std::vector<StrongRef<RecordingAction>> actions;
};

TEST_F(ActionTreeTest, ActionsStartedDuringAWalkRunInTheNextPassWithAZeroStep)
{
    for (int chain : {1, 3}) {
        SCOPED_TRACE(chain);
        RecordingAction* first = Start("a0");
        Walk();
        // a0 starts a1 in pass 0, a1 starts a2 in its own first update, and so on.
        RecordingAction* previous = first;
        for (int i = 1; i <= chain; ++i) {
            RecordingAction* next = Make("a" + std::to_string(i));
            // The IsActive check keeps later walks from attaching it again.
            previous->onUpdate = [this, next](float) {
                if (!next->IsActive())
                    next->Attach(root);
            };
            previous = next;
        }
        // a0 runs with the full step in pass 0; each action started during the walk gets one more
        // pass, numbered i, with step 0.
        Journal expected{{"a0", 0, kStep}};
        for (int i = 1; i <= chain; ++i)
            expected.push_back({"a" + std::to_string(i), i, 0.0f});
        EXPECT_EQ(Walk(), expected);
        // After a walk the manager is left with no pass (-1) and no current action.
        EXPECT_EQ(manager->pass, -1);
        EXPECT_EQ(manager->currentAction, nullptr);
        // Next walk: everything in pass 0 with the full step.
        Journal again;
        for (int i = 0; i <= chain; ++i)
            again.push_back({"a" + std::to_string(i), 0, kStep});
        EXPECT_EQ(Walk(), again);
        // Stops the chain so the next iteration starts from an empty root; the fixture still holds
        // the actions.
        root->ClearChildren();
    }
}

TEST_F(ActionTreeTest, ActionStartedBetweenWalksRunsInPassZeroWithAZeroStep)
{
    Start("early");
    // An action's first update comes with a zero step; later walks give it the full one.
    EXPECT_EQ(Walk(), (Journal{{"early", 0, 0.0f}}));
    Start("late");
    EXPECT_EQ(Walk(), (Journal{{"early", 0, kStep}, {"late", 0, 0.0f}}));
}

TEST_F(ActionTreeTest, NestedThrottlesMultiply)
{
    RecordingAction* outer = Start("outer");
    outer->SetThrottle(0.5f);
    RecordingAction* inner = Start("inner", outer);
    inner->SetThrottle(0.25f);
    Start("leaf", inner);
    // The first walk is the zero-step start, so only the second shows the throttles.
    Walk(1.0f);
    // outer gets 1 x 0.5, inner 0.5 x 0.25 = 0.125, and the leaf inherits 0.125 unchanged.
    EXPECT_EQ(Walk(1.0f), (Journal{{"outer", 0, 0.5f}, {"inner", 0, 0.125f}, {"leaf", 0, 0.125f}}));
}

TEST_F(ActionTreeTest, BlockedActionIsSkippedWithItsSubtreeUntilItsBlockerStops)
{
    const struct {
        const char* label;
        bool blockerFirst;
        Journal releaseWalk;  // the walk in which the blocker stops
        Journal nextWalk;
    } cases[] = {
        {"blocker visited first: released in time for the same pass", true,
         {{"blocker", 0, kStep}, {"waiter", 0, kStep}, {"child", 0, kStep}},
         {{"waiter", 0, kStep}, {"child", 0, kStep}}},
        {"waiter visited first: updated in the next walk", false,
         {{"blocker", 0, kStep}},
         {{"waiter", 0, kStep}, {"child", 0, kStep}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingAction* blocker = c.blockerFirst ? Start("blocker") : nullptr;
        RecordingAction* waiter = Start("waiter");
        Start("child", waiter);
        if (!blocker)
            blocker = Start("blocker");
        // The start walk comes first, so the blocking shows in full-step walks.
        Walk();
        blocker->Block(waiter);
        // The waiter and its child are skipped for as long as the block lasts.
        EXPECT_EQ(Walk(), (Journal{{"blocker", 0, kStep}}));

        // The test expects the blocker to stop in its next update once this is cleared.
        blocker->keepRunning = false;
        EXPECT_EQ(Walk(), c.releaseWalk);
        EXPECT_FALSE(waiter->IsBlocked());
        // A stop lets waiters go without notification.
        EXPECT_EQ(waiter->unblockNotifications, 0);
        EXPECT_EQ(Walk(), c.nextWalk);
        root->ClearChildren();
    }
}

TEST_F(ActionTreeTest, UnblockNotifiesOnlyThatActionAndGivesItAZeroStep)
{
    RecordingAction* blocker = Start("blocker");
    RecordingAction* first = Start("first");
    RecordingAction* second = Start("second");
    Walk();
    blocker->Block(first);
    blocker->Block(second);
    // Unblocked from inside the blocker's update: one more pass runs.
    blocker->onUpdate = [blocker, first](float) { blocker->Unblock(first); };
    // first is updated in pass 1 with step 0; second stays blocked and is not visited.
    EXPECT_EQ(Walk(), (Journal{{"blocker", 0, kStep}, {"first", 1, 0.0f}}));
    EXPECT_EQ(first->unblockNotifications, 1);
    EXPECT_EQ(second->unblockNotifications, 0);
    EXPECT_EQ(second->Blocker(), blocker);
    EXPECT_FALSE(first->IsBlocked());
}

TEST_F(ActionTreeTest, BlockingOnAnotherObjectMovesTheWaiter)
{
    // None of these is attached: blocking works on actions outside the tree.
    RecordingAction* a = Make("a");
    RecordingAction* b = Make("b");
    RecordingAction* waiter = Make("waiter");
    a->Block(waiter);
    a->Block(waiter);  // already there: nothing changes
    EXPECT_EQ(waiter->unblockNotifications, 0);
    b->Block(waiter);  // unblocked from a (notified), then waits on b
    EXPECT_EQ(waiter->unblockNotifications, 1);
    EXPECT_EQ(waiter->Blocker(), b);
    a->Unblock(waiter);  // no longer a's: nothing
    EXPECT_EQ(waiter->unblockNotifications, 1);
    EXPECT_EQ(waiter->Blocker(), b);
}

TEST_F(ActionTreeTest, DestroyingEitherSideOfABlockLeavesNoDanglingPointer)
{
    // The blocker goes first: its waiters are let go without notification.
    {
        // Made outside the fixture's list, so Reset drops the test's only reference to it.
        StrongRef<RecordingAction> blocker = RecordingAction::Make("blocker", journal);
        RecordingAction* waiter = Make("waiter");
        blocker->Block(waiter);
        blocker.Reset();
        EXPECT_FALSE(waiter->IsBlocked());
        EXPECT_EQ(waiter->unblockNotifications, 0);
    }
    // The waiter goes first: it leaves the blocker's list, which stays usable.
    {
        RecordingAction* blocker = Make("blocker2");
        RecordingAction* kept = Make("kept");
        StrongRef<RecordingAction> doomed = RecordingAction::Make("doomed", journal);
        blocker->Block(kept);
        blocker->Block(doomed.Get());
        doomed.Reset();
        // Walking the list after doomed is gone must still release kept.
        blocker->ReleaseWaiting();
        EXPECT_FALSE(kept->IsBlocked());
    }
}

TEST_F(ActionTreeTest, StoppingAnActionReleasesItsWaitersAndUnblocksIt)
{
    RecordingAction* blocker = Start("blocker");
    RecordingAction* middle = Start("middle");
    RecordingAction* waiter = Start("waiter");
    blocker->Block(middle);
    middle->Block(waiter);
    middle->Attach(nullptr);
    // Stopped: unblocked from its own blocker (notified), its waiter let go silently.
    EXPECT_EQ(middle->unblockNotifications, 1);
    EXPECT_FALSE(middle->IsBlocked());
    EXPECT_FALSE(waiter->IsBlocked());
    EXPECT_EQ(waiter->unblockNotifications, 0);
    EXPECT_EQ(middle->stops, 1);
}

TEST_F(ActionTreeTest, ProfilingLogsOnlyOwnUpdatesOfFiveMillisecondsOrMore)
{
    const struct {
        const char* name;
        double cost;  // seconds its own OnUpdate takes on the fake clock
        bool logged;
    } cases[] = {
        {"quick", 0.0049, false},
        {"limit", 0.005, true},
        {"slow", 0.012, true},
        {"parentOfSlow", 0.0, false},  // its child's time is not its own
        {"slowChild", 0.006, true},
    };
    RecordingAction* parent = nullptr;
    for (const auto& c : cases) {
        // slowChild goes under parentOfSlow, which comes before it in cases; the rest go under the
        // root.
        RecordingAction* action = Start(c.name, std::string(c.name) == "slowChild" ? parent : nullptr);
        if (std::string(c.name) == "parentOfSlow")
            parent = action;
        double cost = c.cost;
        // Each update advances the fake clock by its case's cost, the only time that passes.
        action->onUpdate = [this, cost](float) { clock_.Advance(cost); };
    }
    // The start walk runs before profiling is on, so only the full-step walk can be logged.
    Walk();
    manager->profilingEnabled = true;
    StdoutCapture capture;
    Walk();
    std::string log = capture.Finish();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The step in the needle is kStep in milliseconds; 0.005 s is logged and 0.0049 s is not,
        // so the bound is inclusive.
        std::string needle = std::string(": DIVAAction [") + c.name + "]) step 15.62 ms took";
        EXPECT_EQ(log.find(needle) != std::string::npos, c.logged) << log;
    }
    manager->profilingEnabled = false;
    StdoutCapture quiet;
    Walk();
    // With profiling off nothing is reported.
    EXPECT_EQ(quiet.Finish().find("took"), std::string::npos);
}

TEST_F(ActionTreeTest, AttachingUnderItselfOrADescendantChangesNothing)
{
    RecordingAction* top = Start("top");
    RecordingAction* middle = Start("middle", top);
    RecordingAction* bottom = Start("bottom", middle);
    for (DIVAAction* target : {static_cast<DIVAAction*>(top), static_cast<DIVAAction*>(middle),
                               static_cast<DIVAAction*>(bottom)}) {
        // Attaching under itself, its child or its grandchild would make a cycle; each try leaves
        // top under root.
        top->Attach(target);
        EXPECT_EQ(top->Parent(), root);
    }
    EXPECT_EQ(middle->Parent(), top);
    // No refused attach restarts or stops top.
    EXPECT_EQ(top->starts, 1);
    EXPECT_EQ(top->stops, 0);
    // The tree is intact: all three still get their first, zero-step update.
    EXPECT_EQ(Walk(), (Journal{{"top", 0, 0.0f}, {"middle", 0, 0.0f}, {"bottom", 0, 0.0f}}));
}

TEST_F(ActionTreeTest, RemovalDuringTheWalkKeepsItCorrect)
{
    const struct {
        const char* label;
        const char* stopper;  // whose update stops
        const char* stopped;
        Journal walk;
    } cases[] = {
        {"the following sibling is skipped", "a", "b", {{"a", 0, kStep}, {"c", 0, kStep}}},
        {"the current action: the walk goes on with its successor", "b", "b",
         {{"a", 0, kStep}, {"b", 0, kStep}, {"c", 0, kStep}}},
        {"an earlier sibling", "b", "a", {{"a", 0, kStep}, {"b", 0, kStep}, {"c", 0, kStep}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingAction* byName[3] = {Start("a"), Start("b"), Start("c")};
        Walk();
        // Names map to byName by letter: 'a' is 0, 'b' 1, 'c' 2.
        RecordingAction* stopped = byName[c.stopped[0] - 'a'];
        byName[c.stopper[0] - 'a']->onUpdate = [stopped](float) { stopped->Attach(nullptr); };
        // Stopping the next sibling skips it; stopping the current or an earlier action leaves the
        // rest of the walk as it was.
        EXPECT_EQ(Walk(), c.walk);
        EXPECT_EQ(stopped->stops, 1);
        root->ClearChildren();
        // Drops this iteration's actions so each case starts with three fresh ones.
        actions.clear();
    }
}

}  // namespace
