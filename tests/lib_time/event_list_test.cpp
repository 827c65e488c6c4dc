/*
 * Checks who owns the events of an EventList at which time, and how its room grows and shrinks.
 * Events that count their own deletion make ownership visible: the plain remove calls leave the
 * event to the caller, while removeAndDelete, removeAndDeleteAt, clear and the destructor delete
 * it.
 */
#include "events/event_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An event that counts its deletions, so ownership can be checked.
class CountedEvent : public Event {
  public:
    // The id goes into the track field, where ids() reads it back.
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
    // Four entries are left, so index 4 is just past the end.
    EXPECT_EQ(list.removeAt(4), nullptr);
    EXPECT_EQ(list.removeAt(-1), nullptr);
    delete removed;

    EXPECT_TRUE(list.remove(events[4]));
    EXPECT_FALSE(list.remove(events[4]));
    delete events[4];
    EXPECT_TRUE(list.removeAndDelete(events[0]));
    EXPECT_EQ(ids(list), (std::vector<int32_t>{3, 4}));
    // Index 1 holds id 4 here; once that is gone the index is out of range and the second call
    // fails.
    EXPECT_TRUE(list.removeAndDeleteAt(1));
    EXPECT_FALSE(list.removeAndDeleteAt(1));
    // The test itself deleted ids 2 and 5, the list ids 1 and 4.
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
    // The hundred places are taken, so the 101st event brings the next hundred.
    list.push(new CountedEvent(100, &deleted));
    EXPECT_EQ(list.capacity(), 200);
    for (int32_t id = 101; id < 5000; ++id) list.push(new CountedEvent(id, &deleted));
    EXPECT_GE(list.capacity(), 5000);

    // The pointers must be noted before removeFront takes the events off, or the test could not
    // delete them afterwards.
    std::vector<Event*> front;
    for (int32_t i = 0; i < 4990; ++i) front.push_back(list.at(i));
    list.removeFront(4990);
    EXPECT_EQ(deleted, 0);  // taken off, not deleted: the caller owns them now
    for (Event* event : front) delete event;
    EXPECT_EQ(ids(list).front(), 4990);
    EXPECT_EQ(list.count(), 10);
    EXPECT_LT(list.capacity(), 5000);
    std::vector<Event*> rest;
    for (int32_t i = 0; i < list.count(); ++i) rest.push_back(list.at(i));
    list.removeFront(100);  // more than there are: all of them
    EXPECT_TRUE(list.empty());
    for (Event* event : rest) delete event;
    EXPECT_EQ(deleted, 5000);
    // An emptied list still keeps room for at least a hundred.
    EXPECT_GE(list.capacity(), 100);
}

TEST(EventList, DeletesWhatItStillHoldsWhenDestroyed) {
    // Declared outside the block because the list's destructor still makes the events count into
    // it.
    int deleted = 0;
    {
        EventList list;
        for (int32_t id = 0; id < 250; ++id) list.push(new CountedEvent(id, &deleted));
    }
    EXPECT_EQ(deleted, 250);
}

}  // namespace
