/*
 * Asks RealtimeKit to raise a thread, over a bus connection that lasts for one request. The kit's
 * own limits are read first, then the process limits its real-time CPU time, and only then is
 * real-time priority requested. If a step after the first reading fails, the request falls back to
 * a better nice level.
 */
#include "app/playback/realtime_kit.h"

#include <sys/resource.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>

namespace playback {

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kObject = "/org/freedesktop/RealtimeKit1";
constexpr uint64_t kCallTimeoutUs = 250'000;

class SystemBus {
public:
    SystemBus() {
        if (sd_bus_open_system(&bus_) < 0) bus_ = nullptr;
        if (bus_) sd_bus_set_method_call_timeout(bus_, kCallTimeoutUs);
    }
    ~SystemBus() { sd_bus_flush_close_unref(bus_); }
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    // The other methods need an open bus, so callers check this first.
    bool open() const { return bus_ != nullptr; }
    // A property of the kit; false when it cannot be read.
    template <class Value>
    bool property(const char* name, char type, Value& value) {
        // The type letter must match Value, because the bus library writes through the pointer by
        // that letter: x is a 64-bit and i a 32-bit signed integer.
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int result = sd_bus_get_property_trivial(bus_, kService, kObject, kService, name,
                                                       &error, type, &value);
        sd_bus_error_free(&error);
        return result >= 0;
    }
    // The arguments pass through a C variadic call, so their types must match the signature
    // exactly: t takes a uint64_t, u a uint32_t and i an int32_t. Hence the casts at the call
    // sites.
    template <class... Arguments>
    bool call(const char* method, const char* signature, Arguments... arguments) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int result = sd_bus_call_method(bus_, kService, kObject, kService, method, &error,
                                              &reply, signature, arguments...);
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        return result >= 0;
    }

private:
    sd_bus* bus_ = nullptr;
};

// The kit only serves a process that a limit on real-time CPU time keeps
// from locking the machine up, at most its own limit.
bool limitRealtimeCpuTime(SystemBus& bus) {
    int64_t maxUs = 0;
    if (!bus.property("RTTimeUSecMax", 'x', maxUs) || maxUs <= 0) return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    // A hard limit already at or below the kit's maximum is kept, since an ordinary process may
    // not raise it. With a maximum of 200000, a hard limit of 100000 stays and an unlimited one
    // becomes 200000.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= rlim_t(maxUs) &&
        limit.rlim_cur <= limit.rlim_max)
        return true;
    // This holds for the whole process, and without privileges the hard limit cannot be raised
    // again.
    limit.rlim_cur = limit.rlim_max = rlim_t(maxUs);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

}  // namespace

KitAnswer askRealtimeKit(pid_t thread, int realtimePriority) {
    SystemBus bus;
    if (!bus.open()) return KitAnswer::NotOffered;
    int32_t highest = 0;
    if (!bus.property("MaxRealtimePriority", 'i', highest)) return KitAnswer::NotOffered;
    // The limit must be in place before the call. The priority is capped at the kit's highest: a
    // request for 10 becomes 5 if the kit allows 5.
    if (highest > 0 && limitRealtimeCpuTime(bus) &&
        bus.call("MakeThreadRealtime", "tu", uint64_t(thread),
                 uint32_t(std::min(realtimePriority, int(highest)))))
        return KitAnswer::Realtime;
    // Lower nice levels mean higher priority and 0 is the usual one, so only a negative level is
    // worth asking for.
    int32_t lowestNice = 0;
    if (bus.property("MinNiceLevel", 'i', lowestNice) && lowestNice < 0 &&
        bus.call("MakeThreadHighPriority", "ti", uint64_t(thread), lowestNice))
        return KitAnswer::HighPriority;
    return KitAnswer::Refused;
}

}  // namespace playback
