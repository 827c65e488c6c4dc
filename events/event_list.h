// A growable array of event pointers in arrival order. The list owns the
// events it holds: removing one hands it back, clearing deletes them all.
// It grows by at least 100 entries, by half its size once it is large, and
// taking the first entry off is a step of the start, so a note held through
// a whole song does not make collecting quadratic.
#pragma once

#include <cstdint>

#include "events/event.h"

class EventList {
public:
    static constexpr int32_t kGrowth = 100;

    EventList() = default;
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;
    ~EventList();

    // False when the event is null or memory runs out; the event then
    // stays with the caller.
    bool push(Event* event);
    int32_t indexOf(const Event* event) const;  // -1 when absent
    Event* removeAt(int32_t index);             // later entries move up; null when out of range
    bool remove(Event* event);
    bool removeAndDelete(Event* event);
    bool removeAndDeleteAt(int32_t index);
    void clear();

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    bool empty() const { return count_ == 0; }
    Event* at(int32_t index) const { return items_[head_ + index]; }
    Event* first() const { return count_ ? items_[head_] : nullptr; }

private:
    bool resize(int32_t capacity);
    bool makeRoom();
    void shrinkIfSparse();

    Event** items_ = nullptr;
    int32_t head_ = 0;  // entries before it have been taken off the front
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};
