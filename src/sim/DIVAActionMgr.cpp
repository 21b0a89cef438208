#include "sim/DIVAActionMgr.h"

#include "sim/DIVAAction.h"

DIVAActionMgr::DIVAActionMgr()
{
    DeclareTypeRecord<DIVAActionMgr, DIVALuaObject>(this);
}

DIVAActionMgr::~DIVAActionMgr()
{
    ReleaseHeldObject(root_);
}

void DIVAActionMgr::Update(float step)
{
    if (!root_)
        return;
    passCount = uint32_t(pass + 2);
    StrongRef<DIVAAction> root(root_);
    // Starts during pass k raise the pass count to k + 2: re-read it every pass.
    for (pass = 0; uint32_t(pass) < passCount; ++pass)
        root->Update(step, uint32_t(pass), true);
    pass = -1;
    currentAction = nullptr;
}

DIVAAction* DIVAActionMgr::GetOrCreateRoot()
{
    if (!root_) {
        root_ = new DIVAAction();
        HoldObject(root_);
    }
    return root_;
}
