#include "events/event.h"

Event::~Event() = default;
char Event::kind() const {
    return 0;
}
const char* Event::name() const {
    return nullptr;
}
bool Event::isComplete() const {
    return true;
}
bool Event::hasStart() const {
    return true;
}
bool Event::hasStop() const {
    return true;
}
