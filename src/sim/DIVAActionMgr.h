#pragma once
// Owns the root of the action tree and walks it once per simulation step. A
// walk is made of passes: an action started during pass k runs in pass k + 1
// of the same walk.

#include "core/ScriptBinding.h"

class DIVAAction;

class DIVAActionMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAActionMgr)

    DIVAActionMgr();
    ~DIVAActionMgr() override;

    void Update(float step);
    DIVAAction* GetOrCreateRoot();
    // Holds the new root (none leaves the tree empty) and lets the old one go.
    void SetRoot(DIVAAction* root);

    void PublishScriptConstants(LuaStackView& view) override;

    // Class functions; each reads its last argument, so both call forms work.
    static int getRoot(lua_State* L);
    static int setProfilingEnabled(lua_State* L);
    static int setRoot(lua_State* L);
    static int setThreadInfoEnabled(lua_State* L);

    // -1 whenever no walk runs.
    int32_t pass = -1;
    uint32_t passCount = 0;
    // Slow updates are logged (DIVAAction::Update).
    bool profilingEnabled = false;
    // Coroutines record the source position of their function as debug name.
    bool threadInfoEnabled = false;
    // The action whose OnUpdate runs or ran last in the current walk.
    DIVAAction* currentAction = nullptr;

private:
    DIVAAction* root_ = nullptr;  // held
};
