// EventCollector: notes paired, events handed over, nothing leaked, on any bytes.
#include <cstdint>
#include <span>

#include "events/event_collector.h"

namespace {
class QuietCollector : public EventCollector {
public:
    using EventCollector::EventCollector;
    void error(const char*) override { setAbort(); }
    void warning(const char*) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietCollector collector(std::span<const uint8_t>(data, size), nullptr);
    collector.readFile();
    return 0;
}
