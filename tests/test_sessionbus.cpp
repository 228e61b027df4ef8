// The early session bus connection: when libdbus is left to look for a bus, and that an
// attempt which can only fail forks nothing. Each case runs in a process of its own, as
// Qt keeps the first session bus connection for the life of the process.
#include "platform/fonts.h"
#include "platform/sessionbus.h"
#include "tests/support/workdir.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QDBusConnection>

namespace quillon {
namespace {

using test::WorkDir;

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Sets or removes environment variables for one scope and puts the old values back.
class Environment {
public:
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void set(const char* name, const std::string& value) {
        save(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        save(name);
        unsetenv(name);
    }

private:
    void save(const char* name) { saved_.emplace_back(name, variable(name)); }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

void writeLauncher(const WorkDir& dir, const std::string& name, mode_t mode) {
    // Leaves a mark where it was run, and fails as a missing bus would.
    dir.write(name, "#!/bin/sh\necho ran > \"${0%/*}/ran\"\nexit 1\n");
    ASSERT_EQ(chmod(dir.path(name).c_str(), mode), 0);
}

// A process environment with nothing that leads to a bus: no address, an empty runtime
// folder, and no dbus-launch in the launcher folder (the work folder's "bin") or on the
// PATH (its "path"). An X display is named, since libdbus forks only with one.
struct NoBus {
    NoBus() {
        for (const char* folder : {"bin", "path", "runtime"})
            std::filesystem::create_directory(dir.path(folder));
        env.unset("DBUS_SESSION_BUS_ADDRESS");
        env.unset("AT_SPI_BUS_ADDRESS");
        env.set("XDG_RUNTIME_DIR", dir.path("runtime"));
        env.set("PATH", dir.path("path"));
        env.set("DISPLAY", ":97");
        env.set("QT_QPA_PLATFORM", "xcb");
    }
    std::string launcherFolder() const { return dir.path("bin"); }

    WorkDir dir;
    Environment env;
};

TEST(SessionBusPossible, OnlyWhenSomethingCouldAnswer) {
    struct Case {
        const char* name;
        void (*arrange)(NoBus&);
        bool possible;
    };
    const Case cases[] = {
        {"nothing", [](NoBus&) {}, false},
        {"an address", [](NoBus& b) { b.env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"); },
         true},
        // libdbus fails on it at once, without a fork: nothing for the opener to do.
        {"an empty address", [](NoBus& b) { b.env.set("DBUS_SESSION_BUS_ADDRESS", ""); }, true},
        {"the user's bus", [](NoBus& b) { b.dir.write("runtime/bus", ""); }, true},
        {"no runtime folder", [](NoBus& b) { b.env.unset("XDG_RUNTIME_DIR"); }, false},
        {"a launcher in libdbus's folder",
         [](NoBus& b) { writeLauncher(b.dir, "bin/dbus-launch", 0755); }, true},
        {"a launcher on the PATH",
         [](NoBus& b) {
             b.env.set("PATH", "/nonexistent:" + b.dir.path("path"));
             writeLauncher(b.dir, "path/dbus-launch", 0755);
         },
         true},
        {"a launcher that cannot run",
         [](NoBus& b) { writeLauncher(b.dir, "path/dbus-launch", 0644); }, false},
        // An empty PATH entry is the current folder, the work folder here.
        {"a launcher in the current folder",
         [](NoBus& b) {
             b.env.set("PATH", "/nonexistent::");
             writeLauncher(b.dir, "dbus-launch", 0755);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoBus noBus;
        c.arrange(noBus);
        EXPECT_EQ(sessionBusPossible(noBus.launcherFolder().c_str()), c.possible);
    }
}

TEST(BridgeExpected, FollowsThePlatformQtStarts) {
    struct Case {
        const char* name;
        const char* variable; // QT_QPA_PLATFORM, or none
        std::vector<const char*> arguments;
        bool expected;
    };
    const Case cases[] = {
        {"Qt's default", nullptr, {}, true},
        {"X from the variable", "xcb", {}, true},
        {"Wayland with a fallback", "wayland;xcb", {}, true},
        {"offscreen from the variable", "offscreen", {}, false},
        {"the argument over the variable", "xcb", {"-platform", "offscreen"}, false},
        {"the argument with two dashes", "offscreen", {"--platform", "xcb"}, true},
        {"the last argument", nullptr, {"-platform", "xcb", "-platform", "minimal"}, false},
        {"an argument without its value", "offscreen", {"-platform"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        env.unset("AT_SPI_BUS_ADDRESS");
        if (c.variable)
            env.set("QT_QPA_PLATFORM", c.variable);
        else
            env.unset("QT_QPA_PLATFORM");
        std::vector<const char*> argv{"quillon"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(bridgeExpected(static_cast<int>(argv.size()), argv.data()), c.expected);
    }
    // An accessibility bus of its own leaves the session bus alone.
    Environment env;
    env.set("AT_SPI_BUS_ADDRESS", "unix:path=/x");
    const char* argv[] = {"quillon", "-platform", "xcb"};
    EXPECT_FALSE(bridgeExpected(3, argv));
}

std::atomic<int> forks{0};

// Qt makes the session bus connection once per process and keeps it, failed or not: only
// the first opener of a process reaches libdbus. ctest runs each case alone.
bool firstOpenerOfProcess() {
    static bool first = true;
    return std::exchange(first, false);
}

void countForks() {
    static const bool registered = [] {
        pthread_atfork(
            nullptr, [] { ++forks; }, nullptr);
        return true;
    }();
    (void)registered;
}

// Opens the bus as start-up does, reading the font configuration after it, and counts
// the process's forks from here on. Gives the thread the fonts were read on, if they were.
std::optional<std::thread::id> openAsStartUpDoes(const NoBus& noBus) {
    countForks();
    const char* argv[] = {"quillon", nullptr};
    std::optional<std::thread::id> fontsReadOn;
    SessionBusOpener opener(1, argv, noBus.launcherFolder().c_str(), [&fontsReadOn] {
        readFontConfig();
        fontsReadOn = std::this_thread::get_id();
    });
    opener.wait();
    return fontsReadOn;
}

TEST(SessionBusOpener, ForksNothingWhenNoBusCanAnswer) {
    NoBus noBus;
    if (!firstOpenerOfProcess())
        GTEST_SKIP() << "the session bus was already asked for in this process";
    const std::optional<std::thread::id> fontsReadOn = openAsStartUpDoes(noBus);
    EXPECT_EQ(forks.load(), 0);
    // The fonts were read on the opener's thread, and before wait() returned.
    ASSERT_TRUE(fontsReadOn.has_value());
    EXPECT_NE(*fontsReadOn, std::this_thread::get_id());
    // Asked again, as Qt's bridge does, it forks nothing either.
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
    EXPECT_EQ(forks.load(), 0);
    // Children get the environment the program was started with.
    EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
}

TEST(SessionBusOpener, LeavesAutolaunchToLibdbusWhenALauncherIsThere) {
    NoBus noBus;
    writeLauncher(noBus.dir, "path/dbus-launch", 0755);
    if (access((std::string(kDbusLauncherFolder) + "/dbus-launch").c_str(), X_OK) == 0)
        GTEST_SKIP() << "libdbus would run this machine's own dbus-launch first";
    if (!firstOpenerOfProcess())
        GTEST_SKIP() << "the session bus was already asked for in this process";
    openAsStartUpDoes(noBus);
    EXPECT_TRUE(noBus.dir.exists("path/ran")) << "libdbus did not try to start a bus";
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
    EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
}

TEST(SessionBusOpener, LeavesASetAddressAlone) {
    NoBus noBus;
    noBus.env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + noBus.dir.path("runtime/none"));
    if (!firstOpenerOfProcess())
        GTEST_SKIP() << "the session bus was already asked for in this process";
    openAsStartUpDoes(noBus);
    EXPECT_EQ(forks.load(), 0);
    EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + noBus.dir.path("runtime/none"));
}

} // namespace
} // namespace quillon
