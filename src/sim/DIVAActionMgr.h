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

    int32_t pass = -1;
    uint32_t passCount = 0;
    DIVAAction* currentAction = nullptr;

private:
    DIVAAction* root_ = nullptr;
};
