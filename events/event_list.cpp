#include "events/event_list.h"

#include <algorithm>
#include <new>

EventList::~EventList() {
    clear();
}

bool EventList::resize(int32_t capacity) {
    Event** items = capacity > 0 ? new (std::nothrow) Event*[size_t(capacity)] : nullptr;
    if (capacity > 0 && !items) return false;
    std::copy(items_, items_ + count_, items);
    delete[] items_;
    items_ = items;
    capacity_ = capacity;
    return true;
}

bool EventList::push(Event* event) {
    if (!event) return false;
    if (count_ == capacity_ && !resize(capacity_ + std::max(kGrowth, capacity_ / 2))) return false;
    items_[count_++] = event;
    return true;
}

int32_t EventList::indexOf(const Event* event) const {
    const auto found = std::find(items_, items_ + count_, event);
    return found == items_ + count_ ? -1 : int32_t(found - items_);
}

Event* EventList::removeAt(int32_t index) {
    if (index < 0 || index >= count_) return nullptr;
    Event* event = items_[index];
    std::copy(items_ + index + 1, items_ + count_, items_ + index);
    --count_;
    shrinkIfSparse();
    return event;
}

void EventList::removeFront(int32_t n) {
    n = std::clamp(n, 0, count_);
    if (n == 0) return;
    std::copy(items_ + n, items_ + count_, items_);
    count_ -= n;
    shrinkIfSparse();
}

// Halves a list that is three quarters empty; a failed shrink keeps the room.
void EventList::shrinkIfSparse() {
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
    for (int32_t i = 0; i < count_; ++i) delete items_[i];
    delete[] items_;
    items_ = nullptr;
    count_ = capacity_ = 0;
}
