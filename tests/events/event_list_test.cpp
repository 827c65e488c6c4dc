/*
 * Checks a list that keeps events in the order they were pushed and owns them until they are taken
 * out. The tests fill it with CountedEvent objects, whose destructor raises a counter, so order
 * can be checked by id and ownership by the count. removeAt and remove give the event back to the
 * caller, who must delete it; removeAndDelete, removeAndDeleteAt, clear and the list's destructor
 * delete it themselves.
 */
#include "events/event_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// An event that counts its deletions, so ownership can be checked.
class CountedEvent : public Event {
public:
    // The id goes into the base class's track field, where ids reads it back. The counter must
    // outlive the list, so the tests declare it first.
    CountedEvent(int32_t id, int* deleted) : Event(id, 0, 0, 0), deleted_(deleted) {}
    ~CountedEvent() override { ++*deleted_; }

private:
    int* deleted_;
};

std::vector<int32_t> ids(const EventList& list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.count(); ++i) out.push_back(list.at(i)->track);
    return out;
}

TEST(EventList, KeepsArrivalOrderAndMovesLaterEntriesUp) {
    int deleted = 0;
    EventList list;
    std::vector<Event*> events;
    for (int32_t id = 1; id <= 5; ++id) {
        events.push_back(new CountedEvent(id, &deleted));
        ASSERT_TRUE(list.push(events.back()));
    }
    EXPECT_FALSE(list.push(nullptr));
    EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.indexOf(events[3]), 3);

    Event* removed = list.removeAt(1);
    EXPECT_EQ(removed, events[1]);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(list.indexOf(removed), -1);
    EXPECT_EQ(list.removeAt(4), nullptr);
    EXPECT_EQ(list.removeAt(-1), nullptr);
    delete removed;

    EXPECT_TRUE(list.remove(events[4]));
    EXPECT_FALSE(list.remove(events[4]));
    delete events[4];
    EXPECT_TRUE(list.removeAndDelete(events[0]));
    EXPECT_EQ(ids(list), (std::vector<int32_t>{3, 4}));
    // The list holds 3 and 4 here, so index 1 is event 4, and the same call again is out of range.
    // With 2, 5 and 1 gone before, that makes 4 deletions.
    EXPECT_TRUE(list.removeAndDeleteAt(1));
    EXPECT_FALSE(list.removeAndDeleteAt(1));
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{3}));
    list.clear();
    EXPECT_EQ(deleted, 5);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.first(), nullptr);
}

TEST(EventList, GrowsByAHundredAndGivesRoomBack) {
    int deleted = 0;
    EventList list;
    EXPECT_EQ(list.capacity(), 0);
    for (int32_t id = 0; id < 100; ++id) list.push(new CountedEvent(id, &deleted));
    EXPECT_EQ(list.capacity(), 100);
    list.push(new CountedEvent(100, &deleted));
    EXPECT_EQ(list.capacity(), 200);
    for (int32_t id = 101; id < 5000; ++id) list.push(new CountedEvent(id, &deleted));
    EXPECT_GE(list.capacity(), 5000);

    for (int32_t id = 0; id < 4990; ++id) delete list.removeAt(0);
    EXPECT_EQ(deleted, 4990);
    EXPECT_EQ(ids(list),
              (std::vector<int32_t>{4990, 4991, 4992, 4993, 4994, 4995, 4996, 4997, 4998, 4999}));
    EXPECT_LT(list.capacity(), 5000);
    while (!list.empty()) delete list.removeAt(0);
    EXPECT_GE(list.capacity(), 100);
    EXPECT_EQ(deleted, 5000);
}

// Any mix of pushes and removals keeps the order a plain queue would keep.
TEST(EventList, BehavesLikeAnOrderedSequence) {
    int deleted = 0;
    EventList list;
    std::deque<int32_t> model;
    uint32_t state = 4711;
    auto next = [&state](uint32_t range) {
        state = state * 214013u + 2531011u;
        return (state >> 16 & 0x7FFF) % range;
    };
    int32_t id = 0;
    for (int round = 0; round < 20000; ++round) {
        // Phases of growth and of decline, so the list both grows and shrinks.
        const bool growing = (round / 2500) % 2 == 0;
        const uint32_t action = next(10);
        // While growing, 6 of 10 draws push, in decline 3. An empty model forces a push, so no
        // removal meets an empty list. Of the other draws, those up to 7 take the front, 8 and 9 a
        // random position.
        if (model.empty() || action < (growing ? 6u : 3u)) {
            ASSERT_TRUE(list.push(new CountedEvent(id, &deleted)));
            model.push_back(id++);
        } else if (action < 8) {
            delete list.removeAt(0);
            model.pop_front();
        } else {
            const int32_t at = int32_t(next(uint32_t(model.size())));
            EXPECT_EQ(list.indexOf(list.at(at)), at);
            EXPECT_TRUE(list.removeAndDeleteAt(at));
            model.erase(model.begin() + at);
        }
        ASSERT_EQ(list.count(), int32_t(model.size()));
        if (!model.empty()) {
            ASSERT_EQ(list.first()->track, model.front());
        }
        ASSERT_LE(list.count(), list.capacity());
        // Room must be given back as the list shrinks: with 100 events held the capacity may be at
        // most 404, and with up to 49 the limit is 200.
        ASSERT_LE(list.capacity(), std::max(200, 4 * list.count() + 4));
    }
    EXPECT_EQ(ids(list), std::vector<int32_t>(model.begin(), model.end()));
    // id is also the number of pushes, so whatever is no longer held must have been deleted.
    EXPECT_EQ(deleted, id - int(model.size()));
}

TEST(EventList, DeletesWhatItStillHoldsWhenDestroyed) {
    int deleted = 0;
    {
        EventList list;
        for (int32_t id = 0; id < 250; ++id) list.push(new CountedEvent(id, &deleted));
    }
    EXPECT_EQ(deleted, 250);
}

}  // namespace
