#pragma once
// The base of everything the simulation steps. Actions form a tree owned by
// the action manager's root; each update scales the step by the throttle, runs
// the action's own OnUpdate, updates the children in order, and stops the
// action when it reports that it is done. Stopping raises EVENT_STOP. A
// blocked action is skipped with its subtree until its blocker lets it go.

#include "core/EventEmitter.h"
#include "core/ScriptBinding.h"
#include "sim/Waitable.h"
#include "util/IntrusiveList.h"

class DIVAAction : public Waitable, public ObjectEventEmitter {
    DIVA_FACTORY_CLASS(DIVAAction)

    enum : uint32_t { EVENT_STOP = 0 };

    DIVAAction();
    ~DIVAAction() override;

    // Unblocking marks the action new: it runs in the next pass with a zero step.
    void OnUnblock() override { MarkNew(); }
    void MarkNew();
    virtual void OnStart() {}
    virtual void OnStop();
    virtual void OnUpdate(float step) {}
    virtual const char* GetDebugName() { return ClassName(); }
    virtual bool IsDone() { return children_.count == 0; }

    void Update(float step, uint32_t pass, bool checkPass);
    // Starts, moves or (with null) stops the action. Attaching it under itself
    // or one of its descendants does nothing.
    void Attach(DIVAAction* parent);
    void ClearChildren();

    DIVAAction* Parent() const { return parent_; }
    bool IsActive() const { return parent_ != nullptr; }
    bool IsBusy() { return parent_ && !IsDone(); }
    bool IsPaused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    float Throttle() const { return throttle_; }
    void SetThrottle(float throttle) { throttle_ = throttle; }
    // Attaches under `parent` (the manager's root when null) and unpauses.
    void Start(DIVAAction* parent);

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int addChild(lua_State* L);
    static int attach(lua_State* L);
    static int clear(lua_State* L);
    static int detach(lua_State* L);
    static int isActive(lua_State* L);
    static int isBusy(lua_State* L);
    static int isDone(lua_State* L);
    static int pause(lua_State* L);
    static int start(lua_State* L);
    static int stop(lua_State* L);
    static int throttle(lua_State* L);

private:
    void Detach(DIVAAction* oldParent, bool stopping);
    bool IsAncestorOf(const DIVAAction* action) const;
    void RunOwnUpdate(float step);

    bool new_ = true;
    uint32_t pass_ = 0;
    DIVAAction* parent_ = nullptr;
    IntrusiveList<DIVAAction> children_;
    ListLink<DIVAAction> link_;
    ListLink<DIVAAction>* childCursor_ = nullptr;
    float throttle_ = 1.0f;
    bool paused_ = false;
};
