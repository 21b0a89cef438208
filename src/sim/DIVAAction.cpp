#include "sim/DIVAAction.h"

#include "sim/DIVAActionMgr.h"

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

void DIVAAction::SchedulePass()
{
    new_ = true;
    if (DIVAActionMgr* manager = RegistryHas<DIVAActionMgr>() ? Registry<DIVAActionMgr>() : nullptr) {
        manager->passCount = uint32_t(manager->pass + 2);
        pass_ = uint32_t(manager->pass + 1);
    }
}

void DIVAAction::MarkNew()
{
    if (RegistryHas<DIVAActionMgr>())
        SchedulePass();
}

void DIVAAction::OnStop()
{
    RaiseEvent(EVENT_STOP);
}

void DIVAAction::Update(float step, uint32_t pass, bool checkPass)
{
    if (paused_)
        return;
    if (checkPass && pass < pass_)
        return;
    step *= throttle_;
    bool runs = !checkPass || pass == pass_;
    if (new_) {
        step = 0;
        checkPass = false;
        runs = true;
    }
    if (runs) {
        if (RegistryHas<DIVAActionMgr>())
            Registry<DIVAActionMgr>()->currentAction = this;
        OnUpdate(step);
    }
    pass_ = 0;
    new_ = false;

    // The cursor makes removal during the walk safe: a child detached while it
    // is the cursor's target moves the cursor past itself.
    childCursor_ = children_.first;
    if (childCursor_)
        childCursor_->object->AddStrongRef();
    while (ListLink<DIVAAction>* link = childCursor_) {
        DIVAAction* child = link->object;
        childCursor_ = link->next;
        if (childCursor_)
            childCursor_->object->AddStrongRef();
        if (child->parent_)
            child->Update(step, pass, checkPass);
        child->DropStrongRef();
    }
    childCursor_ = nullptr;
    if (IsDone())
        Attach(nullptr);
}

void DIVAAction::Detach(DIVAAction* oldParent, bool stopping)
{
    if (oldParent->childCursor_ == &link_) {
        oldParent->childCursor_ = link_.next;
        if (link_.next)
            link_.next->object->AddStrongRef();
        DropStrongRef();  // the reference the walk took on this action
    }
    oldParent->children_.Remove(&link_);
    parent_ = nullptr;
    oldParent->ReleaseHeldObject(this);
    if (stopping)
        OnStop();
}

void DIVAAction::Attach(DIVAAction* parent)
{
    if (parent == parent_)
        return;
    StrongRef<DIVAAction> self(this);
    DIVAAction* oldParent = parent_;
    if (parent)
        parent->HoldObject(this);
    if (oldParent)
        Detach(oldParent, parent == nullptr);
    if (!parent)
        return;
    parent->children_.PushBack(&link_);
    parent_ = parent;
    if (!oldParent) {
        SchedulePass();
        if (!paused_)
            OnStart();
    }
}

void DIVAAction::ClearChildren()
{
    while (ListLink<DIVAAction>* link = children_.first) {
        DIVAAction* child = link->object;
        if (!child->parent_) {
            children_.Remove(link);
            continue;
        }
        StrongRef<DIVAAction> hold(child);
        child->Detach(this, true);
    }
}

void DIVAAction::PublishScriptConstants(LuaStackView& view)
{
    PublishConstants(view, {{"EVENT_STOP", EVENT_STOP}});
}

void DIVAAction::RegisterScriptMethods(LuaStackView& view)
{
    ObjectEventEmitter::RegisterListenerMethod(view);
}
