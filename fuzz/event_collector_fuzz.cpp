// EventCollector: notes paired, events handed over, nothing leaked, on any bytes.
#include <cstdint>

#include "events/event_collector.h"
#include "fuzz/fuzz_input.h"

namespace {
class QuietCollector : public EventCollector {
public:
    using EventCollector::EventCollector;
    void error(const char*) override { setAbort(); }
    void warning(const char*) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeFuzzInput(data, size);
    QuietCollector collector(path.c_str(), nullptr);
    collector.readFile();
    return 0;
}
