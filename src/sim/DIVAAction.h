#pragma once
// The base of everything the simulation steps. Actions form a tree owned by
// the action manager's root; each update scales the step by the throttle, runs
// the action's own OnUpdate, updates the children in order, and stops the
// action when it reports that it is done. Stopping raises EVENT_STOP.

#include "core/EventEmitter.h"
#include "core/ScriptBinding.h"
#include "util/IntrusiveList.h"

class DIVAAction : public ObjectEventEmitter {
    DIVA_FACTORY_CLASS(DIVAAction)

    enum : uint32_t { EVENT_STOP = 0 };

    DIVAAction();
    ~DIVAAction() override;

    virtual void MarkNew();
    virtual void OnStart() {}
    virtual void OnStop();
    virtual void OnUpdate(float step) {}
    virtual const char* GetDebugName() { return ClassName(); }
    virtual bool IsDone() { return children_.count == 0; }

    void Update(float step, uint32_t pass, bool checkPass);
    // Starts, moves or (with null) stops the action.
    void Attach(DIVAAction* parent);
    void ClearChildren();

    DIVAAction* Parent() const { return parent_; }
    bool IsPaused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    void SetThrottle(float throttle) { throttle_ = throttle; }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

private:
    void Detach(DIVAAction* oldParent, bool stopping);
    void SchedulePass();

    bool new_ = true;
    uint32_t pass_ = 0;
    DIVAAction* parent_ = nullptr;
    IntrusiveList<DIVAAction> children_;
    ListLink<DIVAAction> link_;
    ListLink<DIVAAction>* childCursor_ = nullptr;
    float throttle_ = 1.0f;
    bool paused_ = false;
};
