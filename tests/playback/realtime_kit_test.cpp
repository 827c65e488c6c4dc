// The request to RealtimeKit, against a kit of the test's own on a private
// bus that stands in for the system bus.
#include "app/playback/realtime_kit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/tool_run.h"

#ifdef VELUTTO_REALTIMEKIT
#include <systemd/sd-bus.h>
#endif

namespace {

using playback::KitAnswer;

// Sets a variable of the environment for the life of the object.
class EnvironmentVariable {
public:
    // The name is kept as a pointer and must outlive the object, as the string literals used here
    // do. The old value is copied before setenv, which may invalidate what getenv returned.
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable() {
        if (saved_.empty())
            ::unsetenv(name_);
        else
            ::setenv(name_, saved_.c_str(), 1);
    }

private:
    const char* name_;
    std::string saved_;
};

// The limit the kit makes the process set; put back for the other tests,
// whose real-time workers it would otherwise bind.
class RealtimeCpuLimit {
public:
    RealtimeCpuLimit() { getrlimit(RLIMIT_RTTIME, &saved_); }
    ~RealtimeCpuLimit() { setrlimit(RLIMIT_RTTIME, &saved_); }
    // The limit belongs to the whole process, so the kit's thread can read here what the asking
    // thread has set.
    static rlimit now() {
        rlimit limit{};
        getrlimit(RLIMIT_RTTIME, &limit);
        return limit;
    }

private:
    rlimit saved_{};
};

TEST(RealtimeKit, IsNotOfferedWithoutASystemBus) {
    TempDir dir;
    // The path lies in a fresh directory where nobody listens, so connecting to the bus fails.
    const EnvironmentVariable bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.file("none"));
    EXPECT_EQ(playback::askRealtimeKit(pid_t(syscall(SYS_gettid)), 10), KitAnswer::NotOffered);
}

#ifdef VELUTTO_REALTIMEKIT

// What the kit offers and what it was asked.
struct Kit {
    // The types of these three must match the signatures in kKitTable, "i" for 32 bits and "x" for
    // 64, because sd-bus reads them straight from memory.
    int32_t maxRealtimePriority = 20;
    int32_t minNiceLevel = -15;
    int64_t rtTimeUSecMax = 200000;
    bool grantsRealtime = true;
    bool grantsHighPriority = true;
    // Guards calls, which the serving thread fills and the test reads.
    std::mutex mutex;
    std::vector<std::string> calls;

    void note(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
};

int makeThreadRealtime(sd_bus_message* message, void* data, sd_bus_error* error) {
    Kit& kit = *static_cast<Kit*>(data);
    uint64_t thread = 0;
    uint32_t priority = 0;
    if (sd_bus_message_read(message, "tu", &thread, &priority) < 0) return -EINVAL;
    // Noted before the answer is chosen, so refused requests are recorded too. Reading the limit
    // at this moment shows that it was set before the request was sent.
    kit.note("realtime " + std::to_string(thread) + " " + std::to_string(priority) + " limit " +
             std::to_string(RealtimeCpuLimit::now().rlim_max));
    // Returns a negative value with error filled in, which sd-bus turns into an error reply to the
    // caller.
    if (!kit.grantsRealtime)
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not this one");
    return sd_bus_reply_method_return(message, "");
}

int makeThreadHighPriority(sd_bus_message* message, void* data, sd_bus_error* error) {
    Kit& kit = *static_cast<Kit*>(data);
    uint64_t thread = 0;
    int32_t nice = 0;
    // The nice level is signed, "i", unlike the priority above, since it is asked for as -15.
    if (sd_bus_message_read(message, "ti", &thread, &nice) < 0) return -EINVAL;
    kit.note("high " + std::to_string(thread) + " " + std::to_string(nice));
    if (!kit.grantsHighPriority) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "no");
    return sd_bus_reply_method_return(message, "");
}

// A property without a getter is read at its offset from the pointer given on registration, which
// is the same Kit the two methods receive as data. The unprivileged flag lets callers without
// special rights use the methods.
const sd_bus_vtable kKitTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("MaxRealtimePriority", "i", nullptr, offsetof(Kit, maxRealtimePriority),
                    SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinNiceLevel", "i", nullptr, offsetof(Kit, minNiceLevel),
                    SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("RTTimeUSecMax", "x", nullptr, offsetof(Kit, rtTimeUSecMax),
                    SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("MakeThreadRealtime", "tu", "", makeThreadRealtime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("MakeThreadHighPriority", "ti", "", makeThreadHighPriority,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// A bus of the test's own, with the kit on it served by a thread.
class PrivateBusWithKit {
public:
    // Each step that fails returns early and leaves serving_ without a thread, which is how
    // ready() knows. The object and the name are in place before the thread starts, so a client
    // that sees ready() finds the kit on the bus.
    explicit PrivateBusWithKit(Kit& kit)
        : address_("unix:path=" + dir_.file("bus")),
          daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_},
                  dir_.file("daemon.out")) {
        if (!daemon_.started() || !connect()) return;
        if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/RealtimeKit1",
                                     "org.freedesktop.RealtimeKit1", kKitTable, &kit) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.RealtimeKit1", 0) < 0)
            return;
        // From here on the connection belongs to this thread until the destructor has joined it; a
        // bus connection must not be used by two threads at once.
        serving_ = std::thread([this] {
            while (!stop_) {
                // Handles whatever is queued before waiting again; a result of 0 means nothing was
                // left to do.
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                // Waits at most 20,000 microseconds, so a stop is noticed after about 20 ms even
                // on a silent bus.
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    // The flag must be set before the join, or the loop would not end, and the join must come
    // before the close, because the thread still uses the bus. Without a connection bus_ is null,
    // which the close accepts.
    ~PrivateBusWithKit() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ready() const { return serving_.joinable(); }
    const std::string& address() const { return address_; }

private:
    // The daemon makes its socket a moment after it starts.
    bool connect() {
        // 250 attempts with pauses of 20 ms give the daemon about five seconds.
        for (int attempt = 0; attempt < 250; ++attempt) {
            // Every attempt takes a new connection object and releases it on failure.
            sd_bus* bus = nullptr;
            if (sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address_.c_str()) >= 0 &&
                sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0) {
                bus_ = bus;
                return true;
            }
            sd_bus_unref(bus);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The order of these members matters: the address is built from the directory, and the daemon
    // is started with both. Destruction runs the other way, so the daemon goes before its
    // directory.
    TempDir dir_;
    std::string address_;
    BackgroundProcess daemon_;
    sd_bus* bus_ = nullptr;
    std::atomic<bool> stop_ = false;
    std::thread serving_;
};

TEST(RealtimeKit, AsksForRealTimeThenForHighPriorityAndSaysWhatItGot) {
    if (!programExists("dbus-daemon")) GTEST_SKIP() << "no dbus-daemon";
    struct Case {
        const char* name;
        bool realtime, high;
        int32_t maxPriority;
        KitAnswer answer;
        // The thread id is known only at run time, so it is filled in before the comparison.
        std::vector<std::string> calls;  // "%t" stands for the thread
    } const cases[] = {
        {"granted", true, true, 20, KitAnswer::Realtime, {"realtime %t 10 limit 200000"}},
        {"at most the kit's highest",
         true,
         true,
         5,
         KitAnswer::Realtime,
         {"realtime %t 5 limit 200000"}},
        {"real time refused",
         false,
         true,
         20,
         KitAnswer::HighPriority,
         {"realtime %t 10 limit 200000", "high %t -15"}},
        {"both refused",
         false,
         false,
         20,
         KitAnswer::Refused,
         {"realtime %t 10 limit 200000", "high %t -15"}},
        {"no real time offered", true, true, 0, KitAnswer::HighPriority, {"high %t -15"}},
    };
    // The test asks for priority 10 each time. A highest priority of 20 leaves it at 10, one of 5
    // lowers it to 5, and one of 0 skips the real-time request and goes straight to the nice
    // level, the kit's lowest, -15.
    for (const Case& c : cases) {
        Kit kit;
        kit.grantsRealtime = c.realtime;
        kit.grantsHighPriority = c.high;
        kit.maxRealtimePriority = c.maxPriority;
        // Made after the kit has its values, which the table declares constant, and destroyed
        // before the kit, so the serving thread is gone while the kit still exists.
        PrivateBusWithKit bus(kit);
        ASSERT_TRUE(bus.ready()) << c.name;
        const EnvironmentVariable system("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
        // Must come before the request, which changes the limit.
        const RealtimeCpuLimit restored;
        // The kernel's thread id, not the pthread handle, is what the kit is given.
        const pid_t thread = pid_t(syscall(SYS_gettid));
        EXPECT_EQ(playback::askRealtimeKit(thread, 10), c.answer) << c.name;
        std::vector<std::string> expected;
        for (std::string call : c.calls)
            expected.push_back(call.replace(call.find("%t"), 2, std::to_string(thread)));
        // The serving thread is still running here, so the list is read under its lock.
        std::lock_guard lock(kit.mutex);
        EXPECT_EQ(kit.calls, expected) << c.name;
    }
}

#endif

}  // namespace
