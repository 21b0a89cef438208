/*
 * Implements the action tree: attaching, moving, detaching, the recursive per-pass update, and the
 * script methods that wrap them. Update walks the children through a cursor so that a child
 * detached mid-walk does not break the iteration, and holds each visited child by a strong
 * reference while it runs. A fresh start marks the action new, which makes the manager run one
 * more pass so the action gets a zero-step first update in the pass after the one it started in.
 * Detach unhooks the link, any blocker and any waiters before the parent drops its hold and the
 * stop event is raised.
 */
#include "sim/DIVAAction.h"

#include "core/DIVALogMgr.h"
#include "sim/DIVAActionMgr.h"
#include "util/DeviceTime.h"

namespace {

// Null when no manager is registered; callers then skip the pass bookkeeping and the
// current-action record.
DIVAActionMgr* ActionManager() { return RegistryHas<DIVAActionMgr>() ? Registry<DIVAActionMgr>() : nullptr; }

// An update whose own OnUpdate takes at least this long is logged while profiling.
constexpr double kSlowUpdateSeconds = 0.005;

}  // namespace

DIVAAction::DIVAAction()
{
    DeclareTypeRecord<DIVAAction, DIVALuaObject, ObjectEventEmitter>(this);
    link_.object = this;
}

DIVAAction::~DIVAAction()
{
    ClearChildren();
    link_.Unlink();
}

// Runs in the pass after the current one (pass 0 of the next walk between walks).
void DIVAAction::MarkNew()
{
    new_ = true;
    if (DIVAActionMgr* manager = ActionManager()) {
        // Example: started during pass 1, the action gets pass_ 2 and the walk is extended through
        // pass 2, a count of 3.
        manager->passCount = uint32_t(manager->pass + 2);
        pass_ = uint32_t(manager->pass + 1);
    }
}

void DIVAAction::OnStop()
{
    RaiseEvent(EVENT_STOP);
}

void DIVAAction::RunOwnUpdate(float step)
{
    if (DIVAActionMgr* manager = ActionManager())
        manager->currentAction = this;
    OnUpdate(step);
}

void DIVAAction::Update(float step, uint32_t pass, bool checkPass)
{
    // A paused or blocked action skips its whole subtree, not just its own update.
    if (paused_ || IsBlocked())
        return;
    // A pass earlier than the one the action was scheduled for skips it together with its
    // children.
    if (checkPass && pass < pass_)
        return;
    DIVAActionMgr* manager = ActionManager();
    const bool profiling = manager && manager->profilingEnabled;
    const double t0 = profiling ? DeviceTimeSeconds() : 0.0;
    // The scaled step is passed on to the children, so throttles multiply down the tree: 0.5 under
    // a parent of 0.5 gives a quarter step.
    step *= throttle_;
    // A new action runs once with a zero step and hands checkPass false and the zero step to its
    // children, so its whole subtree runs in this pass whatever their own pass_.
    if (new_) {
        step = 0;
        checkPass = false;
        RunOwnUpdate(step);
    } else if (!checkPass || pass == pass_) {
        RunOwnUpdate(step);
    }
    if (profiling) {
        double elapsed = DeviceTimeSeconds() - t0;
        if (elapsed >= kSlowUpdateSeconds)
            LogById(nullptr, DIVAAction_Profile_PSFF, static_cast<void*>(this), ClassName(), GetDebugName(),
                    double(step * 1000.0f), elapsed * 1000.0);
    }
    // Cleared before the children run, so a MarkNew made during their updates survives to the next
    // pass.
    pass_ = 0;
    new_ = false;

    // The cursor makes removal during the walk safe: a child detached while it
    // is the cursor's target moves the cursor past itself. Each child is held
    // while it updates, so a listener may drop its last script reference.
    childCursor_ = children_.first;
    // The first child's hold is taken here; each later one is taken as the cursor advances to it,
    // and each is dropped after that child's turn.
    if (childCursor_)
        childCursor_->object->AddStrongRef();
    while (ListLink<DIVAAction>* link = childCursor_) {
        DIVAAction* child = link->object;
        childCursor_ = link->next;
        if (childCursor_)
            childCursor_->object->AddStrongRef();
        // A child detached by an earlier sibling or listener is skipped, but the hold taken on it
        // is still dropped.
        if (child->parent_)
            child->Update(step, pass, checkPass);
        child->DropStrongRef();
    }
    childCursor_ = nullptr;
    // A done action detaches itself and raises EVENT_STOP; with the default IsDone that happens
    // once its last child is gone. The root has no parent, so Attach leaves it alone.
    if (IsDone())
        Attach(nullptr);
}

void DIVAAction::Detach(DIVAAction* oldParent, bool stopping)
{
    // If the walk's cursor points at this action, advance it to the next sibling and move the
    // walk's hold from this action to that sibling.
    if (oldParent->childCursor_ == &link_) {
        oldParent->childCursor_ = link_.next;
        if (link_.next)
            link_.next->object->AddStrongRef();
        DropStrongRef();  // the reference the walk took on this action
    }
    oldParent->children_.Remove(&link_);
    // Any blocker is told to unblock this action and this action's own waiters are released before
    // the parent lets go of it.
    if (Waitable* blocker = Blocker())
        blocker->Unblock(this);
    ReleaseWaiting();
    parent_ = nullptr;
    oldParent->ReleaseHeldObject(this);
    if (stopping)
        OnStop();
}

bool DIVAAction::IsAncestorOf(const DIVAAction* action) const
{
    // Walks up from action, so it is also true when action is this one itself; null is never a
    // descendant.
    for (; action; action = action->parent_) {
        if (action == this)
            return true;
    }
    return false;
}

void DIVAAction::Attach(DIVAAction* parent)
{
    if (parent == parent_ || IsAncestorOf(parent))
        return;
    // Keeps the action alive while the old parent releases its hold inside Detach.
    StrongRef<DIVAAction> self(this);
    DIVAAction* oldParent = parent_;
    // The new parent takes its hold before the old parent drops its own, so a move never leaves
    // the action unheld.
    if (parent)
        parent->HoldObject(this);
    // A move passes stopping false, so only a real stop raises EVENT_STOP.
    if (oldParent)
        Detach(oldParent, parent == nullptr);
    if (!parent)
        return;
    parent->children_.PushBack(&link_);
    parent_ = parent;
    // Only a fresh start marks the action new and calls OnStart; a paused action skips OnStart.
    if (!oldParent) {
        MarkNew();
        if (!paused_)
            OnStart();
    }
}

void DIVAAction::ClearChildren()
{
    while (ListLink<DIVAAction>* link = children_.first) {
        DIVAAction* child = link->object;
        // A link whose action already has no parent is removed directly without detaching it
        // again.
        if (!child->parent_) {
            children_.Remove(link);
            continue;
        }
        // Held so that the parent releasing the child in Detach cannot destroy it before OnStop
        // runs.
        StrongRef<DIVAAction> hold(child);
        child->Detach(this, true);
    }
}

void DIVAAction::Start(DIVAAction* parent)
{
    if (!parent) {
        DIVAActionMgr* manager = ActionManager();
        // Without a manager the parent stays null and Attach stops the action instead.
        parent = manager ? manager->GetOrCreateRoot() : nullptr;
    }
    Attach(parent);
    // Unpausing comes after Attach, so a paused action started fresh never gets OnStart.
    paused_ = false;
}

// Script methods ------------------------------------------------------------------

namespace {

// Argument 2 as an action; a userdata of another class logs and counts as none.
DIVAAction* ActionArgument(LuaStackView& view) { return view.GetObject<DIVAAction>(2); }

int ReturnSelf(lua_State* L)
{
    lua_pushvalue(L, 1);
    return 1;
}

}  // namespace

int DIVAAction::addChild(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "UU");
    if (!self)
        return 0;
    // A missing or non-action argument makes the call a no-op, but self is still returned for
    // chaining.
    if (DIVAAction* child = ActionArgument(view))
        child->Attach(self);
    return ReturnSelf(L);
}

int DIVAAction::attach(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    // With no action argument this detaches and stops, as detach does.
    self->Attach(ActionArgument(view));
    return ReturnSelf(L);
}

int DIVAAction::clear(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    self->ClearChildren();
    return ReturnSelf(L);
}

int DIVAAction::detach(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    self->Attach(nullptr);
    return ReturnSelf(L);
}

int DIVAAction::isActive(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    lua_pushboolean(L, self->IsActive());
    return 1;
}

int DIVAAction::isBusy(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    lua_pushboolean(L, self->IsBusy());
    return 1;
}

int DIVAAction::isDone(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    lua_pushboolean(L, self->IsDone());
    return 1;
}

int DIVAAction::pause(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    // With no second argument the action is paused; unlike the chaining methods, pause returns
    // nothing.
    if (self)
        self->SetPaused(view.ReadBool(2, true));
    return 0;
}

int DIVAAction::start(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    self->Start(ActionArgument(view));
    return ReturnSelf(L);
}

int DIVAAction::stop(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    // Clearing the pause means a later start or attach gets OnStart again.
    self->Attach(nullptr);
    self->SetPaused(false);
    return ReturnSelf(L);
}

int DIVAAction::throttle(lua_State* L)
{
    LuaStackView view(L);
    DIVAAction* self = ScriptSelf<DIVAAction>(view, "U");
    if (!self)
        return 0;
    // Defaults to 1 when the argument is missing.
    self->SetThrottle(view.ReadFloat(2, 1.0f));
    return ReturnSelf(L);
}

void DIVAAction::PublishScriptConstants(LuaStackView& view)
{
    PublishConstants(view, {{"EVENT_STOP", EVENT_STOP}});
}

void DIVAAction::RegisterScriptMethods(LuaStackView& view)
{
    ObjectEventEmitter::RegisterListenerMethod(view);
    static const luaL_Reg methods[] = {
        {"addChild", &DIVAAction::addChild},
        {"attach", &DIVAAction::attach},
        {"clear", &DIVAAction::clear},
        {"detach", &DIVAAction::detach},
        {"isActive", &DIVAAction::isActive},
        {"isBusy", &DIVAAction::isBusy},
        {"isDone", &DIVAAction::isDone},
        {"pause", &DIVAAction::pause},
        {"start", &DIVAAction::start},
        {"stop", &DIVAAction::stop},
        {"throttle", &DIVAAction::throttle},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
