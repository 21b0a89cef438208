#pragma once
// Something objects can wait on. A waiting object records its blocker; the
// blocker keeps the waiting objects in a singly linked list threaded through
// them. Neither pointer owns: whichever side is destroyed first unlinks the
// other, so no pointer outlives its target.

#include "core/DIVALuaObject.h"

class Waitable : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "Waitable";

    Waitable() = default;
    ~Waitable() override;

    // Called when this object's blocker lets it go through Unblock.
    virtual void OnUnblock() {}

    // Makes `waiter` wait on this object; a waiter of another object is first
    // unblocked from it. Nothing when it already waits here.
    void Block(Waitable* waiter);
    // Takes `waiter` off the waiting list and notifies it; only that one.
    void Unblock(Waitable* waiter);
    // Lets every waiting object go without notifying any of them.
    void ReleaseWaiting();

    Waitable* Blocker() const { return blocker_; }
    bool IsBlocked() const { return blocker_ != nullptr; }

private:
    // Takes `waiter` off the list; false when it is not on it.
    bool RemoveWaiter(Waitable* waiter);

    Waitable* blocker_ = nullptr;
    Waitable* firstBlocked_ = nullptr;
    Waitable* nextBlocked_ = nullptr;
};
