/*
 * Provides an intrusive doubly linked list. Each ListLink sits inside an object, points back to it
 * and records which IntrusiveList holds it. The list only rewires those links and keeps first,
 * last and count in step with them.
 */
#pragma once
// A doubly linked list of links that live inside their objects. Appending a
// link first unlinks it from whatever list holds it; clearing detaches every
// link without freeing anything.

#include <cstdint>

// Declared ahead because a link's Unlink calls Remove on its list.
template <class T>
struct IntrusiveList;

template <class T>
struct ListLink {
    // Set by the owner; the list never reads or changes it.
    T* object = nullptr;
    ListLink* previous = nullptr;
    ListLink* next = nullptr;
    // Null while the link is in no list; Unlink and Remove rely on this.
    IntrusiveList<T>* list = nullptr;

    void Unlink()
    {
        if (list)
            list->Remove(this);
    }
};

template <class T>
struct IntrusiveList {
    ListLink<T>* first = nullptr;
    ListLink<T>* last = nullptr;
    uint32_t count = 0;

    IntrusiveList() = default;
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;
    // Links are detached on destruction, so none keeps pointing at a list that is gone.
    ~IntrusiveList() { Clear(); }

    void PushBack(ListLink<T>* link)
    {
        // A link already in this list is taken out first, so pushing it again moves it to the end
        // and count stays right.
        link->Unlink();
        link->previous = last;
        link->next = nullptr;
        link->list = this;
        if (last)
            last->next = link;
        else
            first = link;
        last = link;
        ++count;
    }

    void Remove(ListLink<T>* link)
    {
        // A link of another list, or of none, is left alone, so count cannot drift.
        if (link->list != this)
            return;
        if (link->previous)
            link->previous->next = link->next;
        else
            first = link->next;
        if (link->next)
            link->next->previous = link->previous;
        else
            last = link->previous;
        link->previous = link->next = nullptr;
        link->list = nullptr;
        --count;
    }

    void Clear()
    {
        for (ListLink<T>* link = first; link;) {
            // Saved before the link is cleared, since clearing wipes it.
            ListLink<T>* next = link->next;
            link->previous = link->next = nullptr;
            link->list = nullptr;
            link = next;
        }
        first = last = nullptr;
        count = 0;
    }
};
