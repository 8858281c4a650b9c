#include <zelvans/timer.h>
#include <zelvans/world.h>

#include <new>

TimerList::TimerList() : head(nullptr), count(0) {}

// Each node's timer first, then the node, from the head.
TimerList::~TimerList() {
    TimerNode* node = head;
    while (node) {
        TimerNode* next = node->next;
        delete node->timer;
        delete node;
        node = next;
    }
    head = nullptr;
    count = 0;
}

// On failure the caller keeps ownership of `timer`.
bool TimerList::Append(CZelvansTimer* timer) {
    TimerNode* node = new (std::nothrow) TimerNode{timer, nullptr, nullptr};
    if (!node) return false;
    if (!head) {
        head = node;
    } else {
        TimerNode* tail = head;
        while (tail->next) tail = tail->next;
        tail->next = node;
        node->previous = tail;
    }
    ++count;
    return true;
}
