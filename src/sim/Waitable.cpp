/*
 * Implements the two-way waiting link between blockers and waiters. Block pushes a waiter onto the
 * blocker's list, and RemoveWaiter unlinks it and clears both pointers. Unblock also notifies the
 * waiter; ReleaseWaiting and the destructor release waiters without notifying them.
 */
#include "sim/Waitable.h"

Waitable::~Waitable()
{
    // The object's own blocker is not told via OnUnblock; it only loses the entry.
    if (blocker_)
        blocker_->RemoveWaiter(this);
    ReleaseWaiting();
}

void Waitable::Block(Waitable* waiter)
{
    if (!waiter || waiter->blocker_ == this)
        return;
    // Moving to a new blocker notifies the waiter through the old blocker's Unblock.
    if (waiter->blocker_)
        waiter->blocker_->Unblock(waiter);
    waiter->blocker_ = this;
    // Pushing at the head keeps the list newest first.
    waiter->nextBlocked_ = firstBlocked_;
    firstBlocked_ = waiter;
}

bool Waitable::RemoveWaiter(Waitable* waiter)
{
    // Walking pointers to links removes an entry without tracking the node before it.
    for (Waitable** link = &firstBlocked_; *link; link = &(*link)->nextBlocked_) {
        if (*link == waiter) {
            *link = waiter->nextBlocked_;
            waiter->nextBlocked_ = nullptr;
            waiter->blocker_ = nullptr;
            return true;
        }
    }
    return false;
}

void Waitable::Unblock(Waitable* waiter)
{
    if (RemoveWaiter(waiter))
        waiter->OnUnblock();
}

void Waitable::ReleaseWaiting()
{
    while (Waitable* waiter = firstBlocked_) {
        firstBlocked_ = waiter->nextBlocked_;
        waiter->nextBlocked_ = nullptr;
        waiter->blocker_ = nullptr;
    }
}
