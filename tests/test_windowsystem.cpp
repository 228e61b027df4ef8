// The platform plugin start-up asks Qt for, decided before any application object:
// what the desktop offers, whether an X server answers, and the command line it makes.
#include "platform/windowsystem.h"
#include "tests/support/workdir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace quillon {
namespace {

using test::WorkDir;

TEST(PreferredPlatform, OnlyAWaylandDesktopWithoutTheUsersChoiceGetsOne) {
    struct Case {
        bool chosen, wayland, x, onTop;
        const char* platform;
    };
    const Case cases[] = {
        // The user's choice stands, whatever the desktop.
        {true, true, true, true, ""},
        {true, true, false, false, ""},
        // An X desktop, or none: Qt's own default.
        {false, false, true, true, ""},
        {false, false, false, false, ""},
        // Wayland with XWayland: X11 only for stay-on-top.
        {false, true, true, true, "xcb;wayland"},
        {false, true, true, false, "wayland;xcb"},
        // Wayland alone: natively, stay-on-top or not.
        {false, true, false, true, "wayland"},
        {false, true, false, false, "wayland"},
    };
    for (const Case& c : cases) {
        const WindowSystemSigns signs{c.chosen, c.wayland, c.x};
        EXPECT_EQ(preferredPlatform(signs, [&] { return c.onTop; }), c.platform)
            << "chosen " << c.chosen << ", wayland " << c.wayland << ", x " << c.x << ", on top "
            << c.onTop;
    }
}

TEST(PreferredPlatform, ReadsTheOptionOnlyWhereItDecides) {
    int asked = 0;
    const auto onTop = [&] {
        ++asked;
        return true;
    };
    preferredPlatform({true, true, true}, onTop);
    preferredPlatform({false, false, true}, onTop);
    preferredPlatform({false, true, false}, onTop);
    EXPECT_EQ(asked, 0);
    preferredPlatform({false, true, true}, onTop);
    EXPECT_EQ(asked, 1);
}

// A Unix socket listening at `address` (abstract when it starts with a NUL) while it
// lives; closed at once when `listening` is false, which leaves a stale socket file.
class Listener {
public:
    Listener(const std::string& address, bool listening = true) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        std::memcpy(name.sun_path, address.data(), address.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
        bound_ =
            bind(fd_, reinterpret_cast<const sockaddr*>(&name), length) == 0 && listen(fd_, 4) == 0;
        if (!listening) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Listener() {
        if (fd_ >= 0)
            close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

TEST(XServerReachable, LocalDisplaysAreTriedOnTheirSocket) {
    WorkDir dir;
    const std::string folder = dir.path("sockets");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Listener server(folder + "/X7");
    ASSERT_TRUE(server.bound());
    Listener stale(folder + "/X5", false);
    ASSERT_TRUE(stale.bound());

    for (const char* display : {":7", ":7.0", "unix:7", "unix:7.1"})
        EXPECT_TRUE(xServerReachable(display, folder.c_str())) << display;
    // No socket, a socket nobody listens on, and what is no display at all.
    for (const char* display : {":8", ":5", "", "7", ":", ":.0", ":7x", ":-7", "unix:"})
        EXPECT_FALSE(xServerReachable(display, folder.c_str())) << display;
    // Another host is for Qt to try.
    EXPECT_TRUE(xServerReachable("otherhost:0", folder.c_str()));
    EXPECT_TRUE(xServerReachable("localhost:10.0", folder.c_str()));
}

TEST(XServerReachable, AnAbstractSocketAloneAnswers) {
    WorkDir dir;
    const std::string folder = dir.path("no-such-folder");
    Listener server(std::string(1, '\0') + folder + "/X3");
    ASSERT_TRUE(server.bound());
    EXPECT_TRUE(xServerReachable(":3", folder.c_str()));
    EXPECT_FALSE(xServerReachable(":4", folder.c_str()));
}

// Sets variables for one scope and puts the old values back.
class Environment {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->present)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool present;
    };
    std::vector<Saved> saved_;
};

TEST(WindowSystemSigns, ReadFromTheEnvironmentAndTheCommandLine) {
    Environment env;
    env.set("QT_QPA_PLATFORM", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("WAYLAND_SOCKET", nullptr);
    env.set("DISPLAY", nullptr);
    char program[] = "quillon";
    char platformOption[] = "-platform";
    char longOption[] = "--platform";
    char platformName[] = "xcb";
    char other[] = "-reverse";
    char* plain[] = {program, other, nullptr};
    char* withOption[] = {program, platformOption, platformName, nullptr};
    char* withLongOption[] = {program, longOption, platformName, nullptr};

    WindowSystemSigns signs = readWindowSystemSigns(2, plain);
    EXPECT_FALSE(signs.chosen);
    EXPECT_FALSE(signs.wayland);
    EXPECT_FALSE(signs.x);
    EXPECT_TRUE(readWindowSystemSigns(3, withOption).chosen);
    EXPECT_TRUE(readWindowSystemSigns(3, withLongOption).chosen);

    // An empty variable is no choice, as for Qt.
    env.set("QT_QPA_PLATFORM", "");
    EXPECT_FALSE(readWindowSystemSigns(2, plain).chosen);
    env.set("QT_QPA_PLATFORM", "offscreen");
    EXPECT_TRUE(readWindowSystemSigns(2, plain).chosen);
    env.set("QT_QPA_PLATFORM", nullptr);

    env.set("WAYLAND_DISPLAY", "wayland-9");
    EXPECT_TRUE(readWindowSystemSigns(2, plain).wayland);
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("WAYLAND_SOCKET", "3");
    EXPECT_TRUE(readWindowSystemSigns(2, plain).wayland);

    // X is looked for only where it decides: on Wayland, with no platform chosen.
    env.set("DISPLAY", "otherhost:0");
    EXPECT_TRUE(readWindowSystemSigns(2, plain).x);
    EXPECT_FALSE(readWindowSystemSigns(3, withOption).x);
    env.set("WAYLAND_SOCKET", nullptr);
    EXPECT_FALSE(readWindowSystemSigns(2, plain).x);
}

TEST(CommandLine, AddsThePlatformAfterTheUsersArguments) {
    char program[] = "quillon";
    char other[] = "-reverse";
    char* argv[] = {program, other, nullptr};

    CommandLine unchanged(2, argv, "");
    ASSERT_EQ(unchanged.argc(), 2);
    EXPECT_EQ(unchanged.argv()[0], program);
    EXPECT_EQ(unchanged.argv()[1], other);
    EXPECT_EQ(unchanged.argv()[2], nullptr);

    CommandLine added(2, argv, "xcb;wayland");
    ASSERT_EQ(added.argc(), 4);
    EXPECT_EQ(added.argv()[1], other);
    EXPECT_STREQ(added.argv()[2], "-platform");
    EXPECT_STREQ(added.argv()[3], "xcb;wayland");
    EXPECT_EQ(added.argv()[4], nullptr);
}

} // namespace
} // namespace quillon
