#include "events/event_list.h"

#include <algorithm>
#include <new>

EventList::~EventList() {
    clear();
}

// Moves the entries to the start of a new array of the given capacity.
bool EventList::resize(int32_t capacity) {
    Event** items = capacity > 0 ? new (std::nothrow) Event*[size_t(capacity)] : nullptr;
    if (capacity > 0 && !items) return false;
    std::copy(items_ + head_, items_ + head_ + count_, items);
    delete[] items_;
    items_ = items;
    head_ = 0;
    capacity_ = capacity;
    return true;
}

// Room behind the last entry: the entries move to the start when at least
// half the array lies before them, else the array grows.
bool EventList::makeRoom() {
    if (head_ > 0 && head_ >= capacity_ / 2) {
        std::copy(items_ + head_, items_ + head_ + count_, items_);
        head_ = 0;
        return true;
    }
    return resize(capacity_ + std::max(kGrowth, capacity_ / 2));
}

bool EventList::push(Event* event) {
    if (!event) return false;
    if (head_ + count_ == capacity_ && !makeRoom()) return false;
    items_[head_ + count_++] = event;
    return true;
}

int32_t EventList::indexOf(const Event* event) const {
    const auto begin = items_ + head_, end = begin + count_;
    const auto found = std::find(begin, end, event);
    return found == end ? -1 : int32_t(found - begin);
}

Event* EventList::removeAt(int32_t index) {
    if (index < 0 || index >= count_) return nullptr;
    Event* event = at(index);
    if (index == 0) {
        ++head_;
    } else {
        Event** slot = items_ + head_ + index;
        std::copy(slot + 1, items_ + head_ + count_, slot);
    }
    --count_;
    shrinkIfSparse();
    return event;
}

// Halves a list that is three quarters empty; a failed shrink keeps the room.
void EventList::shrinkIfSparse() {
    if (count_ == 0) head_ = 0;
    if (capacity_ > kGrowth && count_ < capacity_ / 4) resize(std::max(kGrowth, capacity_ / 2));
}

bool EventList::remove(Event* event) {
    return removeAt(indexOf(event)) != nullptr;
}

bool EventList::removeAndDelete(Event* event) {
    return removeAndDeleteAt(indexOf(event));
}

bool EventList::removeAndDeleteAt(int32_t index) {
    Event* event = removeAt(index);
    delete event;
    return event != nullptr;
}

void EventList::clear() {
    for (int32_t i = 0; i < count_; ++i) delete at(i);
    delete[] items_;
    items_ = nullptr;
    head_ = count_ = capacity_ = 0;
}
